// Match statistics of the about box, without widgets: the YML files of the active folder (with
// or without its subfolders), of its imports or of the packages folder, counted by match kind.
#pragma once

#include <QString>
#include <QStringList>

enum class TStatsMode { ActiveFolder, ActivePlus, Imports, Packages };

struct TStatsResult
{
    int Files = 0, Plain = 0, Multi = 0, Regex = 0, Forms = 0, Scripts = 0;
    QStringList Errors;   // one error entry per file that failed to load
    QString Text;         // the lines the Stats page shows
};

// The statistics of one run; activeFolder and packagesFolder without trailing separator.
TStatsResult GetStatsOf(TStatsMode mode, const QString &activeFolder, const QString &packagesFolder);
// The status line of the error viewer for a number of failed files.
QString StatsErrorStatus(int failed);
