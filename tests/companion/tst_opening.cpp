// Loading what a user may put in the match folder: a file that cannot be read
// is said to be unreadable (no parser error), and one that Matchdash cannot
// load without loss (a NUL byte, bytes that are not UTF-8) is not loaded and
// the user is told why, instead of its bytes turning into U+FFFD.
#include "../common/SpecialFiles.h"
#include "../common/MessageBoxLooks.h"

#include "MdTestUtil.h"
#include "Metadata.h"
#include "Themes.h"

#include <QStringDecoder>

namespace {

QByteArray utf16le(const QString &text)
{
    QByteArray b("\xFF\xFE", 2);
    for (const QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

QByteArray utf16be(const QString &text)
{
    QByteArray b("\xFE\xFF", 2);
    for (const QChar c : text) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

} // namespace

class TstOpening : public QObject
{
    Q_OBJECT

private slots:
    void load_data()
    {
        QTest::addColumn<QString>("make");   // file, folder, link
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("caption"); // "" = loads
        QTest::addColumn<QString>("problem"); // after the path
        const QByteArray ok = "matches:\n  - trigger: \":a\"\n    replace: caf\xC3\xA9\n";
        QTest::newRow("utf-8") << "file" << ok << "" << "";
        QTest::newRow("utf-16 with mark") << "file"
                                          << utf16le(QString::fromUtf8(ok)) << "" << "";
        QTest::newRow("utf-16 with an odd last byte")
            << "file" << utf16le(QString::fromUtf8(ok)) + "x" << "File not loaded"
            << " is not valid UTF-16 (at offset 92): Matchdash does not load the file; open it in Matchsmith";
        QTest::newRow("utf-16 with half a pair")
            << "file" << utf16le(QStringLiteral("matches:\n  - trigger: x")) + QByteArray("\x00\xD8\x41\x00", 4)
            << "File not loaded"
            << " is not valid UTF-16 (at offset 48): Matchdash does not load the file; open it in Matchsmith";
        QTest::newRow("one stray byte") << "file" << QByteArray("matches:\n  - trigger: \":a\"\n    replace: caf\xE9\n")
                                        << "File not loaded"
                                        << " is not valid UTF-8 (byte 0xe9 at offset 43): Matchdash reads and writes "
                                           "UTF-8, and UTF-16 with a byte-order mark, so it does not load the file; "
                                           "open it in Matchsmith, which keeps its encoding";
        QTest::newRow("signature and one stray byte")
            << "file" << QByteArray("\xEF\xBB\xBFmatches:\n  - trigger: \":a\"\n    replace: caf\xE9\n") << "File not loaded"
            << " is not valid UTF-8 (byte 0xe9 at offset 46): Matchdash reads and writes "
               "UTF-8, and UTF-16 with a byte-order mark, so it does not load the file; "
               "open it in Matchsmith, which keeps its encoding";
        // a NUL byte is refused in the rule's words, wherever it stands
        QTest::newRow("NUL byte") << "file" << QByteArray("matches:\n  - trigger: a\0b\n", 26) << "Cannot read file"
                                  << ": It holds a NUL byte, so it is not a text file";
        QTest::newRow("NUL byte after the first 64 KB")
            << "file" << QByteArray("matches:\n") + QByteArray(70000, '#') + QByteArray("\n  - trigger: a\0b\n", 18)
            << "Cannot read file" << ": It holds a NUL byte, so it is not a text file";
        QTest::newRow("signature and a NUL byte")
            << "file" << QByteArray("\xEF\xBB\xBFmatches:\n  - trigger: a\0b\n", 29) << "Cannot read file"
            << ": It holds a NUL byte, so it is not a text file";
        QTest::newRow("replaced by a folder") << "folder" << QByteArray() << "Cannot read file" << ": it is a folder";
        QTest::newRow("replaced by a dangling link") << "link" << QByteArray() << "Cannot read file"
                                                     << ": No such file or directory";
        // Never opened for a read, or read no further than its first bytes (see load()).
        QTest::newRow("replaced by a fifo") << "fifo" << QByteArray() << "Cannot read file"
                                            << ": It is a named pipe (FIFO), not a regular file";
        QTest::newRow("replaced by a 2 GB file") << "2147483648" << QByteArray() << "Cannot read file"
                                                 << ": It is 2 GB, above the limit of 256 MB";
        QTest::newRow("replaced by 200 MB of zeros") << "209715200" << QByteArray() << "Cannot read file"
                                                     << ": It holds a NUL byte, so it is not a text file";
    }
    void load()
    {
        QFETCH(QString, make);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, caption);
        QFETCH(QString, problem);
        mdtest::Env env;
        env.noAdvice();
        const QString path = env.match(QStringLiteral("test.yml"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(make == QLatin1String("file") ? bytes : QByteArray("matches:\n"));
        }
        metadata::WriteFiles({QStringLiteral("test.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(mdtest::selectFile(w, QStringLiteral("test.yml")));
        // Replaced after the list was read, as another program may do.
        if (make == QLatin1String("folder")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        } else if (make == QLatin1String("link")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(env.match(QStringLiteral("gone.yml")), path));
        }
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (make == QLatin1String("fifo")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(specialfiles::makeFifo(path));
            watch = std::make_unique<specialfiles::FifoWatch>(path);
        } else if (make.toLongLong() > 0) {
            QVERIFY(specialfiles::makeSparse(path, make.toLongLong()));
        }
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        const specialfiles::PeakGrowth peak;
        w.LVFileDblClick();
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        // Nothing of a file that is not loaded was read into memory.
        if (!caption.isEmpty()) {
            const qint64 grown = peak.kilobytes();
            QVERIFY2(grown >= 0 && grown < 64 * 1024, qPrintable(QString::number(grown) + " KB more at the peak"));
        }
        if (caption.isEmpty()) {
            QVERIFY(script.questions().isEmpty());
            QVERIFY(w.FLoaded.Doc);
            QCOMPARE(w.TVTgr->topLevelItemCount(), 1);
            QCOMPARE(w.EditTgr->text(), QStringLiteral(":a"));
            return;
        }
        const QString text = QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"') + problem;
        const QString expected = caption == QLatin1String("Cannot read file") ? QStringLiteral("Cannot read ") + text : text;
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, caption);
        QCOMPARE(script.questions().at(0).text, expected);
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
        QCOMPARE(mdtest::currentMatchCaption(w), caption);
        QCOMPARE(w.PnlTip->text(), expected);
        QVERIFY(!w.TBError->isVisible());
        QVERIFY(!w.FLoaded.Doc);
        QCOMPARE(w.TVTgr->topLevelItemCount(), 0);
        if (make == QLatin1String("file"))
            QCOMPARE(mdtest::readAll(path), bytes);
    }

    // The refusal of a file that is not UTF-8, in the real box of a light and a dark theme: the
    // path whole (a short one is never broken) and every line of the reason inside the box, to
    // its end, in a folder of a short name and in one named with 144 letters.
    void refusalShowsAllItsText_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("folder"); // below the private home; "" for the match folder
        for (const auto &[kind, theme] : {std::pair{"light", 16}, std::pair{"dark", 17}}) {
            QTest::addRow("short path, %s", kind) << theme << "";
            QTest::addRow("folder of 144 letters, %s", kind) << theme << QString(144, QLatin1Char('g'));
        }
    }
    void refusalShowsAllItsText()
    {
        QFETCH(int, theme);
        QFETCH(QString, folder);
        mdtest::Env env;
        env.noAdvice();
        if (!folder.isEmpty()) {
            env.matchFolder = env.dir.filePath(folder);
            QVERIFY(QDir().mkpath(env.matchFolder));
            Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder"), env.matchFolder);
        }
        Ini::writeInteger(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("AppTheme"), theme);
        const QString path = env.match(QStringLiteral("x.yml"));
        QVERIFY(mdtest::writeAll(path, "matches:\n  - trigger: \":x\"\n    replace: \"Gr\xfc" "\xdf" "e\"\n"));
        metadata::WriteFiles({QStringLiteral("x.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.show();
        QVERIFY(mdtest::selectFile(w, QStringLiteral("x.yml")));
        QCOMPARE(Themes::current(), theme);
        const testcommon::MessageBoxView view = testcommon::viewMessageBoxOf([&] { w.LVFileDblClick(); });
        Themes::apply(Themes::NativeIndex);
        const QString text = w.PnlTip->text();
        QVERIFY2(text.endsWith(QStringLiteral("open it in Matchsmith, which keeps its encoding")), qPrintable(text));
        const QString hidden = testcommon::messageBoxHides(view, text, QDir::toNativeSeparators(path));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
    }

    // A file is written back in its own encoding (a UTF-16 file in UTF-16 with its mark and byte
    // order, a UTF-8 file with its signature) and its line ends, by every save, not turned into
    // UTF-8 without signature by the first.
    void encodingKept_data()
    {
        QTest::addColumn<QString>("encoding"); // "utf-16le", "utf-16be", "utf-8 signature"
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("utf-16 little endian, LF") << "utf-16le" << "\n";
        QTest::newRow("utf-16 little endian, CR LF") << "utf-16le" << "\r\n";
        QTest::newRow("utf-16 big endian, CR LF") << "utf-16be" << "\r\n";
        QTest::newRow("utf-8 with signature, LF") << "utf-8 signature" << "\n";
        QTest::newRow("utf-8 with signature, CR LF") << "utf-8 signature" << "\r\n";
    }
    void encodingKept()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnd);
        mdtest::Env env;
        env.noAdvice();
        const QString path = env.match(QStringLiteral("test.yml"));
        QString text = QStringLiteral("matches:\n  - trigger: \":a\"\n    replace: caf\u00e9 \U0001F600\n  - trigger: \":b\"\n    replace: b\n");
        text.replace(QLatin1String("\n"), lineEnd);
        const QByteArray mark = encoding == QLatin1String("utf-16le")   ? QByteArray("\xFF\xFE")
                                : encoding == QLatin1String("utf-16be") ? QByteArray("\xFE\xFF")
                                                                        : QByteArray("\xEF\xBB\xBF");
        const QStringDecoder::Encoding decoding = encoding == QLatin1String("utf-16le")   ? QStringDecoder::Utf16LE
                                                  : encoding == QLatin1String("utf-16be") ? QStringDecoder::Utf16BE
                                                                                          : QStringDecoder::Utf8;
        QVERIFY(mdtest::writeAll(path, encoding == QLatin1String("utf-16le")   ? utf16le(text)
                                       : encoding == QLatin1String("utf-16be") ? utf16be(text)
                                                                               : mark + text.toUtf8()));
        metadata::WriteFiles({QStringLiteral("test.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("test.yml")));
        QCOMPARE(w.MemoRepl->toPlainText(), QStringLiteral("caf\u00e9 \U0001F600"));
        for (const QString &label : {QStringLiteral("first"), QStringLiteral("second")}) {
            w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(0));
            w.EditLbl->setText(label);
            Dialogs::DialogScript script;
            QVERIFY(w.BBMtch3SaveClickToNode(nullptr, 0, false));
            QVERIFY(script.questions().isEmpty());
            const QByteArray bytes = mdtest::readAll(path);
            QVERIFY2(bytes.startsWith(mark), bytes.left(8).toHex().constData());
            // one mark, no second one after it
            QVERIFY(!bytes.sliced(mark.size()).startsWith(mark));
            if (decoding != QStringDecoder::Utf8)
                QVERIFY(bytes.size() % 2 == 0);
            QStringDecoder decode(decoding);
            const QString saved = decode(QByteArrayView(bytes).sliced(mark.size()));
            QVERIFY(!decode.hasError());
            QVERIFY(saved.startsWith(QStringLiteral("# Saved with Matchdash version ")));
            QVERIFY2(saved.contains(QStringLiteral("label: ") + label + lineEnd), qPrintable(saved));
            QVERIFY(saved.contains(QStringLiteral("caf\u00e9 \U0001F600")));
            // every line ends as the file's lines did
            if (lineEnd == QLatin1String("\r\n"))
                QCOMPARE(saved.count(QStringLiteral("\r\n")), saved.count(QLatin1Char('\n')));
            else
                QVERIFY(!saved.contains(QLatin1Char('\r')));
            QVERIFY(saved.endsWith(lineEnd));
            // and the file reads back as the panel showed it
            QCOMPARE(w.EditLbl->text(), label);
            QCOMPARE(w.MemoRepl->toPlainText(), QStringLiteral("caf\u00e9 \U0001F600"));
        }
        // read afresh from disk
        QVERIFY(mdtest::openFile(w, QStringLiteral("test.yml")));
        QCOMPARE(w.EditLbl->text(), QStringLiteral("second"));
        QCOMPARE(w.TVTgr->topLevelItemCount(), 2);
    }

    // A replace of a million characters on one line: the memo shows its start, read-only, and a
    // save of the match writes the whole text back.
    void longReplaceKeptWhole()
    {
        mdtest::Env env;
        env.noAdvice();
        QString longText;
        for (int i = 0; longText.size() < 1000000; ++i)
            longText += QStringLiteral("word%1 ").arg(i);
        longText = longText.trimmed();
        const QString path = env.match(QStringLiteral("test.yml"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("matches:\n  - trigger: \":a\"\n    replace: \"" + longText.toUtf8() + "\"\n  - trigger: \":b\"\n    replace: short\n");
        }
        metadata::WriteFiles({QStringLiteral("test.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("test.yml")));
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(0));
        QCOMPARE(w.EditTgr->text(), QStringLiteral(":a"));
        QVERIFY(w.MemoRepl->isReadOnly());
        QVERIFY(w.MemoRepl->toPlainText().startsWith(longText.left(TfMain::LongMemoShown)));
        QVERIFY(w.MemoRepl->toPlainText().size() < TfMain::LongMemoShown + 300);
        QVERIFY(w.MemoRepl->toolTip().contains(QStringLiteral("too many to edit here")));
        w.EditTgr->setText(QStringLiteral(":long"));
        Dialogs::DialogScript script;
        QVERIFY(w.BBMtch3SaveClickToNode(nullptr, 0, false));
        const auto doc = Orvane::YAML::LoadYAMLFile(QFile::encodeName(path).toStdString());
        const auto first = doc->GetRoot()->AsMapping()->GetValue("matches")->AsSequence()->GetItem(0)->AsMapping();
        QCOMPARE(QString::fromStdString(first->GetString("trigger")), QStringLiteral(":long"));
        QCOMPARE(QString::fromStdString(first->GetString("replace")), longText);
        // A short one is edited as usual.
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(1));
        QVERIFY(!w.MemoRepl->isReadOnly());
        QCOMPARE(w.MemoRepl->toPlainText(), QStringLiteral("short"));
        QVERIFY(w.MemoRepl->toolTip().isEmpty());
    }

    // A file is read off the GUI thread behind a progress dialog: its Cancel puts back the file
    // shown before (the same document, not read again, the same match selected), or nothing
    // when none was shown, and nothing of the cancelled file is loaded.
    void loadCancelled_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("another file shown") << true;
        QTest::newRow("no file shown") << false;
    }
    void loadCancelled()
    {
        QFETCH(bool, shownBefore);
        mdtest::Env env;
        env.noAdvice();
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("a.yml")),
                                 "matches:\n  - trigger: \":a1\"\n    replace: x\n  - trigger: \":a2\"\n    replace: y\n"));
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("b.yml")), "matches:\n  - trigger: \":b1\"\n    replace: z\n"));
        metadata::WriteFiles({QStringLiteral("a.yml"), QStringLiteral("b.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.show();
        auto nodes = [&w] {
            QStringList out;
            for (int i = 0; i < w.TVTgr->topLevelItemCount(); ++i)
                out << w.TVTgr->topLevelItem(i)->text(0);
            return out;
        };
        Orvane::YAML::IYAMLDocumentPtr docBefore;
        if (shownBefore) {
            QVERIFY(mdtest::openFile(w, QStringLiteral("a.yml")));
            QCOMPARE(nodes(), (QStringList{"[plain] :a1", "[plain] :a2"}));
            w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(1));
            QCOMPARE(w.EditTgr->text(), QStringLiteral(":a2"));
            docBefore = w.FLoaded.Doc;
        }
        {
            mdtest::CancelProgress cancel(QStringLiteral("LoadProgress"));
            QVERIFY(mdtest::openFile(w, QStringLiteral("b.yml")));
            QVERIFY(cancel.cancelled());
        }
        QVERIFY(!w.findChild<QProgressDialog *>(QStringLiteral("LoadProgress")));
        if (shownBefore) {
            QCOMPARE(w.FLoadedFile, QStringLiteral("a.yml"));
            QCOMPARE(w.FLoaded.Doc, docBefore);
            QCOMPARE(nodes(), (QStringList{"[plain] :a1", "[plain] :a2"}));
            QCOMPARE(w.TVTgr->indexOfTopLevelItem(w.TVTgr->currentItem()), 1);
            QCOMPARE(w.EditTgr->text(), QStringLiteral(":a2"));
            QCOMPARE(w.LVFile->currentItem()->text(), QStringLiteral("a.yml"));
            QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - a.yml"));
            QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("a.yml"));
        } else {
            QVERIFY(w.FLoadedFile.isEmpty());
            QVERIFY(!w.FLoaded.Doc);
            QCOMPARE(w.TVTgr->topLevelItemCount(), 0);
            QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash"));
            QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Select a file"));
        }
        // the same file loads in full when it is not cancelled
        QVERIFY(mdtest::openFile(w, QStringLiteral("b.yml")));
        QCOMPARE(w.FLoadedFile, QStringLiteral("b.yml"));
        QCOMPARE(nodes(), QStringList{"[plain] :b1"});
    }
};

QTEST_MAIN(TstOpening)
#include "tst_opening.moc"
