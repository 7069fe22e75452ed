#include "OutsideChange.h"
#include "FilePaths.h"

#include "Clock.h"
#include "Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace outsidechange {

QString Difference(const QString &path, const FileWriter::TDiskState *known)
{
    const FileWriter::TDiskState now = FileWriter::ReadDiskState(path);
    if (known && *known == now)
        return QString();
    // The folder first: a folder put in the place of the one the file was read from (the old
    // one removed, or a mount taken away or put over it) holds another file or none. A folder
    // that is gone with nothing in its place leaves the file removed.
    if (known && known->HasFolder() && now.HasFolder() && known->FolderDiffers(now))
        return QStringLiteral("Folder changed");
    // A state not known at all is one never seen: the file was removed and perhaps written anew.
    return now.Exists() ? QStringLiteral("File changed") : QStringLiteral("File removed");
}

bool ConfirmWrite(const QString &path, const FileWriter::TDiskState *known)
{
    const QString caption = Difference(path, known);
    if (caption.isEmpty())
        return true;
    const QString name = FilePaths::displayPath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString text;
    if (caption == QLatin1String("Folder changed"))
        text = name + QStringLiteral("\r\nis no longer in the folder it was read from: that folder was removed or "
                                     "unmounted, and another folder now stands at its path.\r\n")
               + QStringLiteral("Do you want to save it into this folder anyway?");
    else if (caption == QLatin1String("File removed"))
        text = name + QStringLiteral("\r\nhas been removed by another program since it was loaded.\r\n")
               + QStringLiteral("Do you want to save it anyway?");
    else
        text = name + QStringLiteral("\r\nhas been changed by another program since it was loaded.\r\n")
               + QStringLiteral("Saving writes over the other program's version.\r\n")
               + QStringLiteral("Do you want to overwrite it?");
    // Enter keeps the other program's version.
    return Dialogs::messageBox(caption, text, Dialogs::Kind::Warning, Dialogs::Buttons::YesNo, Dialogs::Answer::No)
           == Dialogs::Answer::Yes;
}

qint64 CreatedStamp(const QString &path)
{
    const qint64 seen = Clock::steadyMs();
    const QDateTime birth = QFileInfo(path).birthTime();
    if (!birth.isValid())
        return seen;
    const qint64 age = birth.msecsTo(Clock::now());
    return age > 0 ? seen - age : seen;
}

bool CreatedJustNow(qint64 stamp)
{
    return (Clock::steadyMs() - stamp) / 1000 <= 9;
}

} // namespace outsidechange
