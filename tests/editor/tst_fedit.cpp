// The editor frame through the real main window: loading, saving with its
// questions, titles, token hints and file identity.
#include "EditorTestEnv.h"

#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QStatusBar>
#include <QTabWidget>

using Dialogs::Answer;
using Dialogs::DialogScript;

class TestFEdit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;
    std::unique_ptr<TfMain> win;

    TfEdit *newTab()
    {
        win->actNewFileExecute();
        return win->AFrame();
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        win = env->window();
    }
    void cleanup()
    {
        win.reset();
        env.reset();
    }

    void loadDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray("a: \xC3\xA9t\xC3\xA9\n") << QStringLiteral("a: \u00E9t\u00E9\n");
        QTest::newRow("utf-8 with signature") << QByteArray("\xEF\xBB\xBFz: \xC3\xBC") << QStringLiteral("z: \u00FC");
        QTest::newRow("windows-1252 accents") << QByteArray("caf\xE9 \x80 \x93q\x94")
                                              << QStringLiteral("caf\u00E9 \u20AC \u201Cq\u201D");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("utf-16 with byte-order mark") << QByteArray("\xFF\xFEh\0i\0", 6) << QStringLiteral("hi");
        QTest::newRow("line breaks as they are") << QByteArray("a\r\nb\nc") << QStringLiteral("a\r\nb\nc");
        QTest::newRow("utf-8 above U+FFFF, lone CR")
            << QByteArray("e: \xF0\x9F\x98\x80\rx: \xE2\x82\xAC") << QStringLiteral("e: \U0001F600\rx: \u20AC");
        QTest::newRow("utf-8 cut inside a character is windows-1252")
            << QByteArray("a: \xF0\x9F\x98") << QStringLiteral("a: \u00F0\u0178\u02DC");
    }
    void loadDecodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString file = env->work(QStringLiteral("in.yml"));
        EditorTestEnv::writeFile(file, bytes);
        TfEdit *f = newTab();
        f->Memo1->setText(QStringLiteral("old"));
        f->LoadFile(file);
        QCOMPARE(f->Memo1->text(), text);
        QVERIFY(!f->Modified());
        QCOMPARE(f->FileName(), QFileInfo(file).absoluteFilePath());
        QCOMPARE(f->Title(), QStringLiteral("in.yml"));
        QCOMPARE(win->PgCtrlEdit->tabText(win->PgCtrlEdit->indexOf(f)), QStringLiteral("in.yml"));
        // A read-only tab loads the same text, with nothing to undo.
        TfEdit *r = newTab();
        r->Memo1->setReadOnly(true);
        r->LoadFile(file);
        QCOMPARE(r->Memo1->text(), text);
        QVERIFY(r->Memo1->isReadOnly());
        QVERIFY(!r->Memo1->isUndoAvailable());
    }

    // New lines take the file's own line breaks, whichever way the file was decoded.
    void loadTakesTheLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        const int lf = QsciScintilla::EolUnix, crlf = QsciScintilla::EolWindows, cr = QsciScintilla::EolMac;
        QTest::newRow("LF") << QByteArray("a: 1\nb: 2\n") << lf;
        QTest::newRow("CR LF") << QByteArray("a: 1\r\nb: 2\r\n") << crlf;
        QTest::newRow("CR") << QByteArray("a: 1\rb: 2\r") << cr;
        QTest::newRow("a CR LF after a lone CR") << QByteArray("a\rb\r\nc\n") << crlf;
        QTest::newRow("a lone CR among LF") << QByteArray("a\rb\nc\n") << lf;
        QTest::newRow("no break") << QByteArray("a: 1") << lf;
        QTest::newRow("windows-1252, CR LF") << QByteArray("caf\xE9\r\n") << crlf;
        QTest::newRow("windows-1252, CR") << QByteArray("caf\xE9\r") << cr;
        QTest::newRow("signature, CR LF") << QByteArray("\xEF\xBB\xBF" "a\r\n") << crlf;
    }
    void loadTakesTheLineBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        const QString file = env->work(QStringLiteral("eol.yml"));
        EditorTestEnv::writeFile(file, bytes);
        TfEdit *f = newTab();
        f->LoadFile(file);
        QCOMPARE(int(f->Memo1->eolMode()), mode);
    }

    void signatureBeforeBytesThatAreNoUtf8()
    {
        // Invalid bytes after a UTF-8 signature are read as Windows-1252, as
        // without one (replacement characters would not come back on a save);
        // the signature stays in front.
        const QString file = env->work(QStringLiteral("bom.yml"));
        const QByteArray bytes("\xEF\xBB\xBF" "caf\xE9");
        EditorTestEnv::writeFile(file, bytes);
        TfEdit *f = newTab();
        f->LoadFile(file);
        QCOMPARE(f->Memo1->text(), QStringLiteral("caf\u00E9"));
        QVERIFY(!f->Memo1->text().contains(QChar::ReplacementCharacter));
        QCOMPARE(f->Encoding(), TTextEncoding::Cp1252Signature);
        QVERIFY(f->SaveFile(file, true));
        QCOMPARE(EditorTestEnv::readFile(file), bytes);
    }

    void recentListGetsTheFullPath()
    {
        EditorTestEnv::writeFile(env->work(QStringLiteral("rel.yml")), "a: 1\n");
        const QString old = QDir::currentPath();
        QDir::setCurrent(env->work());
        TfEdit *f = newTab();
        win->MRUFileList.clear();
        f->LoadFile(QStringLiteral("rel.yml"));
        QDir::setCurrent(old);
        QCOMPARE(f->FileName(), env->work(QStringLiteral("rel.yml")));
        QCOMPARE(win->MRUFileList, QStringList{env->work(QStringLiteral("rel.yml"))});
    }

    void loadMissingFileThrows()
    {
        TfEdit *f = newTab();
        QVERIFY_THROWS_EXCEPTION(EFileError, f->LoadFile(env->work(QStringLiteral("none.yml"))));
        QVERIFY(f->IsNewFile());
    }

    void saveWritesTextAsItStands_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("CR LF, no final break") << QByteArray("a: 1\r\nb: 2") << QByteArray("a: 1\r\nb: 2");
        QTest::newRow("LF with final break") << QByteArray("a: 1\nb: 2\n") << QByteArray("a: 1\nb: 2\n");
        // A file is written back in the encoding it was read in.
        QTest::newRow("signature kept") << QByteArray("\xEF\xBB\xBFk: \xC3\xA4\r\n") << QByteArray("\xEF\xBB\xBFk: \xC3\xA4\r\n");
        QTest::newRow("windows-1252 kept") << QByteArray("k: \xE9") << QByteArray("k: \xE9");
    }
    void saveWritesTextAsItStands()
    {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, saved);
        const QString file = env->work(QStringLiteral("s.yml"));
        EditorTestEnv::writeFile(file, original);
        TfEdit *f = newTab();
        f->LoadFile(file);
        f->SetModified(true);
        DialogScript script; // its own file: no question
        QVERIFY(f->SaveFile(file));
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(EditorTestEnv::readFile(file), saved);
        QVERIFY(!f->Modified());
        // Read back, the text is unchanged.
        f->LoadFile(file);
        QCOMPARE(f->Memo1->text(), DecodeText(saved));
    }

    void overwriteQuestions_data()
    {
        QTest::addColumn<QString>("target");     // own, other, readonly, new
        QTest::addColumn<int>("answer");         // Answer value, -1: no question expected
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("written");
        QTest::newRow("own file, no question") << "own" << -1 << QString() << true;
        QTest::newRow("new file, no question") << "new" << -1 << QString() << true;
        QTest::newRow("other file, yes") << "other" << int(Answer::Yes) << "Do you want to overwrite other.yml?" << true;
        QTest::newRow("other file, no") << "other" << int(Answer::No) << "Do you want to overwrite other.yml?" << false;
        QTest::newRow("read-only file, yes") << "readonly" << int(Answer::Yes)
                                             << "Do you want to overwrite read only file ro.yml?" << true;
        QTest::newRow("read-only file, no") << "readonly" << int(Answer::No)
                                            << "Do you want to overwrite read only file ro.yml?" << false;
        QTest::newRow("file of mode 000, yes") << "noaccess" << int(Answer::Yes)
                                               << "Do you want to overwrite read only file ro.yml?" << true;
    }
    void overwriteQuestions()
    {
        QFETCH(QString, target);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, written);

        const QString own = env->work(QStringLiteral("own.yml"));
        EditorTestEnv::writeFile(own, "old: own\n");
        QString name = own;
        if (target == QLatin1String("other")) {
            name = env->work(QStringLiteral("other.yml"));
            EditorTestEnv::writeFile(name, "old: other\n");
        } else if (target == QLatin1String("readonly") || target == QLatin1String("noaccess")) {
            name = env->work(QStringLiteral("ro.yml"));
            EditorTestEnv::writeFile(name, "old: ro\n");
            QFile::setPermissions(name, target == QLatin1String("noaccess")
                                            ? QFileDevice::Permissions()
                                            : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        } else if (target == QLatin1String("new")) {
            name = env->work(QStringLiteral("fresh.yml"));
        }
        const QFileDevice::Permissions modeBefore = QFileInfo(name).permissions();
        const QByteArray before = EditorTestEnv::readFile(name);

        TfEdit *f = newTab();
        f->LoadFile(own);
        f->Memo1->setText(QStringLiteral("new: text\n"));
        QVERIFY(f->Modified());
        const QString titleBefore = f->Title();
        win->MRUFileList.clear();

        DialogScript script;
        if (answer >= 0)
            script.answer(Answer(answer));
        QCOMPARE(f->SaveFile(name), written);

        if (answer < 0) {
            QVERIFY(script.questions().isEmpty());
        } else {
            QCOMPARE(script.questions().size(), 1);
            const Dialogs::Question q = script.questions().first();
            QCOMPARE(q.caption, QStringLiteral("Confirm overwrite"));
            QCOMPARE(q.text, question);
            QCOMPARE(q.kind, Dialogs::Kind::Warning);
            QCOMPARE(q.buttons, Dialogs::Buttons::YesNo);
        }
        if (written) {
            QCOMPARE(EditorTestEnv::readFile(name), QByteArray("new: text\n"));
            QCOMPARE(f->FileName(), QFileInfo(name).absoluteFilePath());
            QVERIFY(!f->Modified());
            QCOMPARE(win->MRUFileList.value(0), QFileInfo(name).absoluteFilePath());
            // a file the user let be replaced keeps the mode it had
            if (target == QLatin1String("readonly") || target == QLatin1String("noaccess"))
                QCOMPARE(QFileInfo(name).permissions(), modeBefore);
        } else {
            QCOMPARE(EditorTestEnv::readFile(name), before);
            QCOMPARE(f->FileName(), QFileInfo(own).absoluteFilePath());
            QVERIFY(f->Modified());
            QCOMPARE(f->Title(), titleBefore);
            QVERIFY(win->MRUFileList.isEmpty());
            if (target == QLatin1String("readonly"))
                QVERIFY(!(QFileInfo(name).permissions() & QFileDevice::WriteOwner));
        }
    }

    void failedWriteChangesNothing()
    {
        TfEdit *f = newTab();
        f->Memo1->setText(QStringLiteral("keep: me\n"));
        const QString title = f->Title();
        win->MRUFileList.clear();
        DialogScript script;
        QVERIFY_THROWS_EXCEPTION(EFileError, f->SaveFile(env->work(QStringLiteral("no/such/folder/x.yml"))));
        QVERIFY(f->IsNewFile());
        QVERIFY(f->Modified());
        QCOMPARE(f->Title(), title);
        QVERIFY(win->MRUFileList.isEmpty());
    }

    void untitledTitles()
    {
        TfEdit *a = newTab();
        TfEdit *b = newTab();
        TfEdit *c = newTab();
        QCOMPARE(a->Title(), QStringLiteral("Untitled01"));
        QCOMPARE(b->Title(), QStringLiteral("Untitled02"));
        QCOMPARE(c->Title(), QStringLiteral("Untitled03"));
        c->Memo1->setText(QStringLiteral("x"));
        QCOMPARE(c->Title(), QStringLiteral("Untitled03*"));
        QCOMPARE(win->PgCtrlEdit->tabText(2), QStringLiteral("Untitled03*"));

        // A frame that is not on the active tab keeps its own title.
        win->SetAFrame(a);
        b->Memo1->setText(QStringLiteral("y"));
        QCOMPARE(b->Title(), QStringLiteral("Untitled02*"));
        QCOMPARE(win->PgCtrlEdit->tabText(1), QStringLiteral("Untitled02*"));
        QCOMPARE(win->PgCtrlEdit->tabText(0), QStringLiteral("Untitled01"));

        // A closed number is used again, then the counter goes on.
        win->SetAFrame(a);
        win->actCloseExecute();
        QCOMPARE(newTab()->Title(), QStringLiteral("Untitled01"));
        QCOMPARE(newTab()->Title(), QStringLiteral("Untitled04"));

        TfEdit wide(nullptr, 123);
        QCOMPARE(wide.Title(), QStringLiteral("Untitled123"));
    }

    void tokenHints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("hint");
        const QString crlf = QStringLiteral("\r\n");
        QTest::newRow("global_vars:") << "global_vars:\n" << 3
                                      << QStringList{"Define global variables above matches:",
                                                     "They are then available to all matches",
                                                     "contained in the file and its children"}.join(crlf);
        QTest::newRow("matches:") << "matches:\n" << 2
                                  << QStringList{"Matches must be preceded by a matches: statement",
                                                 "Comments and global_vars can go above matches:"}.join(crlf);
        QTest::newRow("Matches: in capitals") << "Matches:\n" << 2
                                              << QStringList{"Matches must be preceded by a matches: statement",
                                                             "Comments and global_vars can go above matches:"}.join(crlf);
        QTest::newRow("- regex") << "matches:\n  - regex: \"a\"\n" << 5
                                 << QStringList{"The maximum length of a Regex match is 30",
                                                "characters including captured name groups"}.join(crlf);
        QTest::newRow("replace:") << "matches:\n  - trigger: a\n    replace: b\n" << 6
                                  << QStringList{"For multi-line expansions use | to",
                                                 "include newlines and trailing spaces",
                                                 "and > to fold newlines to spaces"}.join(crlf);
        QTest::newRow("- trigger") << "matches:\n  - trigger: a\n" << 5
                                   << QStringList{"To preserve casing of trigger on match",
                                                  "expansion add propagate_case: true"}.join(crlf);
        QTest::newRow("word:") << "matches:\n  - trigger: a\n    word: true\n" << 5
                               << QStringList{"Use left_word: true or right_word: true",
                                              "to limit match to start or end of word"}.join(crlf);
        QTest::newRow("other key") << "matches:\n  - trigger: a\n    label: b\n" << 5 << QString();
    }
    void tokenHints()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, hint);
        TfEdit *f = newTab();
        f->Memo1->setText(text);
        const int line = text.count(QLatin1Char('\n')) - 1;
        const int pos = int(f->Memo1->positionFromLineIndex(line, column));
        QCOMPARE(f->Memo1->hintAt(pos), hint);
        QCOMPARE(TfEdit::TokenHint(f->Memo1->tokenAt(pos)), hint);
    }

    void isTheFile()
    {
        const QString file = env->work(QStringLiteral("x.yml"));
        EditorTestEnv::writeFile(file, "a: 1\n");
        TfEdit *untitled = newTab();
        QVERIFY(!untitled->IsTheFile(file));
        QVERIFY(!untitled->IsTheFile(QString()));
        TfEdit *f = newTab();
        f->LoadFile(file);
        QVERIFY(f->IsTheFile(file));
        QVERIFY(f->IsTheFile(env->work(QStringLiteral("./sub/../x.yml"))));
        QVERIFY(!f->IsTheFile(env->work(QStringLiteral("X.YML")))); // Linux names keep their case
    }

    void incrementalSearchInStatusBar()
    {
        TfEdit *f = newTab();
        f->Memo1->setText(QStringLiteral("matches:\n  - trigger: abc\n"));
        f->Memo1->startIncSearch(false, false);
        f->Memo1->setIncSearchText(QStringLiteral("trig"));
        QCOMPARE(win->StatusBar->currentMessage(), QStringLiteral("Incremental search: trig"));
        f->Memo1->stopIncSearch();
        QCOMPARE(win->StatusBar->currentMessage(), QString());
    }

    void syncEditGutter()
    {
        TfEdit *f = newTab();
        f->Memo1->setText(QStringLiteral("a b\na b\nc\n"));
        f->Memo1->setSelection(0, 0, 1, 3);
        QList<GutterObject> objs = f->Memo1->gutterObjects(1);
        QCOMPARE(objs.size(), 1);
        QCOMPARE(objs[0].imageIndex, 0);
        QCOMPARE(objs[0].hint, QStringLiteral("Create SyncEdit block"));
        QVERIFY(f->Memo1->gutterObjects(0).isEmpty());
        QVERIFY(f->Memo1->clickGutter(1));
        QCOMPARE(f->Memo1->syncRanges().size(), 1);
        f->Memo1->setCursorPosition(2, 0); // no selection now
        objs = f->Memo1->gutterObjects(1);
        QCOMPARE(objs.size(), 1);
        QCOMPARE(objs[0].imageIndex, 1);
        QCOMPARE(objs[0].hint, QStringLiteral("Remove SyncEdit block"));
        QVERIFY(f->Memo1->clickGutter(1));
        QVERIFY(f->Memo1->syncRanges().isEmpty());
    }

    void caretInStatusBar()
    {
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
        TfEdit *f = newTab();
        f->Memo1->setText(QStringLiteral("ab\ncde\n"));
        f->Memo1->setCursorPosition(1, 2);
        QCoreApplication::processEvents();
        QCOMPARE(win->StatusPanelText(2), QStringLiteral("Caret at 2:3 Ins"));
        f->Memo1->setOverwriteMode(true);
        win->UpdateStatusBar(f->Memo1);
        QCOMPARE(win->StatusPanelText(2), QStringLiteral("Caret at 2:3 Ovr"));
    }
};

QTEST_MAIN(TestFEdit)
#include "tst_fedit.moc"
