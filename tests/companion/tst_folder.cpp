// The active folder (Folder menu, recent folders, favourites) and the folder watch's reaction
// to changes made by other programs, with real files changed in a private folder.
#include "Clock.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "Favorites.h"
#include "FavoritesEditorForm.h"
#include "MdTestUtil.h"
#include "Metadata.h"
#include "fmChgOpts.h"
#include "fmYmlExt.h"

#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

using Dialogs::Answer;

namespace {

// Checks the main window's folder handling against real files: each test builds an mdtest::Env,
// writes YML files and metadata, opens a TfMain and drives it through menu actions, DirectoryWatch
// reports or direct OnNotify calls. Dialogs::DialogScript takes queued answers and records every
// question the window asks, while ModalAnswer clicks a button of a given modal form when it opens.
// Most tests start from the Loaded fixture, and its settle helper writes a sentinel file so a test
// can wait until earlier reports are processed. Clock::SteadyAhead and Clock::FixedTime shift the
// clocks so the rule for reloading a changed file can be checked without waiting.
const QByteArray kTwo = "matches:\n  - trigger: ':one'\n    replace: 'One'\n  - trigger: ':two'\n    replace: 'Two'\n";
// kThree appends a third match to kTwo, so loading it gives three top-level nodes instead of two;
// comparing nodes() with 2 or 3 shows whether a reload happened.
const QByteArray kThree = kTwo + "  - trigger: ':three'\n    replace: 'Three'\n";

// Collects the text of every item in the file list LVFile in list order, so a test can tell which
// folder is shown and whether the list was refreshed.
QStringList captions(const TfMain &w)
{
    QStringList out;
    for (int i = 0; i < w.LVFile->count(); ++i)
        out << w.LVFile->item(i)->text();
    return out;
}

// Status bar and menu texts are compared against native-separator paths, while ActiveFlr,
// RecentFolders and the settings are compared against paths as written.
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// The window on a match folder holding a.yml (two matches) and b.yml, both written by
// Matchdash, with a.yml loaded.
struct Loaded
{
    mdtest::Env env;
    // Held by pointer so the window is built only after the files and metadata exist; being
    // declared after env, it is destroyed before env.
    std::unique_ptr<TfMain> w;
    // Full paths of the two match files, used to rewrite or delete them as another program would.
    QString a, b;
    Loaded()
    {
        env.noAdvice();
        a = env.match(QStringLiteral("a.yml"));
        b = env.match(QStringLiteral("b.yml"));
        mdtest::writeAll(a, kTwo);
        mdtest::writeAll(b, kTwo);
        // With both names recorded, opening a.yml raises no TfYmlExt question, which this
        // constructor has no answer queued for (compare unlistedFileReloadAsksOnce).
        metadata::WriteFiles({QStringLiteral("a.yml"), QStringLiteral("b.yml")}, env.match(metadata::FileName));
        w = std::make_unique<TfMain>();
        // A lambda that ignores its int argument, so any pause the window requests through
        // WriteSleep takes no time.
        w->WriteSleep = [](int) {};
        w->show();
        // Every test using the fixture starts with a.yml as FLoadedFile and its two matches in the
        // tree.
        mdtest::openFile(*w, QStringLiteral("a.yml"));
    }
    // Top-level items of the match tree: 2 for kTwo, 3 for kThree, 4 once a fourth match is
    // appended.
    int nodes() const { return w->TVTgr->topLevelItemCount(); }
    // A new file in the folder, waited for in the list: every report before it has been handled.
    bool settle(const QString &name)
    {
        mdtest::writeAll(env.match(name), "matches:\n");
        // Returns false if the name has not appeared within 10000 ms; callers wrap the call in
        // QVERIFY.
        return QTest::qWaitFor([&] { return captions(*w).contains(name); }, 10000);
    }
};

// When a TfChgOpts dialog opens, clicks BtnYes for ResultYes, BtnNo for ResultNo and BtnCancel for
// any other value. The caller keeps the returned object alive across the trigger and then checks
// seen().
std::unique_ptr<mdtest::ModalAnswer<TfChgOpts>> answerChgOpts(int answer)
{
    return std::make_unique<mdtest::ModalAnswer<TfChgOpts>>([answer](TfChgOpts *d) {
        (answer == TfChgOpts::ResultYes ? d->BtnYes : answer == TfChgOpts::ResultNo ? d->BtnNo : d->BtnCancel)->click();
    });
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the
// same name.
class TstFolder : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

private slots:
    // One TfError for the whole run, created before the first case and deleted after the last; no
    // case uses the pointer.
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // ---- "Use any folder" -------------------------------------------------------------------

    void anyFolder_data()
    {
        QTest::addColumn<int>("how"); // 0 chosen, 1 cancelled, 2 not writeable
        QTest::addColumn<bool>("packages");
        QTest::newRow("chosen folder becomes active") << 0 << false;
        QTest::newRow("chosen folder, packages folder kept") << 0 << true;
        QTest::newRow("cancelled: refresh of the same folder") << 1 << false;
        QTest::newRow("not writeable: nothing changes") << 2 << false;
    }

    // Triggers iFlrAny with the chooser answered, cancelled, or answered with a folder that is
    // then refused. It checks the active folder, watch, list, status bar, settings and recent
    // folders. A cancel still refreshes the current folder, while a refusal changes nothing, not
    // even the stale PkgFolder value.
    void anyFolder()
    {
        QFETCH(int, how);
        QFETCH(bool, packages);
        Loaded f;
        const QString other = f.env.dir.filePath(QStringLiteral("other"));
        QDir().mkpath(other);
        // Three files here against two in the match folder let the list and the YML file count
        // show which folder became active.
        mdtest::writeAll(other + QStringLiteral("/x.yml"), "matches:\n");
        mdtest::writeAll(other + QStringLiteral("/y.yml"), "matches:\n");
        mdtest::writeAll(other + QStringLiteral("/z.yml"), "matches:\n");
        if (how == 2)
            mdtest::writeAll(other + QStringLiteral("/chk.tmp"), "in the way"); // the probe fails
        // PkgFolder starts as "stale"; after a switch or refresh it is removed, unless the match
        // folder has a packages subfolder, in which case it is expected to hold that path.
        const QString pkg = f.env.matchFolder + QStringLiteral("/packages");
        if (packages)
            QDir().mkpath(pkg);
        Ini::writeString(f.env.settings, QStringLiteral("ComponentProps"), QStringLiteral("PkgFolder"), QStringLiteral("stale"));

        // The chooser answer is queued before the trigger; in the refused case OK is also queued
        // for the "Folder not writeable" message.
        Dialogs::DialogScript script;
        if (how == 1)
            script.pathCancel();
        else
            script.path(other + QLatin1Char('/'));
        if (how == 2)
            script.answer(Answer::OK);
        // Read before the trigger because an accepted choice replaces ActiveFlr.
        const QString startActive = f.w->ActiveFlr;
        f.w->iFlrAny->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().at(0).type, Dialogs::QuestionType::SelectFolder);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Select folder to use as active folder"));
        // The chooser starts in a folder that exists: the active one.
        QCOMPARE(script.questions().at(0).folder, startActive);
        QVERIFY(QFileInfo(startActive).isDir());

        const QString expected = how == 0 ? other : f.env.matchFolder;
        QCOMPARE(f.w->ActiveFlr, expected);
        // After a refusal the watch reports the match folder with a trailing '/'; after a switch
        // or a refresh it equals ActiveFlr exactly.
        QCOMPARE(f.w->FDirectoryWatch->directory(), how == 2 ? f.env.matchFolder + QLatin1Char('/') : expected);
        QVERIFY(f.w->FDirectoryWatch->isRunning());
        if (how == 2) {
            QCOMPARE(script.questions().size(), 2);
            QCOMPARE(script.questions().at(1).caption, QStringLiteral("Folder not writeable"));
            QCOMPARE(script.questions().at(1).text, QStringLiteral("Selected folder is not writeable\r\nPlease select a different folder"));
            QCOMPARE(captions(*f.w), (QStringList{"a.yml", "b.yml"}));
            QCOMPARE(f.w->FLoadedFile, QStringLiteral("a.yml"));
            // A refused folder is not added to the recent folders.
            QVERIFY(RecentFolders.isEmpty());
            QCOMPARE(Ini::readString(f.env.settings, QStringLiteral("ComponentProps"), QStringLiteral("PkgFolder")), QStringLiteral("stale"));
            return;
        }
        QCOMPARE(script.questions().size(), 1);
        // Example: a switch shows x, y and z with a count of 3; a cancel refreshes and still shows
        // a.yml and b.yml with a count of 2.
        QCOMPARE(captions(*f.w), how == 0 ? (QStringList{"x.yml", "y.yml", "z.yml"}) : (QStringList{"a.yml", "b.yml"}));
        QCOMPARE(f.w->StatusText(0), QStringLiteral("Active folder: ") + native(expected));
        QCOMPARE(f.w->StatusText(1), QStringLiteral("YML file count: %1").arg(how == 0 ? 3 : 2));
        QCOMPARE(Ini::readString(f.env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder")), expected);
        QCOMPARE(Ini::valueExists(f.env.settings, QStringLiteral("ComponentProps"), QStringLiteral("PkgFolder")), packages);
        if (packages)
            QCOMPARE(Ini::readString(f.env.settings, QStringLiteral("ComponentProps"), QStringLiteral("PkgFolder")), pkg);
        // Even the cancelled case records the refreshed folder as the only recent folder.
        QCOMPARE(RecentFolders, QStringList{expected});
        // Accepted and cancelled choices both return to the file tab and to the selection page of
        // the match panel.
        QCOMPARE(f.w->PgCtrlFile->currentWidget(), f.w->TabFile);
        QCOMPARE(f.w->PgCtrlMtch->currentWidget(), f.w->TabSel);
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("Select a file"));
        if (how == 0) {
            // the file of the old folder is no longer loaded: a save cannot reach the new folder
            QVERIFY(f.w->FLoadedFile.isEmpty());
            QVERIFY(!f.w->FLoaded.Doc);
            QCOMPARE(f.nodes(), 0);
            QCOMPARE(f.w->windowTitle(), QStringLiteral("Matchdash"));
        }
    }

    void unsavedMatchAskedFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel keeps everything") << int(TfChgOpts::ResultCancel);
        QTest::newRow("no drops the edits and goes on") << int(TfChgOpts::ResultNo);
        QTest::newRow("yes saves and goes on") << int(TfChgOpts::ResultYes);
    }

