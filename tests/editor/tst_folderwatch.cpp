// The main window's reaction to real changes in its active folder: a change of the active
// tab's file (written in place, replaced by a file renamed over it, saved by another process
// through the programs' file writer, or renamed in after the old one was renamed away) asks
// once whether to reload it, however new the file; a background tab's changed file asks when
// the tab comes to the front; the window's own save asks nothing; a save over a file another
// program changed or removed meanwhile (in a folder no watch covers too) asks first; an open file removed or
// renamed away is warned about once; a burst of reports of one save asks once. The files are
// made moments before each test and the clock is the real one, as when a user starts both
// programs on a folder and saves in one of them at once.
#include "EditorTestEnv.h"
#include "../common/TmpfsMount.h"

#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSaveFile>
#include <QTabWidget>

using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

QStringList rows(const TfMain &w)
{
    QStringList out;
    for (int i = 0; i < w.LVFile->count(); ++i)
        out << w.LVFile->item(i)->text();
    return out;
}

QStringList messageCaptions(const DialogScript &script)
{
    QStringList out;
    for (const auto &q : script.questions())
        if (q.type == Dialogs::QuestionType::Message)
            out << q.caption;
    return out;
}

void writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

void writeRenameOver(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    QVERIFY(f.commit());
}

// Saves the file from another process through the file writer, as Matchdash does.
void writeFromOtherProcess(const QString &path, const QByteArray &bytes)
{
    QProcess p;
    p.start(QStringLiteral(MS_BIN_DIR "/ms_writefile"), {path});
    QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
    p.write(bytes);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// How some programs save: the old file renamed to a backup, the new one renamed into place.
void writeRenameIn(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QFile::rename(path, path + QLatin1Char('~')));
    const QString tmp = path + QStringLiteral(".new");
    writeInPlace(tmp, bytes);
    QVERIFY(QFile::rename(tmp, path));
}

void write(const QString &how, const QString &path, const QByteArray &bytes)
{
    if (how == QLatin1String("renameOver"))
        writeRenameOver(path, bytes);
    else if (how == QLatin1String("process"))
        writeFromOtherProcess(path, bytes);
    else if (how == QLatin1String("renameIn"))
        writeRenameIn(path, bytes);
    else
        writeInPlace(path, bytes);
}

} // namespace

