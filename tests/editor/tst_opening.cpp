// Opening what a user may hand Matchsmith: texts in other encodings come
// back byte for byte when saved, what is no text is refused whole, and a
// folder or a link to nothing is named as such.
#include "EditorTestEnv.h"

#include "CopyDataChannel.h"
#include "Dialogs.h"
#include "ReadableFile.h"
#include "../common/SpecialFiles.h"
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "fEdit.h"

#include <QStatusBar>
#include <QTabWidget>

using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

// The first bytes of an ELF executable: NUL bytes early on.
QByteArray elfBytes()
{
    QByteArray b("\x7F" "ELF\x02\x01\x01", 7);
    b.append(QByteArray(9, '\0'));
    b.append("\x03\x00\x3E\x00matches:\n  - trigger: x\n", 28);
    return b;
}

} // namespace

class TestOpening : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;
    std::unique_ptr<TfMain> win;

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

    // kind: text (opens, round-trips), refused (EFileError, nothing opened).
    void open_data()
    {
        QTest::addColumn<QString>("make");   // file, folder, dangling link
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("text");   // opened: the memo's text; refused: the reason
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("typed"); // the bytes of "é!" added at the end, in the file's encoding

        QTest::newRow("utf-8") << "file" << QByteArray("a: caf\xC3\xA9\n") << true << QStringLiteral("a: caf\u00E9\n")
                               << int(TTextEncoding::Utf8) << QByteArray("\xC3\xA9!");
        QTest::newRow("utf-8 with signature")
            << "file" << QByteArray("\xEF\xBB\xBFz: \xC3\xBC\r\n") << true << QStringLiteral("z: \u00FC\r\n")
            << int(TTextEncoding::Utf8Signature) << QByteArray("\xC3\xA9!");
        QTest::newRow("utf-8 with one stray byte")
            << "file" << QByteArray("a: caf\xC3\xA9\nb: \xFF\n") << true << QStringLiteral("a: caf\u00C3\u00A9\nb: \u00FF\n")
            << int(TTextEncoding::Cp1252) << QByteArray("\xE9!");
        QTest::newRow("utf-8 with signature and one stray byte")
            << "file" << QByteArray("\xEF\xBB\xBF" "a: caf\xC3\xA9\nb: \xFF\n") << true
            << QStringLiteral("a: caf\u00C3\u00A9\nb: \u00FF\n") << int(TTextEncoding::Cp1252Signature)
            << QByteArray("\xE9!");
        QTest::newRow("windows-1252 with unassigned bytes")
            << "file" << QByteArray("q: \x93hi\x94 \x81\x8D\n") << true
            << QStringLiteral("q: \u201Chi\u201D \u0081\u008D\n") << int(TTextEncoding::Cp1252) << QByteArray("\xE9!");
        QTest::newRow("utf-16 le with mark") << "file" << QByteArray("\xFF\xFEh\0:\0 \0\xE9\0\n\0", 12) << true
                                             << QStringLiteral("h: \u00E9\n") << int(TTextEncoding::Utf16LE)
                                             << QByteArray("\xE9\0!\0", 4);
        QTest::newRow("utf-16 be with mark") << "file" << QByteArray("\xFE\xFF\0h\0:\0 \0\xE9\0\n", 12) << true
                                             << QStringLiteral("h: \u00E9\n") << int(TTextEncoding::Utf16BE)
                                             << QByteArray("\0\xE9\0!", 4);
        QTest::newRow("NUL byte") << "file" << QByteArray("matches:\n  - trigger: a\0b\n    replace: c\n", 41) << false
                                  << QStringLiteral("It holds a NUL byte, so it is not a text file") << 0 << QByteArray();
        QTest::newRow("executable") << "file" << elfBytes() << false
                                    << QStringLiteral("It holds a NUL byte, so it is not a text file") << 0 << QByteArray();
        QTest::newRow("folder") << "folder" << QByteArray() << false << QStringLiteral("It is a folder, not a file") << 0
                                << QByteArray();
        QTest::newRow("dangling link") << "link" << QByteArray() << false
                                       << QStringLiteral("It is a link to a file that does not exist") << 0 << QByteArray();
    }
    void open()
    {
        QFETCH(QString, make);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QFETCH(QByteArray, typed);
        const QString path = env->work(QStringLiteral("in.yml"));
        if (make == QLatin1String("file"))
            EditorTestEnv::writeFile(path, bytes);
        else if (make == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(env->work(QStringLiteral("gone.yml")), path));

        if (!opens) {
            bool refused = false;
            try {
                win->OpenFile(path);
            } catch (const EFileError &e) {
                refused = true;
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("Cannot open file \"%1\": %2").arg(QDir::toNativeSeparators(path), text));
            }
            // OpenFile passes over what is no file at all; the frame reports it.
            if (!refused) {
                QVERIFY(make != QLatin1String("file"));
                TfEdit *f = win->actNewFileExecute();
                f->Memo1->setText(QStringLiteral("kept"));
                QVERIFY_THROWS_EXCEPTION(EFileError, f->LoadFile(path));
                QCOMPARE(f->Memo1->text(), QStringLiteral("kept"));
                QCOMPARE(win->FrameCount(), 1);
                return;
            }
            QCOMPARE(win->FrameCount(), 0);
            if (make == QLatin1String("file"))
                QCOMPARE(EditorTestEnv::readFile(path), bytes);
            return;
        }

        TfEdit *f = win->OpenFile(path);
        QVERIFY(f);
        QCOMPARE(f->Memo1->text(), text);
        QCOMPARE(int(f->Encoding()), encoding);
        const bool notUtf8 = IsCp1252(TTextEncoding(encoding));
        QCOMPARE(win->StatusBar->currentMessage(), notUtf8 ? TfEdit::NotUtf8Notice(QStringLiteral("in.yml")) : QString());
        // Saved unchanged: the same bytes.
        win->actSaveExecute();
        QCOMPARE(EditorTestEnv::readFile(path), bytes);
        // Saved after an edit: the rest of the bytes as they were.
        f->Memo1->append(QStringLiteral("\u00E9!"));
        QVERIFY(f->Modified());
        win->actSaveExecute();
        QVERIFY(!f->Modified());
        QCOMPARE(EditorTestEnv::readFile(path), bytes + typed);
    }

    // A file that is not read: refused with its reason by every way a file is opened, before
    // anything of it is read (a named pipe is never opened, a file above the size limit or one
    // that begins with a NUL byte takes no memory), and no tab opens.
    void notRead_data()
    {
        QTest::addColumn<QString>("make");  // fifo, socket, or the size of a sparse file
        QTest::addColumn<QString>("how");   // open (OpenFile), dialog (File > Open), drop, handover, second
        QTest::addColumn<QString>("reason");

        const QString fifo = QStringLiteral("It is a named pipe (FIFO), not a regular file");
        const QString large = QStringLiteral("It is 2 GB, above the limit of 256 MB");
        const QString nul = QStringLiteral("It holds a NUL byte, so it is not a text file");
        QTest::newRow("fifo") << "fifo" << "open" << fifo;
        QTest::newRow("fifo, File > Open") << "fifo" << "dialog" << fifo;
        QTest::newRow("fifo, dropped") << "fifo" << "drop" << fifo;
        QTest::newRow("fifo, handed over") << "fifo" << "handover" << fifo;
        QTest::newRow("fifo, second start") << "fifo" << "second" << fifo;
        QTest::newRow("socket") << "socket" << "open" << QStringLiteral("It is a socket, not a regular file");
        QTest::newRow("2 GB") << "2147483648" << "open" << large;
        QTest::newRow("2 GB, File > Open") << "2147483648" << "dialog" << large;
        QTest::newRow("2 GB, dropped") << "2147483648" << "drop" << large;
        QTest::newRow("2 GB, handed over") << "2147483648" << "handover" << large;
        QTest::newRow("2 GB, second start") << "2147483648" << "second" << large;
        QTest::newRow("200 MB of zeros below the limit") << "209715200" << "open" << nul;
        QTest::newRow("NUL byte, dropped") << "4096" << "drop" << nul;
        QTest::newRow("NUL byte, handed over") << "4096" << "handover" << nul;
        QTest::newRow("NUL byte, second start") << "4096" << "second" << nul;
    }
    void notRead()
    {
        QFETCH(QString, make);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const QString path = env->work(QStringLiteral("x.yml"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (make == QLatin1String("fifo")) {
            QVERIFY(specialfiles::makeFifo(path));
            watch = std::make_unique<specialfiles::FifoWatch>(path);
        } else if (make == QLatin1String("socket")) {
            QVERIFY(specialfiles::makeSocket(path));
        } else {
            QVERIFY(specialfiles::makeSparse(path, make.toLongLong()));
        }
        const QString message = QStringLiteral("Cannot open file \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
        // A start names the refusal in the words of the open.
        const QString boxText = message;

        DialogScript script;
        const specialfiles::PeakGrowth peak;
        QString shown; // what the user is told
        if (how == QLatin1String("open") || how == QLatin1String("dialog")) {
            if (how == QLatin1String("dialog"))
                script.path(path);
            try {
                if (how == QLatin1String("open"))
                    win->OpenFile(path);
                else
                    win->actOpenExecute();
            } catch (const EFileError &e) {
                shown = QString::fromUtf8(e.what());
            }
            QCOMPARE(shown, message);
        } else {
            script.answer(Answer::OK);
            if (how == QLatin1String("drop")) {
                win->DropFiles({path});
            } else if (how == QLatin1String("handover")) {
                QVERIFY(!win->OpenFileAndFindTerm(CopyData::handOverText(path, QString())));
            } else {
                win->show();
                QCOMPARE(win->SecondStart({path}), 0);
            }
            QTRY_COMPARE(script.questions().size(), 1);
            const Dialogs::Question q = script.questions().at(0);
            QCOMPARE(q.caption, QStringLiteral("Matchsmith"));
            QCOMPARE(q.text, boxText);
            QCOMPARE(q.kind, Dialogs::Kind::Error);
        }
        QCOMPARE(win->FrameCount(), 0);
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        // Nothing of the file was read into memory (a file read whole would raise the peak by
        // its size).
        const qint64 grown = peak.kilobytes();
        QVERIFY2(grown >= 0 && grown < 64 * 1024, qPrintable(QString::number(grown) + " KB more at the peak"));
    }

    // A character the file's encoding cannot hold: saved as UTF-8 only when
    // the user agrees; otherwise nothing is written and the edit stays.
    void textItsEncodingCannotHold_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("signature"); // in front of the file, kept by a save as UTF-8
        QTest::newRow("yes: UTF-8") << int(Answer::Yes) << QByteArray();
        QTest::newRow("no: nothing written") << int(Answer::No) << QByteArray();
        QTest::newRow("signature, yes: UTF-8 with it") << int(Answer::Yes) << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("signature, no: nothing written") << int(Answer::No) << QByteArray("\xEF\xBB\xBF");
    }
    void textItsEncodingCannotHold()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, signature);
        const bool withSignature = !signature.isEmpty();
        const QString path = env->work(QStringLiteral("in.yml"));
        const QByteArray bytes = signature + QByteArray("a: caf\xE9\n");
        EditorTestEnv::writeFile(path, bytes);
        TfEdit *f = win->OpenFile(path);
        f->Memo1->append(QStringLiteral("b: \u65E5\n"));
        DialogScript script;
        script.answer(Answer(answer));
        win->actSaveExecute();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Confirm save"));
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("in.yml was read as %1, which cannot hold every character of the text.\r\n"
                                "Do you want to save it as UTF-8?")
                     .arg(withSignature ? QStringLiteral("Windows-1252 after a UTF-8 signature")
                                  : QStringLiteral("Windows-1252")));
        if (Answer(answer) == Answer::Yes) {
            QCOMPARE(EditorTestEnv::readFile(path), signature + QByteArray("a: caf\xC3\xA9\nb: \xE6\x97\xA5\n"));
            QCOMPARE(f->Encoding(), withSignature ? TTextEncoding::Utf8Signature : TTextEncoding::Utf8);
            QVERIFY(!f->Modified());
        } else {
            QCOMPARE(EditorTestEnv::readFile(path), bytes);
            QCOMPARE(f->Encoding(), withSignature ? TTextEncoding::Cp1252Signature : TTextEncoding::Cp1252);
            QVERIFY(f->Modified());
        }
    }

    // UTF-16 bytes that no text holds (a lone surrogate, an odd trailing byte) cannot be
    // written back as they were: the save asks first; No writes nothing and keeps the edit, Yes
    // saves in the file's encoding with the damage replaced and asks no more. Undamaged UTF-16
    // asks nothing.
    void damagedUtf16AskedFirst_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("damage"); // empty: none
        QTest::addColumn<int>("answer");
        const QByteArray le = QByteArray("\xFF\xFE") + QByteArray("a\0:\0 \0", 6);
        const QByteArray be = QByteArray("\xFE\xFF") + QByteArray("\0a\0:\0 ", 6);
        const QByteArray lone = QByteArray("\x00\xD8", 2), loneBe = QByteArray("\xD8\x00", 2);
        const QByteArray nl = QByteArray("\n\0", 2), nlBe = QByteArray("\0\n", 2);
        QTest::newRow("LE lone surrogate, no") << le + lone + nl << "UTF-16 LE|a lone surrogate at offset 8" << int(Answer::No);
        QTest::newRow("LE lone surrogate, yes") << le + lone + nl << "UTF-16 LE|a lone surrogate at offset 8" << int(Answer::Yes);
        QTest::newRow("LE low surrogate first, no") << le + QByteArray("\x00\xDC\x00\xD8", 4) + nl
                                                    << "UTF-16 LE|a lone surrogate at offset 8" << int(Answer::No);
        QTest::newRow("LE odd byte, no") << le + nl + "x" << "UTF-16 LE|an odd trailing byte" << int(Answer::No);
        QTest::newRow("LE odd byte, yes") << le + nl + "x" << "UTF-16 LE|an odd trailing byte" << int(Answer::Yes);
        QTest::newRow("BE both, no") << be + loneBe + nlBe + "x" << "UTF-16 BE|a lone surrogate at offset 8; an odd trailing byte"
                                     << int(Answer::No);
        QTest::newRow("BE both, yes") << be + loneBe + nlBe + "x" << "UTF-16 BE|a lone surrogate at offset 8; an odd trailing byte"
                                      << int(Answer::Yes);
        QTest::newRow("LE pair kept") << le + QByteArray("\x3D\xD8\x00\xDE", 4) + nl << QString() << int(Answer::Yes);
    }
    void damagedUtf16AskedFirst()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, damage);
        QFETCH(int, answer);
        const QString path = env->work(QStringLiteral("wide.yml"));
        EditorTestEnv::writeFile(path, bytes);
        TfEdit *f = win->OpenFile(path);
        QVERIFY(f);
        f->Memo1->append(QStringLiteral("b: 1\n"));
        const bool le = bytes.startsWith("\xFF\xFE");
        DialogScript script;
        if (!damage.isEmpty())
            script.answer(Answer(answer));
        win->actSaveExecute();
        if (damage.isEmpty()) {
            QVERIFY(script.questions().isEmpty());
            QVERIFY(!f->Modified());
            const QByteArray added = le ? QByteArray("b\0:\0 \0" "1\0\n\0", 10) : QByteArray("\0b\0:\0 \0" "1\0\n", 10);
            QCOMPARE(EditorTestEnv::readFile(path), bytes + added);
            return;
        }
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Confirm save"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("wide.yml was read as %1 with damaged bytes (%2), which cannot be kept as they were.\r\n"
                                "Do you want to save it with the damaged bytes replaced?")
                     .arg(damage.section(QLatin1Char('|'), 0, 0), damage.section(QLatin1Char('|'), 1)));
        if (Answer(answer) == Answer::No) {
            QCOMPARE(EditorTestEnv::readFile(path), bytes);
            QVERIFY(f->Modified());
            return;
        }
        QVERIFY(!f->Modified());
        const QByteArray saved = EditorTestEnv::readFile(path);
        QVERIFY(saved.startsWith(le ? "\xFF\xFE" : "\xFE\xFF"));
        QCOMPARE(saved.size() % 2, 0);
        QCOMPARE(f->Encoding(), le ? TTextEncoding::Utf16LE : TTextEncoding::Utf16BE);
        // a later save of the same tab asks nothing more
        f->Memo1->append(QStringLiteral("c: 2\n"));
        script.clear();
        win->actSaveExecute();
        QVERIFY(script.questions().isEmpty());
        QVERIFY(!f->Modified());
    }

    // A file above the large-file size: shown whole, unwrapped and as plain
    // text whatever the wrap setting, and the status bar says so.
    void largeFileShownPlain()
    {
        const QString path = env->work(QStringLiteral("big.yml"));
        QByteArray bytes("matches:\n");
        for (int i = 0; bytes.size() <= TfEdit::LargeFileBytes; ++i)
            bytes += "  - trigger: \":t" + QByteArray::number(i) + "\"\n    replace: \"caf\xC3\xA9 " + QByteArray::number(i) + "\"\n";
        EditorTestEnv::writeFile(path, bytes);
        TfEdit *small = win->actNewFileExecute();
        QVERIFY(small->Memo1->wrap() != SyntaxMemo::Wrap::None); // the setting of the test's ini
        TfEdit *f = win->OpenFile(path);
        QVERIFY(f);
        QCOMPARE(f->Memo1->wrap(), SyntaxMemo::Wrap::None);
        QCOMPARE(f->Memo1->analyzer(), LexerKind::None);
        QCOMPARE(win->StatusBar->currentMessage(), TfEdit::LargeFileNotice(QStringLiteral("big.yml"), bytes.size()));
        QCOMPARE(f->Memo1->text().toUtf8(), bytes);
        // The note is about its own tab: it goes when another tab comes to the front.
        win->PgCtrlEdit->setCurrentWidget(small);
        QCOMPARE(win->AFrame(), small);
        QCOMPARE(win->StatusBar->currentMessage(), QString());
        win->PgCtrlEdit->setCurrentWidget(f);
        // Its triggers are not listed, and the Triggers page says so rather than that it holds none.
        win->PgCtrlFile->setCurrentIndex(1);
        win->TVFile->ensureFilled();
        QCOMPARE(win->TVFile->topLevelItemCount(), 1);
        QCOMPARE(win->TVFile->topLevelItem(0)->text(0), QStringLiteral("Triggers not listed: the file is too large"));
        // A save keeps it plain and writes the same bytes.
        win->actSaveExecute();
        QCOMPARE(f->Memo1->analyzer(), LexerKind::None);
        QCOMPARE(EditorTestEnv::readFile(path), bytes);
        QCOMPARE(small->Memo1->analyzer(), LexerKind::Yaml);
    }

    // What the command line names: a folder or a link to nothing is said to
    // be one, and no tab opens.
    void commandLine_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder" << QStringLiteral("It is a folder, not a file");
        QTest::newRow("dangling link") << "link" << QStringLiteral("It is a link to a file that does not exist");
    }
    void commandLine()
    {
        QFETCH(QString, make);
        QFETCH(QString, reason);
        const QString path = env->work(QStringLiteral("arg.yml"));
        if (make == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(env->work(QStringLiteral("gone.yml")), path));
        win.reset();
        DialogScript script;
        script.answer(Answer::OK);
        win = env->window({path});
        win->show();
        QTRY_COMPARE(script.questions().size(), 1);
        const Dialogs::Question q = script.questions().at(0);
        QCOMPARE(q.caption, QStringLiteral("Matchsmith"));
        QCOMPARE(q.text, QStringLiteral("Cannot open file \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
        QCOMPARE(q.kind, Dialogs::Kind::Warning);
        QCOMPARE(win->FrameCount(), 0);
    }
};

QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
