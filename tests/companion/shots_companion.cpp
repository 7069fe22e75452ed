// Matchdash's windows as PNG files, for looking at them: shots_companion <folder> <theme index>...
// Each theme gets its main window and every dialog, opened through the window's own commands.
// scripts/screenshots runs it under a window manager.
#include "DM.h"
#include "MdTestUtil.h"
#include "Shooter.h"
#include "fmMain.h"

#include "Favorites.h"
#include "Glyphs.h"

#include <QCursor>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: shots_companion <folder> <theme index>...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    Glyphs::load();
    for (int a = 2; a < argc; ++a) {
        const int theme = QString::fromLatin1(argv[a]).toInt();
        mdtest::Env env;
        env.noAdvice();
        Ini::writeInteger(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("AppTheme"), theme);
        env.copyFixture(QStringLiteral("info/counts.yml"), QStringLiteral("counts.yml"));
        env.copyFixture(QStringLiteral("info/crlf.yml"), QStringLiteral("foreign.yml"));
        env.copyFixture(QStringLiteral("info/handwritten.yml"), QStringLiteral("handwritten.yml"));
        metadata::WriteFiles({QStringLiteral("counts.yml"), QStringLiteral("handwritten.yml")},
                             env.match(metadata::FileName));
        const QString deep = env.matchFolder + QStringLiteral("/a rather long folder name for the favourites/of matches");
        QDir().mkpath(deep);

        auto *w = new TfMain;
        auto *dm = new TDM;
        auto *viewer = new TfError(TErrorViewerProgram::Matchdash, w);
        w->WriteSleep = [](int) {};
        w->show();
        w->emFav->setItems({deep, env.matchFolder});
        Shooter s(out, QStringLiteral("md-%1-").arg(theme, 2, 10, QLatin1Char('0')));
        mdtest::openFile(*w, QStringLiteral("counts.yml"));
        s.screen(QStringLiteral("main"));

        auto act = [](QAction *a) { return [a] { a->trigger(); }; };
        s.shoot(QStringLiteral("settings"), act(w->BBMain5Set));
        s.shoot(QStringLiteral("sortsettings"), act(w->iSortSet));
        s.shoot(QStringLiteral("about"), act(w->BBMain8Abt));
        s.shoot(QStringLiteral("uses"), act(w->BBMain8Abt), [](QWidget *d, int) {
            for (QTabWidget *t : d->findChildren<QTabWidget *>())
                t->setCurrentIndex(t->count() - 1);
        });
        s.shoot(QStringLiteral("advice"), act(w->iHlpAdv));
        s.shoot(QStringLiteral("favourites"), act(w->iFavEdit));
        s.shoot(QStringLiteral("newfile"), act(w->BBFile0New));
        mdtest::selectFile(*w, QStringLiteral("counts.yml"));
        s.shoot(QStringLiteral("fileinfo"), act(w->BBFile5Info));
        s.shoot(QStringLiteral("rename"), act(w->BBFile1Ren));
        s.shoot(QStringLiteral("delete"), act(w->BBFile2Del));
        s.shoot(QStringLiteral("csv"), act(w->iCvCsv));
        s.shoot(QStringLiteral("convert-abv"), act(w->iCvAbv));
        s.shoot(QStringLiteral("backup"), act(w->iActivBak));
        s.shoot(QStringLiteral("folder"), act(w->iFlrAny));
        s.shoot(QStringLiteral("triggers"), [w] { w->BtnTgrsClick(); });
        s.shoot(QStringLiteral("searchterms"), [w] { w->BtnSTClick(); });
        s.shoot(QStringLiteral("choices"), [w] { w->BtnChoiceClick(); });
        s.shoot(QStringLiteral("random"), [w] { w->BtnRndClick(); });
        s.shoot(QStringLiteral("form"), [w] { w->BtnFormClick(); });
        s.shoot(QStringLiteral("date"), [w] { w->BtnFmtClick(); });
        // the New button after its menu closed with the pointer elsewhere
        mdtest::openFile(*w, QStringLiteral("counts.yml"));
        Shooter::settle(300);
        if (auto *b = qobject_cast<QToolButton *>(w->BBMtch->widgetForAction(w->BBMtch0New))) {
            QCursor::setPos(b->mapToGlobal(b->rect().center()));
            Shooter::settle(300);
            QMenu *menu = w->BBMtch0New->menu<QMenu *>();
            QTimer::singleShot(600, [b, menu] {
                QCursor::setPos(b->window()->mapToGlobal(b->window()->rect().center()));
                QTimer::singleShot(400, [menu] {
                    if (menu)
                        menu->hide();
                });
            });
            b->showMenu();
            s.window(QStringLiteral("new-after-menu"), w);
        }
        // a file Matchdash did not write, and one its YAML library refuses
        s.shoot(QStringLiteral("foreign"), [w] { mdtest::openFile(*w, QStringLiteral("foreign.yml")); });
        mdtest::openFile(*w, QStringLiteral("handwritten.yml"));
        s.screen(QStringLiteral("error-pane"));
        s.shoot(QStringLiteral("errorviewer"), [w] { w->PopError->click(); });
        // a new shell match: the shell tab with its list of shells
        mdtest::openFile(*w, QStringLiteral("counts.yml"));
        w->iPlainShl->trigger();
        Shooter::settle(300);
        s.window(QStringLiteral("shell-match"), w);

        Dialogs::DialogScript quiet; // the close asks nothing of a real user
        delete viewer;
        delete w;
        delete dm;
        Shooter::settle(300);
    }
    return 0;
}
