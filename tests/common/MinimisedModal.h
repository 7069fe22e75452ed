// A modal dialog minimised as a window manager does it, for the tests of both main windows:
// what the window and the dialog showed when the dialog was minimised and then one of the two
// restored.
#pragma once

#include <QApplication>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testcommon {

// Opens a modal dialog over `window` through `open`, minimises the dialog, then restores the
// window (restoreWindow) or the dialog, and closes it. Answers, in order: the dialog minimised,
// the window minimised with it, the dialog shown again, the window shown again.
inline QList<bool> MinimiseModalDialog(QWidget *window, bool restoreWindow, const std::function<void()> &open)
{
    QList<bool> seen;
    QTimer::singleShot(0, window, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg || dlg == window)
            return;
        dlg->setWindowState(dlg->windowState() | Qt::WindowMinimized);
        seen << dlg->isMinimized() << window->isMinimized();
        if (restoreWindow)
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        else
            dlg->setWindowState(dlg->windowState() & ~Qt::WindowMinimized);
        seen << (!dlg->isMinimized() && dlg->isVisible()) << !window->isMinimized();
        dlg->close();
    });
    open();
    return seen;
}

} // namespace testcommon
