// DesktopOpen: opening an address in the browser, or a file or folder in the
// file manager, so that a failure is seen. Where nothing could be started (no
// browser or file manager installed), a message box says so and shows the
// address or path, so the user can copy it and open it another way.
#pragma once

#include <QString>
#include <QUrl>

namespace DesktopOpen {

// Opens url (QDesktopServices); false, after the message, when nothing could
// be started. caption is the message box's caption (the program's name when
// empty).
bool openUrl(const QUrl &url, const QString &caption = QString());

// The message for a url or local path that could not be opened.
QString notOpenedText(const QUrl &url);
// Shows that message.
void tellNotOpened(const QUrl &url, const QString &caption = QString());

} // namespace DesktopOpen
