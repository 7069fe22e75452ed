// On a screen as small as 1366x768 at a scale factor of 1.25 (1093x614 pixels), the main window
// and the dialogs open inside the screen, and those larger than it can be made small enough.
#include "EditorTestEnv.h"
#include "../common/SmallScreen.h"

#include "Dialogs.h"
#include "fAbt.h"
#include "fBuilder.h"
#include "fDate.h"
#include "fHexUni.h"
#include "fMatches.h"
#include "fProps.h"

#include <QScreen>
#include <QStatusBar>

class TestScreenFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        EditorTestEnv::writeFile(env->work(QStringLiteral("base.yml")), "matches:\n  - trigger: \":a\"\n    replace: b\n");
    }
    void cleanup() { env.reset(); }

    void screenIsSmall()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(area.size(), QSize(1093, 614));
    }

    // The main window's least size (824x618) is larger than the screen: it opens inside it,
    // its status bar on the screen, and can be made as small as the room.
    void mainWindow()
    {
        auto w = env->window();
        SmallScreen::ShownFits(w.get());
        QVERIFY(w->StatusBar->isVisible());
        const QRect bar(w->StatusBar->mapToGlobal(QPoint(0, 0)), w->StatusBar->size());
        QVERIFY(w->screen()->availableGeometry().contains(bar));
        // Where the screen has room, the least size stays as it is.
        QCOMPARE(w->minimumWidth(), 824);
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("which");
        for (const char *d : {"builder", "settings", "about", "matches", "hex", "date"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void dialogs()
    {
        QFETCH(QString, which);
        auto w = env->window();
        w->show();
        std::unique_ptr<QWidget> d;
        Dialogs::DialogScript script; // the match list asks about subfolders first
        script.answer(Dialogs::Answer::No);
        if (which == QLatin1String("builder"))
            d = std::make_unique<TfBuilder>(nullptr);
        else if (which == QLatin1String("settings"))
            d = std::make_unique<TfProps>(w.get());
        else if (which == QLatin1String("about"))
            d = std::make_unique<TfAbt>(w.get());
        else if (which == QLatin1String("matches"))
            d = std::make_unique<TfMatches>(w.get(), env->work());
        else if (which == QLatin1String("hex"))
            d = std::make_unique<TfHexUni>(w.get());
        else
            d = std::make_unique<TfDate>(TDateProgram::Matchsmith, w.get());
        SmallScreen::ShownFits(d.get());
    }
};

SMALL_SCREEN_TEST_MAIN(TestScreenFit, 1093, 614)
#include "tst_screenfit.moc"
