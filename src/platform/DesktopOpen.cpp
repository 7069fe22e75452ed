#include "DesktopOpen.h"

#include "Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace DesktopOpen {

QString notOpenedText(const QUrl &url)
{
    if (url.isLocalFile()) {
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        const bool folder = QFileInfo(url.toLocalFile()).isDir();
        return QStringLiteral("No file manager could be started to show this %1. "
                              "Copy its path to open it yourself:\r\n%2")
            .arg(folder ? QStringLiteral("folder") : QStringLiteral("file"), path);
    }
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("No mail program could be started for this address. Copy it to use it yourself:\r\n%1")
            .arg(url.toString(QUrl::RemoveScheme));
    return QStringLiteral("No web browser could be started to open this address. Copy it to open it yourself:\r\n%1")
        .arg(url.toString());
}

void tellNotOpened(const QUrl &url, const QString &caption)
{
    // The display name falls back to the application's name by itself.
    const QString c = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
    Dialogs::messageBox(c, notOpenedText(url), Dialogs::Kind::Warning, Dialogs::Buttons::OK);
}

bool openUrl(const QUrl &url, const QString &caption)
{
    if (QDesktopServices::openUrl(url))
        return true;
    tellNotOpened(url, caption);
    return false;
}

} // namespace DesktopOpen
