// On a screen as small as 1366x768 at a scale factor of 1.25 (1093x614 pixels), Matchdash's main
// window and its dialogs open inside the screen, and those larger than it can be made small enough.
#include "../common/SmallScreen.h"
#include "MdTestUtil.h"
#include "MdDialogs.h"

#include <QScreen>
#include <QStatusBar>

class TstScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void screenIsSmall()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1093, 614));
    }

    // The main window's least size (800x600) is larger than the room below a title bar.
    void mainWindow()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        SmallScreen::ShownFits(&w);
        const QRect bar(w.statusBar()->mapToGlobal(QPoint(0, 0)), w.statusBar()->size());
        QVERIFY(w.screen()->availableGeometry().contains(bar));
    }

    // Every dialog of the program.
    void dialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const QString &name : mdtest::dialogNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void dialogs()
    {
        QFETCH(QString, dialog);
        mdtest::Env env;
        env.noAdvice();
        SmallScreen::ShownFits(mdtest::makeDialog(dialog).get());
    }
};

SMALL_SCREEN_TEST_MAIN(TstScreenFit, 1093, 614)
#include "tst_screenfit.moc"
