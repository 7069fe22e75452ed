// ConvertRun: the first steps of an import that both programs take alike.
#include "ConvertRun.h"

#include "Application.h"
#include "BackgroundTask.h"
#include "Dialogs.h"
#include "FilePaths.h"
#include "ReadableFile.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <utility>

namespace {

// What the work of a conversion hands back; the work holds it, so that work left running after
// Cancel writes into nothing of its caller.
struct TConvertWork
{
    QString Problem; // the file was not read, and why
    QStringList Entries;
    QString Note;
    QByteArray TabText;
};

} // namespace

TConvertInput::TConvertInput(QString path, QStringList entries, QString note, QByteArray tabText)
    : Path(std::move(path)), Entries(std::move(entries)), Note(std::move(note)), TabText(std::move(tabText))
{
}

TConvertInput::TConvertInput(TConvertInput &&other) noexcept
    : Path(std::move(other.Path)),
      Entries(std::move(other.Entries)),
      Note(std::move(other.Note)),
      TabText(std::move(other.TabText)),
      FGiveBack(std::exchange(other.FGiveBack, false))
{
}

TConvertInput::~TConvertInput()
{
    Entries = QStringList();
    TabText = QByteArray();
    if (FGiveBack)
        BackgroundTask::GiveBackFreedMemory();
}

QString ConvertOpenFolder(const QString &activeFolder)
{
    if (!activeFolder.isEmpty() && QFileInfo(activeFolder).isDir())
        return activeFolder;
    return QDir::homePath();
}

std::optional<TConvertInput> AskAndReadConvertSource(TConvertSource source, const QString &iniPath,
                                                     const QString &activeFolder, QWidget *window, bool tabText)
{
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    if (Dialogs::messageBox(info.IntroCaption, info.IntroText, Dialogs::Kind::Information, Dialogs::Buttons::OKCancel)
        != Dialogs::Answer::OK)
        return std::nullopt;
    const QString sourcePath = Dialogs::openFile(info.DialogTitle, ConvertOpenFolder(activeFolder), info.Filter);
    if (sourcePath.isEmpty())
        return std::nullopt;
    try {
        BackgroundTask::KeepHeapThresholdLow();
        const TConvertOptions options = ReadConvertOptions(iniPath);
        auto work = std::make_shared<TConvertWork>();
        // The file is read and converted on a thread of its own, the window painting meanwhile;
        // a large export shows how far the reading has come, and Cancel drops it at once.
        BackgroundTask::TOptions run;
        run.Title = QStringLiteral("Convert");
        run.Label = QStringLiteral("Converting %1...").arg(QFileInfo(sourcePath).fileName());
        run.ObjectName = QStringLiteral("ConvertProgress");
        run.Cancellable = true;
        run.LeaveOnCancel = true;
        // What the reading and the conversion freed on the work's thread goes back at its end.
        run.GiveBackMemory = true;
        const bool done = BackgroundTask::Run(window, run, [work, source, sourcePath, options, tabText](
                                                               const BackgroundTask::TProgress &progress) {
            QByteArray bytes;
            QString problem;
            // The reading is the first half of the way, the conversion the second.
            if (!ReadableFile::readAll(sourcePath, &bytes, &problem, [&progress](int p) { return progress(p / 2); })) {
                work->Problem = problem; // empty when cancelled
                return;
            }
            if (!progress(50))
                return;
            QStringList entries = ReadConvertEntries(source, std::move(bytes), &work->Note);
            if (!progress(90))
                return;
            work->Entries = ApplyConvertOptions(source, std::move(entries), options);
            if (!tabText || !progress(95))
                return;
            // The tab's text in the memo's own encoding, so that the window has only to hand it over.
            work->TabText = ConvertedTabBytes(work->Entries, sourcePath);
            work->Entries.clear();
        });
        if (!done)
            return std::nullopt;
        if (!work->Problem.isEmpty()) {
            const bool gone = !QFileInfo::exists(sourcePath) && !QFileInfo(sourcePath).isSymLink();
            Application::showError(QStringLiteral("Cannot open file \"%1\": %2")
                                       .arg(FilePaths::displayPath(sourcePath),
                                            gone ? QStringLiteral("File does not exist") : work->Problem));
            return std::nullopt;
        }
        return TConvertInput(sourcePath, std::move(work->Entries), work->Note, std::move(work->TabText));
    } catch (const EConvertError &e) {
        Dialogs::messageBox(e.Caption, e.Text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    } catch (...) {
        // The readers' own errors (CSV, JSON) go to the default error box.
        Application::showException(std::current_exception());
    }
    return std::nullopt;
}
