// The folder watch while the panel holds unsaved edits, with real file changes: an outside
// write in place, a file moved over the shown one (how most editors save), a rename away and a
// deletion. Nothing on disk or in the panel is lost that the answer did not choose to drop.
#include "Clock.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "MdTestUtil.h"
#include "../common/SpecialFiles.h"
#include "../common/TmpfsMount.h"
#include "Metadata.h"
#include "fmUsrAdv.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

using Dialogs::Answer;

namespace {

const QByteArray kTwo = "matches:\n  - trigger: ':one'\n    replace: 'One'\n  - trigger: ':two'\n    replace: 'Two'\n";
const QByteArray kThree = kTwo + "  - trigger: ':three'\n    replace: 'Three'\n";

QStringList captions(const TfMain &w)
{
    QStringList out;
    for (int i = 0; i < w.LVFile->count(); ++i)
        out << w.LVFile->item(i)->text();
    return out;
}

// a.yml (two matches) loaded, its second match edited in the panel and not saved.
struct Edited
{
    mdtest::Env env;
    std::unique_ptr<TfMain> w;
    QString a;
    Edited()
    {
        env.noAdvice();
        a = env.match(QStringLiteral("a.yml"));
        mdtest::writeAll(a, kTwo);
        metadata::WriteFiles({QStringLiteral("a.yml")}, env.match(metadata::FileName));
        w = std::make_unique<TfMain>();
        w->WriteSleep = [](int) {};
        w->show();
        mdtest::openFile(*w, QStringLiteral("a.yml"));
        w->TVTgr->setCurrentItem(w->TVTgr->topLevelItem(1));
        w->MemoRepl->setPlainText(QStringLiteral("Edited"));
    }
    int nodes() const { return w->TVTgr->topLevelItemCount(); }
    // Waits until the watch has handled everything up to a new file of the folder.
    bool settle(const QString &name)
    {
        mdtest::writeAll(env.match(name), "matches:\n");
        return QTest::qWaitFor([&] { return captions(*w).contains(name); }, 10000);
    }
    // How an editor saves: a new file renamed over the old one.
    bool renameOver(const QByteArray &bytes)
    {
        const QString tmp = env.match(QStringLiteral(".a.yml.swp"));
        return mdtest::writeAll(tmp, bytes) && std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(a).constData()) == 0;
    }
};

} // namespace

class TstWatch : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

