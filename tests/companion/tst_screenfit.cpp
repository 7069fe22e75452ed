// On a screen as small as 1366x768 at a scale factor of 1.25 (1093x614 pixels), Matchdash's main
// window and its dialogs open inside the screen, and those larger than it can be made small enough.
#include "../common/SmallScreen.h"
#include "MdTestUtil.h"
#include "fDate.h"
#include "fmAbout.h"
#include "fmChgOpts.h"
#include "fmCvCsv.h"
#include "fmFields.h"
#include "fmFileInfo.h"
#include "fmProps.h"

#include <QScreen>
#include <QStatusBar>

class TstScreenFit : public QObject
{
    Q_OBJECT

    static void shownFits(QWidget *w)
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QString why;
        QVERIFY2(SmallScreen::Fits(w, &why), qPrintable(why));
    }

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
        shownFits(&w);
        const QRect bar(w.statusBar()->mapToGlobal(QPoint(0, 0)), w.statusBar()->size());
        QVERIFY(w.screen()->availableGeometry().contains(bar));
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *d : {"about", "settings", "CSV export", "file information", "triggers", "form",
                              "unsaved changes", "date"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void dialogs()
    {
        QFETCH(QString, dialog);
        mdtest::Env env;
        env.noAdvice();
        std::unique_ptr<QDialog> d;
        if (dialog == "about")
            d = std::make_unique<TfAbt>();
        else if (dialog == "settings")
            d = std::make_unique<TfProps>();
        else if (dialog == "CSV export")
            d = std::make_unique<TfCvCsv>();
        else if (dialog == "file information")
            d = std::make_unique<TfFileInfo>();
        else if (dialog == "triggers")
            d = std::make_unique<TfTgrs>();
        else if (dialog == "form")
            d = std::make_unique<TfForm>();
        else if (dialog == "unsaved changes")
            d = std::make_unique<TfChgOpts>();
        else
            d = std::make_unique<TfDate>(TDateProgram::Matchdash);
        shownFits(d.get());
    }
};

SMALL_SCREEN_TEST_MAIN(TstScreenFit, 1093, 614)
#include "tst_screenfit.moc"
