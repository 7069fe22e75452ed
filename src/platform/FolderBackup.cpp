#include "FolderBackup.h"
#include "FilePaths.h"

#include "BackgroundTask.h"
#include "Dialogs.h"

#include <QDir>

namespace FolderBackup {

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int Shown = 10;

QString section(const QString &heading, const QStringList &lines)
{
    QString text = heading + CRLF;
    for (qsizetype i = 0; i < lines.size() && i < Shown; ++i)
        text += QStringLiteral("  ") + lines.at(i) + CRLF;
    if (lines.size() > Shown)
        text += QStringLiteral("  and %1 more").arg(lines.size() - Shown) + CRLF;
    return text;
}

} // namespace

TOutcome Run(QWidget *window, Zipper &zipper, const TRequest &request)
{
    TOutcome outcome = TOutcome::Written;
    const BackgroundTask::TOptions options{QStringLiteral("Backup active folder"),
                                           QStringLiteral("Backing up the match files of") + CRLF
                                               + QDir::toNativeSeparators(zipper.baseDirectory()),
                                           QStringLiteral("BackupProgress"), true, 300, false};
    const bool ran = BackgroundTask::Run(window, options, [&](const BackgroundTask::TProgress &progress) {
        zipper.setProgress(progress);
        try {
            int stored = 0;
            for (const QString &mask : request.Masks)
                stored += zipper.addFiles(mask);
            if (stored == 0) {
                zipper.discard();
                outcome = TOutcome::NothingStored;
                return;
            }
            for (const QString &mask : request.Companions)
                zipper.addFiles(mask);
            zipper.setComment(request.Comment);
            zipper.close();
        } catch (const ZipCancelled &) {
            zipper.discard();
            outcome = TOutcome::Cancelled;
        }
    });
    zipper.setProgress({});
    if (!ran) {
        zipper.discard();
        return TOutcome::Cancelled;
    }
    return outcome;
}

QString ReportText(const TZipReport &report)
{
    QStringList sections;
    if (!report.PassedOver.isEmpty()) {
        QStringList lines;
        for (const TZipReport::TPassedOver &p : report.PassedOver)
            lines << FilePaths::displayPath(p.Name) + QStringLiteral(": ") + p.Reason;
        sections << section(report.PassedOver.size() == 1
                                ? QStringLiteral("1 file is not in the backup:")
                                : QStringLiteral("%1 files are not in the backup:").arg(report.PassedOver.size()),
                            lines);
    }
    if (!report.Links.isEmpty())
        sections << section(QStringLiteral("Stored as links, without the files they point to:"), report.Links);
    if (!report.RawNames.isEmpty())
        sections << section(QStringLiteral("Stored under names that are not UTF-8 (a zip program may show them "
                                           "otherwise):"),
                            report.RawNames);
    return sections.join(CRLF);
}

bool AskToOpenFolder(const TZipReport &report)
{
    const QString notes = ReportText(report);
    const bool whole = report.PassedOver.isEmpty();
    const QString text = QStringLiteral("ZIP file with match files created with\r\ndate and time stamp in selected folder\r\n")
                         + (notes.isEmpty() ? QString() : CRLF + notes + CRLF)
                         + QStringLiteral("Do you want to open the folder now?");
    return Dialogs::messageBox(whole ? QStringLiteral("Backup created") : QStringLiteral("Backup incomplete"), text,
                               whole ? Dialogs::Kind::Confirmation : Dialogs::Kind::Warning, Dialogs::Buttons::YesNo)
           == Dialogs::Answer::Yes;
}

} // namespace FolderBackup
