// Large texts in the real window: a file that word wrap would hold up opens unwrapped and the
// status bar says so; "Sort matches" runs off the GUI thread, gives the text the sort gives and
// leaves everything as it was when cancelled, and so do the other YAML tools; a save writes off the GUI thread with the tab
// locked, and writes the bytes of the text.
#include "EditorTestEnv.h"

#include "BackgroundTask.h"
#include "Dialogs.h"
#include "FileWriter.h"
#include "ReOrder.h"
#include "SyntaxMemo.h"
#include "YamlNode.h"
#include "YamlTools.h"
#include "fEdit.h"
#include "fProps.h"
#include "fError.h"
#include "fReOrder.h"

#include <QAction>
#include <QClipboard>
#include <QAtomicPointer>
#include <QComboBox>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSemaphore>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <atomic>

namespace {

// A match file of at least `size` bytes whose triggers are out of order; exactly `size` bytes
// when exact is true (a comment line fills it up).
QByteArray MatchText(qint64 size, bool exact)
{
    QByteArray text("matches:\n");
    for (int i = 0; text.size() < size - 200; ++i) {
        const QByteArray n = QByteArray::number((qint64(i) * 7919) % 100003);
        text += "  - trigger: \":t" + n + "\"\n    replace: \"caf\xC3\xA9 " + n + "\"\n";
    }
    if (exact) {
        const qsizetype fill = size - text.size() - 2; // "#" and the line break
        text += '#' + QByteArray(qMax<qsizetype>(0, fill), 'x') + '\n';
    }
    return text;
}

// The triggers of a text, in their order.
QStringList Triggers(const QString &text)
{
    QStringList out;
    for (const QString &line : YamlTools::SplitLines(text))
        if (line.startsWith(QLatin1String("  - trigger: ")))
            out << line.mid(13);
    return out;
}

// What a YAML tool other than the sort makes of a file, called without the window: the
// re-orderer with its default order.
QString ToolText(const QString &item, const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (item == QLatin1String("iReOrder")) {
        const auto docs = TYamlDocument::LoadStreamFromFile(path);
        std::vector<TYamlDocument *> all;
        for (const auto &doc : docs)
            all.push_back(doc.get());
        QList<int> order;
        for (const ReOrder::TKeyEntry &e : ReOrder::DefaultKeyList())
            order << e.Number;
        return ReOrder::ReOrderDocuments(all, order, native).Text;
    }
    const auto doc = TYamlDocument::LoadFromFile(path);
    if (item == QLatin1String("iAllWord") || item == QLatin1String("iAllCase"))
        return YamlTools::AddKeyToAllMatches(
            *doc, item == QLatin1String("iAllWord") ? YamlTools::TMatchKey::Word : YamlTools::TMatchKey::PropagateCase,
            native);
    return YamlTools::IndentDocument(*doc, item == QLatin1String("iIndentStd"), native);
}

// The write of the test's save waits at its first bytes until the test lets it go, and notes
// the thread it runs on.
struct TGate
{
    QSemaphore Go;
    std::atomic<bool> Writing{false};
    QAtomicPointer<QThread> Thread;
};

class TGatedFile : public QSaveFile
{
public:
    TGatedFile(const QString &path, TGate *gate) : QSaveFile(path), FGate(gate) {}

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!FPassed) {
            FPassed = true;
            FGate->Thread.storeRelease(QThread::currentThread());
            FGate->Writing = true;
            // Never more than a few seconds: a write on the GUI thread would wait for nothing.
            FGate->Go.tryAcquire(1, 3000);
        }
        return QSaveFile::writeData(data, size);
    }

private:
    TGate *FGate;
    bool FPassed = false;
};

} // namespace

class TestLargeFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni(QStringLiteral("WordWrapLines=1\nWrapToWindow=1\n"));
    }
    void cleanup()
    {
        FileWriter::SetDeviceFactoryForTests(nullptr);
        env.reset();
    }

    // Up to the wrap limit a file opens wrapped as the settings say; above it unwrapped, with
    // its colours, and the status bar says so. With wrap off nothing needs saying.
    void wrapLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("wrapSetting");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("notice");
        QTest::newRow("at the limit") << TfEdit::WrapLimitBytes << true << true << false;
        QTest::newRow("one byte above") << TfEdit::WrapLimitBytes + 1 << true << false << true;
        QTest::newRow("far above") << 3 * TfEdit::WrapLimitBytes << true << false << true;
        QTest::newRow("above, wrap off") << TfEdit::WrapLimitBytes + 1 << false << false << false;
    }
    void wrapLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, wrapSetting);
        QFETCH(bool, wrapped);
        QFETCH(bool, notice);
        env->writeIni(wrapSetting ? QStringLiteral("WordWrapLines=1\n") : QStringLiteral("WordWrapLines=0\n"));
        const QByteArray bytes = MatchText(size, true);
        QCOMPARE(bytes.size(), size);
        EditorTestEnv::writeFile(env->work(QStringLiteral("w.yml")), bytes);
        auto w = env->window();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("w.yml")));
        QVERIFY(f);
        QCOMPARE(f->Memo1->wrap() != SyntaxMemo::Wrap::None, wrapped);
        QCOMPARE(f->Memo1->analyzer(), LexerKind::Yaml);
        QCOMPARE(w->StatusBar->currentMessage(),
                 notice ? TfEdit::UnwrappedNotice(QStringLiteral("w.yml"), size) : QString());
        QCOMPARE(f->Memo1->utf8Text(), bytes);
        // A new tab still wraps as the settings say.
        QCOMPARE(w->actNewFileExecute()->Memo1->wrap() != SyntaxMemo::Wrap::None, wrapSetting);
    }

    // Wrap chosen again (the settings dialog's Save, the View menu) leaves a large tab
    // unwrapped and says so again; a small tab wraps.
    void wrapChosenAgainKeepsLargeTabUnwrapped_data()
    {
        QTest::addColumn<bool>("throughSettings");
        QTest::newRow("settings dialog Save") << true;
        QTest::newRow("View menu") << false;
    }
    void wrapChosenAgainKeepsLargeTabUnwrapped()
    {
        QFETCH(bool, throughSettings);
        const qint64 size = 2 * TfEdit::WrapLimitBytes;
        EditorTestEnv::writeFile(env->work(QStringLiteral("big.yml")), MatchText(size, true));
        EditorTestEnv::writeFile(env->work(QStringLiteral("small.yml")), "matches:\n  - trigger: \":a\"\n    replace: b\n");
        auto w = env->window();
        TfEdit *big = w->OpenFile(env->work(QStringLiteral("big.yml")));
        TfEdit *small = w->OpenFile(env->work(QStringLiteral("small.yml")));
        QVERIFY(big && small);
        QCOMPARE(big->Memo1->wrap(), SyntaxMemo::Wrap::None);
        w->StatusBar->clearMessage();
        if (throughSettings) {
            TfProps dlg(w.get());
            dlg.show();
            QCOMPARE(dlg.ComboWdWrap->currentText(), QStringLiteral("Wrap at window edge"));
            dlg.BtnSavePropsClick();
        } else {
            w->iWrapClick(w->iWrapWin);
        }
        QCOMPARE(big->Memo1->wrap(), SyntaxMemo::Wrap::None);
        QCOMPARE(small->Memo1->wrap(), SyntaxMemo::Wrap::Window);
        QCOMPARE(w->StatusBar->currentMessage(), TfEdit::UnwrappedNotice(QStringLiteral("big.yml"), size));
    }

    // A paste is shown as a file of the size the text then has: above the wrap limit unwrapped,
    // above the large-file size plain too, set before the text goes in; the text is whole.
    void largePasteShownAsLargeFile_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("pasted");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("small") << qint64(100) << qint64(4096) << true << true;
        QTest::newRow("above the wrap limit") << qint64(100) << TfEdit::WrapLimitBytes + 1 << false << true;
        QTest::newRow("above with the text before") << TfEdit::WrapLimitBytes - 2048 << qint64(4096) << false << true;
        QTest::newRow("large") << qint64(100) << TfEdit::LargeFileBytes + 1 << false << false;
    }
    void largePasteShownAsLargeFile()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, pasted);
        QFETCH(bool, wrapped);
        QFETCH(bool, coloured);
        env->writeIni(QStringLiteral("WordWrapLines=1\n"));
        const QByteArray head = MatchText(before, true);
        EditorTestEnv::writeFile(env->work(QStringLiteral("p.yml")), head);
        auto w = env->window();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("p.yml")));
        QVERIFY(f);
        QVERIFY(f->Memo1->wrap() != SyntaxMemo::Wrap::None);
        QCOMPARE(f->Memo1->analyzer(), LexerKind::Yaml);
        // Pasted after the last line, through the Edit menu's Paste.
        const QByteArray paste = MatchText(pasted, true).mid(9);
        QApplication::clipboard()->setText(QString::fromUtf8(paste));
        f->Memo1->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        w->StatusBar->clearMessage();
        w->findChild<QAction *>(QStringLiteral("ecPaste"))->trigger();
        QCOMPARE(f->Memo1->utf8Text(), head + paste);
        QCOMPARE(f->Memo1->wrap() != SyntaxMemo::Wrap::None, wrapped);
        QCOMPARE(f->Memo1->analyzer() == LexerKind::Yaml, coloured);
        const qint64 size = head.size() + paste.size();
        QCOMPARE(w->StatusBar->currentMessage(), wrapped ? QString() : TfEdit::SizeNotice(QStringLiteral("p.yml"), size));
        QVERIFY(f->Modified());
    }

    // A text with a NUL byte is not pasted in part: nothing goes in, the selection stays, and
    // the user is told where the NUL byte stands.
    void pasteWithNulRefused()
    {
        EditorTestEnv::writeFile(env->work(QStringLiteral("n.yml")), "matches:\n  - trigger: \":a\"\n");
        auto w = env->window();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("n.yml")));
        QVERIFY(f);
        const QString before = f->Memo1->text();
        f->Memo1->setSelection(1, 4, 1, 11);
        QApplication::clipboard()->setText(QStringLiteral("caf\u00e9 ") + QChar(0) + QStringLiteral(" rest"));
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        w->findChild<QAction *>(QStringLiteral("ecPaste"))->trigger();
        QTRY_COMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Text not inserted"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("The text holds a NUL byte at offset 6, so it is not inserted"));
        QCOMPARE(f->Memo1->text(), before);
        QCOMPARE(f->Memo1->selectedText(), QStringLiteral("trigger"));
        QVERIFY(!f->Modified());
    }

    void unwrappedNoticeText()
    {
        QCOMPARE(TfEdit::UnwrappedNotice(QStringLiteral("big.yml"), 1572864),
                 QStringLiteral("big.yml is large (1.5 MB): it is shown unwrapped"));
    }

    // Through the window, with unsaved edits: the result tab holds what the sort makes of the
    // text, its triggers in order, shown unwrapped as a file of its size would be; the source
    // stays as it was.
    void sortOfLargeText()
    {
        const QString path = env->work(QStringLiteral("s.yml"));
        const QByteArray bytes = MatchText(TfEdit::WrapLimitBytes + 4096, false);
        EditorTestEnv::writeFile(path, bytes);
        auto w = env->window();
        TfEdit *src = w->OpenFile(path);
        QVERIFY(src);
        src->Memo1->insertAt(QStringLiteral("  - trigger: \":aaa\"\n    replace: \"first\"\n"), 1, 0);
        const QString before = src->Memo1->text();
        w->iSortFile->trigger();
        QCOMPARE(w->FrameCount(), 2);
        TfEdit *result = w->AFrame();
        QVERIFY(result != src);
        const YamlTools::TSortResult direct = YamlTools::SortMatches(before, {}, env->work() + QStringLiteral("/s.yml*"));
        QCOMPARE(int(direct.Outcome), int(YamlTools::TSortOutcome::Sorted));
        QCOMPARE(result->Memo1->text(), direct.Text);
        const QStringList triggers = Triggers(result->Memo1->text());
        QCOMPARE(triggers.size(), Triggers(before).size());
        QCOMPARE(triggers.first(), QStringLiteral("\":aaa\""));
        QVERIFY(std::is_sorted(triggers.begin(), triggers.end(), [](const QString &a, const QString &b) {
            return QString(a).remove(QLatin1Char('"')) < QString(b).remove(QLatin1Char('"'));
        }));
        QCOMPARE(result->Memo1->caretLine(), 0);
        QCOMPARE(result->Memo1->wrap(), SyntaxMemo::Wrap::None);
        QCOMPARE(w->StatusBar->currentMessage(),
                 TfEdit::UnwrappedNotice(QStringLiteral("Untitled01"), direct.Text.toUtf8().size()));
        QCOMPARE(src->Memo1->text(), before);
        QCOMPARE(EditorTestEnv::readFile(path), bytes);
    }

    // Cancel in the sort's progress dialog: no new tab, the text, its edits and the file as they
    // were.
    void sortCancelled()
    {
        const QString path = env->work(QStringLiteral("c.yml"));
        const QByteArray bytes = MatchText(256 * 1024, false);
        EditorTestEnv::writeFile(path, bytes);
        auto w = env->window();
        TfEdit *src = w->OpenFile(path);
        QVERIFY(src);
        src->Memo1->insertAt(QStringLiteral("# edited\n"), 0, 0);
        const QString before = src->Memo1->text();
        bool found = false;
        // Handled before the sort's end can be, as it is posted first: typing into the tab
        // reaches nothing meanwhile, and the user clicks Cancel in the dialog.
        QTimer::singleShot(0, w.get(), [&] {
            QTest::keyClicks(src->Memo1, QStringLiteral("zz"));
            auto *d = w->findChild<QProgressDialog *>(QStringLiteral("SortProgress"));
            QPushButton *button = d ? d->findChild<QPushButton *>() : nullptr;
            if (button && button->text() == QStringLiteral("Cancel")) {
                found = true;
                d->show();
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        w->iSortFile->trigger();
        QVERIFY(found);
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame(), src);
        QCOMPARE(src->Memo1->text(), before);
        QVERIFY(src->Modified());
        QCOMPARE(EditorTestEnv::readFile(path), bytes);
        QVERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("SortProgress")));
        // The next sort runs as ever.
        w->iSortFile->trigger();
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->AFrame()->Memo1->text(), YamlTools::SortMatches(before, {}, env->work() + QStringLiteral("/c.yml*")).Text);
    }

    // Every other YAML tool runs as the sort does: Cancel in its progress dialog leaves no new
    // tab, the source text with its edits, the file and the error pane as they were (the
    // re-orderer's dialog stays open); typing meanwhile reaches nothing; run again without
    // Cancel, the tool's result tab holds what the tool makes of the file.
    void yamlToolCancelled_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"iAllWord", "iAllCase", "iIndentStd", "iIndentMax", "iReOrder"})
            QTest::newRow(item) << QString::fromLatin1(item);
    }
    void yamlToolCancelled()
    {
        QFETCH(QString, item);
        const QString path = env->work(QStringLiteral("t.yml"));
        const QByteArray bytes = MatchText(64 * 1024, false);
        EditorTestEnv::writeFile(path, bytes);
        auto w = env->window();
        w->show();
        TfEdit *src = w->OpenFile(path);
        QVERIFY(src);
        src->Memo1->insertAt(QStringLiteral("# edited\n"), 0, 0);
        const QString before = src->Memo1->text();
        const bool reorder = item == QLatin1String("iReOrder");
        bool found = false, dialogOpen = false, errorShown = true;
        // Posted before the work can end: the user types into the tab and clicks Cancel.
        auto cancelTool = [&] {
            QTest::keyClicks(src->Memo1, QStringLiteral("zz"));
            auto *d = w->findChild<QProgressDialog *>(QStringLiteral("YamlToolProgress"));
            QPushButton *button = d ? d->findChild<QPushButton *>() : nullptr;
            if (button && button->text() == QStringLiteral("Cancel")) {
                found = true;
                d->show();
                QTest::mouseClick(button, Qt::LeftButton);
            }
        };
        if (reorder) {
            QTimer::singleShot(0, w.get(), [&] {
                auto *dlg = w->findChild<TfReOrder *>();
                if (!dlg)
                    return;
                QTimer::singleShot(0, w.get(), cancelTool);
                QTest::mouseClick(dlg->BtnReOrder, Qt::LeftButton);
                dialogOpen = dlg->isVisible();
                errorShown = dlg->PopError->isVisible();
                dlg->BtnClose->click();
            });
        } else {
            QTimer::singleShot(0, w.get(), cancelTool);
        }
        w->findChild<QAction *>(item)->trigger();
        QVERIFY(found);
        if (reorder) {
            QVERIFY(dialogOpen);
            QVERIFY(!errorShown);
        }
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame(), src);
        QCOMPARE(src->Memo1->text(), before);
        QVERIFY(src->Modified());
        QCOMPARE(EditorTestEnv::readFile(path), bytes);
        QVERIFY(w->TBError->isHidden());
        QVERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("YamlToolProgress")));

        // Without Cancel the result arrives.
        if (reorder)
            QTimer::singleShot(0, w.get(), [&] {
                if (auto *dlg = w->findChild<TfReOrder *>())
                    QTest::mouseClick(dlg->BtnReOrder, Qt::LeftButton);
            });
        w->findChild<QAction *>(item)->trigger();
        QCOMPARE(w->FrameCount(), 2);
        QVERIFY(w->AFrame() != src);
        QCOMPARE(w->AFrame()->Memo1->text(), ToolText(item, path));
        QVERIFY(w->AFrame()->Memo1->text().contains(QStringLiteral(":t0\"")));
        QVERIFY(!w->findChild<TfReOrder *>());
        QCOMPARE(src->Memo1->text(), before);
        QCOMPARE(EditorTestEnv::readFile(path), bytes);
    }

    // Cancel of work that may be left running returns at once, while the work still runs; the
    // work is told to stop through its progress function and ends on its own thread.
    void cancelReturnsBeforeWorkEnds()
    {
        auto w = env->window();
        w->show();
        auto release = std::make_shared<QSemaphore>();
        auto ended = std::make_shared<QSemaphore>();
        auto told = std::make_shared<std::atomic<bool>>(false);
        bool clicked = false;
        QTimer::singleShot(0, w.get(), [&] {
            auto *d = w->findChild<QProgressDialog *>(QStringLiteral("LeftProgress"));
            if (QPushButton *button = d ? d->findChild<QPushButton *>() : nullptr) {
                d->show();
                QTest::mouseClick(button, Qt::LeftButton);
                clicked = true;
            }
        });
        const bool done = BackgroundTask::Run(
            w.get(), {QStringLiteral("Work"), QStringLiteral("Working..."), QStringLiteral("LeftProgress"), true, 300, true},
            [release, ended, told](const BackgroundTask::TProgress &progress) {
                // Held until the test lets it go, never more than a few seconds.
                release->tryAcquire(1, 5000);
                *told = !progress(50);
                ended->release();
            });
        QVERIFY(clicked);
        QVERIFY(!done);
        QVERIFY(!ended->available());
        release->release();
        QVERIFY(ended->tryAcquire(1, 5000));
        QVERIFY(told->load());
    }

    // A save writes on a thread of its own; meanwhile the window answers, the tab is locked and
    // typing reaches nothing; the file then holds the text's bytes, in the encoding it was read
    // in.
    void saveOffTheGuiThread_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("utf-8") << QByteArray("a: caf\xC3\xA9\n") << QByteArray("xa: caf\xC3\xA9\n");
        QTest::newRow("utf-8 with signature") << QByteArray("\xEF\xBB\xBF" "a: \xC3\xA9\r\n")
                                              << QByteArray("\xEF\xBB\xBF" "xa: \xC3\xA9\r\n");
        QTest::newRow("windows-1252") << QByteArray("a: caf\xE9\n") << QByteArray("xa: caf\xE9\n");
        const QByteArray big = MatchText(2 * 1024 * 1024, false);
        QTest::newRow("2 MB") << big << QByteArray("x" + big);
    }
    void saveOffTheGuiThread()
    {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, saved);
        const QString path = env->work(QStringLiteral("save.yml"));
        EditorTestEnv::writeFile(path, original);
        auto w = env->window();
        TfEdit *f = w->OpenFile(path);
        QVERIFY(f);
        f->Memo1->insertAt(QStringLiteral("x"), 0, 0);
        QVERIFY(f->Modified());

        TGate gate;
        FileWriter::SetDeviceFactoryForTests(
            [&gate](const QString &p) { return std::unique_ptr<QSaveFile>(new TGatedFile(p, &gate)); });
        bool checked = false, locked = false, answered = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, w.get(), [&] {
            if (!gate.Writing || checked)
                return;
            checked = true;
            answered = true; // this runs on the GUI thread while the write waits
            locked = f->Memo1->isReadOnly();
            QTest::keyClicks(f->Memo1, QStringLiteral("typed"));
            gate.Go.release();
        });
        watch.start(5);
        Dialogs::DialogScript script;
        w->actSaveExecute();
        watch.stop();
        QVERIFY(script.questions().isEmpty());
        QVERIFY(checked);
        QVERIFY(answered);
        QVERIFY(gate.Thread.loadAcquire() != nullptr);
        QVERIFY(gate.Thread.loadAcquire() != w->thread());
        QVERIFY(locked);
        QVERIFY(!f->Memo1->isReadOnly());
        QVERIFY(!f->Modified());
        QCOMPARE(EditorTestEnv::readFile(path), saved);
        QVERIFY(!f->Memo1->text().contains(QLatin1String("typed")));
    }

    // A read-only run keeps its tabs read-only after a save.
    void saveKeepsReadOnlyRun()
    {
        const QString path = env->work(QStringLiteral("ro.yml"));
        EditorTestEnv::writeFile(path, "a: 1\n");
        auto w = env->window({path, QStringLiteral("r")});
        TfEdit *f = w->OpenFile(path);
        QVERIFY(f);
        QVERIFY(f->Memo1->isReadOnly());
        f->SetModified(true);
        w->actSaveExecute();
        QVERIFY(f->Memo1->isReadOnly());
        QCOMPARE(EditorTestEnv::readFile(path), QByteArray("a: 1\n"));
    }
};

QTEST_MAIN(TestLargeFiles)
#include "tst_largefiles.moc"
