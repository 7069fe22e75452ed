// Matchsmith's windows as PNG files, for looking at them: shots_editor <folder> <theme index>...
// Each theme gets its main window and every dialog, opened through the window's own commands.
// scripts/screenshots runs it under a window manager.
#include "DM.h"
#include "Dialogs.h"
#include "Shooter.h"
#include "fEdit.h"
#include "fError.h"
#include "fMain.h"

#include "Favorites.h"
#include "SyntaxMemo.h"
#include "Themes.h"

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Matchsmith"));
    if (argc < 3) {
        std::fprintf(stderr, "usage: shots_editor <folder> <theme index>...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir home;
    const QString work = home.filePath(QStringLiteral("work"));
    for (const char *d : {"config", "cache", "work", "runtime", "work/a rather long folder name for the favourites/of matches"})
        QDir(home.path()).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qputenv("PATH", "/usr/bin:/bin");
    const QByteArray sample = readFile(QStringLiteral(MS_SOURCE_DIR "/examples/base.yml"));
    write(work + QStringLiteral("/base.yml"), sample);
    write(work + QStringLiteral("/work.yml"), readFile(QStringLiteral(MS_SOURCE_DIR "/examples/work.yml")));
    write(work + QStringLiteral("/broken.yml"), "matches:\n  - trigger: [x\n    replace: y\n");
    const QString ini = home.filePath(QStringLiteral("Matchsmith.ini"));

    TDM dm(&app);
    for (int a = 2; a < argc; ++a) {
        const int theme = QString::fromLatin1(argv[a]).toInt();
        write(ini, QStringLiteral("[ComponentProps]\nActiveFolder=%1\nAppTheme=%2\n").arg(work).arg(theme).toUtf8());
        auto w = std::make_unique<TfMain>(ini, QStringList{QStringLiteral("Matchsmith")});
        TfError viewer(TErrorViewerProgram::Matchsmith);
        w->show();
        w->iTheme[size_t(theme)]->trigger();
        w->emFav->setItems({work + QStringLiteral("/a rather long folder name for the favourites/of matches"),
                            work + QStringLiteral("/a rather long folder name for the favourites/of matches/base.yml"),
                            work + QStringLiteral("/work.yml")});
        w->OpenFile(work + QStringLiteral("/base.yml"));
        Shooter s(out, QStringLiteral("ms-%1-").arg(theme, 2, 10, QLatin1Char('0')));
        s.screen(QStringLiteral("main"));

        auto act = [&](QAction *a) { return [a] { a->trigger(); }; };
        s.shoot(QStringLiteral("find"), act(w->ecFind));
        s.shoot(QStringLiteral("replace"), act(w->ecReplace));
        s.shoot(QStringLiteral("goto"), act(w->ecGoTo));
        s.shoot(QStringLiteral("date"), [&] { w->TBtnDate->click(); });
        s.shoot(QStringLiteral("builder"), [&] { w->TBtnBuild->click(); });
        s.shoot(QStringLiteral("builder-variables"), [&] { w->TBtnBuild->click(); }, [](QWidget *b, int) {
            if (auto *repl = b->findChild<QTabWidget *>(QStringLiteral("PgCtrlRepl")))
                repl->setCurrentIndex(repl->count() - 1);
            if (auto *vars = b->findChild<QTabWidget *>(QStringLiteral("PgCtrlVar")))
                vars->setCurrentIndex(vars->count() - 1);
        });
        s.shoot(QStringLiteral("favourites"), act(w->miFav));
        s.shoot(QStringLiteral("about"), act(w->miAbt));
        s.shoot(QStringLiteral("stats"), act(w->miStats));
        s.shoot(QStringLiteral("uses"), act(w->miUses));
        s.shoot(QStringLiteral("settings"), act(w->miProps));
        s.shoot(QStringLiteral("settings-update"), act(w->miUpdate));
        s.shoot(QStringLiteral("hexuni"), act(w->miHexUni));
        s.shoot(QStringLiteral("ymlchk"), act(w->miYmlChk));
        s.shoot(QStringLiteral("dupchk"), act(w->miDupChk));
        s.shoot(QStringLiteral("matchlist"), act(w->miListMatch));
        s.shoot(QStringLiteral("csv"), act(w->miCvCsv));
        s.shoot(QStringLiteral("fileinfo"), [&] {
            w->PopTabPopup();
            w->iTabFileInfo->trigger();
        });
        s.shoot(QStringLiteral("reorder"), act(w->iReOrder));
        s.shoot(QStringLiteral("convert-abv"), act(w->miCvAbv));
        s.shoot(QStringLiteral("convert-ahk"), act(w->miCvAhk));
        s.shoot(QStringLiteral("open"), act(w->actOpen));
        s.shoot(QStringLiteral("saveas"), act(w->actSaveAs));
        s.shoot(QStringLiteral("folder"), act(w->miFlrSel));
        s.shoot(QStringLiteral("shortcuts"), act(w->miShortcuts));
        // the notice of an update, in the main window
        w->UpAutoUpdateAvailable(QStringLiteral("1.0.0.0"), QStringLiteral("9.9.9.9"));
        s.screen(QStringLiteral("update-notice"));
        // a file with a YAML error: the error pane and its viewer
        w->OpenFile(work + QStringLiteral("/broken.yml"));
        s.screen(QStringLiteral("error-pane"));
        s.shoot(QStringLiteral("errorviewer"), [&] { w->PopError->click(); });
        // the question before closing a changed tab
        if (SyntaxMemo *memo = w->CurrentEditor()) {
            memo->append(QStringLiteral("\n# changed\n"));
            s.shoot(QStringLiteral("close-question"), act(w->actClose));
        }
        Dialogs::DialogScript quiet; // the end asks nothing of a real user
        w->hide();
        w.reset();
        Shooter::settle(300);
    }
    return 0;
}
