// The one-line form of a list of texts.
#pragma once

#include <QString>
#include <QStringList>

namespace commatext {

// Joined with ","; an item holding a blank, a control character, a comma or a double quote is
// enclosed in double quotes with its inner double quotes doubled; a single empty item gives "".
QString Join(const QStringList &items);

} // namespace commatext
