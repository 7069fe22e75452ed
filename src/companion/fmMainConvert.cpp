// The Convert menu: other text expanders' exports into match files, a Matchdash file as CSV, and
// the converter settings and help.
#include "fmMain.h"

#include "Application.h"
#include "Converters.h"
#include "Dialogs.h"
#include "FileWriter.h"
#include "Links.h"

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
        {iCvTxp, &TfMain::iCvTxpClick}, {iCvHlp, &TfMain::iCvHlpClick}};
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
    QDesktopServices::openUrl(QUrl(ConvertHelpUrl()));
}

void TfMain::RunConverter(int sourceId)
{
    const auto source = TConvertSource(sourceId);
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    // The save dialog starts in the active folder of this moment.
    const QString startFolder = ActiveFlr;

    if (Dialogs::messageBox(info.IntroCaption, info.IntroText, Dialogs::Kind::Information, Dialogs::Buttons::OKCancel)
        != Dialogs::Answer::OK)
        return;
    const QString sourcePath = Dialogs::openFile(info.DialogTitle, QString(), info.Filter);
    if (sourcePath.isEmpty())
        return;

    QStringList result;
    try {
        QFile f(sourcePath);
        if (!QFileInfo(sourcePath).isFile() || !f.open(QIODevice::ReadOnly)) {
            Application::showError(QStringLiteral("Cannot open file \"%1\". %2")
                                       .arg(QDir::toNativeSeparators(sourcePath),
                                            QFileInfo::exists(sourcePath) ? f.errorString()
                                                                          : QStringLiteral("File does not exist")));
            return;
        }
        const QStringList entries = ReadConvertEntries(source, f.readAll());
        result = ApplyConvertOptions(source, entries, ReadConvertOptions(SettingsPath()));
    } catch (const EConvertError &e) {
        Dialogs::messageBox(e.Caption, e.Text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    } catch (...) {
        Application::showException(std::current_exception());
        return;
    }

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
    const QString error = FileWriter::TryWriteFile(name, QByteArray("\xEF\xBB\xBF") + ConvertedResultText(result).toUtf8());
    if (!error.isEmpty()) {
        Application::showError(error);
        return;
    }
    Dialogs::messageBox(QStringLiteral("Conversion complete"),
                        QStringLiteral("Match file created:") + CRLF + QDir::toNativeSeparators(name),
                        Dialogs::Kind::Information, Dialogs::Buttons::OK);
}
