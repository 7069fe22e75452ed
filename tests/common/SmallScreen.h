// A test's application on a screen of a given size: the offscreen platform with one screen of
// that many pixels and window frames, set up before the application object is made. A
// 1366x768 screen at a scale factor of 1.25 gives the programs 1093x614 pixels to lay out in.
#pragma once

#include "Application.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace SmallScreen {

// Call first in main(): the platform plugin reads its screens once.
inline void Use(int width, int height)
{
    const QString config = QDir::tempPath() + QStringLiteral("/small-screen-%1.json").arg(QCoreApplication::applicationPid());
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(QByteArray("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": ")
                + QByteArray::number(width) + ", \"height\": " + QByteArray::number(height)
                + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
        f.close();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

// The window, shown, stands inside its screen's available area, title bar and borders included;
// where its own size was larger, it can be made as small as that area.
inline bool Fits(QWidget *w, QString *why)
{
    const QRect area = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    if (!area.contains(frame)) {
        *why = QStringLiteral("%1: frame %2,%3 %4x%5 is not inside %6x%7")
                   .arg(w->objectName())
                   .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                   .arg(area.width()).arg(area.height());
        return false;
    }
    const QSize room = area.size() - (frame.size() - w->size());
    if (w->minimumWidth() > room.width() || w->minimumHeight() > room.height()) {
        *why = QStringLiteral("%1: its least size %2x%3 is larger than the room %4x%5")
                   .arg(w->objectName())
                   .arg(w->minimumWidth()).arg(w->minimumHeight()).arg(room.width()).arg(room.height());
        return false;
    }
    return true;
}

// Shows the window and checks that it fits.
inline void ShownFits(QWidget *w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QString why;
    QVERIFY2(Fits(w, &why), qPrintable(why));
}

} // namespace SmallScreen

// A suite's main() on a small screen, with the programs' own application object.
#define SMALL_SCREEN_TEST_MAIN(TestObject, width, height)                                                   \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        SmallScreen::Use(width, height);                                                                   \
        Application app(argc, argv);                                                                       \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    }