private slots:
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // A watch that cannot start (the system out of file watches) says so in one message that
    // names the folder, and the start-up advice does not hide it: the advice waits until the
    // message is answered.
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
        mdtest::Env env; // the start-up advice is shown
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        QStringList texts;
        bool together = false, adviceSeen = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            QMessageBox *box = nullptr;
            TfUsrAdv *advice = nullptr;
            for (QWidget *t : QApplication::topLevelWidgets()) {
                if (!t->isVisible())
                    continue;
                if (auto *b = qobject_cast<QMessageBox *>(t))
                    box = b;
                if (auto *a = qobject_cast<TfUsrAdv *>(t))
                    advice = a;
            }
            together = together || (box && advice);
            if (box) {
                texts << box->text();
                box->accept();
            } else if (advice) {
                adviceSeen = true;
                advice->BtnOK->click();
            }
        });
        poll.start();
        TfMain w;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(adviceSeen, 10000);
        QVERIFY(!together);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.at(0).contains(QLatin1String("is not watched: changes that other programs make to its files will "
                                                    "not be noticed.")),
                 qPrintable(texts.at(0)));
        QVERIFY2(texts.at(0).contains(QLatin1String("(Too many open files, code 24)")), qPrintable(texts.at(0)));
        QVERIFY(!w.FDirectoryWatch->isRunning());
    }

    // The active folder removed, moved away or its file system unmounted: the watch's end is told
    // as a watch error, the list shows what the folder's path holds now, the shown file that is
    // gone from there is let go as a removed one, and a folder that is there again (the one the
    // mount covered) is watched again.
    void activeFolderGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description"); // before the folder
        QTest::addColumn<QStringList>("after");
        QTest::newRow("removed") << "remove" << int(DirectoryWatch::ErrorFolderGone) << "The watched folder was removed or moved: " << QStringList();
        QTest::newRow("moved away") << "move" << int(DirectoryWatch::ErrorFolderGone) << "The watched folder was removed or moved: " << QStringList();
        QTest::newRow("replaced") << "replace" << int(DirectoryWatch::ErrorFolderGone) << "The watched folder was removed or moved: "
                                  << QStringList{QStringLiteral("c.yml")};
        QTest::newRow("covered by a mount") << "cover" << 0 << QString() << QStringList();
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
        mdtest::Env env;
        env.noAdvice();
        std::unique_ptr<TmpfsMount> mount;
        if (how == QLatin1String("unmount")) {
            mdtest::writeAll(env.match(QStringLiteral("covered.yml")), "matches:\n");
            mount = std::make_unique<TmpfsMount>(env.matchFolder);
            if (!mount->mounted())
                QSKIP("mounting a tmpfs needs root");
        }
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), kTwo);
        mdtest::writeAll(env.match(QStringLiteral("b.yml")), kTwo);
        metadata::WriteFiles({QStringLiteral("a.yml"), QStringLiteral("b.yml")}, env.match(metadata::FileName));
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        if (code != 0)
            script.answer(Answer::OK);
        TfMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(mdtest::openFile(w, QStringLiteral("a.yml")));
        QCOMPARE(w.FLoadedFile, QStringLiteral("a.yml"));
        QVERIFY(w.FDirectoryWatch->isRunning());
        if (how == QLatin1String("remove")) {
            QVERIFY(QDir(env.matchFolder).removeRecursively());
        } else if (how == QLatin1String("move")) {
            QVERIFY(QDir().rename(env.matchFolder, env.config + QStringLiteral("/elsewhere")));
        } else if (how == QLatin1String("replace")) {
            // mv F F-old && mkdir F, and a file written into the new one at once (below, once
            // the window has taken the end of the watch)
            QVERIFY(QDir().rename(env.matchFolder, env.matchFolder + QStringLiteral("-old")));
        } else if (how == QLatin1String("cover")) {
            mount = std::make_unique<TmpfsMount>(env.matchFolder);
            if (!mount->mounted())
                QSKIP("mounting a tmpfs needs root");
        } else {
            QVERIFY(mount->unmount());
        }
        QTRY_COMPARE_WITH_TIMEOUT(script.pendingAnswers(), 0, 10000);
        if (how == QLatin1String("replace")) {
            QVERIFY(QDir().mkdir(env.matchFolder));
            mdtest::writeAll(env.match(QStringLiteral("c.yml")), "matches:\n");
        }
        QTRY_COMPARE_WITH_TIMEOUT(captions(w), after, 10000);
        QStringList shown;
        for (const auto &q : script.questions())
            shown << q.caption;
        shown.sort();
        const QStringList expected = code != 0 ? QStringList{QStringLiteral("Error"), QStringLiteral("File deleted")}
                                               : QStringList{QStringLiteral("File deleted")};
        QCOMPARE(shown, expected);
        for (const auto &q : script.questions()) {
            if (q.caption == QLatin1String("Error"))
                QCOMPARE(q.text, QStringLiteral("Error with code %1 and description:\r\n%2%3")
                                     .arg(code)
                                     .arg(description, env.matchFolder));
        }
        // nothing of the gone file is shown, so no save can write it into the folder beneath
        QVERIFY(w.FLoadedFile.isEmpty());
        QCOMPARE(w.TVTgr->topLevelItemCount(), 0);
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabSel);
        if (how == QLatin1String("remove") || how == QLatin1String("move"))
            QVERIFY(QDir().mkpath(env.matchFolder)); // a folder made at the path again
        // the folder now at the path is watched: what is written into it is listed
        QTRY_VERIFY_WITH_TIMEOUT(w.FDirectoryWatch->isRunning(), 10000);
        mdtest::writeAll(env.match(QStringLiteral("new.yml")), "matches:\n");
        QTRY_COMPARE_WITH_TIMEOUT(captions(w), QStringList(after) << QStringLiteral("new.yml"), 10000);
        // the page no longer says that the folder holds no YML files
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Select a file"));
        QCOMPARE(script.questions().size(), code != 0 ? 2 : 1);
        QVERIFY(script.unexpected().isEmpty());
    }

    // Many files changed at once (a program that writes a whole folder): the list is filled
    // afresh once for the burst, not once for every report, and then shows every file.
    void burstRefreshesOnce()
    {
        mdtest::Env env;
        env.noAdvice();
        const auto name = [](const char *prefix, int i) {
            return QString::fromLatin1(prefix) + QStringLiteral("%1.yml").arg(i, 3, 10, QLatin1Char('0'));
        };
        for (int i = 0; i < 200; ++i)
            mdtest::writeAll(env.match(name("f", i)), "matches:\n");
        TfMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.LVFile->count(), 200);
        QSignalSpy refreshed(&w, &TfMain::FileListRefreshed);
        // all at once: the window takes no report until every file is written
        for (int i = 0; i < 200; ++i)
            mdtest::writeAll(env.match(name("f", i)), "matches:\n# touched\n");
        for (int i = 0; i < 20; ++i)
            mdtest::writeAll(env.match(name("n", i)), "matches:\n");
        QThread::msleep(300); // the watch's worker queues its reports meanwhile
        QTRY_COMPARE_WITH_TIMEOUT(w.LVFile->count(), 220, 10000);
        QTest::qWait(700); // whatever else the burst would bring
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(w.StatusPanel[1]->text(), QStringLiteral("YML file count: 220"));
    }

    // An outside change of the shown file while the panel holds edits asks which to keep and
    // names the match; Yes reloads (the edits go), No keeps the edits, and saving them then
    // writes over the outside change.
    void outsideChangeAsks_data()
    {
        QTest::addColumn<bool>("renameOver");
        QTest::addColumn<bool>("reload");
        QTest::newRow("written in place, reload") << false << true;
        QTest::newRow("written in place, keep the edits") << false << false;
        QTest::newRow("moved over it, reload") << true << true;
        QTest::newRow("moved over it, keep the edits") << true << false;
    }
    void outsideChangeAsks()
    {
        QFETCH(bool, renameOver);
        QFETCH(bool, reload);
        Edited f;
        QVERIFY(f.w->FMtchNotSaved);
        // the 9 seconds after the file's creation have passed
        Clock::SteadyAhead later(60000);
        Dialogs::DialogScript script;
        script.answer(reload ? Answer::Yes : Answer::No);
        if (renameOver)
            QVERIFY(f.renameOver(kThree));
        else
            QVERIFY(mdtest::writeAll(f.a, kThree));
        QTRY_COMPARE_WITH_TIMEOUT(script.questions().size(), 1, 10000);
        QVERIFY(f.settle(QStringLiteral("zz.yml")));
        QCOMPARE(script.questions().size(), 1);
        const Dialogs::Question q = script.questions().at(0);
        QCOMPARE(q.caption, QStringLiteral("File modified"));
        QCOMPARE(q.text, QStringLiteral("The current file has been modified externally\r\n"
                                        "The match \":two\" has unsaved changes\r\n\r\n"
                                        "Yes: reload the file and drop the changes\r\n"
                                        "No: keep the changes; saving them writes over the outside change"));
        QCOMPARE(q.buttons, Dialogs::Buttons::YesNo);
        // the outside change is on disk either way
        QCOMPARE(mdtest::readAll(f.a), kThree);
        if (reload) {
            QCOMPARE(f.nodes(), 3);
            QVERIFY(!f.w->FMtchNotSaved);
            QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
            return;
        }
        // the edits are still in the panel, marked, and a save writes them
        QCOMPARE(f.nodes(), 2);
        QVERIFY(f.w->FMtchNotSaved);
        QCOMPARE(f.w->MemoRepl->toPlainText(), QStringLiteral("Edited"));
        QVERIFY(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QVERIFY(mdtest::readAll(f.a).contains("replace: Edited"));
    }

    // Without edits, a file moved over the shown one after the 9 seconds is reloaded with the
    // usual notice (the new file's own birth time does not hide it).
    void renameOverReloads()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString a = env.match(QStringLiteral("a.yml"));
        mdtest::writeAll(a, kTwo);
        metadata::WriteFiles({QStringLiteral("a.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.show();
        mdtest::openFile(w, QStringLiteral("a.yml"));
        Clock::SteadyAhead later(60000);
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        const QString tmp = env.match(QStringLiteral("a.tmp"));
        mdtest::writeAll(tmp, kThree);
        QVERIFY(std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(a).constData()) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(w.TVTgr->topLevelItemCount(), 3, 10000);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File modified"));
    }

    // A rename away, a deletion of the shown file or a folder put in its place, while the panel
    // holds edits: the edits are kept and may be written again, under the file's name or
    // another; Cancel drops them, and then nothing writes the old name again.
    void shownFileGoes_data()
    {
        QTest::addColumn<QString>("how");     // "rename", "delete", "folder"
        QTest::addColumn<QString>("answers"); // Y(es) N(o) C(ancel) O(K), in order
        QTest::addColumn<QString>("written"); // the file written with the edits, "" = none
        QTest::newRow("deleted, saved again") << "delete" << "Y" << "a.yml";
        QTest::newRow("deleted, saved as") << "delete" << "N" << "kept.yml";
        QTest::newRow("deleted, dropped") << "delete" << "C" << "";
        QTest::newRow("renamed away, saved as") << "rename" << "N" << "kept.yml";
        QTest::newRow("renamed away, dropped") << "rename" << "C" << "";
        QTest::newRow("replaced by a folder, saved as after a refusal") << "folder" << "YON" << "kept.yml";
    }
    void shownFileGoes()
    {
        QFETCH(QString, how);
        QFETCH(QString, answers);
        QFETCH(QString, written);
        Edited f;
        Dialogs::DialogScript script;
        for (QChar c : answers) {
            script.answer(c == QLatin1Char('Y') ? Answer::Yes : c == QLatin1Char('N') ? Answer::No
                          : c == QLatin1Char('O') ? Answer::OK : Answer::Cancel);
            if (c == QLatin1Char('N'))
                script.path(f.env.match(QStringLiteral("kept.yml")));
        }
        const QString renamed = f.env.match(QStringLiteral("renamed.yml"));
        const bool rename = how == QLatin1String("rename");
        if (rename) {
            QVERIFY(QFile::rename(f.a, renamed));
        } else {
            QVERIFY(QFile::remove(f.a));
            if (how == QLatin1String("folder"))
                QVERIFY(QDir().mkpath(f.a));
        }
        QTRY_COMPARE_WITH_TIMEOUT(script.pendingAnswers(), 0, 10000);
        QVERIFY(f.settle(QStringLiteral("zz.yml")));
        QVERIFY(script.unexpected().isEmpty());
        const Dialogs::Question q = script.questions().at(0);
        QCOMPARE(q.caption, rename ? QStringLiteral("File renamed") : QStringLiteral("File deleted"));
        QCOMPARE(q.text, (rename ? QStringLiteral("The current file has been renamed or moved externally")
                                 : QStringLiteral("The current file has been deleted externally"))
                             + QStringLiteral("\r\nThe match \":two\" has unsaved changes\r\n\r\n"
                                              "Yes: save the file with the changes as a.yml again\r\n"
                                              "No: save the file with the changes under another name\r\n"
                                              "Cancel: close the file and drop the changes"));
        QCOMPARE(q.buttons, Dialogs::Buttons::YesNoCancel);
        if (answers.contains(QLatin1Char('O'))) {
            QCOMPARE(script.questions().at(1).caption, QStringLiteral("Error saving"));
            QCOMPARE(script.questions().at(1).text,
                     QStringLiteral("Error saving: \"%1\" is a folder").arg(QDir::toNativeSeparators(f.a)));
        }
        if (rename)
            QCOMPARE(mdtest::readAll(renamed), kTwo);
        if (written.isEmpty()) {
            QCOMPARE(f.w->PgCtrlMtch->currentWidget(), f.w->TabSel);
            QVERIFY(f.w->FLoadedFile.isEmpty());
            QVERIFY(!f.w->FMtchNotSaved);
            // a save now has nothing to write into: the old name is not made again
            f.w->BBMtch3SaveClickToNode(nullptr, 0, false);
            QVERIFY(!QFileInfo::exists(f.a));
            return;
        }
        // the file written holds both matches, the edit among them, and is the one shown
        const QString path = f.env.match(written);
        const QByteArray bytes = mdtest::readAll(path);
        QVERIFY(bytes.startsWith("# Saved with Matchdash version "));
        QVERIFY(bytes.contains("replace: Edited"));
        QVERIFY(bytes.contains(":one"));
        QVERIFY(metadata::IsListed(path));
        QCOMPARE(f.w->FLoadedFile, written);
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Matchdash - ") + written);
        QCOMPARE(f.w->PgCtrlMtch->currentWidget(), f.w->TabEdit);
        QCOMPARE(f.w->PgCtrlMtch->tabText(f.w->PgCtrlMtch->currentIndex()), written);
        QVERIFY(!f.w->FMtchNotSaved);
        QCOMPARE(f.w->MemoRepl->toPlainText(), QStringLiteral("Edited"));
        QCOMPARE(f.nodes(), 2);
        // and the watch follows it: a later save writes it again
        f.w->EditLbl->setText(QStringLiteral("later"));
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QVERIFY(mdtest::readAll(path).contains("label: later"));
    }

    // The question about the edits of a file that went names a match of several triggers by its
    // triggers, each in quotes.
    void lostFileNamesTheTriggers()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString a = env.match(QStringLiteral("a.yml"));
        mdtest::writeAll(a, "matches:\n  - triggers:\n      - ':n1'\n      - ':n two'\n    replace: 'N'\n");
        metadata::WriteFiles({QStringLiteral("a.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("a.yml")));
        QCOMPARE(w.TVTgr->topLevelItemCount(), 1);
        w.MemoRepl->setPlainText(QStringLiteral("Edited"));
        QVERIFY(w.FMtchNotSaved);
        Dialogs::DialogScript script;
        script.answer(Answer::Cancel);
        QVERIFY(QFile::rename(a, env.match(QStringLiteral("renamed.yml"))));
        QTRY_COMPARE_WITH_TIMEOUT(script.pendingAnswers(), 0, 10000);
        const Dialogs::Question q = script.questions().at(0);
        QCOMPARE(q.caption, QStringLiteral("File renamed"));
        QCOMPARE(q.text, QStringLiteral("The current file has been renamed or moved externally"
                                        "\r\nThe match \":n1\", \":n two\" has unsaved changes\r\n\r\n"
                                        "Yes: save the file with the changes as a.yml again\r\n"
                                        "No: save the file with the changes under another name\r\n"
                                        "Cancel: close the file and drop the changes"));
    }

    // Reports that come while a question about an earlier one is open still reach the list: a
    // file written meanwhile is listed once the question is answered (here the question about the
    // edits of a file that was deleted, answered Cancel).
    void reportsDuringQuestionReachTheList()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString a = env.match(QStringLiteral("a.yml"));
        mdtest::writeAll(a, "matches:\n  - trigger: ':a'\n    replace: 'A'\n");
        mdtest::writeAll(env.match(QStringLiteral("b.yml")), "matches:\n");
        metadata::WriteFiles({QStringLiteral("a.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("a.yml")));
        w.MemoRepl->setPlainText(QStringLiteral("Edited"));
        QVERIFY(w.FMtchNotSaved);
        bool written = false;
        mdtest::ModalAnswer<QMessageBox> answer([&](QMessageBox *box) {
            // while the question is open, another program writes a file
            written = mdtest::writeAll(env.match(QStringLiteral("late.yml")), "matches:\n");
            QTest::qWait(600);
            box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click() : box->reject();
        });
        QVERIFY(QFile::remove(a));
        QTRY_VERIFY_WITH_TIMEOUT(answer.seen(), 10000);
        QVERIFY(written);
        QTRY_VERIFY_WITH_TIMEOUT(captions(w).contains(QStringLiteral("late.yml")), 5000);
        QCOMPARE(captions(w), (QStringList{"b.yml", "late.yml"}));
        QCOMPARE(w.StatusPanel[1]->text(), QStringLiteral("YML file count: 2"));
    }

    // The box that names a metadata file that cannot be read comes once the list is whole: a
    // refill of the list while it is open leaves every file listed once.
    void metadataBoxLeavesTheListWhole()
    {
        mdtest::Env env;
        env.noAdvice();
        for (const char *n : {"a.yml", "b.yml", "c.yml"})
            mdtest::writeAll(env.match(QString::fromLatin1(n)), "matches:\n");
        TfMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.LVFile->count(), 3);
        bool refilled = false;
        mdtest::ModalAnswer<QMessageBox> answer([&](QMessageBox *box) {
            // the watch refills the list while the box is up
            w.RefillFileList();
            refilled = true;
            box->accept();
        });
        // the metadata file becomes a named pipe; a change of the folder reads it again
        const QString meta = env.match(metadata::FileName);
        QFile::remove(meta);
        QVERIFY(specialfiles::makeFifo(meta));
        specialfiles::FifoWatch fifo(meta);
        mdtest::writeAll(env.match(QStringLiteral("d.yml")), "matches:\n");
        QTRY_VERIFY_WITH_TIMEOUT(answer.seen(), 10000);
        QVERIFY(refilled);
        QTRY_COMPARE_WITH_TIMEOUT(w.LVFile->count(), 4, 5000);
        QTest::qWait(300);
        QCOMPARE(captions(w), (QStringList{"a.yml", "b.yml", "c.yml", "d.yml"}));
        QCOMPARE(w.StatusPanel[1]->text(), QStringLiteral("YML file count: 4"));
    }
};

QTEST_MAIN(TstWatch)
#include "tst_watch.moc"
