// The file list of the active folder with its pop-up commands, and the find
// panel that searches the folder's YML files.
#include "EditorTestEnv.h"
#include "../common/RawNames.h"

#include "Checks.h"
#include "Clock.h"
#include "Dialogs.h"
#include "FindReplace.h"
#include "FindFile.h"
#include "FilePaths.h"
#include "ReadableFile.h"
#include "SyntaxMemo.h"
#include "TextCodec.h"
#include "fEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>

#include <fcntl.h>
#include <unistd.h>

using Dialogs::Answer;
using Dialogs::DialogScript;

class TestFileList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;

    static QStringList rows(QListWidget *lv)
    {
        QStringList out;
        for (int i = 0; i < lv->count(); ++i)
            out << lv->item(i)->text();
        return out;
    }
    static void select(TfMain *w, const QString &caption)
    {
        const auto found = w->LVFile->findItems(caption, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(caption));
        w->LVFile->setCurrentItem(found.first());
    }
    QString file(const QString &name) const { return env->work(name); }
    bool exists(const QString &name) const { return QFileInfo::exists(env->work(name)); }

    // The find fixture copied into the work folder.
    void copyFindFixture()
    {
        const QString from = QStringLiteral(MS_FIXTURES_DIR "/editor/find");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString rel = QDir(from).relativeFilePath(src);
            QDir().mkpath(QFileInfo(env->work(rel)).path());
            QFile::remove(env->work(rel));
            QVERIFY(QFile::copy(src, env->work(rel)));
        }
    }

    // A window on the find fixture after a search for phrase with the two options.
    std::unique_ptr<TfMain> findInFixture(const QString &phrase, bool caseSensitive, bool wholeWord)
    {
        copyFindFixture();
        auto w = env->window();
        w->EditFind->setText(phrase);
        w->ChkBoxCase->setChecked(caseSensitive);
        w->ChkBoxWord->setChecked(wholeWord);
        w->BtnFindClick();
        return w;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni(QStringLiteral("ShowPath=1\n"));
        for (const QString &n : QStringList{"base.yml", "_old.yml", "base.yml~", "notes.txt", "Upper.YML"})
            EditorTestEnv::writeFile(file(n), "matches:\n  - trigger: \":x\"\n");
    }
    void cleanup() { env.reset(); }

    void listing()
    {
        auto w = env->window();
        QStringList got = rows(w->LVFile);
        QStringList sorted = got;
        sorted.sort();
        QCOMPARE(sorted, (QStringList{"Upper.YML", "_old.yml", "base.yml"}));
        // Rows follow the locale order.
        for (int i = 1; i < got.size(); ++i)
            QVERIFY(QString::localeAwareCompare(got.at(i - 1), got.at(i)) <= 0);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 3"));
    }

    void emptyFolderShowsPlaceholders()
    {
        EditorTestEnv other;
        other.writeIni();
        auto w = other.window();
        QCOMPARE(rows(w->LVFile), (QStringList{"There are no YML files", "in the active folder!"}));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        w->LVFile->setCurrentRow(0);
        w->iFilePathClick();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        w->LVFileDblClick();
        QCOMPARE(w->FrameCount(), 0);
        DialogScript script;
        script.answer(Answer::No).answer(Answer::OK);
        w->iFileListClick();
        QVERIFY(!QApplication::clipboard()->text().contains(QLatin1String("There are no")));
        QVERIFY(QApplication::clipboard()->text().endsWith(QLatin1String("YML files in folder:")));
    }

    void toggle_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("caption");
        QTest::newRow("disable") << "base.yml" << "_base.yml" << "Disable file by adding _ prefix";
        QTest::newRow("enable") << "_old.yml" << "old.yml" << "Enable file by removing _ prefix";
    }
    void toggle()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, caption);
        auto w = env->window();
        TfEdit *tab = w->OpenFile(file(from));
        select(w.get(), from);
        w->PopFilePopup();
        QCOMPARE(w->iFileTgl->text(), caption);
        QVERIFY(w->iFileTgl->isEnabled());
        w->iFileTglClick();
        QVERIFY(!exists(from));
        QVERIFY(exists(to));
        QVERIFY(rows(w->LVFile).contains(to));
        // The tab follows the file.
        QCOMPARE(tab->FileName(), file(to));
        QCOMPARE(w->PgCtrlEdit->tabText(0), to);
    }

    void toggleFailureIsReported()
    {
        EditorTestEnv::writeFile(file(QStringLiteral("_base.yml")), "taken\n");
        auto w = env->window();
        select(w.get(), QStringLiteral("base.yml"));
        DialogScript script;
        script.answer(Answer::OK);
        w->iFileTglClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Rename error"));
        // The message names the file that stands in the way.
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("Failed to rename the file\r\nA file named _base.yml already exists in the folder"));
        QCOMPARE(EditorTestEnv::readFile(file(QStringLiteral("_base.yml"))), QByteArray("taken\n"));
        QVERIFY(exists(QStringLiteral("base.yml")));
    }

    void rename_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("renamed");  // empty: nothing renamed
        QTest::addColumn<QString>("message");  // caption of the message, empty: none
        QTest::newRow("plain") << true << "new" << "new.yml" << "";
        QTest::newRow("trimmed") << true << "  new  " << "new.yml" << "";
        QTest::newRow("case only") << true << "Base" << "Base.yml" << "";
        QTest::newRow("duplicate") << true << "_old" << "" << "Duplicate filename";
        QTest::newRow("empty") << true << "" << "" << "";
        QTest::newRow("blanks") << true << "   " << "" << "";
        QTest::newRow("separator") << true << "sub/new" << "" << "Rename error";
        QTest::newRow("parent") << true << "../new" << "" << "Rename error";
        QTest::newRow("dots") << true << ".." << "" << "Rename error";
        QTest::newRow("dots inside") << true << "a..b" << "a..b.yml" << "";
        QTest::newRow("dots leading") << true << "..new" << "..new.yml" << "";
        QTest::newRow("dots trailing") << true << "new.." << "new...yml" << "";
        QTest::newRow("cancel") << false << "" << "" << "";
    }
    void rename()
    {
        QFETCH(bool, ok);
        QFETCH(QString, answer);
        QFETCH(QString, renamed);
        QFETCH(QString, message);
        QDir().mkpath(file(QStringLiteral("sub")));
        auto w = env->window();
        TfEdit *tab = w->OpenFile(file(QStringLiteral("base.yml")));
        select(w.get(), QStringLiteral("base.yml"));
        DialogScript script;
        if (ok)
            script.input(answer);
        else
            script.inputCancel();
        if (!message.isEmpty())
            script.answer(Answer::OK);
        w->iFileRenClick();
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Rename File"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Enter new filename without extension:"));
        QCOMPARE(script.questions().at(0).value, QStringLiteral("base"));
        QCOMPARE(script.questions().size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QCOMPARE(script.questions().at(1).caption, message);
        if (renamed.isEmpty()) {
            QVERIFY(exists(QStringLiteral("base.yml")));
            QCOMPARE(tab->FileName(), file(QStringLiteral("base.yml")));
            QVERIFY(!exists(QStringLiteral("new.yml")));
            QVERIFY(!exists(QStringLiteral("sub/new.yml")));
        } else {
            QVERIFY(!exists(QStringLiteral("base.yml")));
            QVERIFY(exists(renamed));
            QCOMPARE(w->LVFile->currentItem()->text(), renamed);
            QCOMPARE(tab->FileName(), file(renamed));
            QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - ") + file(renamed));
        }
        QVERIFY(script.unexpected().isEmpty());
    }

    // A current row that nobody selected (the list took the focus, or a row was deleted) is no
    // choice: a right click below the rows opens no menu, and no command acts on that row.
    void commandsNeedSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("focus") << "focus";
        QTest::newRow("after delete") << "delete";
    }
    void commandsNeedSelection()
    {
        QFETCH(QString, how);
        EditorTestEnv::writeFile(file(QStringLiteral("zz.yml")), "matches: []\n");
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        if (how == QLatin1String("focus")) {
            w->PgCtrlFile->setCurrentIndex(0);
            w->LVFile->setFocus(Qt::TabFocusReason);
        } else {
            select(w.get(), QStringLiteral("zz.yml"));
            DialogScript script;
            script.answer(Answer::Yes);
            w->iFileDelClick();
            QVERIFY(!exists(QStringLiteral("zz.yml")));
        }
        // Make sure of the state the user met: a current row, no selection.
        if (!w->LVFile->currentItem())
            w->LVFile->selectionModel()->setCurrentIndex(w->LVFile->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        QVERIFY(w->LVFile->currentItem());
        QVERIFY(w->LVFile->selectedItems().isEmpty());
        const QString current = w->LVFile->currentItem()->text();
        QCOMPARE(current, QStringLiteral("Upper.YML")); // the first row

        // A right click below the rows.
        QWidget *vp = w->LVFile->viewport();
        const QRect last = w->LVFile->visualItemRect(w->LVFile->item(w->LVFile->count() - 1));
        const QPoint below(last.left() + 4, last.bottom() + 8);
        QVERIFY(below.y() < vp->height());
        QVERIFY(!w->LVFile->itemAt(below));
        {
            QContextMenuEvent ev(QContextMenuEvent::Mouse, below, vp->mapToGlobal(below));
            QApplication::sendEvent(vp, &ev);
        }
        QVERIFY(!w->PopFile->isVisible());

        // The commands, should they be reached, do nothing to the current row's file.
        DialogScript script;
        script.answer(Answer::OK);
        w->iFileTglClick();
        w->iFileDelClick();
        w->iFileRenClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Please select a file to rename."));
        QVERIFY(exists(current));
        QVERIFY(exists(QStringLiteral("_old.yml")));
        QVERIFY(!exists(QStringLiteral("_Upper.YML")));
        QCOMPARE(w->FrameCount(), 0);
        w->LVFileDblClick();
        QCOMPARE(w->FrameCount(), 0);

        // A right click on a row selects it, and the menu opens for that row.
        const auto old = w->LVFile->findItems(QStringLiteral("_old.yml"), Qt::MatchExactly);
        QCOMPARE(old.size(), 1);
        const QPoint on = w->LVFile->visualItemRect(old.first()).center();
        QTest::mousePress(vp, Qt::RightButton, {}, on);
        QTest::mouseRelease(vp, Qt::RightButton, {}, on);
        {
            QContextMenuEvent ev(QContextMenuEvent::Mouse, on, vp->mapToGlobal(on));
            QApplication::sendEvent(vp, &ev);
        }
        QVERIFY(w->PopFile->isVisible());
        QCOMPARE(w->iFileTgl->text(), QStringLiteral("Enable file by removing _ prefix"));
        w->PopFile->close();
        w->iFileTglClick();
        QVERIFY(exists(QStringLiteral("old.yml")));
        QVERIFY(!exists(QStringLiteral("_old.yml")));
    }

    // The selection follows a renamed or toggled file, also through the list's refresh that the
    // folder watch makes of the rename.
    void selectionFollowsRename_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("rename") << "rename" << "base.yml" << "zeta.yml";
        QTest::newRow("disable") << "toggle" << "base.yml" << "_base.yml";
        QTest::newRow("enable") << "toggle" << "_old.yml" << "old.yml";
    }
    void selectionFollowsRename()
    {
        QFETCH(QString, command);
        QFETCH(QString, from);
        QFETCH(QString, to);
        auto w = env->window();
        select(w.get(), from);
        DialogScript script;
        if (command == QLatin1String("rename")) {
            script.input(QFileInfo(to).completeBaseName());
            w->iFileRenClick();
        } else {
            w->iFileTglClick();
        }
        QVERIFY(exists(to));
        QCOMPARE(w->LVFile->selectedItems().size(), 1);
        QCOMPARE(w->LVFile->selectedItems().first()->text(), to);
        w->RefreshFileList();
        QCOMPARE(w->LVFile->selectedItems().size(), 1);
        QCOMPARE(w->LVFile->selectedItems().first()->text(), to);
        QCOMPARE(w->LVFile->currentItem()->text(), to);
        QVERIFY(script.unexpected().isEmpty());
    }

    void renameWithoutSelection()
    {
        auto w = env->window();
        w->LVFile->setCurrentItem(nullptr);
        DialogScript script;
        script.answer(Answer::OK);
        w->iFileRenClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Please select a file to rename."));
    }

    void remove_data()
    {
        QTest::addColumn<bool>("openTab");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("not open") << false << false << QList<Answer>{Answer::Yes} << true;
        QTest::newRow("declined") << false << false << QList<Answer>{Answer::No} << false;
        QTest::newRow("open, saved") << true << false << QList<Answer>{Answer::Yes} << true;
        QTest::newRow("open, modified, keep") << true << true << QList<Answer>{Answer::Yes, Answer::No} << false;
        QTest::newRow("open, modified, lose") << true << true << QList<Answer>{Answer::Yes, Answer::Yes} << true;
    }
    void remove()
    {
        QFETCH(bool, openTab);
        QFETCH(bool, modified);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, deleted);
        auto w = env->window();
        if (openTab) {
            TfEdit *t = w->OpenFile(file(QStringLiteral("base.yml")));
            if (modified)
                t->Memo1->insertAt(QStringLiteral("# edit\n"), 0, 0);
        }
        select(w.get(), QStringLiteral("base.yml"));
        DialogScript script;
        for (Answer a : answers)
            script.answer(a);
        w->iFileDelClick();
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Confirm delete"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Do you want to delete base.yml?"));
        if (modified)
            QCOMPARE(script.questions().at(1).text,
                     QStringLiteral("File base.yml is open with unsaved changes\r\n"
                                    "Do you still want to delete it and lose changes?"));
        QCOMPARE(script.questions().size(), answers.size());
        QCOMPARE(exists(QStringLiteral("base.yml")), !deleted);
        QCOMPARE(rows(w->LVFile).contains(QStringLiteral("base.yml")), !deleted);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = %1").arg(deleted ? 2 : 3));
        QCOMPARE(w->FrameCount(), openTab && !deleted ? 1 : 0);
    }

    void copyTexts()
    {
        QDir().mkpath(file(QStringLiteral("sub/deeper")));
        EditorTestEnv::writeFile(file(QStringLiteral("sub/b.yml")), "");
        EditorTestEnv::writeFile(file(QStringLiteral("sub/deeper/a.yml")), "");
        EditorTestEnv::writeFile(file(QStringLiteral("sub/skip.txt")), "");
        auto w = env->window();
        select(w.get(), QStringLiteral("base.yml"));
        w->iFilePathClick();
        QCOMPARE(QApplication::clipboard()->text(), file(QStringLiteral("base.yml")));

        Clock::FixedTime fixed(QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
        const QString head = QStringLiteral("List generated on:\r\nThu 5 Mar 2026 at 09:07\r\n");
        QStringList names = rows(w->LVFile);
        {
            DialogScript script;
            script.answer(Answer::No).answer(Answer::OK);
            w->iFileListClick();
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Confirm folder level"));
            QCOMPARE(script.questions().at(1).caption, QStringLiteral("Clipboard updated"));
            QCOMPARE(QApplication::clipboard()->text(),
                     head + QStringLiteral("Active folder:\r\n") + env->work()
                         + QStringLiteral("\r\nYML files in folder:\r\n") + names.join(QStringLiteral("\r\n")));
        }
        {
            DialogScript script;
            script.answer(Answer::Yes).answer(Answer::OK);
            w->iFileListClick();
            const QStringList all{file(QStringLiteral("Upper.YML")), file(QStringLiteral("_old.yml")),
                                  file(QStringLiteral("base.yml")), file(QStringLiteral("sub/b.yml")),
                                  file(QStringLiteral("sub/deeper/a.yml"))};
            QCOMPARE(QApplication::clipboard()->text(),
                     head + QStringLiteral("Active folder plus subfolders from:\r\n") + env->work()
                         + QStringLiteral("\r\nYML files in folder:\r\n") + all.join(QStringLiteral("\r\n")));
        }
    }

    void doubleClickOpens()
    {
        auto w = env->window();
        select(w.get(), QStringLiteral("_old.yml"));
        w->LVFileDblClick();
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->FileName(), file(QStringLiteral("_old.yml")));
    }

    // A file whose name is not UTF-8: listed (shown with U+FFFD), opened by its bytes, found by
    // the find panel and read by the YAML and duplicate checks; a save of its tab writes no other
    // file in its place.
    void rawByteName()
    {
        EditorTestEnv other;
        other.writeIni();
        const QByteArray bytes = QFile::encodeName(other.work()) + "/caf\xE9.yml";
        const QByteArray text = "matches:\n  - trigger: \":raw\"\n    replace: R\n";
        {
            const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, text.constData(), size_t(text.size())) == text.size());
            ::close(fd);
        }
        EditorTestEnv::writeFile(other.work(QStringLiteral("plain.yml")), "matches:\n  - trigger: \":p\"\n    replace: P\n");
        const QString name = FilePaths::decodeName(QByteArrayView("caf\xE9.yml"));
        auto w = other.window();
        QCOMPARE(rows(w->LVFile), (QStringList{name, QStringLiteral("plain.yml")}));
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 2"));
        // shown with the replacement character
        QCOMPARE(w->LVFile->itemDelegate()->metaObject()->className(), "FileNameDelegate");
        QCOMPARE(static_cast<QStyledItemDelegate *>(w->LVFile->itemDelegate())->displayText(name, QLocale()),
                 QStringLiteral("caf\uFFFD.yml"));
        // opened by its bytes
        const auto found = w->LVFile->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        w->LVFile->setCurrentItem(found.first());
        w->LVFileDblClick();
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->Memo1->text().toUtf8(), text);
        // found and checked
        w->EditFind->setText(QStringLiteral(":raw"));
        w->BtnFindClick();
        QCOMPARE(rows(w->LVFind), QStringList{name});
        TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
        TMatchFileProblems problems;
        QCOMPARE(YmlFilesIn(other.work()).size(), 2);
        QCOMPARE(YmlChkFiles(YmlFilesIn(other.work()), errors, &problems), 2);
        QVERIFY(problems.NotRead.isEmpty());
        const QStringList report = DupChkReport(other.work(), errors, &problems);
        QVERIFY2(!report.filter(QStringLiteral("Unique triggers: 2")).isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
        // saved by its bytes, as it was opened: the file itself, nothing under another name
        DialogScript script;
        w->AFrame()->Memo1->append(QStringLiteral("# more\n"));
        QVERIFY(w->SaveFrame(w->AFrame(), false));
        QVERIFY(script.questions().isEmpty());
        QVERIFY(!w->AFrame()->Modified());
        QCOMPARE(FilePaths::entryNames(other.work()).size(), 2);
        QFile f;
        const int fd = ::open(bytes.constData(), O_RDONLY);
        QVERIFY(fd >= 0 && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(f.readAll(), text + "# more\n");
    }

    // The file list's commands, the list copied with subfolders, the tab's caption and the recent
    // files' entry, each on a file or folder whose name is not UTF-8.
    void rawByteNameCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        for (const QByteArray &b : rawnames::byteSequences())
            for (const char *c : {"disable", "enable", "delete", "rename", "copy list", "tab and recent", "save"})
                QTest::newRow(QByteArray(c) + ", " + b.toPercentEncoding()) << QString::fromLatin1(c) << b;
    }
    void rawByteNameCommands()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        const QByteArray work = QFile::encodeName(env->work()) + '/';
        const QByteArray text = "matches:\n  - trigger: \":raw\"\n    replace: R\n";
        const QByteArray from = command == QLatin1String("enable") ? "_" + bytes + ".yml"
                                : command == QLatin1String("copy list") ? bytes + "/x.yml"
                                                                       : bytes + ".yml";
        QVERIFY(rawnames::writeFile(work + from, text));
        const QString name = FilePaths::decodeName(from);
        const QString shown = FilePaths::displayName(name);
        QVERIFY(shown.contains(QChar::ReplacementCharacter));
        auto w = env->window();
        DialogScript script;
        if (command == QLatin1String("disable") || command == QLatin1String("enable")) {
            const QByteArray to = command == QLatin1String("enable") ? bytes + ".yml" : "_" + bytes + ".yml";
            select(w.get(), name);
            w->iFileTglClick();
            QVERIFY(script.questions().isEmpty());
            QVERIFY(!rawnames::exists(work + from));
            QVERIFY(rawnames::exists(work + to));
            QCOMPARE(w->LVFile->currentItem()->text(), FilePaths::decodeName(to));
        } else if (command == QLatin1String("delete")) {
            select(w.get(), name);
            script.answer(Answer::Yes);
            w->iFileDelClick();
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Do you want to delete %1?").arg(shown));
            QVERIFY(!rawnames::exists(work + from));
            QVERIFY(!rows(w->LVFile).contains(name));
            QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 3"));
        } else if (command == QLatin1String("rename")) {
            TfEdit *tab = w->OpenFile(env->work(name));
            select(w.get(), name);
            script.input(QStringLiteral("new"));
            w->iFileRenClick();
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).value, shown.chopped(4));
            QVERIFY(!rawnames::exists(work + from));
            QCOMPARE(EditorTestEnv::readFile(file(QStringLiteral("new.yml"))), text);
            QCOMPARE(w->LVFile->currentItem()->text(), QStringLiteral("new.yml"));
            QCOMPARE(tab->FileName(), file(QStringLiteral("new.yml")));
        } else if (command == QLatin1String("copy list")) {
            script.answer(Answer::Yes).answer(Answer::OK);
            w->iFileListClick();
            QVERIFY2(QApplication::clipboard()->text().split(QStringLiteral("\r\n")).contains(env->work(shown)),
                     qPrintable(QApplication::clipboard()->text()));
        } else if (command == QLatin1String("save")) {
            // saved by the name's own bytes, as it was opened: no question, the file itself gets
            // the text, and no file of another name is made
            TfEdit *tab = w->OpenFile(env->work(name));
            QVERIFY(tab);
            tab->Memo1->append(QStringLiteral("# more\n"));
            const int before = FilePaths::entryNames(env->work()).size();
            w->actSaveAll->trigger();
            QVERIFY(script.questions().isEmpty());
            QVERIFY(!tab->Modified());
            QByteArray kept;
            QVERIFY(ReadableFile::readAll(env->work(name), &kept));
            QCOMPARE(kept, text + "# more\n");
            QCOMPARE(FilePaths::entryNames(env->work()).size(), before);
        } else {
            TfEdit *tab = w->OpenFile(env->work(name));
            QVERIFY(tab);
            QCOMPARE(tab->FileName(), env->work(name));
            QCOMPARE(w->PgCtrlEdit->tabText(w->PgCtrlEdit->indexOf(tab)), shown);
            QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - ") + env->work(shown));
            emit w->miMRUFile->aboutToShow();
            QCOMPARE(w->fMRUFileItems[0]->text(), env->work(shown));
            QCOMPARE(w->fMRUFileItems[0]->data().toString(), env->work(name));
            w->CloseFrame(tab);
            w->fMRUFileItems[0]->trigger();
            QCOMPARE(w->FrameCount(), 1);
            QCOMPARE(w->AFrame()->Memo1->text().toUtf8(), text);
        }
        QVERIFY(script.unexpected().isEmpty());
    }

    void find_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("any case") << "hello" << false << false << QStringList{"Upper.YML", "alpha.yml", "beta.yml"};
        QTest::newRow("case") << "hello" << true << false << QStringList{"alpha.yml", "beta.yml"};
        QTest::newRow("whole word") << "hello" << false << true << QStringList{"Upper.YML", "alpha.yml", "beta.yml"};
        QTest::newRow("whole word, world") << "world" << false << true << QStringList{"alpha.yml"};
        QTest::newRow("case and word") << "Hello" << true << true << QStringList{"alpha.yml"};
        QTest::newRow("phrase with blank") << "hello world" << false << false << QStringList{"alpha.yml"};
        QTest::newRow("nowhere") << "missing" << false << false << QStringList{};
    }
    void find()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, found);
        auto w = findInFixture(phrase, caseSensitive, wholeWord);
        QStringList got = rows(w->LVFind);
        got.sort();
        QCOMPARE(got, found);
        QVERIFY(w->BtnFind->isEnabled());
        w->BtnClrClick();
        QCOMPARE(w->LVFind->count(), 0);
        QVERIFY(w->EditFind->text().isEmpty());
        QVERIFY(!w->ChkBoxCase->isChecked());
    }

    // Each file is searched in the encoding the editor opens it in: a byte-order mark, else
    // UTF-8 when the bytes are UTF-8, else Windows-1252. Every encoding holds the same match;
    // the phrase is found in each of them, or in none.
    void findInEveryEncoding_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("found");
        QTest::newRow("trigger, ASCII") << "trigger: \":caf" << true << false << true;
        QTest::newRow("accented, with case") << QString::fromUtf8("café") << true << false << true;
        QTest::newRow("accented, any case") << QString::fromUtf8("CAFÉ AU") << false << false << true;
        QTest::newRow("ASCII, any case") << "REPLACE: CAF" << false << false << true;
        QTest::newRow("whole word after an accented letter") << "tait" << false << true << false;
        QTest::newRow("part of a word after an accented letter") << "tait" << false << false << true;
        QTest::newRow("whole word, accented end") << QString::fromUtf8("café") << true << true << true;
        QTest::newRow("whole word") << "lait" << true << true << true;
        QTest::newRow("with case, other case") << QString::fromUtf8("CAFÉ") << true << false << false;
        QTest::newRow("nowhere") << "tea" << false << false << false;
    }
    void findInEveryEncoding()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(bool, found);
        for (const QString &n : QStringList{"base.yml", "_old.yml", "Upper.YML"})
            QVERIFY(QFile::remove(file(n)));
        const QString text = QString::fromUtf8("matches:\n  - trigger: \":café\"\n    replace: Café au lait, ﬁne\u00e9tait\n");
        const QList<std::pair<QString, QByteArray>> files{
            {"utf8.yml", text.toUtf8()},
            {"utf8-signature.yml", "\xEF\xBB\xBF" + text.toUtf8()},
            {"utf16le.yml", EncodeText(text, TTextEncoding::Utf16LE)},
            {"utf16be.yml", EncodeText(text, TTextEncoding::Utf16BE)},
            {"cp1252.yml", QString(text).remove(QChar(0xFB01)).toLatin1()},
            {"cp1252-signature.yml", "\xEF\xBB\xBF" + QString(text).remove(QChar(0xFB01)).toLatin1()},
        };
        QStringList all;
        for (const auto &[name, bytes] : files) {
            EditorTestEnv::writeFile(file(name), bytes);
            all << name;
        }
        all.sort();
        DialogScript script;
        auto w = env->window();
        w->EditFind->setText(phrase);
        w->ChkBoxCase->setChecked(caseSensitive);
        w->ChkBoxWord->setChecked(wholeWord);
        w->BtnFindClick();
        QStringList got = rows(w->LVFind);
        got.sort();
        QCOMPARE(got, found ? all : QStringList());
        // Each hit opens, in the encoding it was searched in.
        if (found) {
            for (int i = 0; i < w->LVFind->count(); ++i) {
                w->LVFind->setCurrentRow(i);
                w->LVFindDblClick();
                QVERIFY(w->AFrame());
                QVERIFY2(w->AFrame()->Memo1->text().contains(phrase, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
                         qPrintable(w->LVFind->item(i)->text()));
            }
        }
        QVERIFY(script.unexpected().isEmpty());
    }

    // Letters outside ASCII that fold to an ASCII letter (KELVIN SIGN, LONG S) are found by the
    // ASCII letter without case, as the editor's own search finds them; with case they are not.
    void findFoldsLettersBeyondAscii_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("found");
        QTest::newRow("kelvin sign, any case") << QByteArray("replace: 5 \xE2\x84\xAA\n") << "5 k" << false << true;
        QTest::newRow("kelvin sign, with case") << QByteArray("replace: 5 \xE2\x84\xAA\n") << "5 k" << true << false;
        QTest::newRow("long s, any case") << QByteArray("replace: \xC5\xBFun\n") << "SUN" << false << true;
        QTest::newRow("plain letters, any case") << QByteArray("replace: Sun\n") << "sUN" << false << true;
    }
    void findFoldsLettersBeyondAscii()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, found);
        EditorTestEnv::writeFile(file("base.yml"), bytes);
        auto w = env->window();
        w->EditFind->setText(phrase);
        w->ChkBoxCase->setChecked(caseSensitive);
        w->BtnFindClick();
        QCOMPARE(rows(w->LVFind).contains(QStringLiteral("base.yml")), found);
    }

    // The double click on a result: the caret at the start of the first
    // occurrence (by case and whole word).
    void openResult_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before"); // the text before the occurrence
        QTest::addColumn<QString>("next");   // the text before the occurrence F3 goes to
        QTest::newRow("no case") << "HELLO" << false << false << "alpha.yml" << "matches:\n  - trigger: \":"
                                 << "matches:\n  - trigger: \":hello\"\n    replace: \"";
        QTest::newRow("case") << "Hello" << true << false << "alpha.yml"
                              << "matches:\n  - trigger: \":hello\"\n    replace: \""
                              << "matches:\n  - trigger: \":hello\"\n    replace: \"";
        QTest::newRow("no word") << "hello" << false << false << "beta.yml"
                                 << "matches:\n  - trigger: \":bye\"\n    replace: \""
                                 << "matches:\n  - trigger: \":bye\"\n    replace: \"helloworld and ";
        QTest::newRow("whole word") << "hello" << false << true << "beta.yml"
                                    << "matches:\n  - trigger: \":bye\"\n    replace: \"helloworld and "
                                    << "matches:\n  - trigger: \":bye\"\n    replace: \"helloworld and ";
    }
    void openResult()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, next);
        auto w = findInFixture(phrase, caseSensitive, wholeWord);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const auto hit = w->LVFind->findItems(name, Qt::MatchExactly);
        QCOMPARE(hit.size(), 1);
        w->LVFind->setCurrentItem(hit.first());
        w->LVFindDblClick();
        QVERIFY(w->AFrame());
        QCOMPARE(w->AFrame()->FileName(), file(name));
        SyntaxMemo *m = w->AFrame()->Memo1;
        const long caret = m->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        QCOMPARE(caret, long(before.toUtf8().size()));
        QCOMPARE(m->selectedText().compare(phrase, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), 0);
        // F3 finds the next occurrence of the find text with the search's options (wrapping
        // round to the same one when there is no other); no dialog opens and nothing is asked.
        DialogScript script;
        m->setFocus();
        QTest::keyClick(m, Qt::Key_F3);
        const long start = m->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        QCOMPARE(start, long(next.toUtf8().size()));
        QCOMPARE(m->selectedText().compare(phrase, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), 0);
        const TFindDialog *find = w->findChild<TFindDialog *>();
        QVERIFY(!find || !find->isVisible());
        QVERIFY(script.questions().isEmpty());
    }

    void resultWithoutOccurrenceLeavesCaret()
    {
        copyFindFixture();
        auto w = env->window();
        w->EditFind->setText(QStringLiteral("helloworld"));
        w->BtnFindClick();
        QCOMPARE(rows(w->LVFind), (QStringList{"beta.yml"}));
        // The file changes between the search and the double click.
        EditorTestEnv::writeFile(file(QStringLiteral("beta.yml")), "a: 1\nb: 2\n");
        w->LVFind->setCurrentRow(0);
        w->LVFindDblClick();
        QCOMPARE(w->AFrame()->Memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0L);
        QVERIFY(!w->AFrame()->Memo1->hasSelectedText());
    }

    // The results name files of the folder they were found in: another active folder takes
    // them away, so that no row opens a file of the new folder by the old name.
    void folderChangeClearsResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("any folder") << "any";
        QTest::newRow("the install folder") << "default";
    }
    void folderChangeClearsResults()
    {
        QFETCH(QString, how);
        auto w = findInFixture(QStringLiteral("hello"), false, false);
        QCOMPARE(w->LVFind->count(), 3);
        const QString other = how == QLatin1String("any") ? env->path(QStringLiteral("other"))
                                                          : env->path(QStringLiteral("config/espanso/match"));
        QVERIFY(QDir().mkpath(other));
        EditorTestEnv::writeFile(other + QStringLiteral("/alpha.yml"), "matches: []\n");
        {
            DialogScript script;
            if (how == QLatin1String("any")) {
                script.path(other);
                w->miFlrSel->trigger();
            } else {
                w->miFlrDef->trigger();
            }
        }
        QCOMPARE(QDir(w->ActiveFlr).canonicalPath(), QDir(other).canonicalPath());
        QCOMPARE(w->LVFind->count(), 0);
        w->LVFindDblClick();
        QCOMPARE(w->FrameCount(), 0);
    }

    void leadingSpaceQuestion_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("trimmed") << Answer::No << QStringList{"Upper.YML", "alpha.yml", "beta.yml"};
        QTest::newRow("as typed") << Answer::Yes << QStringList{"Upper.YML", "beta.yml"};
    }
    void leadingSpaceQuestion()
    {
        QFETCH(Answer, answer);
        QFETCH(QStringList, found);
        copyFindFixture();
        auto w = env->window();
        w->EditFind->setText(QStringLiteral(" hello"));
        DialogScript script;
        script.answer(answer);
        w->BtnFindClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Leading or trailing space detected"));
        QStringList got = rows(w->LVFind);
        got.sort();
        QCOMPARE(got, found);
    }

    void oneSearchAtATime()
    {
        copyFindFixture();
        auto w = env->window();
        w->EditFind->setText(QStringLiteral("hello"));
        int begins = 0, nested = 0;
        connect(w->FindFileComp(), &FindFile::searchBegin, w.get(), [&] { ++begins; });
        connect(w->FindFileComp(), &FindFile::fileMatch, w.get(), [&] {
            QVERIFY(!w->BtnFind->isEnabled());
            if (nested++ == 0)
                w->BtnFindClick(); // Enter pressed while the search runs
        });
        w->BtnFindClick();
        QCOMPARE(begins, 1);
        QCOMPARE(w->LVFind->count(), 3);
        QVERIFY(w->BtnFind->isEnabled());
    }

    void commandLineSearch()
    {
        copyFindFixture();
        auto w = env->window({QStringLiteral("-fem"), QStringLiteral("HELLO WORLD")});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(rows(w->LVFind), (QStringList{"alpha.yml"}));
        QCOMPARE(w->EditFind->text(), QStringLiteral("HELLO WORLD"));
    }
};

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
