// ConvertRun: the first steps of an import that both programs take alike.
#include "ConvertRun.h"

#include "Application.h"
#include "Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

QString ConvertOpenFolder(const QString &activeFolder)
{
    if (!activeFolder.isEmpty() && QFileInfo(activeFolder).isDir())
        return activeFolder;
    return QDir::homePath();
}

std::optional<TConvertInput> AskAndReadConvertSource(TConvertSource source, const QString &iniPath,
                                                     const QString &activeFolder)
{
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    if (Dialogs::messageBox(info.IntroCaption, info.IntroText, Dialogs::Kind::Information, Dialogs::Buttons::OKCancel)
        != Dialogs::Answer::OK)
        return std::nullopt;
    const QString sourcePath = Dialogs::openFile(info.DialogTitle, ConvertOpenFolder(activeFolder), info.Filter);
    if (sourcePath.isEmpty())
        return std::nullopt;
    try {
        QFile f(sourcePath);
        if (!QFileInfo(sourcePath).isFile() || !f.open(QIODevice::ReadOnly)) {
            Application::showError(QStringLiteral("Cannot open file \"%1\". %2")
                                       .arg(QDir::toNativeSeparators(sourcePath),
                                            QFileInfo::exists(sourcePath) ? f.errorString()
                                                                          : QStringLiteral("File does not exist")));
            return std::nullopt;
        }
        const QByteArray bytes = f.readAll();
        const QStringList entries = ReadConvertEntries(source, bytes);
        const QString note = source == TConvertSource::AutoHotKey
                                 ? AutoHotKeySkippedNote(DecodeExportText(source, bytes))
                                 : QString();
        return TConvertInput{sourcePath, ApplyConvertOptions(source, entries, ReadConvertOptions(iniPath)), note};
    } catch (const EConvertError &e) {
        Dialogs::messageBox(e.Caption, e.Text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    } catch (...) {
        // The readers' own errors (CSV, JSON) go to the default error box.
        Application::showException(std::current_exception());
    }
    return std::nullopt;
}
