#include "MdPaths.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>

namespace mdpaths {

namespace {
QString &settingsOverride()
{
    static QString path;
    return path;
}
QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString SettingsFile()
{
    if (!settingsOverride().isEmpty())
        return settingsOverride();
    return IniFile::settingsFilePath();
}

void SetSettingsFile(const QString &path)
{
    settingsOverride() = path;
}

QString ProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString &folder)
{
    folderOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString EditorExecutable()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Matchsmith"));
}

} // namespace mdpaths
