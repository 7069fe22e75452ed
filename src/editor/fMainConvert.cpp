// The Convert menu: other text expanders' exports into match text.
#include "fMain.h"
#include "FilePaths.h"

#include "DesktopOpen.h"
#include "Application.h"
#include "ConvertRun.h"
#include "Converters.h"
#include "Dialogs.h"
#include "FileWriter.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fError.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Writes a converted result's bytes (UTF-8 with signature); a failed write leaves an
// existing file whole. Returns the error text, empty on success.
QString writeMatchFile(const QString &fileName, const QByteArray &bytes)
{
    try {
        FileWriter::WriteFile(fileName, bytes);
        return QString();
    } catch (const TFileWriteError &e) {
        return e.Reason();
    }
}

} // namespace

void TfMain::ConnectConvertCommands()
{
    for (QAction *a : {miCvAbv, miCvAtx, miCvAhk, miCvBtx, miCvPxp, miCvTxb, miCvTxp, miCvHlp})
        a->setEnabled(true);
    connect(miCvAbv, &QAction::triggered, this, &TfMain::miCvAbvClick);
    connect(miCvAtx, &QAction::triggered, this, &TfMain::miCvAtxClick);
    connect(miCvAhk, &QAction::triggered, this, &TfMain::miCvAhkClick);
    connect(miCvBtx, &QAction::triggered, this, &TfMain::miCvBtxClick);
    connect(miCvPxp, &QAction::triggered, this, &TfMain::miCvPxpClick);
    connect(miCvTxb, &QAction::triggered, this, &TfMain::miCvTxbClick);
    connect(miCvTxp, &QAction::triggered, this, &TfMain::miCvTxpClick);
    connect(miCvHlp, &QAction::triggered, this, &TfMain::miCvHlpClick);
}

void TfMain::miCvAbvClick() { RunConverter(int(TConvertSource::ABreevy8)); }
void TfMain::miCvAtxClick() { RunConverter(int(TConvertSource::AText)); }
void TfMain::miCvAhkClick() { RunConverter(int(TConvertSource::AutoHotKey)); }
void TfMain::miCvBtxClick() { RunConverter(int(TConvertSource::Beeftext)); }
void TfMain::miCvPxpClick() { RunConverter(int(TConvertSource::PhraseExpander)); }
void TfMain::miCvTxbClick() { RunConverter(int(TConvertSource::TextBlaze)); }
void TfMain::miCvTxpClick() { RunConverter(int(TConvertSource::TextExpander)); }

QString TfMain::ConvertHelpUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(fError && !fError->HelpHost().isEmpty() ? fError->HelpHost()
                                                        : DefaultHelpHost(TErrorViewerProgram::Matchsmith));
    url.setPath(QStringLiteral("/usage/convert"));
    return url.toString();
}

void TfMain::miCvHlpClick()
{
    DesktopOpen::openUrl(QUrl(ConvertHelpUrl()));
}

void TfMain::RunConverter(int sourceId)
{
    const auto source = TConvertSource(sourceId);
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    const QString startFolder = ActiveFlr;

    const bool toTab = info.Delivery == TConvertDelivery::NewTab;
    std::optional<TConvertInput> read = AskAndReadConvertSource(source, IniPath(), startFolder, this, toTab);
    if (!read)
        return;
    const QString sourcePath = read->Path;
    const QStringList &result = read->Entries;

    if (toTab) {
        TfEdit *frame = actNewFileExecute();
        if (!frame)
            return; // the tab limit said why
        // Handed over as an opened file is: a large result unwrapped and, very large, plain, so
        // the memo does not lay out every line before the window paints again.
        frame->SetToolText(read->TabText);
        read->TabText = QByteArray(); // the memo holds its own copy
        frame->Memo1->setCursorPosition(0, 0);
        // What the importer left out is said, not dropped silently.
        if (!read->Note.isEmpty())
            Dialogs::messageBox(QStringLiteral("Conversion complete"),
                                QStringLiteral("Converted from file:") + CRLF + FilePaths::displayPath(sourcePath)
                                    + CRLF + read->Note,
                                Dialogs::Kind::Information, Dialogs::Buttons::OK);
        return;
    }

    const QString name = Dialogs::saveFile(QStringLiteral("Save as YML match file"), startFolder,
                                           startFolder + QDir::separator() + info.ProposedFileName,
                                           QStringLiteral("YML files (*.yml);;All files (*)"), QStringLiteral("yml"));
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
    const QString error = writeMatchFile(name, ConvertedResultBytes(result));
    if (!error.isEmpty()) {
        Application::showError(QStringLiteral("Cannot create file \"%1\". %2").arg(FilePaths::displayPath(name), error));
        return;
    }
    Dialogs::messageBox(QStringLiteral("Conversion complete"),
                        QStringLiteral("Match file created:") + CRLF + FilePaths::displayPath(name)
                            + (read->Note.isEmpty() ? QString() : CRLF + read->Note),
                        Dialogs::Kind::Information, Dialogs::Buttons::OK);
}
