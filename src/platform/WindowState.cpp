#include "WindowState.h"

#include "IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowState {

QRect fitToArea(const QRect &r, const QRect &area)
{
    if (!area.isValid())
        return r;
    QRect out = r;
    out.setWidth(std::min(std::max(r.width(), 1), area.width()));
    out.setHeight(std::min(std::max(r.height(), 1), area.height()));
    int left = std::clamp(out.left(), area.left(), area.right() - out.width() + 1);
    int top = std::clamp(out.top(), area.top(), area.bottom() - out.height() + 1);
    out.moveTo(left, top);
    return out;
}

void save(const QWidget *w, IniFile &ini)
{
    if (!w)
        return;
    const QRect g = (w->isMaximized() || w->isMinimized() || w->isFullScreen()) ? w->normalGeometry()
                                                                                 : w->geometry();
    const QRect r = g.isValid() ? g : w->geometry();
    ini.writeInteger(Section, QStringLiteral("Left"), r.left());
    ini.writeInteger(Section, QStringLiteral("Top"), r.top());
    ini.writeInteger(Section, QStringLiteral("Width"), r.width());
    ini.writeInteger(Section, QStringLiteral("Height"), r.height());
    ini.writeInteger(Section, QStringLiteral("State"), w->isMaximized() ? 2 : 0);
}

bool save(const QWidget *w, const QString &iniPath)
{
    IniFile ini(iniPath);
    if (!ini.loadOk())
        return false;
    save(w, ini);
    return ini.updateFile();
}

bool restore(QWidget *w, const IniFile &ini)
{
    if (!w || !ini.valueExists(Section, QStringLiteral("Width")) || !ini.valueExists(Section, QStringLiteral("Height")))
        return false;
    const int width = ini.readInteger(Section, QStringLiteral("Width"), -1);
    const int height = ini.readInteger(Section, QStringLiteral("Height"), -1);
    if (width <= 0 || height <= 0)
        return false;
    QRect r(ini.readInteger(Section, QStringLiteral("Left"), 0), ini.readInteger(Section, QStringLiteral("Top"), 0),
            width, height);
    r.setWidth(std::max(r.width(), w->minimumWidth()));
    r.setHeight(std::max(r.height(), w->minimumHeight()));
    QScreen *screen = QGuiApplication::screenAt(r.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        r = fitToArea(r, screen->availableGeometry());
    w->setGeometry(r);
    if (ini.readInteger(Section, QStringLiteral("State"), 0) == 2)
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    return true;
}

bool restore(QWidget *w, const QString &iniPath)
{
    return restore(w, IniFile(iniPath));
}

} // namespace WindowState