class TestFolderWatch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;

    std::unique_ptr<TfMain> openWindow(const QString &file)
    {
        env->writeIni();
        auto w = env->window();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        w->OpenFile(env->work(file));
        return w;
    }
    // Gives the queue time to bring what a change would report.
    static void settle() { QTest::qWait(700); }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "matches:\n  - trigger: \":a\"\n    replace: a\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("b.yml")), "matches: []\n");
    }
    void cleanup()
    {
        env.reset();
    }

    // The active folder removed, moved away, replaced by a new folder, covered by a mount or its
    // file system unmounted: the watch's end is told as a watch error (a mount over the folder or
    // a parent replaced ends nothing: the folder the path leads to is watched), the list shows what the folder's
    // path holds now, and as soon as a folder stands at the path again it is watched: the files
    // written into it are listed.
    void activeFolderGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("code"); // 0: no error
        QTest::addColumn<QString>("description"); // before the folder
        QTest::addColumn<QStringList>("after");
        const QStringList none{QStringLiteral("There are no YML files"), QStringLiteral("in the active folder!")};
        const QString gone = QStringLiteral("The watched folder was removed or moved: ");
        QTest::newRow("removed") << "remove" << int(DirectoryWatch::ErrorFolderGone) << gone << none;
        QTest::newRow("moved away") << "move" << int(DirectoryWatch::ErrorFolderGone) << gone << none;
        QTest::newRow("replaced") << "replace" << int(DirectoryWatch::ErrorFolderGone) << gone
                                  << QStringList{QStringLiteral("c.yml")};
        // (the folder itself is neither moved nor removed: the path leads to another one)
        QTest::newRow("parent replaced") << "replace parent" << 0 << QString() << QStringList{QStringLiteral("c.yml")};
        QTest::newRow("covered by a mount") << "cover" << 0 << QString() << none;
        QTest::newRow("unmounted") << "unmount" << int(DirectoryWatch::ErrorUnmounted)
                                   << "The file system of the watched folder was unmounted: "
                                   << QStringList{QStringLiteral("covered.yml")};
    }
    void activeFolderGoes()
    {
        QFETCH(QString, how);
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QStringList, after);
        const QString parent = env->path(QStringLiteral("parent"));
        const QString folder = parent + QStringLiteral("/active");
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<TmpfsMount> mount;
        if (how == QLatin1String("unmount")) {
            EditorTestEnv::writeFile(folder + QStringLiteral("/covered.yml"), "matches: []\n");
            mount = std::make_unique<TmpfsMount>(folder);
            if (!mount->mounted())
                QSKIP("mounting a tmpfs needs root");
        }
        EditorTestEnv::writeFile(folder + QStringLiteral("/a.yml"), "matches: []\n");
        EditorTestEnv::writeFile(folder + QStringLiteral("/b.yml"), "matches: []\n");
        env->writeIni(QStringLiteral("[ComponentProps]\nActiveFolder=%1\n").arg(folder), false);
        DialogScript script;
        if (code != 0)
            script.answer(Answer::OK);
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(rows(*w), (QStringList{QStringLiteral("a.yml"), QStringLiteral("b.yml")}));
        QVERIFY(w->FolderWatch()->isRunning());
        if (how == QLatin1String("remove")) {
            QVERIFY(QDir(folder).removeRecursively());
        } else if (how == QLatin1String("move")) {
            QVERIFY(QDir().rename(folder, env->path(QStringLiteral("elsewhere"))));
        } else if (how == QLatin1String("replace")) {
            // mv F F-old && mkdir F, and a file written into the new one at once (below, once
            // the window has taken the end of the watch)
            QVERIFY(QDir().rename(folder, folder + QStringLiteral("-old")));
        } else if (how == QLatin1String("replace parent")) {
            QVERIFY(QDir().rename(parent, parent + QStringLiteral("-old")));
            QVERIFY(QDir().mkpath(folder));
            EditorTestEnv::writeFile(folder + QStringLiteral("/c.yml"), "matches: []\n");
        } else if (how == QLatin1String("cover")) {
            mount = std::make_unique<TmpfsMount>(folder);
            if (!mount->mounted())
                QSKIP("mounting a tmpfs needs root");
        } else {
            QVERIFY(mount->unmount());
        }
        if (code != 0) {
            QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{QStringLiteral("Error")}, 10000);
            const Dialogs::Question q = script.questions().at(0);
            QCOMPARE(q.kind, Dialogs::Kind::Error);
            QCOMPARE(q.text, QStringLiteral("Error with code %1 and description:\r\n%2%3").arg(code).arg(description, folder));
        }
        if (how == QLatin1String("replace")) {
            QVERIFY(QDir().mkdir(folder));
            EditorTestEnv::writeFile(folder + QStringLiteral("/c.yml"), "matches: []\n");
        }
        QTRY_COMPARE_WITH_TIMEOUT(rows(*w), after, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w->StatusPanels[1]->text(),
                                  QStringLiteral("YML file count = %1").arg(after == QStringList{QStringLiteral("c.yml")} || how == QLatin1String("unmount") ? 1 : 0),
                                  10000);
        if (how == QLatin1String("remove") || how == QLatin1String("move")) {
            // a folder made at the path again
            QVERIFY(QDir().mkpath(folder));
        }
        // the folder now at the path is watched: what is written into it is listed
        QTRY_VERIFY_WITH_TIMEOUT(w->FolderWatch()->isRunning(), 10000);
        EditorTestEnv::writeFile(folder + QStringLiteral("/new.yml"), "matches: []\n");
        QStringList expected = after == QStringList{QStringLiteral("c.yml")} ? after
                               : how == QLatin1String("unmount")              ? QStringList{QStringLiteral("covered.yml")}
                                                                              : QStringList();
        expected << QStringLiteral("new.yml");
        QTRY_COMPARE_WITH_TIMEOUT(rows(*w), expected, 10000);
        QCOMPARE(w->StatusPanels[1]->text(), QStringLiteral("YML file count = %1").arg(expected.size()));
        QCOMPARE(messageCaptions(script).size(), code != 0 ? 1 : 0);
        QVERIFY(script.unexpected().isEmpty());
    }

    // Many files changed at once (a program that writes a whole folder): the list is filled
    // afresh once for the burst, not once for every report, and then shows every file.
    void burstRefreshesOnce()
    {
        for (int i = 0; i < 200; ++i)
            EditorTestEnv::writeFile(env->work(QStringLiteral("f%1.yml").arg(i, 3, 10, QLatin1Char('0'))), "matches: []\n");
        env->writeIni();
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->LVFile->count(), 202);
        QSignalSpy refreshed(w.get(), &TfMain::FileListRefreshed);
        // all at once: the window takes no report until every file is written
        for (int i = 0; i < 200; ++i)
            EditorTestEnv::writeFile(env->work(QStringLiteral("f%1.yml").arg(i, 3, 10, QLatin1Char('0'))), "matches: [] # touched\n");
        for (int i = 0; i < 20; ++i)
            EditorTestEnv::writeFile(env->work(QStringLiteral("n%1.yml").arg(i, 2, 10, QLatin1Char('0'))), "matches: []\n");
        QThread::msleep(300); // the watch's worker queues its reports meanwhile
        QTRY_COMPARE_WITH_TIMEOUT(w->LVFile->count(), 222, 10000);
        settle();
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(w->StatusPanels[1]->text(), QStringLiteral("YML file count = 222"));
    }

    // A watch that cannot start (the system out of file watches) does not hold the window back:
    // once it shows, one message names the folder that is not watched and what that means; the
    // watch's restart around a save says nothing more.
    void watchThatCannotStart()
    {
        const DirectoryWatch::InotifyInit system = DirectoryWatch::setInotifyInit([](int) {
            errno = EMFILE;
            return -1;
        });
        struct Restore
        {
            DirectoryWatch::InotifyInit init;
            ~Restore() { DirectoryWatch::setInotifyInit(init); }
        } restore{system};
        env->writeIni();
        DialogScript script;
        script.answer(Answer::OK);
        auto w = env->window();
        QVERIFY(script.questions().isEmpty()); // made without waiting for an answer
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_COMPARE(script.questions().size(), 1);
        const Dialogs::Question q = script.questions().at(0);
        QCOMPARE(q.caption, QStringLiteral("Error"));
        QCOMPARE(q.kind, Dialogs::Kind::Error);
        QCOMPARE(q.text, QStringLiteral("The folder\r\n") + QDir::toNativeSeparators(w->ActiveFlr)
                             + QStringLiteral("\r\nis not watched: changes that other programs make to its files "
                                              "will not be noticed.\r\n\r\nThe system's limit of file watches has "
                                              "been reached (Too many open files, code 24). Closing programs that "
                                              "watch many files lets the folder be watched again when it is next "
                                              "opened or saved to."));
        QVERIFY(!w->FolderWatch()->isRunning());
        // A save stops and starts the watch again: it fails as before and says nothing.
        QVERIFY(w->OpenFile(env->work(QStringLiteral("a.yml"))));
        w->AFrame()->Memo1->append(QStringLiteral("# more\n"));
        QVERIFY(w->SaveFrame(w->AFrame(), false));
        settle();
        QCOMPARE(script.questions().size(), 1);
        QVERIFY(script.unexpected().isEmpty());
    }

    void changeAsksOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("in place, yes") << "inPlace" << true;
        QTest::newRow("in place, no") << "inPlace" << false;
        QTest::newRow("renamed over, yes") << "renameOver" << true;
        QTest::newRow("renamed over, no") << "renameOver" << false;
        QTest::newRow("another process's save, yes") << "process" << true;
        QTest::newRow("another process's save, no") << "process" << false;
        QTest::newRow("renamed in after a backup, yes") << "renameIn" << true;
    }
    void changeAsksOnce()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        const QString before = w->AFrame()->Memo1->text();
        DialogScript script;
        script.answer(yes ? Answer::Yes : Answer::No);
        const QByteArray now = "matches:\n  - trigger: \":changed\"\n    replace: outside\n";
        write(how, env->work(QStringLiteral("a.yml")), now);
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("An open file has been modified:\r\na.yml\r\nDo you want to reload it?"));
        settle();
        QCOMPARE(messageCaptions(script), QStringList{"File modified"});
        QCOMPARE(w->AFrame()->Memo1->text(), yes ? QString::fromUtf8(now) : before);
        QVERIFY(!w->AFrame()->Modified());
        QVERIFY(script.unexpected().isEmpty());
        // Each later save asks again.
        script.answer(Answer::Yes);
        const QByteArray later = "matches: []\n# later\n";
        write(how == QLatin1String("renameIn") ? QStringLiteral("renameOver") : how, env->work(QStringLiteral("a.yml")), later);
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), (QStringList{"File modified", "File modified"}), 10000);
        QTRY_COMPARE(w->AFrame()->Memo1->text(), QString::fromUtf8(later));
    }

    void fileCreatedJustNowAsks()
    {
        // A file another program made after the window started, opened, then saved by it.
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        const QString c = env->work(QStringLiteral("c.yml"));
        writeFromOtherProcess(c, "matches: []\n");
        QTRY_COMPARE_WITH_TIMEOUT(w->LVFile->count(), 3, 10000);
        QVERIFY(w->OpenFile(c));
        settle();
        DialogScript script;
        script.answer(Answer::Yes);
        writeFromOtherProcess(c, "matches:\n  - trigger: \":x\"\n    replace: x\n");
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        settle();
        QCOMPARE(messageCaptions(script), QStringList{"File modified"});
        QCOMPARE(w->AFrame()->Memo1->text(), QStringLiteral("matches:\n  - trigger: \":x\"\n    replace: x\n"));
    }

    void backgroundTabAsksWhenShown_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void backgroundTabAsksWhenShown()
    {
        QFETCH(bool, yes);
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        QVERIFY(w->OpenFile(env->work(QStringLiteral("b.yml"))));
        w->PgCtrlEdit->setCurrentIndex(0);
        settle();
        DialogScript script;
        const QByteArray now = "matches:\n  - trigger: \":b\"\n    replace: outside\n";
        writeFromOtherProcess(env->work(QStringLiteral("b.yml")), now);
        settle();
        QVERIFY(script.questions().isEmpty()); // a.yml is in front
        script.answer(yes ? Answer::Yes : Answer::No);
        w->PgCtrlEdit->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("An open file has been modified:\r\nb.yml\r\nDo you want to reload it?"));
        QCOMPARE(w->AFrame()->Memo1->text() == QString::fromUtf8(now), yes);
        // Going back and forth asks nothing more: that state was asked about.
        w->PgCtrlEdit->setCurrentIndex(0);
        w->PgCtrlEdit->setCurrentIndex(1);
        settle();
        QCOMPARE(messageCaptions(script), QStringList{"File modified"});
        QVERIFY(script.unexpected().isEmpty());
    }

    void burstAsksOnce()
    {
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        DialogScript script;
        script.answer(Answer::Yes);
        // A program that writes its file in several steps.
        for (int i = 0; i < 5; ++i)
            writeInPlace(env->work(QStringLiteral("a.yml")), "matches: []\n# step " + QByteArray::number(i) + "\n");
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        settle();
        QCOMPARE(messageCaptions(script), QStringList{"File modified"});
        QCOMPARE(w->AFrame()->Memo1->text(), QStringLiteral("matches: []\n# step 4\n"));
    }

    void unsavedEditsAreMentioned()
    {
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        w->AFrame()->Memo1->append(QStringLiteral("# mine\n"));
        QVERIFY(w->AFrame()->Modified());
        DialogScript script;
        script.answer(Answer::No);
        writeInPlace(env->work(QStringLiteral("a.yml")), "matches: []\n");
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("An open file has been modified:\r\na.yml\r\n"
                                "The tab holds unsaved changes, which a reload discards\r\nDo you want to reload it?"));
        QVERIFY(w->AFrame()->Memo1->text().endsWith(QLatin1String("# mine\n")));
    }

    void ownSaveAsksNothing()
    {
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        w->AFrame()->Memo1->append(QStringLiteral("# mine\n"));
        DialogScript script;
        w->actSaveExecute();
        settle();
        QVERIFY(script.questions().isEmpty());
        // A change by another program right after is still asked about.
        script.answer(Answer::No);
        writeInPlace(env->work(QStringLiteral("a.yml")), "matches: []\n");
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
    }

    // The file list's own renames of an open file (disable, enable, rename) ask nothing, with or
    // without unsaved edits in its tab: the tab follows the new name and its next save writes
    // there without a question; a later change by another program is still asked about.
    void ownRenameAsksNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("edited");
        QTest::newRow("disable") << "iFileTgl" << "a.yml" << "_a.yml" << false;
        QTest::newRow("disable, unsaved edits") << "iFileTgl" << "a.yml" << "_a.yml" << true;
        QTest::newRow("enable, unsaved edits") << "iFileTgl" << "_c.yml" << "c.yml" << true;
        QTest::newRow("rename") << "iFileRen" << "a.yml" << "renamed.yml" << false;
        QTest::newRow("rename, unsaved edits") << "iFileRen" << "a.yml" << "renamed.yml" << true;
    }
    void ownRenameAsksNothing()
    {
        QFETCH(QString, item);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, edited);
        EditorTestEnv::writeFile(env->work(QStringLiteral("_c.yml")), "matches: []\n");
        auto w = openWindow(from);
        QVERIFY(w);
        settle();
        TfEdit *tab = w->AFrame();
        if (edited)
            tab->Memo1->append(QStringLiteral("# mine\n"));
        const QString text = tab->Memo1->text();
        DialogScript script;
        if (item == QLatin1String("iFileRen"))
            script.input(QFileInfo(to).completeBaseName());
        const auto rows = w->LVFile->findItems(from, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        w->LVFile->setCurrentItem(rows.first());
        w->PopFilePopup();
        w->findChild<QAction *>(item)->trigger();
        QVERIFY(QFileInfo::exists(env->work(to)));
        QCOMPARE(tab->FileName(), env->work(to));
        settle();
        QCOMPARE(messageCaptions(script), QStringList());
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(tab->Memo1->text(), text);
        QCOMPARE(tab->Modified(), edited);
        // The next save writes the tab's text under the new name without a question.
        w->actSaveExecute();
        QCOMPARE(messageCaptions(script), QStringList());
        QVERIFY(!tab->Modified());
        QCOMPARE(EditorTestEnv::readFile(env->work(to)), text.toUtf8());
        settle();
        QCOMPARE(messageCaptions(script), QStringList());
        // Another program's change of the renamed file is asked about.
        script.answer(Answer::No);
        writeInPlace(env->work(to), "matches: []\n# theirs\n");
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        QVERIFY(script.unexpected().isEmpty());
    }

    void noQuestion_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a file in another tab") << "other";
        QTest::newRow("a file in no tab") << "none";
    }
    void noQuestion()
    {
        QFETCH(QString, how);
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        const QString changed = env->work(QStringLiteral("b.yml"));
        if (how == QLatin1String("other")) {
            w->OpenFile(changed);
            w->SetAFrame(w->Frames(0));
        }
        DialogScript script;
        writeInPlace(changed, "matches:\n  - trigger: \":x\"\n    replace: x\n");
        settle();
        QVERIFY(script.questions().isEmpty());
    }

    void goneFileWarnsOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed") << "remove";
        QTest::newRow("renamed away") << "rename";
    }
    void goneFileWarnsOnce()
    {
        QFETCH(QString, how);
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        w->OpenFile(env->work(QStringLiteral("b.yml")));
        const QString text = w->Frames(0)->Memo1->text();
        DialogScript script;
        script.answer(Answer::OK);
        if (how == QLatin1String("remove"))
            QVERIFY(QFile::remove(env->work(QStringLiteral("a.yml"))));
        else
            QVERIFY(QFile::rename(env->work(QStringLiteral("a.yml")), env->work(QStringLiteral("z.yml"))));
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File deleted"}, 10000);
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("An open file has been deleted externally:\r\na.yml\r\nTo keep any changes save to a new file"));
        settle();
        QCOMPARE(messageCaptions(script), QStringList{"File deleted"});
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->Frames(0)->Memo1->text(), text);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = %1").arg(how == QLatin1String("remove") ? 1 : 2));
    }

    void goneFileInNoTab()
    {
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        DialogScript script;
        QVERIFY(QFile::remove(env->work(QStringLiteral("b.yml"))));
        QTRY_COMPARE_WITH_TIMEOUT(w->LVFile->count(), 1, 10000);
        settle();
        QVERIFY(script.questions().isEmpty());
    }

    void savedByRenamingTheOldAway()
    {
        // How some editors save: the old file is renamed to a backup, the new one written.
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        DialogScript script;
        script.answer(Answer::Yes);
        QVERIFY(QFile::rename(env->work(QStringLiteral("a.yml")), env->work(QStringLiteral("a.yml~"))));
        writeInPlace(env->work(QStringLiteral("a.yml")), "matches: []\n# saved\n");
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        settle();
        QCOMPARE(messageCaptions(script), QStringList{"File modified"});
        QCOMPARE(w->AFrame()->Memo1->text(), QStringLiteral("matches: []\n# saved\n"));
    }

    // A tab whose file lies outside the active folder: no watch reports another program's
    // write, the save itself finds it.
    void saveAsksWhenChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("written in place, yes") << "inPlace" << true;
        QTest::newRow("written in place, no") << "inPlace" << false;
        QTest::newRow("another process's save, yes") << "process" << true;
        QTest::newRow("another process's save, no") << "process" << false;
        QTest::newRow("removed, yes") << "remove" << true;
        QTest::newRow("removed, no") << "remove" << false;
    }
    void saveAsksWhenChangedMeanwhile()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        QVERIFY(QDir().mkpath(env->path(QStringLiteral("elsewhere"))));
        const QString file = env->path(QStringLiteral("elsewhere/o.yml"));
        EditorTestEnv::writeFile(file, "matches:\n  - trigger: \":o\"\n    replace: o\n");
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        QVERIFY(w->OpenFile(file));
        w->AFrame()->Memo1->append(QStringLiteral("# mine\n"));
        const QString mine = w->AFrame()->Memo1->text();
        DialogScript script;
        const QByteArray theirs = "matches:\n  - trigger: \":theirs\"\n    replace: theirs\n";
        if (how == QLatin1String("remove"))
            QVERIFY(QFile::remove(file));
        else
            write(how, file, theirs);
        settle();
        QVERIFY(script.questions().isEmpty()); // no watch covers the file
        script.answer(yes ? Answer::Yes : Answer::No);
        w->actSaveExecute();
        const bool removed = how == QLatin1String("remove");
        QCOMPARE(messageCaptions(script), QStringList{removed ? "File removed" : "File changed"});
        QCOMPARE(script.questions().at(0).text,
                 QDir::toNativeSeparators(file)
                     + (removed ? QStringLiteral("\r\nhas been removed by another program since it was loaded.\r\n"
                                                 "Do you want to save it anyway?")
                                : QStringLiteral("\r\nhas been changed by another program since it was loaded.\r\n"
                                                 "Saving writes over the other program's version.\r\n"
                                                 "Do you want to overwrite it?")));
        QCOMPARE(w->AFrame()->Memo1->text(), mine);
        if (yes) {
            QCOMPARE(EditorTestEnv::readFile(file), mine.toUtf8());
            QVERIFY(!w->AFrame()->Modified());
        } else {
            if (removed)
                QVERIFY(!QFile::exists(file));
            else
                QCOMPARE(EditorTestEnv::readFile(file), theirs);
            QVERIFY(w->AFrame()->Modified());
        }
        // Overwritten, the file is the tab's own again; kept, the next save asks again.
        if (!yes)
            script.answer(Answer::No);
        w->actSaveExecute();
        QCOMPARE(messageCaptions(script).size(), yes ? 1 : 2);
        QCOMPARE(w->AFrame()->Modified(), !yes);
        QVERIFY(script.unexpected().isEmpty());
    }

    // A change of mode alone is no change of the file; a folder that is another one now (the
    // old one renamed away, a new one made at its path) is asked about as that, even when it
    // holds a copy of the file.
    void saveChecksModeAndFolder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("question"); // "": none
        QTest::addColumn<bool>("yes");
        QTest::newRow("mode changed only") << "chmod" << "" << true;
        QTest::newRow("folder replaced, a copy in it, no") << "swapCopy" << "Folder changed" << false;
        QTest::newRow("folder replaced, a copy in it, yes") << "swapCopy" << "Folder changed" << true;
        QTest::newRow("folder replaced, empty, no") << "swapEmpty" << "Folder changed" << false;
    }
    void saveChecksModeAndFolder()
    {
        QFETCH(QString, how);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        const QString folder = env->path(QStringLiteral("swapped"));
        QDir(folder).removeRecursively();
        QDir(folder + QStringLiteral(".old")).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/o.yml");
        const QByteArray original = "matches:\n  - trigger: \":o\"\n    replace: o\n";
        EditorTestEnv::writeFile(file, original);
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        QVERIFY(w->OpenFile(file));
        w->AFrame()->Memo1->append(QStringLiteral("# mine\n"));
        const QString mine = w->AFrame()->Memo1->text();
        if (how == QLatin1String("chmod")) {
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else {
            QVERIFY(QDir().rename(folder, folder + QStringLiteral(".old")));
            QVERIFY(QDir().mkpath(folder));
            if (how == QLatin1String("swapCopy"))
                EditorTestEnv::writeFile(file, original);
        }
        DialogScript script;
        if (!question.isEmpty())
            script.answer(yes ? Answer::Yes : Answer::No);
        w->actSaveExecute();
        QCOMPARE(messageCaptions(script), question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty())
            QCOMPARE(script.questions().at(0).text,
                     QDir::toNativeSeparators(file)
                         + QStringLiteral("\r\nis no longer in the folder it was read from: that folder was removed or "
                                          "unmounted, and another folder now stands at its path.\r\n"
                                          "Do you want to save it into this folder anyway?"));
        if (yes) {
            QCOMPARE(EditorTestEnv::readFile(file), mine.toUtf8());
            QVERIFY(!w->AFrame()->Modified());
        } else {
            QCOMPARE(QFileInfo::exists(file), how == QLatin1String("swapCopy"));
            if (QFileInfo::exists(file))
                QCOMPARE(EditorTestEnv::readFile(file), original);
            QVERIFY(w->AFrame()->Modified());
        }
        if (how != QLatin1String("chmod"))
            QCOMPARE(EditorTestEnv::readFile(folder + QStringLiteral(".old/o.yml")), original);
        QVERIFY(script.unexpected().isEmpty());
    }

    void ownSavesAskNothing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("outside the active folder") << "elsewhere";
        QTest::newRow("in the active folder") << "work";
    }
    void ownSavesAskNothing()
    {
        QFETCH(QString, folder);
        QVERIFY(QDir().mkpath(env->path(folder)));
        const QString file = env->path(folder + QStringLiteral("/own.yml"));
        EditorTestEnv::writeFile(file, "matches: []\n");
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        QVERIFY(w->OpenFile(file));
        settle();
        DialogScript script;
        for (int i = 0; i < 2; ++i) {
            w->AFrame()->Memo1->append(QStringLiteral("# mine %1\n").arg(i));
            w->actSaveExecute();
            QVERIFY(!w->AFrame()->Modified());
            QCOMPARE(EditorTestEnv::readFile(file), w->AFrame()->Memo1->text().toUtf8());
            settle();
        }
        QVERIFY(script.questions().isEmpty());
    }

    // The other program's change was asked about and the tab's edits kept: the tab's next save
    // says that it writes over the other program's version, and No leaves that version whole.
    void keptChangeSaveAsks_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("overwrite") << true;
        QTest::newRow("keep theirs") << false;
    }
    void keptChangeSaveAsks()
    {
        QFETCH(bool, overwrite);
        const QString path = env->work(QStringLiteral("a.yml"));
        auto w = openWindow(QStringLiteral("a.yml"));
        QVERIFY(w);
        w->AFrame()->Memo1->append(QStringLiteral("# mine\n"));
        DialogScript script;
        script.answer(Answer::No);
        const QByteArray theirs = "matches: []\n# theirs\n";
        writeFromOtherProcess(path, theirs);
        QTRY_COMPARE_WITH_TIMEOUT(messageCaptions(script), QStringList{"File modified"}, 10000);
        QCOMPARE(script.questions().at(0).defaultButton, Answer::No);
        QVERIFY(script.questions().at(0).hasDefaultButton);
        settle();
        // Going to another tab and back asks nothing more about that state.
        QVERIFY(w->OpenFile(env->work(QStringLiteral("b.yml"))));
        w->PgCtrlEdit->setCurrentIndex(0);
        settle();
        QCOMPARE(messageCaptions(script), QStringList{"File modified"});
        script.answer(overwrite ? Answer::Yes : Answer::No);
        w->actSaveExecute();
        QCOMPARE(messageCaptions(script), (QStringList{"File modified", "File changed"}));
        QCOMPARE(script.questions().at(1).text,
                 QDir::toNativeSeparators(path)
                     + QStringLiteral("\r\nhas been changed by another program since it was loaded.\r\n"
                                      "Saving writes over the other program's version.\r\n"
                                      "Do you want to overwrite it?"));
        QVERIFY(script.questions().at(1).hasDefaultButton);
        QCOMPARE(script.questions().at(1).defaultButton, Answer::No); // Enter keeps theirs
        if (overwrite) {
            QCOMPARE(EditorTestEnv::readFile(path), w->AFrame()->Memo1->text().toUtf8());
            QVERIFY(!w->AFrame()->Modified());
        } else {
            QCOMPARE(EditorTestEnv::readFile(path), theirs);
            QVERIFY(w->AFrame()->Modified());
            QVERIFY(w->AFrame()->Memo1->text().endsWith(QLatin1String("# mine\n")));
        }
        settle();
        QCOMPARE(messageCaptions(script).size(), 2);
        QVERIFY(script.unexpected().isEmpty());
    }
};

QTEST_MAIN(TestFolderWatch)
#include "tst_folderwatch.moc"
