// The splash shown while a new file is written, and the stepping of its bar.
#include "MdTestUtil.h"
#include "anithread.h"
#include "splash.h"

class TstSplash : public QObject
{
    Q_OBJECT

private slots:
    void barPhases_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("x1");
        QTest::addColumn<int>("x2");
        QTest::addColumn<int>("phase");
        // width 100: 2 pixels a frame
        QTest::newRow("growing") << 100 << 10 << 0 << 20 << 0;
        QTest::newRow("full width") << 100 << 51 << 0 << 100 << 1;
        QTest::newRow("shrunk to the right edge") << 100 << 101 << 100 << 100 << 2;
        QTest::newRow("grown leftwards") << 100 << 151 << 0 << 100 << 3;
        QTest::newRow("shrunk to the left edge") << 100 << 201 << 0 << 0 << 0;
        // under 50 pixels the step is 0 and the bar stays empty
        QTest::newRow("narrow") << 49 << 500 << 0 << 0 << 0;
    }

    void barPhases()
    {
        QFETCH(int, width);
        QFETCH(int, frames);
        QFETCH(int, x1);
        QFETCH(int, x2);
        QFETCH(int, phase);
        TAnimationBar bar(width);
        for (int i = 0; i < frames; ++i)
            bar.Advance();
        QCOMPARE(bar.x1, x1);
        QCOMPARE(bar.x2, x2);
        QCOMPARE(bar.phase, phase);
    }

    void splashForm()
    {
        QWidget owner;
        TSplashDlg dlg(&owner);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Matchdash"));
        QCOMPARE(dlg.MemoLoad->toPlainText(), QStringLiteral("Please wait...\nloading file"));
        QCOMPARE(dlg.PnlAni->size(), QSize(145, 23));
        QVERIFY(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
        dlg.show();
        QVERIFY(!dlg.Animation());
        dlg.StartAnimation();
        QVERIFY(dlg.Animation());
        // the bar runs on the panel less its border: 143 pixels, 2 a frame
        QCOMPARE(dlg.Animation()->Bar().W, 143);
        QCOMPARE(dlg.Animation()->Bar().step, 2);
        QTRY_VERIFY(dlg.Animation()->Bar().x2 > 0); // frames come from the GUI thread's timer
        dlg.StopAnimation();
        QVERIFY(!dlg.Animation());
    }
};

QTEST_MAIN(TstSplash)
#include "tst_splash.moc"
