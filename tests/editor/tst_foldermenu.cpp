// The Folder, Packages, Imports and Favorites menus of the main window: which folder becomes
// active and what the settings file, the status bar and the file list then hold; the packages
// folder found at start (with a stand-in Espanso tool first on the search path), chosen, listed;
// the import links of the active folder; favourites and the recent submenus.
#include "EditorTestEnv.h"
#include "../common/RawNames.h"
#include "../common/ToolProcesses.h"
#include "FilePaths.h"

#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "Favorites.h"
#include "SyntaxMemo.h"
#include "SysRoutines.h"
#include "fEdit.h"
#include "fError.h"

#include <QAction>
#include <QDesktopServices>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>

using Dialogs::Answer;
using Dialogs::DialogScript;
using Dialogs::Kind;

namespace {

// Section of the settings file that holds every key read through ini(), hasKey() and the
// Ini::readBool checks below, such as ActiveFolder, PkgFolder and PortableFolder.
const QString CP = QStringLiteral("ComponentProps");
// Line separator used in dialog texts, in the error viewer's text and in the memo of a package
// list, so expected texts are split or joined on it.
const QString CRLF = QStringLiteral("\r\n");

// Returns the text of each row of the list in row order, or an empty list when it has no rows;
// placeholder rows such as "There are no YML files" come back as ordinary entries.
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Receives the pages and folders the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Registers this object for the file and https schemes, so QDesktopServices::openUrl calls
    // made by the window land in open() and nothing is handed to the desktop.
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // Removes both handlers again so later tests get the default URL handling; the object must
    // therefore live only within one test function.
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // Every URL received, in arrival order; tests check entries by index, so the order of
    // triggered actions matters.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Copies a folder tree recursively, hidden entries included, creating each target folder first. An
// existing target file is removed before copying because QFile::copy does not overwrite, which
// lets fixtures replace the files init() already wrote. A failed copy is recorded by QVERIFY,
// which returns from this helper only.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir())
            copyFolder(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName());
        else {
            QFile::remove(to + QLatin1Char('/') + fi.fileName());
            QVERIFY(QFile::copy(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName()));
        }
    }
}

} // namespace

// Each test, and each data row, runs against a fresh EditorTestEnv built in init() and dropped in
// cleanup(); the error viewer is the only object shared across tests.
class TestFolderMenu : public QObject
{
    Q_OBJECT

private:
    // Recreated per test and per data row, so settings, work files and the tool copy never carry
    // over from one test to the next.
    std::unique_ptr<EditorTestEnv> env;

