// The question both programs ask before a save writes a file that another program changed,
// replaced or removed since it was read, or whose folder is no longer the one it was read from.
#pragma once

#include "FileWriter.h"

#include <QString>

namespace outsidechange {

// What stands at path now against what was read or last written there (known; nullptr: nothing
// is known of it): "" when they are the same file with the same content in the same folder,
// else the caption of the question ConfirmWrite asks ("Folder changed", "File removed", "File
// changed"). A change of mode or attributes alone is no change.
QString Difference(const QString &path, const FileWriter::TDiskState *known);

// True when path may be written: nothing changed, or the user said to write anyway (No is the
// default answer, which keeps the other program's version).
bool ConfirmWrite(const QString &path, const FileWriter::TDiskState *known);

} // namespace outsidechange
