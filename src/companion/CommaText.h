// The one-line form of a list of texts.
#pragma once

#include <QString>
#include <QStringList>

namespace commatext {

// Joined with ","; an item holding a blank, a control character, a comma or a double quote is
// enclosed in double quotes with its inner double quotes doubled; a single empty item gives "".
QString Join(const QStringList &items);

// The entries of a one-line list: entries are separated by ","; an entry that starts with a
// double quote runs to the matching double quote (two double quotes inside stand for one) and
// keeps its commas and blanks; text outside quotes is trimmed; empty entries are dropped.
QStringList Split(const QString &text);

} // namespace commatext
