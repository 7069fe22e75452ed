// FolderBackup: the zip backup of a match folder as both programs make it. The files are read and
// the archive is written on a thread of its own, with progress and Cancel, while the window keeps
// painting; the closing question names every file the archive does not hold as the folder does.
#pragma once

#include "Zipper.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace FolderBackup {

struct TRequest
{
    QStringList Masks;      // the files backed up ("*.yml")
    QStringList Companions; // stored beside them when at least one of them was stored
    QString Comment;        // the archive comment
};

enum class TOutcome { Written, NothingStored, Cancelled };

// Adds the request's files to zipper (open, its base folder and store options set) and writes
// the archive, or discards it when no file of Masks was stored. Cancel stops the work and writes
// nothing. zipper.report() tells what was passed over. Throws ZipError.
TOutcome Run(QWidget *window, Zipper &zipper, const TRequest &request);

// The lines on the files passed over (each with its reason, ten at most, then how many more),
// the links stored as links and the names stored by their bytes; "" when there are none. Every
// section ends with a line break; sections are parted by an empty line.
QString ReportText(const TZipReport &report);

// The closing question ("Do you want to open the folder now?"): "Backup created" when the archive
// holds every file as the folder does, "Backup incomplete" (a warning) naming those passed over.
// True on Yes.
bool AskToOpenFolder(const TZipReport &report);

} // namespace FolderBackup
