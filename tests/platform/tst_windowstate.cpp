/*
 * Checks the window-geometry helpers on real widgets: fitToArea's clamping of a rectangle into a
 * work area, and save/restore round trips through an INI file in a temporary directory. save
 * writes a WindowState section with the keys Left, Top, Width, Height and State, and restore reads
 * that section back onto another widget. Each restore test either uses a file that save produced
 * or writes the keys itself. All tests share m_tmp, and each uses its own file name inside it.
 */
#include "IniFile.h"
#include "WindowState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

class TestWindowState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;

private slots:
    // Each row gives a rectangle, the work area and the rectangle fitToArea must return for it.
    void fitToArea_data()
    {
        QTest::addColumn<QRect>("r");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("fitted");
        const QRect area(0, 0, 1280, 800);
        QTest::newRow("inside") << QRect(100, 100, 824, 618) << area << QRect(100, 100, 824, 618);
        // Moved left just far enough to end at the area's right edge, 1280 - 824 = 456; y stays
        // because 100 + 618 fits in 800.
        QTest::newRow("off to the right") << QRect(2000, 100, 824, 618) << area << QRect(456, 100, 824, 618);
        // Moved to the area's top-left corner with its size unchanged.
        QTest::newRow("above and left") << QRect(-500, -300, 824, 618) << area << QRect(0, 0, 824, 618);
        // Too big in both directions, so the size is clamped to the area as well as the position.
        QTest::newRow("larger than the area") << QRect(50, 50, 3000, 2000) << area << QRect(0, 0, 1280, 800);
        // The area need not start at 0,0: a rectangle at the origin goes to the area's own
        // top-left, 1280,24.
        QTest::newRow("area with offset") << QRect(0, 0, 400, 300) << QRect(1280, 24, 1024, 744)
                                          << QRect(1280, 24, 400, 300);
    }
    void fitToArea()
    {
        QFETCH(QRect, r);
        QFETCH(QRect, area);
        QFETCH(QRect, fitted);
        QCOMPARE(WindowState::fitToArea(r, area), fitted);
    }

    void saveAndRestore()
    {
        const QString file = m_tmp.filePath("Matchsmith.ini");
        QWidget w;
        w.setMinimumSize(200, 150);
        w.setGeometry(60, 40, 500, 400); // inside the offscreen screen's 800 x 600
        w.show();
        // Waits until the window is shown, so the geometry read next is the one the window system
        // settled on.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Read after showing, because the window system may adjust the requested geometry; the
        // restore is compared with this value, not with 60,40 500x400.
        const QRect saved = w.geometry();
        QVERIFY(WindowState::save(&w, file));
        // Keeps the other sections of the file.
        QVERIFY(Ini::writeString(file, "ComponentProps", "ActiveFolder", "/x"));

        // The second lookup spells the section in lower case, so section names must match without
        // regard to case.
        IniFile ini(file);
        QCOMPARE(ini.readInteger("WindowState", "Width", 0), saved.width());
        // State 0 is stored for a normal window; maximisedStateRestored expects 2 for a maximised
        // one.
        QCOMPARE(ini.readInteger("windowstate", "State", -1), 0);

        QWidget v;
        // A fresh widget that was never shown receives the stored geometry.
        QVERIFY(WindowState::restore(&v, file));
        QCOMPARE(v.geometry(), saved);
        // The key written beside the WindowState section is still readable after the restore.
        QCOMPARE(Ini::readString(file, "ComponentProps", "ActiveFolder"), QString("/x"));
    }

    void restoreFitsToTheScreen()
    {
        const QString file = m_tmp.filePath("far.ini");
        IniFile ini(file);
        // A position far outside any screen, so restore has to bring the window back into view.
        ini.writeInteger("WindowState", "Left", 50000);
        ini.writeInteger("WindowState", "Top", -40000);
        ini.writeInteger("WindowState", "Width", 900);
        ini.writeInteger("WindowState", "Height", 700);
        QVERIFY(ini.updateFile());
        QWidget w;
        QVERIFY(WindowState::restore(&w, file));
        // Checked against the primary screen's available area rather than exact numbers, because
        // that area depends on where the test runs.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // On failure the message prints the geometry that was reached.
        QVERIFY2(area.contains(w.geometry()), qPrintable(QString("%1,%2 %3x%4").arg(w.x()).arg(w.y())
                                                             .arg(w.width()).arg(w.height())));
    }

    void maximisedStateRestored()
    {
        const QString file = m_tmp.filePath("max.ini");
        QWidget w;
        w.setGeometry(100, 100, 640, 480);
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(WindowState::save(&w, file));
        // 2 is the State value stored for a maximised window.
        QCOMPARE(Ini::readInteger(file, "WindowState", "State", -1), 2);
        QWidget v;
        QVERIFY(WindowState::restore(&v, file));
        // Only the maximised flag is checked; the normal geometry behind it is not compared.
        QVERIFY(v.windowState() & Qt::WindowMaximized);
    }

    void nothingStoredOrBadValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no section") << QByteArray("[ComponentProps]\nActiveFolder=/x\n");
        QTest::newRow("no size") << QByteArray("[WindowState]\nLeft=10\nTop=10\n");
        QTest::newRow("size not a number") << QByteArray("[WindowState]\nLeft=1\nTop=1\nWidth=wide\nHeight=100\n");
        QTest::newRow("zero size") << QByteArray("[WindowState]\nLeft=1\nTop=1\nWidth=0\nHeight=100\n");
    }
    // Every row's file makes restore return false, and the widget must keep the geometry it had
    // before, so a failed restore leaves the widget unchanged.
    void nothingStoredOrBadValues()
    {
        QFETCH(QByteArray, content);
        const QString file = m_tmp.filePath("bad.ini");
        QFile f(file);
        // Truncate matters because every row rewrites the same bad.ini, and a longer earlier row
        // must leave no bytes behind.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        QWidget w;
        w.setGeometry(10, 20, 300, 200);
        const QRect before = w.geometry();
        QVERIFY(!WindowState::restore(&w, file));
        QCOMPARE(w.geometry(), before);
    }
};

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