    // Editing the trigger leaves the match unsaved, so iFlrAny must first ask TfChgOpts. The
    // chooser answer is queued only when the switch may go on. With Cancel no question may be
    // recorded, and the folder and the edit stay as they were.
    void unsavedMatchAskedFirst()
    {
        QFETCH(int, answer);
        Loaded f;
        const QString other = f.env.dir.filePath(QStringLiteral("other"));
        QDir().mkpath(other);
        f.w->EditTgr->setText(QStringLiteral(":edited"));
        QVERIFY(f.w->FMtchNotSaved);
        Dialogs::DialogScript script;
        if (answer != TfChgOpts::ResultCancel)
            script.path(other);
        auto chg = answerChgOpts(answer);
        f.w->iFlrAny->trigger();
        QVERIFY(chg->seen());
        QVERIFY(script.unexpected().isEmpty());
        if (answer == TfChgOpts::ResultCancel) {
            QVERIFY(script.questions().isEmpty());
            QCOMPARE(f.w->ActiveFlr, f.env.matchFolder);
            QVERIFY(f.w->FMtchNotSaved);
            QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":edited"));
            return;
        }
        QCOMPARE(f.w->ActiveFlr, other);
        QVERIFY(!f.w->FMtchNotSaved);
        QCOMPARE(f.nodes(), 0);
        // Only Yes writes the edited trigger into a.yml before the switch; No discards it.
        QCOMPARE(mdtest::readAll(f.a).contains(":edited"), answer == TfChgOpts::ResultYes);
    }

    // ---- recent folders ---------------------------------------------------------------------

    void recentFoldersNewestFirstAtMostNine()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        QStringList folders;
        // Eleven folders f01 to f11, zero-padded to two digits.
        for (int i = 1; i <= 11; ++i) {
            folders << env.dir.filePath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
            QDir().mkpath(folders.last());
        }
        {
            Dialogs::DialogScript script;
            for (const QString &folder : std::as_const(folders))
                script.path(folder);
            // Each trigger uses the next queued path, so the folders are chosen f01 first and f11
            // last.
            for (int i = 0; i < folders.size(); ++i)
                w.iFlrAny->trigger();
            QVERIFY(script.unexpected().isEmpty());
        }
        QStringList expected;
        // Only nine are kept, newest first: indexes 10 down to 2, that is f11 to f03; f01 and f02
        // fall off the end.
        for (int i = 10; i >= 2; --i)
            expected << folders.at(i);
        QCOMPARE(RecentFolders, expected);

        // a folder already listed moves to the top without a duplicate
        {
            Dialogs::DialogScript script;
            script.path(folders.at(5));
            w.iFlrAny->trigger();
        }
        // Choosing f06 (index 5) again takes it out of its place and puts it first, so the list
        // still holds nine entries.
        expected.removeAll(folders.at(5));
        expected.prepend(folders.at(5));
        QCOMPARE(RecentFolders, expected);
        // paths compare exactly on Linux: "F05" is another folder than "f05"
        const QString upper = env.dir.filePath(QStringLiteral("F05"));
        QDir().mkpath(upper);
        {
            Dialogs::DialogScript script;
            script.path(upper);
            w.iFlrAny->trigger();
        }
        // The new path goes first and the oldest entry drops, keeping nine.
        expected.prepend(upper);
        expected.removeLast();
        QCOMPARE(RecentFolders, expected);

        // the submenu shows them in order
        emit w.smFlrMRU->aboutToShow();
        // aboutToShow fills the nine fixed actions from RecentFolders and enables the clear action
        // when the list is not empty.
        QVERIFY(w.iFlrMRUClr->isEnabled());
        for (int i = 0; i < 9; ++i) {
            QVERIFY(w.fMRUFlrItems[i]->isVisible());
            QCOMPARE(w.fMRUFlrItems[i]->text(), native(expected.at(i)));
        }
        // the close writes them under MRUFolder1 .. 9
        w.close();
        // Keys are numbered from 1, so entry i is stored under MRUFolder(i+1).
        for (int i = 0; i < 9; ++i)
            QCOMPARE(Ini::readString(env.settings, QStringLiteral("MRUFolders"), QStringLiteral("MRUFolder%1").arg(i + 1)), expected.at(i));
    }

    void submenuAndClear()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        w.show();
        // Before any folder is added, the clear action is disabled and every fixed item is hidden.
        emit w.smFlrMRU->aboutToShow();
        QVERIFY(!w.iFlrMRUClr->isEnabled());
        for (QAction *a : w.fMRUFlrItems)
            QVERIFY(!a->isVisible());
        // Entries are added directly, with no chooser and no check that the paths exist; the later
        // one appears on top.
        w.AddMRUFlrEntry(QStringLiteral("/one"));
        w.AddMRUFlrEntry(QStringLiteral("/two"));
        emit w.smFlrMRU->aboutToShow();
        QVERIFY(w.iFlrMRUClr->isEnabled());
        QVERIFY(w.iFlrMRU1->isVisible());
        QVERIFY(w.iFlrMRU2->isVisible());
        QVERIFY(!w.iFlrMRU3->isVisible());
        QCOMPARE(w.iFlrMRU1->text(), native(QStringLiteral("/two")));
        // Clearing empties RecentFolders, and the next aboutToShow brings back the empty state.
        w.iFlrMRUClr->trigger();
        QVERIFY(RecentFolders.isEmpty());
        emit w.smFlrMRU->aboutToShow();
        QVERIFY(!w.iFlrMRUClr->isEnabled());
        QVERIFY(!w.iFlrMRU1->isVisible());
    }

    void recentFolderChosen_data()
    {
        QTest::addColumn<int>("state"); // 0 fine, 1 gone, 2 not writeable
        QTest::newRow("becomes the active folder") << 0;
        QTest::newRow("gone: dropped from the list") << 1;
        QTest::newRow("not writeable: everything stays") << 2;
    }

    void recentFolderChosen()
    {
        QFETCH(int, state);
        Loaded f;
        const QString one = f.env.dir.filePath(QStringLiteral("one"));
        const QString two = f.env.dir.filePath(QStringLiteral("two"));
        QDir().mkpath(one);
        QDir().mkpath(two);
        mdtest::writeAll(two + QStringLiteral("/t.yml"), "matches:\n");
        f.w->AddMRUFlrEntry(two);
        // one is added last and sits first, so the second menu entry stands for two.
        f.w->AddMRUFlrEntry(one);
        // State 1 deletes two after it was listed; state 2 keeps it but makes it unwriteable.
        if (state == 1)
            QVERIFY(QDir(two).removeRecursively());
        if (state == 2)
            mdtest::writeAll(two + QStringLiteral("/chk.tmp"), "in the way");
        // Fills the menu entries from RecentFolders so iFlrMRU2 carries the path of two.
        emit f.w->smFlrMRU->aboutToShow();
        Dialogs::DialogScript script;
        if (state != 0)
            script.answer(Answer::OK);
        f.w->iFlrMRU2->trigger();
        QVERIFY(script.unexpected().isEmpty());
        if (state == 0) {
            QVERIFY(script.questions().isEmpty()); // no folder dialog
            QCOMPARE(f.w->ActiveFlr, two);
            QCOMPARE(captions(*f.w), QStringList{"t.yml"});
            QCOMPARE(f.w->FDirectoryWatch->directory(), two);
            // Choosing it moves two to the front.
            QCOMPARE(RecentFolders, (QStringList{two, one}));
            // smFlrMRUTag is 0 again after every outcome.
            QCOMPARE(f.w->smFlrMRUTag, 0);
            return;
        }
        QCOMPARE(script.questions().size(), 1);
        if (state == 1) {
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Recent folder not found"));
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Folder not found at saved location\r\nFolder has been moved or deleted\r\n"
                                                                   "Folder removed from MRU folders list"));
            // A missing folder is removed from the list after its message.
            QCOMPARE(RecentFolders, QStringList{one});
        } else {
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Folder not writeable"));
            // An unwriteable folder stays in the list in its old place.
            QCOMPARE(RecentFolders, (QStringList{one, two}));
        }
        // Neither failure changes the active folder, the list, the watch or the loaded file.
        QCOMPARE(f.w->ActiveFlr, f.env.matchFolder);
        QCOMPARE(captions(*f.w), (QStringList{"a.yml", "b.yml"}));
        QCOMPARE(f.w->FDirectoryWatch->directory(), f.env.matchFolder + QLatin1Char('/'));
        QCOMPARE(f.w->FLoadedFile, QStringLiteral("a.yml"));
        QCOMPARE(f.w->smFlrMRUTag, 0);
    }

    // ---- "Use default install folder" ---------------------------------------------------------

    void defaultFolder_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("back to the match folder") << true;
        QTest::newRow("missing: refused, nothing changes") << false;
    }

    void defaultFolder()
    {
        QFETCH(bool, exists);
        mdtest::Env env;
        env.noAdvice();
        const QString other = env.dir.filePath(QStringLiteral("other"));
        QDir().mkpath(other);
        mdtest::writeAll(other + QStringLiteral("/o.yml"), "matches:\n");
        mdtest::writeAll(env.match(QStringLiteral("m.yml")), "matches:\n");
        // With ActiveFolder set in the settings, the new window starts in other rather than in the
        // match folder.
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder"), other);
        TfMain w;
        w.show();
        QCOMPARE(w.ActiveFlr, other);
        if (!exists)
            QVERIFY(QDir(env.matchFolder).removeRecursively());
        Dialogs::DialogScript script;
        if (!exists)
            script.answer(Answer::OK);
        w.iFlrDef->trigger();
        QVERIFY(script.unexpected().isEmpty());
        if (!exists) {
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Folder not found"));
            QVERIFY(script.questions().at(0).text.contains(native(env.matchFolder)));
            QCOMPARE(w.ActiveFlr, other);
            QCOMPARE(captions(w), QStringList{"o.yml"});
            QVERIFY(RecentFolders.isEmpty());
            return;
        }
        // A present default folder becomes active without any dialog and is recorded as the only
        // recent folder.
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(w.ActiveFlr, env.matchFolder);
        QCOMPARE(captions(w), QStringList{"m.yml"});
        QCOMPARE(w.StatusText(0), QStringLiteral("Active folder: ") + native(env.matchFolder));
        QCOMPARE(w.StatusText(1), QStringLiteral("YML file count: 1"));
        QCOMPARE(Ini::readString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder")), env.matchFolder);
        QCOMPARE(w.FDirectoryWatch->directory(), env.matchFolder);
        QVERIFY(w.FDirectoryWatch->isRunning());
        QCOMPARE(RecentFolders, QStringList{env.matchFolder});
    }

    // ---- favourites -----------------------------------------------------------------------------

    void favoriteClicked_data()
    {
        QTest::addColumn<QString>("kind"); // yml, txt, folder, gone
        QTest::newRow("yml file: its folder active, the file opened") << "yml";
        QTest::newRow("txt file refused") << "txt";
        QTest::newRow("folder becomes active") << "folder";
        QTest::newRow("gone: removed from the favourites") << "gone";
    }

    void favoriteClicked()
    {
        QFETCH(QString, kind);
        Loaded f;
        const QString fav = f.env.dir.filePath(QStringLiteral("fav"));
        QDir().mkpath(fav);
        mdtest::writeAll(fav + QStringLiteral("/Notes.yml"), kThree);
        mdtest::writeAll(fav + QStringLiteral("/read.txt"), "text");
        // Records Notes.yml in the metadata of fav, so opening it needs no queued TfYmlExt answer.
        metadata::WriteFiles({QStringLiteral("Notes.yml")}, fav + QLatin1Char('/') + metadata::FileName);
        // The favourite target depends on the row; gone.yml is never written.
        const QString target = kind == QLatin1String("yml")    ? fav + QStringLiteral("/Notes.yml")
                               : kind == QLatin1String("txt")  ? fav + QStringLiteral("/read.txt")
                               : kind == QLatin1String("folder") ? fav
                                                                 : fav + QStringLiteral("/gone.yml");
        // "/keep/me" comes first so that the target is favourite action 1, and the test can check
        // that only the target is removed.
        f.w->emFav->setItems({QStringLiteral("/keep/me"), target});
        QCOMPARE(f.w->emFav->favoriteActions().size(), 2);
        // The favourite actions are expected to be added to the smFav menu.
        QVERIFY(f.w->smFav->actions().contains(f.w->emFav->favoriteActions().at(1)));
        Dialogs::DialogScript script;
        if (kind == QLatin1String("txt") || kind == QLatin1String("gone"))
            script.answer(Answer::OK);
        f.w->emFav->favoriteActions().at(1)->trigger();
        QVERIFY(script.unexpected().isEmpty());
        if (kind == QLatin1String("txt")) {
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("File type error"));
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Only YML files can be opened from Favorites"));
            QCOMPARE(f.w->ActiveFlr, f.env.matchFolder);
            QCOMPARE(f.w->FLoadedFile, QStringLiteral("a.yml"));
            // A refused txt file keeps both favourites and the current folder and file.
            QCOMPARE(f.w->emFav->items().size(), 2);
            return;
        }
        if (kind == QLatin1String("gone")) {
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Favorite not found"));
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Favorite not found at saved location\r\nItem removed from Favorites list"));
            // A missing favourite is dropped along with its action, and the other one stays.
            QCOMPARE(f.w->emFav->items(), QStringList{"/keep/me"});
            QCOMPARE(f.w->emFav->favoriteActions().size(), 1);
            QCOMPARE(f.w->ActiveFlr, f.env.matchFolder);
            return;
        }
        // Both a yml file and a folder make fav active with no dialog and record it as the only
        // recent folder.
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(f.w->ActiveFlr, fav);
        QCOMPARE(captions(*f.w), QStringList{"Notes.yml"});
        QCOMPARE(RecentFolders, QStringList{fav});
        QCOMPARE(f.w->FDirectoryWatch->directory(), fav);
        if (kind == QLatin1String("yml")) {
            QCOMPARE(f.w->SelectedCaption(), QStringLiteral("Notes.yml"));
            QCOMPARE(f.w->FLoadedFile, QStringLiteral("Notes.yml"));
            // Notes.yml holds kThree, hence three nodes and the tree tab; a folder favourite opens
            // no file.
            QCOMPARE(f.nodes(), 3);
            QCOMPARE(f.w->PgCtrlFile->currentWidget(), f.w->TabTV);
        } else {
            QVERIFY(f.w->FLoadedFile.isEmpty());
            QCOMPARE(f.nodes(), 0);
            QCOMPARE(f.w->PgCtrlFile->currentWidget(), f.w->TabFile);
        }
    }

    void organiserEditsTheFavoritesAndTheCloseStoresThem()
    {
        mdtest::Env env;
        env.noAdvice();
        // Seeds one favourite into the settings before the window reads them.
        Ini::writeInteger(env.settings, QStringLiteral("Favorites"), QStringLiteral("Favorites_Count"), 1);
        Ini::writeString(env.settings, QStringLiteral("Favorites"), QStringLiteral("Favorite0"), env.matchFolder);
        auto w = std::make_unique<TfMain>();
        w->show();
        QCOMPARE(w->emFav->items(), QStringList{env.matchFolder});
        // The organiser action comes first in the menu, followed by one action per favourite.
        QCOMPARE(w->smFav->actions().first(), w->iFavEdit);
        QCOMPARE(w->smFav->actions().at(1)->text(), native(env.matchFolder));

        const QString extra = env.dir.filePath(QStringLiteral("extra"));
        QDir().mkpath(extra);
        QStringList shown;
        Dialogs::DialogScript script;
        script.path(extra);
        // Captures the rows the organiser shows, adds a folder (the chooser takes the queued path
        // extra), then confirms.
        mdtest::ModalAnswer<TFavoritesEditorForm> organiser([&](TFavoritesEditorForm *form) {
            shown = form->rows();
            form->BtnAddFlr->click();
            form->BtnOK->click();
        });
        w->iFavEdit->trigger();
        QVERIFY(organiser.seen());
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(shown, QStringList{env.matchFolder});
        QCOMPARE(w->emFav->items(), (QStringList{env.matchFolder, extra}));
        // Three actions: the organiser item and two favourites.
        QCOMPARE(w->smFav->actions().size(), 3);
        w->close();
        // The close writes the count and the keys Favorite0 and Favorite1.
        QCOMPARE(Ini::readInteger(env.settings, QStringLiteral("Favorites"), QStringLiteral("Favorites_Count"), 0), 2);
        QCOMPARE(Ini::readString(env.settings, QStringLiteral("Favorites"), QStringLiteral("Favorite1")), extra);
        // The first window is destroyed before the second is built, so the second sees only what
        // the close stored.
        w.reset();
        // the next start lists them again
        TfMain again;
        QCOMPARE(again.emFav->items(), (QStringList{env.matchFolder, extra}));
    }

    // ---- folder watch -------------------------------------------------------------------------

    void selectedFileModifiedOutside()
    {
        Loaded f;
        QCOMPARE(f.nodes(), 2);
        // Moves the steady clock 60000 ms ahead so the loaded file counts as old enough to be
        // reloaded after an outside change.
        Clock::SteadyAhead later(60000);
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        mdtest::writeAll(f.a, kThree);
        // The reload is seen as a third node; the warning is answered with the queued OK.
        QTRY_COMPARE_WITH_TIMEOUT(f.nodes(), 3, 10000);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File modified"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("The current file has been modified externally\r\n"
                                                               "The file will be reloaded to reflect changes"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(f.w->SelectedCaption(), QStringLiteral("a.yml"));
        // The flag is cleared once the report has been handled.
        QVERIFY(!f.w->FNotificationFired);
    }

    void freshFileNotReloaded()
    {
        Loaded f;
        // The rule depends on creation times; without them the case is skipped.
        if (!QFileInfo(f.a).birthTime().isValid())
            QSKIP("The file system keeps no creation times");
        Dialogs::DialogScript script;
        // Without the clock moved ahead, a.yml is as young as its load, so the change must not
        // reload it.
        mdtest::writeAll(f.a, kThree);
        QVERIFY(f.settle(QStringLiteral("zz.yml")));
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(f.nodes(), 2);
        QCOMPARE(f.w->SelectedCaption(), QStringLiteral("a.yml"));
    }

    // A wall clock set back or put forward changes nothing of the rule: the shown file, old
    // enough, is reloaded after another program's change; a file just made is not.
    void clockStepLeavesTheRule_data()
    {
        QTest::addColumn<int>("stepSecs");
        QTest::addColumn<bool>("stepBeforeStart");
        QTest::addColumn<int>("passedSecs");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("set back an hour after the load, a minute later") << -3600 << false << 60 << true;
        QTest::newRow("set back an hour before the start, a minute later") << -3600 << true << 60 << true;
        QTest::newRow("set back a day after the load, a minute later") << -86400 << false << 60 << true;
        QTest::newRow("put forward an hour after the load, at once") << 3600 << false << 0 << false;
    }
    void clockStepLeavesTheRule()
    {
        QFETCH(int, stepSecs);
        QFETCH(bool, stepBeforeStart);
        QFETCH(int, passedSecs);
        QFETCH(bool, reloaded);
        // The clock overrides stay in force for as long as their objects live, here until the end
        // of the case.
        std::unique_ptr<Clock::FixedTime> step;
        // In the "before the start" row the window is built and loads a.yml under the shifted wall
        // clock; in the other rows the shift comes after the load.
        if (stepBeforeStart)
            step = std::make_unique<Clock::FixedTime>(QDateTime::currentDateTime().addSecs(stepSecs));
        Loaded f;
        QCOMPARE(f.nodes(), 2);
        if (!stepBeforeStart)
            step = std::make_unique<Clock::FixedTime>(QDateTime::currentDateTime().addSecs(stepSecs));
        // Only the steady clock decides. Set back 3600 s with 60 s passed: reloaded. Put forward
        // 3600 s with 0 s passed: not reloaded, though the wall clock shows an hour gone.
        Clock::SteadyAhead later(qint64(passedSecs) * 1000);
        Dialogs::DialogScript script;
        if (reloaded)
            script.answer(Answer::OK);
        mdtest::writeAll(f.a, kThree);
        QVERIFY(f.settle(QStringLiteral("zz.yml")));
        if (reloaded) {
            QTRY_COMPARE_WITH_TIMEOUT(f.nodes(), 3, 10000);
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("File modified"));
        } else {
            QVERIFY(script.questions().isEmpty());
            QCOMPARE(f.nodes(), 2);
        }
        QCOMPARE(f.w->SelectedCaption(), QStringLiteral("a.yml"));
    }

    // A file Matchdash did not write, opened after its question, then changed by another
    // program: the reload is told once, and the question about its source is not asked again.
    void unlistedFileReloadAsksOnce_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("no edits in the panel") << false;
        QTest::newRow("edits in the panel, reload chosen") << true;
    }
    void unlistedFileReloadAsksOnce()
    {
        QFETCH(bool, edited);
        mdtest::Env env;
        env.noAdvice();
        const QString a = env.match(QStringLiteral("a.yml"));
        mdtest::writeAll(a, kTwo);
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        {
            // a.yml has no metadata record, so opening it asks TfYmlExt; OK accepts the file.
            mdtest::ModalAnswer<TfYmlExt> open([](TfYmlExt *d) { d->BtnOK->click(); });
            QVERIFY(mdtest::openFile(w, QStringLiteral("a.yml")));
            QVERIFY(open.seen());
        }
        QCOMPARE(w.TVTgr->topLevelItemCount(), 2);
        if (edited) {
            // Editing the second match's replacement leaves unsaved edits when the outside change
            // arrives.
            w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(1));
            w.MemoRepl->setPlainText(QStringLiteral("Edited"));
            QVERIFY(w.FMtchNotSaved);
        }
        Clock::SteadyAhead later(60000);
        Dialogs::DialogScript script;
        // With edits the reload question is answered Yes to reload, otherwise the notice gets OK.
        script.answer(edited ? Answer::Yes : Answer::OK);
        int asked = 0;
        // Counts any repeat of the source question; Cancel would be harmless, but asked must stay
        // 0.
        mdtest::ModalAnswer<TfYmlExt> again([&](TfYmlExt *d) {
            ++asked;
            d->BtnCancel->click();
        });
        mdtest::writeAll(a, kThree);
        QTRY_COMPARE_WITH_TIMEOUT(script.questions().size(), 1, 10000);
        // The sentinel is written only after the first question, so its arrival shows that every
        // report caused by the reload has been processed.
        mdtest::writeAll(env.match(QStringLiteral("zz.yml")), "matches:\n");
        QTRY_VERIFY_WITH_TIMEOUT(captions(w).contains(QStringLiteral("zz.yml")), 10000);
        QCOMPARE(asked, 0);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File modified"));
        QCOMPARE(w.TVTgr->topLevelItemCount(), 3);
        QCOMPARE(w.FLoadedFile, QStringLiteral("a.yml"));
        // The reload replaces the edits, so nothing is left unsaved.
        QVERIFY(!w.FMtchNotSaved);
    }

    void otherFileChangesOnlyRefresh_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("another file modified") << false;
        QTest::newRow("another file deleted") << true;
    }

    void otherFileChangesOnlyRefresh()
    {
        QFETCH(bool, remove);
        Loaded f;
        Clock::SteadyAhead later(60000);
        Dialogs::DialogScript script;
        // Only b.yml changes; a.yml, the loaded file, is left untouched.
        if (remove)
            QVERIFY(QFile::remove(f.b));
        else
            mdtest::writeAll(f.b, kThree);
        QVERIFY(f.settle(QStringLiteral("zz.yml")));
        QVERIFY(script.questions().isEmpty());
        // The list is refreshed: a deleted b.yml disappears and zz.yml appears.
        QCOMPARE(captions(*f.w), remove ? (QStringList{"a.yml", "zz.yml"}) : (QStringList{"a.yml", "b.yml", "zz.yml"}));
        // the selected file stays selected, so its own changes are still followed
        QCOMPARE(f.w->SelectedCaption(), QStringLiteral("a.yml"));
        QCOMPARE(f.nodes(), 2);
        script.answer(Answer::OK);
        // A later change to a.yml is still reloaded, proving the watch keeps following it.
        mdtest::writeAll(f.a, kThree);
        QTRY_COMPARE_WITH_TIMEOUT(f.nodes(), 3, 10000);
        QCOMPARE(script.questions().size(), 1);
    }

    void selectedFileDeletedOutside()
    {
        Loaded f;
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        // Deleting the loaded file clears the window back to its no-file state, checked below.
        QVERIFY(QFile::remove(f.a));
        QTRY_COMPARE_WITH_TIMEOUT(script.questions().size(), 1, 10000);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File deleted"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("The current file has been deleted externally"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(captions(*f.w), QStringList{"b.yml"});
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Matchdash"));
        QCOMPARE(f.w->PgCtrlFile->currentWidget(), f.w->TabFile);
        QCOMPARE(f.w->PgCtrlMtch->currentWidget(), f.w->TabSel);
        // Only the selection page of the match panel remains visible.
        QCOMPARE(mdtest::visibleTabCount(f.w->PgCtrlMtch), 1);
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("Select a file"));
        QCOMPARE(f.w->PnlTip->text(), QStringLiteral("< Double click a file from the YML files tab"));
        QVERIFY(f.w->StatusText(2).isEmpty());
        QVERIFY(f.w->FLoadedFile.isEmpty());
        QVERIFY(!f.w->FLoaded.Doc);
        // shown once
        QVERIFY(f.settle(QStringLiteral("zz.yml")));
        QCOMPARE(script.questions().size(), 1);
    }

    void recordedPathDropsItsFirstReport_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("modification dropped once") << false;
        QTest::newRow("removal still handled") << true;
    }

    void recordedPathDropsItsFirstReport()
    {
        QFETCH(bool, remove);
        Loaded f;
        Clock::SteadyAhead later(60000);
        // With a.yml's full path in FModifiedFiles, the window treats the next modification report
        // as caused by itself: the report is dropped and the entry removed.
        f.w->FModifiedFiles << f.a;
        Dialogs::DialogScript script;
        if (remove) {
            script.answer(Answer::OK);
            // A removal is not dropped; it shows the deletion message and still clears the entry.
            QVERIFY(QFile::remove(f.a));
            QTRY_COMPARE_WITH_TIMEOUT(script.questions().size(), 1, 10000);
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("File deleted"));
            QVERIFY(f.w->FModifiedFiles.isEmpty());
            return;
        }
        mdtest::writeAll(f.a, kThree);
        QVERIFY(f.settle(QStringLiteral("zz.yml")));
        QVERIFY(script.questions().isEmpty());
        QVERIFY(f.w->FModifiedFiles.isEmpty());
        QCOMPARE(f.nodes(), 2);
        // the second report is handled
        script.answer(Answer::OK);
        // Four matches now, so the handled report shows as four nodes.
        mdtest::writeAll(f.a, kThree + "  - trigger: ':four'\n    replace: 'Four'\n");
        QTRY_COMPARE_WITH_TIMEOUT(f.nodes(), 4, 10000);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File modified"));
    }

    void outsideChangeAfterOwnSaveIsSeen()
    {
        Loaded f;
        f.w->EditTgr->setText(QStringLiteral(":uno"));
        Dialogs::DialogScript script;
        // Saves the edited trigger into a.yml. Afterwards FModifiedFiles is empty and the watch
        // still runs, so nothing is left that would swallow the outside change.
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QVERIFY(mdtest::readAll(f.a).contains(":uno"));
        QVERIFY(f.w->FModifiedFiles.isEmpty());
        QVERIFY(f.w->FDirectoryWatch->isRunning());
        Clock::SteadyAhead later(60000);
        script.answer(Answer::OK);
        mdtest::writeAll(f.a, kThree);
        QTRY_COMPARE_WITH_TIMEOUT(f.nodes(), 3, 10000);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File modified"));
    }

    void reportsIgnoredWhileBusy_data()
    {
        QTest::addColumn<bool>("intMod");
        QTest::newRow("while a match deletion rewrites the file") << true;
        QTest::newRow("while a report is being handled") << false;
    }

    void reportsIgnoredWhileBusy()
    {
        QFETCH(bool, intMod);
        Loaded f;
        f.w->FDirectoryWatch->stop(); // the reports below come from the test alone
        mdtest::writeAll(f.env.match(QStringLiteral("new.yml")), "matches:\n");
        QVERIFY(QFile::remove(f.a));
        (intMod ? f.w->FIntMod : f.w->FNotificationFired) = true;
        Dialogs::DialogScript script;
        f.w->OnNotify(DirectoryWatch::Added, QStringLiteral("new.yml"));
        f.w->OnNotify(DirectoryWatch::Removed, QStringLiteral("a.yml"));
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(captions(*f.w), (QStringList{"a.yml", "b.yml"}));
        QCOMPARE(f.w->FLoadedFile, QStringLiteral("a.yml"));
        // once clear, the same report is handled
        (intMod ? f.w->FIntMod : f.w->FNotificationFired) = false;
        script.answer(Answer::OK);
        // Only the removal is replayed, yet the refreshed list also shows new.yml, which is
        // already on disk.
        f.w->OnNotify(DirectoryWatch::Removed, QStringLiteral("a.yml"));
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(captions(*f.w), (QStringList{"b.yml", "new.yml"}));
    }

    void watchErrorShown()
    {
        Loaded f;
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        // Emits the watch's error signal directly; the code and description must appear verbatim
        // in the message, separated by CRLF, as an error.
        emit f.w->FDirectoryWatch->error(28, QStringLiteral("No space left on device"));
        QTRY_COMPARE_WITH_TIMEOUT(script.questions().size(), 1, 10000);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Error"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Error with code 28 and description:\r\nNo space left on device"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
    }
};

// Creates the application and runs every private slot of TstFolder; the moc include supplies the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(TstFolder)
#include "tst_folder.moc"