    // Builds a path under the install layout in the test folder; an empty rel gives the layout
    // root itself. For example install("match/packages") yields
    // env->path("config/espanso/match/packages").
    QString install(const QString &rel = QString()) const
    {
        return env->path(QStringLiteral("config/espanso") + (rel.isEmpty() ? QString() : QLatin1Char('/') + rel));
    }
    // Creates the folder with its parents (mkpath also succeeds when it exists) and writes each
    // named file with a minimal "matches:" body, enough for it to be listed as a YML file.
    void makeFiles(const QString &folder, const QStringList &names) const
    {
        QDir().mkpath(folder);
        for (const QString &n : names)
            EditorTestEnv::writeFile(folder + QLatin1Char('/') + n, "matches:\n");
    }
    // Copies the tool fixture to bin/espanso, replacing any earlier copy, and makes it readable
    // and executable by its owner. The two environment variables set here are inherited by
    // processes started afterwards; cleanup() unsets them so a later test sees neither.
    void installTool(const QString &mode) const
    {
        QDir().mkpath(env->path(QStringLiteral("bin")));
        const QString tool = env->path(QStringLiteral("bin/espanso"));
        QFile::remove(tool);
        QVERIFY(QFile::copy(QStringLiteral(MS_FIXTURES_DIR "/editor/espanso"), tool));
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("MS_FAKE_ESPANSO_ROOT", QFile::encodeName(env->path(QStringLiteral("tool"))));
        qputenv("MS_FAKE_ESPANSO_MODE", mode.toLatin1());
    }
    // QVERIFY here fails the test but returns only from this helper, so the caller continues after
    // a window that was never exposed.
    static void showWindow(TfMain *w)
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    // Keeps only Message questions, so folder choosers answered through script.path are skipped.
    // When a chooser comes first, captions() holds one entry while the message itself sits at
    // questions().at(1).
    static QStringList captions(const QList<Dialogs::Question> &qs)
    {
        QStringList out;
        for (const auto &q : qs)
            if (q.type == Dialogs::QuestionType::Message)
                out << q.caption;
        return out;
    }
    // hasKey() tells a missing key from an empty value: with no packages folder found,
    // ini("PkgFolder") gives an empty string in both cases, and only hasKey() shows the key was
    // removed.
    QString ini(const QString &key) const { return Ini::readString(env->ini(), CP, key); }
    bool hasKey(const QString &key) const { return Ini::valueExists(env->ini(), CP, key); }
    // Returns the first checked action among the five layout items in the listed order, or nullptr
    // when none is checked.
    QAction *checkedLayout(TfMain *w) const
    {
        for (QAction *a : {w->miFlrDef, w->miFlrCfg, w->miFlrPorDef, w->miFlrPorCfg, w->miFlrSel})
            if (a->isChecked())
                return a;
        return nullptr;
    }

private slots:
    // One error viewer serves the whole run; cleanupTestCase deletes it through fError, and
    // importLinks and packageList read its messages.
    void initTestCase() { new TfError(TErrorViewerProgram::Matchsmith); }
    void cleanupTestCase() { delete fError; }
    // Every test starts with two YML files in the work folder, which is why untouched windows show
    // "YML file count = 2" and keep env->work() as the active folder.
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        makeFiles(env->work(), {QStringLiteral("base.yml"), QStringLiteral("work.yml")});
    }
    // The variables are unset before the environment is destroyed so no later window start sees a
    // mode left from this test.
    void cleanup()
    {
        qunsetenv("MS_FAKE_ESPANSO_ROOT");
        qunsetenv("MS_FAKE_ESPANSO_MODE");
        env.reset();
    }

    // ---- the packages folder at start -----------------------------------------------------

    void packagesFromTool_data()
    {
        // Only the "ok" row expects a packages folder; the "silent" and "hang" rows both end with
        // none stored.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("found");
        QTest::newRow("prints Packages") << "ok" << true;
        QTest::newRow("prints nothing") << "silent" << false;
        QTest::newRow("hangs") << "hang" << false;
    }
    // The stored PkgFolder points at a folder that does not exist, so the window cannot take it
    // and must ask the tool instead.
    void packagesFromTool()
    {
        QFETCH(QString, mode);
        QFETCH(bool, found);
        installTool(mode);
        env->writeIni(QStringLiteral("PkgFolder=%1\n").arg(env->path(QStringLiteral("gone"))));
        auto w = env->window();
        // A bound of 1500 ms lets the "hang" row be given up well inside the 10 s wait below.
        w->EspansoPathTimeoutMs = 1500;
        // The window is there before the tool answered, and shows at once.
        QVERIFY(w->emDirMnu.Directory.isEmpty());
        QVERIFY(!w->miPkgReload->isVisible());
        showWindow(w.get());
        if (mode == QLatin1String("hang"))
            QVERIFY(w->PackagesSearchRunning());
        // A tool that hangs is given up after the bound.
        QTRY_VERIFY_WITH_TIMEOUT(!w->PackagesSearchRunning(), 10000);
        // For the "ok" row the expected folder lies under the "tool" folder passed to the tool
        // through the environment; for the other rows it is empty and the PkgFolder key must be
        // absent.
        const QString expected = found ? env->path(QStringLiteral("tool/match/packages")) : QString();
        QCOMPARE(w->emDirMnu.Directory, expected);
        QCOMPARE(ini(QStringLiteral("PkgFolder")), expected);
        QCOMPARE(hasKey(QStringLiteral("PkgFolder")), found);
        QCOMPARE(w->miPkgReload->isVisible(), found);
        // No QProcess object may remain among the window's children once the search ended, in
        // every row including "hang".
        QCOMPARE(w->findChildren<QProcess *>().size(), 0); // nothing left running
    }

    // The start's "path" run that is given up (at its bound, or with the window) ends with every
    // process the tool started.
    void packagesSearchEndsItsChildren_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("given up after the bound") << false;
        QTest::newRow("window closed meanwhile") << true;
    }
    void packagesSearchEndsItsChildren()
    {
        QFETCH(bool, closeWindow);
        // The pid file receives the ids of the processes the tool starts, so each can be checked
        // for having ended after the search is dropped.
        installTool(QStringLiteral("children"));
        const QString pidFile = env->path(QStringLiteral("tool.pid"));
        qputenv("MS_FAKE_ESPANSO_PIDFILE", QFile::encodeName(pidFile));
        env->writeIni();
        auto w = env->window();
        // With closeWindow the bound is 60 s, far beyond every wait here, so only destroying the
        // window can end the search; otherwise the 1500 ms bound ends it.
        w->EspansoPathTimeoutMs = closeWindow ? 60000 : 1500;
        showWindow(w.get());
        // The search must be running with all three processes started before it is given up, or
        // the check of their ends would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(toolprocesses::idsIn(pidFile).size() == 3, 10000);
        QVERIFY(w->PackagesSearchRunning());
        // Resetting the smart pointer destroys the window while the search still runs.
        if (closeWindow)
            w.reset();
        else
            QTRY_VERIFY_WITH_TIMEOUT(!w->PackagesSearchRunning(), 10000);
        // Each id listed in the pid file is polled for up to 10 s until toolprocesses::ended
        // reports it gone; the id is printed on failure.
        for (const QByteArray &id : toolprocesses::idsIn(pidFile))
            QTRY_VERIFY2_WITH_TIMEOUT(toolprocesses::ended(id), id.constData(), 10000);
        qunsetenv("MS_FAKE_ESPANSO_PIDFILE");
    }

    void packagesChosenMeanwhileStay()
    {
        // The user picks a packages folder while the tool still runs: its late answer is dropped.
        installTool(QStringLiteral("hang"));
        // The chosen folder exists so the Packages chooser accepts it.
        const QString mine = env->path(QStringLiteral("mine/packages"));
        QDir().mkpath(mine);
        env->writeIni();
        auto w = env->window();
        // An 800 ms bound makes the hanging tool's search end soon after the user's choice, so the
        // check below sees whether the end of the search overwrote it.
        w->EspansoPathTimeoutMs = 800;
        // The window is never shown here, yet the search is expected to be running after its
        // construction alone.
        QTRY_VERIFY(w->PackagesSearchRunning());
        {
            // The script lives only for this block, so its path answer is used by this trigger
            // alone.
            DialogScript script;
            script.path(mine);
            w->miPkgSel->trigger();
        }
        // Only after the search has ended can the test show that its outcome did not replace the
        // chosen folder.
        QTRY_VERIFY_WITH_TIMEOUT(!w->PackagesSearchRunning(), 10000);
        QCOMPARE(w->emDirMnu.Directory, mine);
        QCOMPARE(ini(QStringLiteral("PkgFolder")), mine);
        QVERIFY(w->miPkgReload->isVisible());
    }

    void portableFlagFollowsPackagesFolder()
    {
        // A stored portable flag whose packages folder is gone: the install one is found, and
        // the flag no longer says portable.
        QDir().mkpath(install(QStringLiteral("match/packages")));
        // PortableFolder=1 is stored with a PkgFolder that does not exist, while the install
        // layout does have match/packages.
        env->writeIni(QStringLiteral("PortableFolder=1\nPkgFolder=%1\n").arg(env->path(QStringLiteral("gone"))));
        auto w = env->window();
        QCOMPARE(w->emDirMnu.Directory, install(QStringLiteral("match/packages")));
        QCOMPARE(w->emDirMnu.Tag, 0);
        // Reading with a default of true makes this pass only when the key is present and false; a
        // missing key would fail it.
        QVERIFY(!Ini::readBool(env->ini(), CP, QStringLiteral("PortableFolder"), true));
    }

    // ---- B, C. the install layout -------------------------------------------------------------

    void installLayout_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("packages");
        QTest::newRow("default, with packages") << "miFlrDef" << true;
        QTest::newRow("default, no packages") << "miFlrDef" << false;
        QTest::newRow("config, with packages") << "miFlrCfg" << true;
        QTest::newRow("config, no packages") << "miFlrCfg" << false;
    }
    void installLayout()
    {
        QFETCH(QString, item);
        QFETCH(bool, packages);
        // def picks the expected folder and the wording of the warning: true for the default
        // layout item, false for the config one.
        const bool def = item == QLatin1String("miFlrDef");
        makeFiles(install(QStringLiteral("match")), {QStringLiteral("a.yml")});
        if (packages)
            QDir().mkpath(install(QStringLiteral("match/packages")));
        // An existing portable packages folder is stored with PortableFolder=1, so the window
        // starts in the portable state, as Tag == 1 confirms.
        const QString old = env->path(QStringLiteral("oldpkgs/packages"));
        QDir().mkpath(old);
        env->writeIni(QStringLiteral("PortableFolder=1\nPkgFolder=%1\n").arg(old));
        auto w = env->window();
        QCOMPARE(w->emDirMnu.Tag, 1);
        DialogScript script;
        // Without install packages a single warning appears; OK is queued for it, while with
        // packages no answer is queued and none must be asked.
        if (!packages)
            script.answer(Answer::OK);
        w->findChild<QAction *>(item)->trigger();

        // Default activates install/match, config activates install/config; the latter is never
        // made by the test, so the directory check below shows the window created it.
        const QString active = def ? install(QStringLiteral("match")) : install(QStringLiteral("config"));
        QCOMPARE(w->ActiveFlr, active);
        QVERIFY(QFileInfo(active).isDir()); // the config folder is made when missing
        QCOMPARE(ini(QStringLiteral("ActiveFolder")), active);
        QVERIFY(!Ini::readBool(env->ini(), CP, QStringLiteral("PortableFolder"), true));
        QCOMPARE(w->emDirMnu.Tag, 0);
        QCOMPARE(hasKey(QStringLiteral("PkgFolder")), packages);
        QCOMPARE(w->emDirMnu.Directory, packages ? install(QStringLiteral("match/packages")) : QString());
        QCOMPARE(w->miPkgReload->isVisible(), packages);
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Active folder = ") + active);
        // The config folder is empty, so the list holds the two placeholder rows and the count is
        // 0; the default folder holds a.yml and the count is 1.
        const QStringList listed = def ? QStringList{"a.yml"} : QStringList{"There are no YML files", "in the active folder!"};
        QCOMPARE(rows(w->LVFile), listed);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = %1").arg(def ? 1 : 0));
        QCOMPARE(checkedLayout(w.get()), w->findChild<QAction *>(item));
        QCOMPARE(w->GetMRUFlrEntry(0), active);
        // The watcher's directory carries a trailing slash, so the expectation appends one.
        QCOMPARE(w->FolderWatch()->directory(), active + QLatin1Char('/'));
        if (packages) {
            QVERIFY(script.questions().isEmpty());
        } else {
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Subfolder not found"));
            QCOMPARE(script.questions().at(0).text,
                     (def ? QStringLiteral("Default folder") : QStringLiteral("Config folder"))
                         + QStringLiteral(" set as active folder\r\nMatching packages folder not found"));
            QCOMPARE(script.questions().at(0).kind, Kind::Warning);
        }
    }

    // ---- D. the portable layout -------------------------------------------------------------

    void portableLayout()
    {
        // A running process named espanso would let the window find a portable layout next to it
        // and change what both triggers below do.
        if (FindProcessId(QStringLiteral("espanso")) != 0)
            QSKIP("An Espanso tool runs on this machine: the portable layout would be found beside it");
        env->writeIni();
        auto w = env->window();
        {
            DialogScript script;
            script.answer(Answer::OK);
            // With no espanso process running, the portable item is refused with an error and
            // leaves the active folder and all layout items unchanged.
            w->miFlrPorDef->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Portable check error"});
            QCOMPARE(script.questions().at(0).text,
                     QStringLiteral("Portable Espanso is not running\r\nCannot check for portable folder"));
            QCOMPARE(w->ActiveFlr, env->work());
            QCOMPARE(checkedLayout(w.get()), nullptr);
        }
        // A program named espanso running from a folder that holds ".espanso".
        const QString toolDir = env->path(QStringLiteral("portable"));
        // The portable layout is a ".espanso" folder beside the program, with match/packages and
        // one YML file.
        QDir().mkpath(toolDir + QStringLiteral("/.espanso/match/packages"));
        makeFiles(toolDir + QStringLiteral("/.espanso/match"), {QStringLiteral("p.yml")});
        // The install layout's packages folder also exists, which sets up the "Duplicate packages
        // folder" message expected next.
        QDir().mkpath(install(QStringLiteral("match/packages")));
        // A copy of /bin/sleep named espanso, run for 30 s, gives a process the window can find by
        // name.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), toolDir + QStringLiteral("/espanso")));
        QProcess tool;
        tool.start(toolDir + QStringLiteral("/espanso"), {QStringLiteral("30")});
        QVERIFY(tool.waitForStarted());
        // The guard kills and reaps the process when the test leaves this scope, on success or on
        // an early return.
        const auto stopTool = qScopeGuard([&tool] {
            tool.kill();
            tool.waitForFinished();
        });
        // Polls until the lookup by name returns exactly this process, so the window will see the
        // same one.
        QTRY_VERIFY(FindProcessId(QStringLiteral("espanso")) == tool.processId());
        {
            DialogScript script;
            script.answer(Answer::OK);
            w->miFlrPorCfg->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Duplicate packages folder"});
        }
        // The active folder becomes ".espanso/config" beside the running program, and the portable
        // flag and packages folder follow it.
        QCOMPARE(w->ActiveFlr, toolDir + QStringLiteral("/.espanso/config"));
        QCOMPARE(w->emDirMnu.Tag, 1);
        QVERIFY(Ini::readBool(env->ini(), CP, QStringLiteral("PortableFolder"), false));
        QCOMPARE(ini(QStringLiteral("PkgFolder")), toolDir + QStringLiteral("/.espanso/match/packages"));
        QCOMPARE(checkedLayout(w.get()), w->miFlrPorCfg);
        // "Use any folder" then leaves the portable layout.
        {
            DialogScript script;
            // "Use any folder" with the work folder clears the portable state and falls back to
            // the install packages folder.
            script.path(env->work());
            w->miFlrSel->trigger();
        }
        QCOMPARE(w->emDirMnu.Tag, 0);
        QCOMPARE(w->emDirMnu.Directory, install(QStringLiteral("match/packages")));
        QCOMPARE(checkedLayout(w.get()), nullptr);
    }

    // ---- E. any folder -----------------------------------------------------------------------

    void anyFolderCancelChangesNothing()
    {
        const QString old = env->path(QStringLiteral("oldpkgs/packages"));
        QDir().mkpath(old);
        QDir().mkpath(install(QStringLiteral("match/packages")));
        env->writeIni(QStringLiteral("PortableFolder=1\nPkgFolder=%1\n").arg(old));
        auto w = env->window();
        // Triggering the config item checks it and clears the portable state; Tag is then set back
        // to 1 by hand so the cancel below can be seen to leave it alone. Install packages exist,
        // so no warning is raised.
        w->miFlrCfg->trigger(); // a layout item checked, then the portable flag set again below
        w->emDirMnu.Tag = 1;
        // Recent folders, the settings file bytes and the active folder are captured before the
        // cancel for exact comparison afterwards.
        const QStringList recent = w->MRUFlrList;
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        const QString active = w->ActiveFlr;
        DialogScript script;
        script.pathCancel();
        w->miFlrSel->trigger();
        // Only the chooser was asked: a cancel raises no message.
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Select folder to use as active folder"));
        // The chooser starts in a folder that exists: the active one.
        QCOMPARE(script.questions().at(0).folder, active);
        QVERIFY(QFileInfo(active).isDir());
        QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
        QCOMPARE(w->ActiveFlr, active);
        QCOMPARE(w->emDirMnu.Tag, 1);
        QCOMPARE(w->MRUFlrList, recent);
        QCOMPARE(checkedLayout(w.get()), w->miFlrCfg);
    }

    void anyFolder_data()
    {
        QTest::addColumn<QString>("folder"); // relative to the test folder, or absolute
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("installPackages");
        // The two writeable rows differ only in whether the install packages folder exists, which
        // decides whether PkgFolder is stored or removed.
        QTest::newRow("writeable, install packages") << "other" << true << true;
        QTest::newRow("writeable, no install packages") << "other" << true << false;
        // /proc exists but cannot be written; "other/a.yml/sub" can never be made because a.yml is
        // a file.
        QTest::newRow("read-only") << "/proc" << false << true;
        QTest::newRow("a path under a file") << "other/a.yml/sub" << false << true;
    }
    void anyFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, taken);
        QFETCH(bool, installPackages);
        // A row value starting with a slash is used as it stands; any other is taken relative to
        // the test folder.
        const QString path = folder.startsWith(QLatin1Char('/')) ? folder : env->path(folder);
        makeFiles(env->path(QStringLiteral("other")), {QStringLiteral("a.yml"), QStringLiteral("b.yml")});
        if (installPackages)
            QDir().mkpath(install(QStringLiteral("match/packages")));
        const QString old = env->path(QStringLiteral("oldpkgs/packages"));
        QDir().mkpath(old);
        env->writeIni(QStringLiteral("PortableFolder=1\nPkgFolder=%1\n").arg(old));
        auto w = env->window();
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        DialogScript script;
        script.path(path);
        // A refused folder raises one message after the chooser; OK is queued for it.
        if (!taken)
            script.answer(Answer::OK);
        w->miFlrSel->trigger();
        if (!taken) {
            QCOMPARE(captions(script.questions()), QStringList{"Folder not writeable"});
            // Index 1, because index 0 is the folder chooser.
            QCOMPARE(script.questions().at(1).text,
                     QStringLiteral("Selected folder is not writeable\r\nPlease select a different folder"));
            QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
            QCOMPARE(w->ActiveFlr, env->work());
            QCOMPARE(w->emDirMnu.Tag, 1);
            // The fresh environment stores no recent folders, so an empty list shows the refused
            // folder was not added.
            QVERIFY(w->MRUFlrList.isEmpty());
            return;
        }
        QCOMPARE(w->ActiveFlr, path);
        QCOMPARE(ini(QStringLiteral("ActiveFolder")), path);
        QVERIFY(!Ini::readBool(env->ini(), CP, QStringLiteral("PortableFolder"), true));
        QCOMPARE(w->emDirMnu.Tag, 0);
        QCOMPARE(ini(QStringLiteral("PkgFolder")), installPackages ? install(QStringLiteral("match/packages")) : QString());
        QCOMPARE(hasKey(QStringLiteral("PkgFolder")), installPackages);
        QCOMPARE(w->miPkgReload->isVisible(), installPackages);
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Active folder = ") + path);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 2"));
        QCOMPARE(rows(w->LVFile), (QStringList{"a.yml", "b.yml"}));
        QCOMPARE(w->MRUFlrList, QStringList{path});
        QCOMPARE(w->FolderWatch()->directory(), path + QLatin1Char('/'));
        // The watcher must both point at the new folder and be running after the change.
        QVERIFY(w->FolderWatch()->isRunning());
    }

    // ---- recent folders and files ---------------------------------------------------------------

    void recentFolders()
    {
        // The ampersand checks that menu text escapes it: Qt reads a single & as a shortcut marker
        // and shows && as one &.
        const QString other = env->path(QStringLiteral("R&D"));
        makeFiles(other, {QStringLiteral("r.yml")});
        const QString gone = env->path(QStringLiteral("gone"));
        // Three recent folders: one that exists, one not writeable and one that does not exist, in
        // that order.
        env->writeIni(QStringLiteral("[MRUFolders]\nMRUFolder1=%1\nMRUFolder2=/proc\nMRUFolder3=%2\n").arg(other, gone));
        auto w = env->window();
        // Emitting aboutToShow builds the submenu items as opening the menu would.
        emit w->miMRUFlr->aboutToShow();
        QCOMPARE(w->fMRUFlrItems[0]->text(), env->path(QStringLiteral("R&&D")));
        QCOMPARE(w->fMRUFlrItems[0]->data().toString(), other);
        // Three entries: the third item is shown and the fourth is hidden.
        QVERIFY(w->fMRUFlrItems[2]->isVisible());
        QVERIFY(!w->fMRUFlrItems[3]->isVisible());
        QVERIFY(w->miFlrMRUFlrClr->isEnabled());

        // Not writeable: refused, nothing changes.
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        {
            DialogScript script;
            script.answer(Answer::OK);
            // Item 1 is /proc, refused as not writeable.
            w->fMRUFlrItems[1]->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Folder not writeable"});
        }
        QCOMPARE(w->ActiveFlr, env->work());
        QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 2"));

        // Gone: removed with its message.
        {
            DialogScript script;
            script.answer(Answer::OK);
            // Item 2 is the missing folder, so it is dropped from the list.
            w->fMRUFlrItems[2]->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Recent folder not found"});
            QCOMPARE(script.questions().at(0).text,
                     QStringLiteral("Folder not found at saved location\r\nFolder has been moved or deleted\r\n"
                                    "Folder removed from MRU folders list"));
        }
        // After the removal the remaining two keep their order.
        QCOMPARE(w->MRUFlrList, (QStringList{other, "/proc"}));

        // There: it becomes the active folder, as "Use any folder" makes it.
        {
            DialogScript script;
            w->fMRUFlrItems[0]->trigger();
            QVERIFY(script.questions().isEmpty());
        }
        QCOMPARE(w->ActiveFlr, other);
        QCOMPARE(rows(w->LVFile), QStringList{"r.yml"});
        QCOMPARE(ini(QStringLiteral("ActiveFolder")), other);
        QCOMPARE(w->miMRUFlrTag, 0);

        // Clearing empties the list; the rebuilt submenu then hides every item and disables the
        // clear action.
        w->miFlrMRUFlrClr->trigger();
        QVERIFY(w->MRUFlrList.isEmpty());
        emit w->miMRUFlr->aboutToShow();
        QVERIFY(!w->miFlrMRUFlrClr->isEnabled());
        QVERIFY(!w->fMRUFlrItems[0]->isVisible());
    }

    void recentFiles()
    {
        // gone.yml is never created while A&B.yml is, so the first recent entry is missing and the
        // second exists.
        const QString gone = env->work(QStringLiteral("gone.yml"));
        const QString amp = env->work(QStringLiteral("A&B.yml"));
        makeFiles(env->work(), {QStringLiteral("A&B.yml")});
        env->writeIni(QStringLiteral("[MRUFiles]\nMRUFile1=%1\nMRUFile2=%2\n").arg(gone, amp));
        auto w = env->window();
        emit w->miMRUFile->aboutToShow();
        // The menu text doubles the ampersand while the item's data keeps the real path.
        QCOMPARE(w->fMRUFileItems[1]->text(), env->work(QStringLiteral("A&&B.yml")));
        QCOMPARE(w->fMRUFileItems[1]->data().toString(), amp);
        {
            DialogScript script;
            script.answer(Answer::OK);
            // Item 0 is the missing file: it is removed, leaving only A&B.yml, and no frame is
            // opened.
            w->fMRUFileItems[0]->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Recent file not found"});
            QCOMPARE(script.questions().at(0).text,
                     QStringLiteral("File not found at saved location\r\nFile has been moved or deleted\r\n"
                                    "File removed from MRU files list"));
        }
        QCOMPARE(w->MRUFileList, QStringList{amp});
        QCOMPARE(w->FrameCount(), 0);
        // The menu is rebuilt so that item 0 now holds A&B.yml, which opens in a new frame.
        emit w->miMRUFile->aboutToShow();
        w->fMRUFileItems[0]->trigger();
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->FileName(), amp);
        // Paths are compared exactly: another case is another file.
        w->AddMRUFileEntry(env->work(QStringLiteral("a&b.yml")));
        QCOMPARE(w->MRUFileList, (QStringList{env->work(QStringLiteral("a&b.yml")), amp}));
        w->miFileMRUFileClr->trigger();
        QVERIFY(w->MRUFileList.isEmpty());
    }

    // ---- G. the packages root ----------------------------------------------------------------------

    void packagesRoot_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error"); // empty: taken
        // The rows take "packages", "mypackages" and "PACKAGES" and refuse "Packages2" and the not
        // writeable /proc.
        QTest::newRow("named packages") << "a/packages" << "";
        QTest::newRow("mypackages") << "b/mypackages" << "";
        QTest::newRow("upper case") << "c/PACKAGES" << "";
        QTest::newRow("Packages2") << "d/Packages2" << "Folder selection error";
        QTest::newRow("not writeable") << "/proc" << "Folder not writeable";
    }
    void packagesRoot()
    {
        QFETCH(QString, folder);
        QFETCH(QString, error);
        const QString path = folder.startsWith(QLatin1Char('/')) ? folder : env->path(folder);
        // For the /proc row mkpath changes nothing because the folder already exists.
        QDir().mkpath(path);
        const QString old = env->path(QStringLiteral("old/packages"));
        QDir().mkpath(old);
        // The install match folder exists but match/packages does not, which decides where the
        // chooser starts.
        QDir().mkpath(install(QStringLiteral("match")));
        env->writeIni(QStringLiteral("PkgFolder=%1\n").arg(old));
        auto w = env->window();
        // The stored packages folder exists, so the reload item is visible before the choice.
        QVERIFY(w->miPkgReload->isVisible());
        DialogScript script;
        script.path(path);
        if (!error.isEmpty())
            script.answer(Answer::OK);
        w->miPkgSel->trigger();
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Select root folder for packages"));
        // The packages folder does not exist yet: the chooser starts in the
        // nearest folder that does.
        QVERIFY(!QFileInfo::exists(install(QStringLiteral("match/packages"))));
        QCOMPARE(script.questions().at(0).folder, install(QStringLiteral("match")));
        if (error.isEmpty()) {
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(w->emDirMnu.Directory, path);
            QCOMPARE(ini(QStringLiteral("PkgFolder")), path);
            QVERIFY(w->miPkgReload->isVisible());
        } else if (error == QLatin1String("Folder selection error")) {
            QCOMPARE(captions(script.questions()), QStringList{error});
            QCOMPARE(script.questions().at(1).text,
                     QStringLiteral("Selected folder is not named packages\r\nEspanso expects package folders to be\r\n"
                                    "located in root folder named packages"));
            QVERIFY(w->emDirMnu.Directory.isEmpty());
            QVERIFY(!hasKey(QStringLiteral("PkgFolder")));
            QVERIFY(!w->miPkgReload->isVisible());
        } else {
            QCOMPARE(captions(script.questions()), QStringList{error});
            QCOMPARE(w->emDirMnu.Directory, old);
            QCOMPARE(ini(QStringLiteral("PkgFolder")), old);
        }
    }

    void packagesRootCancel()
    {
        const QString old = env->path(QStringLiteral("old/packages"));
        QDir().mkpath(old);
        env->writeIni(QStringLiteral("PkgFolder=%1\n").arg(old));
        auto w = env->window();
        const QByteArray before = EditorTestEnv::readFile(env->ini());
        DialogScript script;
        script.pathCancel();
        w->miPkgSel->trigger();
        // No install match folder is made in this test, so the chooser starts at the stored
        // packages folder.
        QCOMPARE(script.questions().at(0).folder, old); // no install match folder: the stored one
        QCOMPARE(EditorTestEnv::readFile(env->ini()), before);
        QCOMPARE(w->emDirMnu.Directory, old);
    }

    // ---- I. the import links ------------------------------------------------------------------------

    void importLinks()
    {
        // The fixture files are copied into the work folder, replacing the base.yml and work.yml
        // written by init().
        copyFolder(QStringLiteral(MS_FIXTURES_DIR "/editor/imports"), env->work());
        env->writeIni();
        auto w = env->window();
        showWindow(w.get());
        // The current folder is captured so that building the menu can be shown to leave it
        // unchanged.
        const QString cwd = QDir::currentPath();
        emit w->mImp->aboutToShow();
        QCOMPARE(QDir::currentPath(), cwd); // the process's folder stays
        QStringList shown, data;
        for (QAction *a : w->smImp->actions()) {
            shown << a->text();
            data << a->data().toString();
        }
        // Expected link targets in menu order: two absolute paths differing only in case stay
        // separate, a relative link is resolved to an absolute path, and the third has an
        // ampersand that the shown text doubles.
        const QStringList links{"/abs/A.yml", "/abs/a.yml", env->path(QStringLiteral("common/R&D.yml")),
                                env->work(QStringLiteral("base.yml")), env->work(QStringLiteral("sub/x.yml"))};
        QCOMPARE(data, links);
        QVERIFY(w->miImpMatch->isEnabled());
        QCOMPARE(shown.value(2), env->path(QStringLiteral("common/R&&D.yml")));
        // The broken file is reported, the others listed.
        QVERIFY(!w->TBError->isHidden());
        QVERIFY(fError);
        // The imports check speaks of imported files, though broken.yml is one of the active folder.
        QCOMPARE(fError->StatusMsg(), QStringLiteral("YAML parser error encountered in imported file"));
        const QStringList entry = fError->ErrorText().split(CRLF);
        QCOMPARE(entry.value(0), QStringLiteral("YAML parser error on checking for imports in file:"));
        QCOMPARE(entry.value(1), env->work(QStringLiteral("broken.yml")));
        QCOMPARE(entry.value(2), QStringLiteral("Error message with line and column number:"));

        // A link opens its file; a link to a missing file says so.
        w->smImp->actions().at(3)->trigger();
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->FileName(), env->work(QStringLiteral("base.yml")));
        {
            DialogScript script;
            script.answer(Answer::OK);
            // Action 0 points to an absolute path that does not exist, so a message appears and
            // the frame count stays 1.
            w->smImp->actions().at(0)->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Imported file not found"});
        }
        QCOMPARE(w->FrameCount(), 1);

        // Opened again, the menu is made afresh: without the broken file, no error pane.
        QFile::remove(env->work(QStringLiteral("broken.yml")));
        emit w->mImp->aboutToShow();
        QCOMPARE(w->smImp->actions().size(), links.size());
        QVERIFY(w->TBError->isHidden());
    }

    void importLinksNone()
    {
        // The imports key holds a map, not a list, and work.yml has no imports, so no link is
        // found.
        EditorTestEnv::writeFile(env->work(QStringLiteral("base.yml")), "imports:\n  a: b\nmatches: []\n");
        env->writeIni();
        auto w = env->window();
        emit w->mImp->aboutToShow();
        // With no links the submenu holds one disabled placeholder action and the related item is
        // disabled too.
        QCOMPARE(w->smImp->actions().size(), 1);
        QCOMPARE(w->smImp->actions().at(0)->text(), QStringLiteral("No links found"));
        QVERIFY(!w->smImp->actions().at(0)->isEnabled());
        QVERIFY(!w->miImpMatch->isEnabled());

        // The active folder is gone: said so, and nothing listed.
        w->ActiveFlr = env->path(QStringLiteral("vanished"));
        DialogScript script;
        script.answer(Answer::OK);
        emit w->mImp->aboutToShow();
        // Polls until the message has been asked, then the submenu still shows only the
        // placeholder.
        QTRY_COMPARE(captions(script.questions()), QStringList{"Active folder error"});
        QCOMPARE(w->smImp->actions().at(0)->text(), QStringLiteral("No links found"));
    }

    // ---- J. the package match list ---------------------------------------------------------------------

    // A package folder or an importing file whose name is not UTF-8 is read, the folder shown
    // with U+FFFD.
    void rawByteNames_data()
    {
        QTest::addColumn<bool>("package");
        QTest::addColumn<QByteArray>("bytes");
        // Two rows per byte sequence, one per case; percent-encoding keeps the row names
        // printable.
        for (const QByteArray &b : rawnames::byteSequences()) {
            QTest::newRow("package folder, " + b.toPercentEncoding()) << true << b;
            QTest::newRow("importing file, " + b.toPercentEncoding()) << false << b;
        }
    }
    void rawByteNames()
    {
        QFETCH(bool, package);
        QFETCH(QByteArray, bytes);
        const QString pkgs = env->path(QStringLiteral("pkgs"));
        if (package) {
            // The path is built in bytes so the raw sequence reaches the file system unchanged as
            // the package folder's name.
            QVERIFY(rawnames::writeFile(QFile::encodeName(pkgs) + '/' + bytes + "/package.yml",
                                        "matches:\n  - trigger: \":raw\"\n    replace: R\n"));
        } else {
            // The importing file itself has the raw name; its relative import is expected resolved
            // against the work folder.
            QVERIFY(rawnames::writeFile(QFile::encodeName(env->work()) + '/' + bytes + ".yml",
                                        "imports:\n  - ./lib.yml\n"));
        }
        // The stored packages folder is used by the list action even though it is not named
        // packages.
        env->writeIni(QStringLiteral("PkgFolder=%1\n").arg(pkgs));
        auto w = env->window();
        DialogScript script;
        if (package) {
            w->miPkgList->trigger();
            QVERIFY(script.questions().isEmpty());
            QCOMPARE(w->FrameCount(), 1);
            const QStringList lines = w->AFrame()->Memo1->text().split(CRLF);
            // The expected line is built through the same decode and display helpers; on failure
            // every line is printed.
            QVERIFY2(lines.contains(FilePaths::displayName(pkgs + '/' + FilePaths::decodeName(bytes))),
                     qPrintable(lines.join('\n')));
            QVERIFY(lines.contains(QStringLiteral("Trigger  = :raw")));
        } else {
            emit w->mImp->aboutToShow();
            // Only the raw-named file imports anything, so exactly one link exists, pointing at
            // lib.yml although that file is never made.
            QCOMPARE(w->smImp->actions().size(), 1);
            QCOMPARE(w->smImp->actions().at(0)->data().toString(), env->work(QStringLiteral("lib.yml")));
        }
    }

    void packageList()
    {
        const QString pkgs = env->path(QStringLiteral("pkgs/packages"));
        // The fixture packages are copied under a folder named packages, stored as PkgFolder.
        copyFolder(QStringLiteral(MS_FIXTURES_DIR "/editor/packages"), pkgs);
        env->writeIni(QStringLiteral("PkgFolder=%1\n").arg(pkgs));
        auto w = env->window();
        showWindow(w.get());
        DialogScript script;
        w->miPkgList->trigger();
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(w->FrameCount(), 1);
        // Seven matches: five under alpha (two triggers, two regexes, one multi) and two under
        // beta; each match line is followed by its replace line and, where present, a label line.
        const QString expected = QStringList{
            "Match list for packages",
            "---", "Package folder: ", pkgs + "/alpha", "---",
            "Trigger  = :alpha", " Replace = Alpha",
            "Regex    = :a(?P<n>\\d)", " Replace = A{{n}}", "   Label = Numbered",
            "Trigger  = :both", " Replace = Both",
            "Regex    = :bo+th", " Replace = Both",
            "Multi    = [:b1, :b2]", " Replace = Both",
            "---", "Package folder: ", pkgs + "/beta", "---",
            "Trigger  = :beta", " Replace = Beta", "   Label = Second",
            "Multi    = [:x]", " Replace = X",
            "---", "Match count: 7; package count: 4", "---"}.join(CRLF);
        QCOMPARE(w->AFrame()->Memo1->text(), expected);
        // The list opens as a new, unsaved frame.
        QVERIFY(w->AFrame()->IsNewFile());
        QVERIFY(!w->TBError->isHidden());
        // The broken package is reported in the error pane while the others are still listed.
        QCOMPARE(fError->StatusMsg(), QStringLiteral("YAML parser error encountered in package file"));
        const QStringList entry = fError->ErrorText().split(CRLF);
        QCOMPARE(entry.value(0), QStringLiteral("YAML parser error on loading file:"));
        QCOMPARE(entry.value(1), pkgs + QStringLiteral("/broken/package.yml"));
    }

    void packageListNothing_data()
    {
        QTest::addColumn<QString>("packages"); // which fixture packages are copied
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("errorPane");
        // Each row copies one fixture folder, or none: only broken packages give "No matches
        // found" with the error pane shown, an empty package gives it without, and no stored
        // folder gives an error.
        QTest::newRow("every package fails") << "broken" << "No matches found" << true;
        QTest::newRow("no matches") << "empty" << "No matches found" << false;
        QTest::newRow("no packages folder") << "" << "Packages folder error" << false;
    }
    void packageListNothing()
    {
        QFETCH(QString, packages);
        QFETCH(QString, caption);
        QFETCH(bool, errorPane);
        const QString pkgs = env->path(QStringLiteral("pkgs/packages"));
        if (!packages.isEmpty()) {
            // Only the named fixture folder is copied, under pkgs/packages, which then becomes
            // PkgFolder.
            copyFolder(QStringLiteral(MS_FIXTURES_DIR "/editor/packages/") + packages, pkgs + QLatin1Char('/') + packages);
            env->writeIni(QStringLiteral("PkgFolder=%1\n").arg(pkgs));
        } else {
            env->writeIni();
        }
        auto w = env->window();
        showWindow(w.get());
        DialogScript script;
        script.answer(Answer::OK);
        w->miPkgList->trigger();
        QCOMPARE(captions(script.questions()), QStringList{caption});
        QCOMPARE(script.questions().at(0).text,
                 caption == QLatin1String("No matches found")
                     ? QStringLiteral("Using the currently selected options\r\nno matches found in package folders")
                     : QStringLiteral("The packages folder was not detected\r\nSelect manually from Packages menu"));
        // Nothing found informs; a packages folder that is not there is an error.
        QCOMPARE(script.questions().at(0).kind,
                 caption == QLatin1String("No matches found") ? Dialogs::Kind::Information : Dialogs::Kind::Error);
        // No frame opens in any row.
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(!w->TBError->isHidden(), errorPane);
    }

    // ---- K. favourites ------------------------------------------------------------------------------------

    void favourites()
    {
        // A folder name with an ampersand and spaces, to check the escaped menu text.
        const QString folder = env->path(QStringLiteral("fav & co"));
        makeFiles(folder, {QStringLiteral("f.yml")});
        const QString file = env->work(QStringLiteral("base.yml"));
        const QString gone = env->path(QStringLiteral("gone.yml"));
        const QString old = env->path(QStringLiteral("old/packages"));
        QDir().mkpath(old);
        // Three favourites (a file, a folder, a missing path) are stored alongside the portable
        // state with an existing packages folder.
        env->writeIni(QStringLiteral("PortableFolder=1\nPkgFolder=%1\n[Favorites]\nFavorites_Count=3\n"
                                     "Favorite0=%2\nFavorite1=%3\nFavorite2=%4\n")
                          .arg(old, file, folder, gone));
        auto w = env->window();
        QList<QAction *> items = w->emFav->favoriteActions();
        QCOMPARE(items.size(), 3);
        // The first action of the menu is miFav; the favourite items follow it.
        QCOMPARE(w->mFav->actions().value(0), w->miFav);
        QCOMPARE(items.at(1)->text(), env->path(QStringLiteral("fav && co")));

        // A file favourite opens it in a frame.
        items.at(0)->trigger();
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->FileName(), file);

        // A folder favourite becomes the active folder and a recent folder; unlike "Use any
        // folder", the portable state and its packages folder stay as they were.
        items.at(1)->trigger();
        QCOMPARE(w->ActiveFlr, folder);
        QCOMPARE(rows(w->LVFile), QStringList{"f.yml"});
        QCOMPARE(ini(QStringLiteral("ActiveFolder")), folder);
        QCOMPARE(w->GetMRUFlrEntry(0), folder);
        QCOMPARE(w->emDirMnu.Tag, 1);
        QCOMPARE(w->emDirMnu.Directory, old);

        {
            DialogScript script;
            script.answer(Answer::OK);
            // The missing favourite is dropped, leaving the file and the folder.
            items.at(2)->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Favorite not found"});
            QCOMPARE(script.questions().at(0).text,
                     QStringLiteral("Favorite not found at saved location\r\nItem removed from Favorites list"));
        }
        QCOMPARE(w->emFav->items(), (QStringList{file, folder}));
        QCOMPARE(w->emFav->favoriteActions().size(), 2);
        // The list reaches the settings file when the window closes.
        w->close();
        QCOMPARE(Ini::readInteger(env->ini(), QStringLiteral("Favorites"), QStringLiteral("Favorites_Count"), 0), 2);
        QCOMPARE(Ini::readString(env->ini(), QStringLiteral("Favorites"), QStringLiteral("Favorite1")), folder);
    }

    // ---- M. opening folders and pages ---------------------------------------------------------------------

    void openFolders()
    {
        // Declared before the window, so it is destroyed after it and keeps catching URLs for the
        // whole test.
        UrlCatcher urls;
        env->writeIni();
        auto w = env->window();
        // The active folder is opened as a file URL.
        w->miActivOpen->trigger();
        QCOMPARE(urls.urls, QList<QUrl>{QUrl::fromLocalFile(env->work())});
        {
            DialogScript script;
            script.answer(Answer::OK);
            // No packages folder is stored, so an error appears and no URL is sent.
            w->miPkgOpen->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Packages folder error"});
            QCOMPARE(script.questions().at(0).text,
                     QStringLiteral("The packages folder was not detected\r\nSelect manually from Packages menu"));
        }
        // A missing active folder gives an error and adds no URL.
        w->ActiveFlr = env->path(QStringLiteral("vanished"));
        {
            DialogScript script;
            script.answer(Answer::OK);
            w->miActivOpen->trigger();
            QCOMPARE(captions(script.questions()), QStringList{"Active folder error"});
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Active folder not found\r\nPlease reset the folder"));
        }
        // Two pages are opened over https: three URLs in all, the work folder first, then the hub
        // page, then the imports help, whose path alone is checked.
        w->miPkgHub->trigger();
        w->miImpHlp->trigger();
        QCOMPARE(urls.urls.size(), 3);
        QCOMPARE(urls.urls.at(1), QUrl(TfMain::PackagesHubUrl()));
        QCOMPARE(urls.urls.at(2).path(), QStringLiteral("/usage/imports"));
        QVERIFY(w->miPkgMatch->isEnabled());
    }
};

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// both Q_OBJECT classes are declared in this file.
QTEST_MAIN(TestFolderMenu)
#include "tst_foldermenu.moc"
