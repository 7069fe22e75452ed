// The question both programs ask before a save writes a file that another program changed,
// replaced or removed since it was read, or whose folder is no longer the one it was read from;
// and the age of a file that another program changes, told so that no change of the wall clock
// can make an old file look new.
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

// When the file at path came into being, on the steady clock (Clock::steadyMs()), told at a
// first sight of it: as long before that sight as its birth time lies before the wall clock
// then. A birth time the file system does not keep, or one ahead of the wall clock (a clock set
// back since the file was made), counts as the sight itself. Once taken, the stamp holds
// whatever is later done to the wall clock.
qint64 CreatedStamp(const QString &path);

// True when a file created at stamp (CreatedStamp) is newer than 10 seconds: no more than 9
// whole seconds lie between its creation and now. A program that makes a file may write it in
// several steps; their changes are not taken for another program's.
bool CreatedJustNow(qint64 stamp);

} // namespace outsidechange
