// The Convert menu: other text expanders' exports into match files, a Matchdash file as CSV, and
// the converter settings and help.
#include "fmMain.h"
#include "FilePaths.h"

#include "DesktopOpen.h"
#include "Application.h"
#include "ConvertRun.h"
#include "Converters.h"
#include "Dialogs.h"
#include "FileWriter.h"
#include "Links.h"
#include "ReadableFile.h"
#include "fmCvCsv.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

void TfMain::ConnectConvertCommands()
{
    auto item = [this](const char *name) { return PopCv->findChild<QAction *>(QLatin1String(name)); };
    iCvAbv = item("iCvAbv");
    iCvAtx = item("iCvAtx");
    iCvAhk = item("iCvAhk");
    iCvBtx = item("iCvBtx");
    iCvPxp = item("iCvPxp");
    iCvTxb = item("iCvTxb");
    iCvTxp = item("iCvTxp");
    iCvCsv = item("iCvCsv");
    iCvSet = item("iCvSet");
    iCvHlp = item("iCvHlp");
    const std::pair<QAction *, void (TfMain::*)()> commands[] = {
        {iCvAbv, &TfMain::iCvAbvClick}, {iCvAtx, &TfMain::iCvAtxClick}, {iCvAhk, &TfMain::iCvAhkClick},
        {iCvBtx, &TfMain::iCvBtxClick}, {iCvPxp, &TfMain::iCvPxpClick}, {iCvTxb, &TfMain::iCvTxbClick},
        {iCvTxp, &TfMain::iCvTxpClick}, {iCvCsv, &TfMain::iCvCsvClick}, {iCvHlp, &TfMain::iCvHlpClick}};
    for (const auto &[action, handler] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, handler);
    }
}

void TfMain::iCvAbvClick() { RunConverter(int(TConvertSource::ABreevy8)); }
void TfMain::iCvAtxClick() { RunConverter(int(TConvertSource::AText)); }
void TfMain::iCvAhkClick() { RunConverter(int(TConvertSource::AutoHotKey)); }
void TfMain::iCvBtxClick() { RunConverter(int(TConvertSource::Beeftext)); }
void TfMain::iCvPxpClick() { RunConverter(int(TConvertSource::PhraseExpander)); }
void TfMain::iCvTxbClick() { RunConverter(int(TConvertSource::TextBlaze)); }
void TfMain::iCvTxpClick() { RunConverter(int(TConvertSource::TextExpander)); }

QString TfMain::ConvertHelpUrl()
{
    return links::Program(QStringLiteral("/usage/convert"));
}

void TfMain::iCvHlpClick()
{
    DesktopOpen::openUrl(QUrl(ConvertHelpUrl()));
}

void TfMain::RunConverter(int sourceId)
{
    const auto source = TConvertSource(sourceId);
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    // The save dialog starts in the active folder of this moment.
    const QString startFolder = ActiveFlr;

    const std::optional<TConvertInput> read = AskAndReadConvertSource(source, SettingsPath(), startFolder, this);
    if (!read)
        return;
    const QStringList &result = read->Entries;

    // Every importer delivers a match file.
    const QString name = Dialogs::saveFile(QStringLiteral("Save as YML match file"), startFolder,
                                           startFolder + QLatin1Char('/') + info.ProposedFileName,
                                           QStringLiteral("YML files (*.yml);;All files (*.*)"), QStringLiteral("yml"));
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        QDir::setCurrent(startFolder);
    if (name.isEmpty())
        return;
    // A file that is there already is replaced only when the user says so.
    if (QFileInfo::exists(name)
        && Dialogs::messageBox(QStringLiteral("Confirm overwrite"),
                               QStringLiteral("Do you want to overwrite ") + QFileInfo(name).fileName() + QLatin1Char('?'),
                               Dialogs::Kind::Warning, Dialogs::Buttons::YesNo, Dialogs::Answer::No)
               != Dialogs::Answer::Yes)
        return;
    const QString error = FileWriter::TryWriteFile(name, ConvertedResultBytes(result));
    if (!error.isEmpty()) {
        Application::showError(error);
        return;
    }
    Dialogs::messageBox(QStringLiteral("Conversion complete"),
                        QStringLiteral("Match file created:") + CRLF + FilePaths::displayPath(name)
                            + (read->Note.isEmpty() ? QString() : CRLF + read->Note),
                        Dialogs::Kind::Information, Dialogs::Buttons::OK);
}

void TfMain::iCvCsvClick()
{
    // 1.
    const QString path = Dialogs::openFile(
        QStringLiteral("Select match file to convert"), ConvertOpenFolder(ActiveFlr),
        QStringLiteral("YML files (*.yml);;Markdown files (*.md *.mdx);;Batch files (*.bat *.cmd);;"
                       "Powershell scripts (*.ps1);;Text files (*.txt);;All files (*)"));
    // A name that is no file ends the command; one that is there but not to be read (a named
    // pipe, a device) is said so below.
    if (path.isEmpty() || (!QFileInfo(path).isFile() && ReadableFile::refusal(path).isEmpty()))
        return;
    // 2. + 3.
    QString caption;
    const QString refusal = CsvRefusal(path, &caption);
    if (!refusal.isEmpty()) {
        Dialogs::messageBox(caption, refusal, Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    // 4.
    auto *dlg = new TfCvCsv(nullptr);
    dlg->FileName = path;
    ShowModalCentred(dlg, this);
}
