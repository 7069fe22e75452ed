// The cookbook page: its four groups make their frames once, every sample button opens its
// match file in a new untitled tab with the triggers in the tree, and the tab limit leaves the
// open tabs alone.
#include "EditorTestEnv.h"

#include "Dialogs.h"
#include "EspansoShells.h"
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "TextStore.h"
#include "YamlNode.h"
#include "fEdit.h"
#include "frames.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>

using Dialogs::Answer;
using Dialogs::DialogScript;

class TestCookbook : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;

    // Opens group index of the cookbook bar (coming from another group, as a click on its title
    // does) and returns its button name.
    static QToolButton *openButton(TfMain *w, int group, const QString &name)
    {
        if (w->FrameBar->currentIndex() == group)
            w->FrameBar->setCurrentIndex((group + 1) % w->FrameBar->count());
        w->FrameBar->setCurrentIndex(group);
        return w->FrameBar->widget(group)->findChild<QToolButton *>(name);
    }
    // The sample as the program holds it: UTF-8 bytes of the resource, signature removed.
    static QByteArray rawSample(const QString &title)
    {
        CookbookStore(); // registers the samples
        QFile f(QStringLiteral(":/cookbook/") + title);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }
    static QString sampleText(const QString &title)
    {
        QByteArray bytes = rawSample(title);
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        return QString::fromUtf8(bytes);
    }
    // The sample as a tab shows it: its header names this program's version.
    static QString shownSample(const QString &title)
    {
        QString text = sampleText(title);
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        QString first = text.left(end);
        first.replace(QStringLiteral("# Matchsmith 2.0.2.0 Cookbook "), QStringLiteral("# Matchsmith " MS_PROJECT_VERSION " Cookbook "));
        return first + text.mid(end);
    }
    // Lines that start a match block as the trigger tree counts them.
    static int blockStartLines(const QString &text)
    {
        static const QRegularExpression start(QStringLiteral("^\\s*-\\s(trigger|regex|\\{\\s?trigger)"),
                                              QRegularExpression::CaseInsensitiveOption);
        int n = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (start.match(line).hasMatch())
                ++n;
        return n;
    }
    static int matchCount(const QString &text)
    {
        auto doc = TYamlDocument::LoadFromText(text);
        TYamlNode *matches = doc->Root()->Value("matches");
        return matches && matches->IsSequence() ? matches->Count() : -1;
    }
    static QStringList tabTexts(TfMain *w)
    {
        QStringList out;
        for (int i = 0; i < w->FrameCount(); ++i)
            out << w->Frames(i)->Memo1->text();
        return out;
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
    }
    void cleanup() { env.reset(); }

    void sampleButton_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("frameName");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("matches");
        QTest::addColumn<bool>("bom");
        QTest::newRow("1.1") << 0 << "frame1" << "BtnCB11" << "1.1 - Basic examples" << "cb11.yml" << 29 << false;
        QTest::newRow("1.2") << 0 << "frame1" << "BtnCB12" << "1.2 - Regex triggers" << "cb12.yml" << 21 << false;
        QTest::newRow("1.3") << 0 << "frame1" << "BtnCB13" << "1.3 - Tips and tricks" << "cb13.yml" << 19 << true;
        QTest::newRow("2.1") << 1 << "frame2" << "BtnCB21" << "2.1 - Choice" << "cb21.yml" << 7 << false;
        QTest::newRow("2.2") << 1 << "frame2" << "BtnCB22" << "2.2 - Date and time" << "cb22.yml" << 18 << true;
        QTest::newRow("2.3") << 1 << "frame2" << "BtnCB23" << "2.3 - Forms" << "cb23.yml" << 9 << false;
        QTest::newRow("3.1") << 2 << "frame3" << "BtnCB31" << "3.1 - Email" << "cb31.yml" << 6 << false;
        QTest::newRow("3.2") << 2 << "frame3" << "BtnCB32" << "3.2 - HTML and Markdown" << "cb32.yml" << 32 << false;
        QTest::newRow("3.3") << 2 << "frame3" << "BtnCB33" << "3.3 - Outlook" << "cb33.yml" << 8 << false;
        QTest::newRow("4.1") << 3 << "frame4" << "BtnCB41" << "4.1 - PowerShell inline" << "cb41.yml" << 16 << true;
        QTest::newRow("4.2") << 3 << "frame4" << "BtnCB42" << "4.2 - PowerShell anchors" << "cb42.yml" << 7 << false;
        QTest::newRow("4.3") << 3 << "frame4" << "BtnCB43" << "4.3 - CMD batch files" << "cb43.yml" << 3 << false;
        QTest::newRow("4.4") << 3 << "frame4" << "BtnCB44" << "4.4 - Linux shell and Python" << "cb44.yml" << 8 << false;
    }
    void sampleButton()
    {
        QFETCH(int, group);
        QFETCH(QString, frameName);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(int, matches);
        QFETCH(bool, bom);
        DialogScript script;
        auto w = env->window();
        QWidget *page = w->FrameBar->widget(group);
        QVERIFY(page);
        // Only the group the tool box opens at start has its frame before the user opens one.
        QCOMPARE(page->findChildren<QFrame *>(frameName).size(), group == w->FrameBar->currentIndex() ? 1 : 0);

        // Opening the group makes its frame; opening it again later makes no second one.
        QToolButton *b = openButton(w.get(), group, button);
        QVERIFY2(b, qPrintable(button));
        w->FrameBar->setCurrentIndex((group + 1) % w->FrameBar->count());
        w->FrameBar->setCurrentIndex(group);
        QCOMPARE(page->findChildren<QFrame *>(frameName).size(), 1);
        QCOMPARE(w->findChildren<QToolButton *>(button).size(), 1);
        QCOMPARE(b->text(), caption);
        QVERIFY(b->autoRaise());

        // The stored sample: a match file of its own, kept compressed, with or without signature.
        const QByteArray raw = rawSample(title);
        QVERIFY(!raw.isEmpty());
        QCOMPARE(raw.startsWith("\xEF\xBB\xBF"), bom);
        QVERIFY(CookbookStore().isCompressed(title));
        const QString expected = sampleText(title);
        const QString number = caption.section(QStringLiteral(" - "), 0, 0);
        const QString name = caption.section(QStringLiteral(" - "), 1);
        QCOMPARE(expected.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("# Matchsmith 2.0.2.0 Cookbook %1 %2").arg(number, name));

        const int before = w->FrameCount();
        b->click();
        QCOMPARE(w->FrameCount(), before + 1);
        TfEdit *frame = w->AFrame();
        QVERIFY(frame);
        QCOMPARE(w->PgCtrlEdit->currentWidget(), frame);
        QVERIFY(frame->IsNewFile());
        QVERIFY(w->PgCtrlEdit->tabText(w->PgCtrlEdit->indexOf(frame)).startsWith(QStringLiteral("Untitled01")));

        const QString text = frame->Memo1->text();
        QCOMPARE(text, shownSample(title));
        QVERIFY(text.startsWith(QStringLiteral("# Matchsmith " MS_PROJECT_VERSION " Cookbook ")));
        QVERIFY(!text.contains(QChar(0xFEFF)));
        QCOMPARE(matchCount(text), matches);

        QCOMPARE(w->TVFile->memo(), frame->Memo1);
        w->TVFile->ensureFilled(); // the tree as it is shown (it fills once it is needed)
        QVERIFY(!w->TVFile->showsPlaceholder());
        QCOMPARE(w->TriggerNodeCount(), blockStartLines(text));
        QCOMPARE(w->TriggerNodeCount(), matches);
        QVERIFY(script.questions().isEmpty());
    }

    // The basic examples are for every user: their shell commands run with a shell Espanso runs
    // on this system, and call no tool of another system's.
    void basicExamplesRunHere()
    {
        auto w = env->window();
        QToolButton *b = openButton(w.get(), 0, QStringLiteral("BtnCB11"));
        QVERIFY(b);
        b->click();
        TfEdit *frame = w->AFrame();
        QVERIFY(frame);
        const auto doc = TYamlDocument::LoadFromText(frame->Memo1->text());
        const TYamlNode *matches = doc->Root()->Value("matches");
        QVERIFY(matches && matches->IsSequence());
        int shells = 0;
        for (int i = 0; i < matches->Count(); ++i) {
            const TYamlNode *vars = matches->Item(i)->Value("vars");
            for (int v = 0; vars && v < vars->Count(); ++v) {
                const TYamlNode *var = vars->Item(v);
                const TYamlNode *type = var->Value("type");
                if (!type || type->Text() != QLatin1String("shell"))
                    continue;
                ++shells;
                const TYamlNode *params = var->Value("params");
                QVERIFY(params);
                QVERIFY(params->Value("shell") && params->Value("cmd"));
                const QString shell = params->Value("shell")->Text();
                QVERIFY2(EspansoLinuxShells().contains(shell), qPrintable(shell));
                const QString cmd = params->Value("cmd")->Text();
                for (const char *windowsOnly : {"Get-", "getmac", "Resolve-DnsName", "ipconfig", "/fo "})
                    QVERIFY2(!cmd.contains(QLatin1String(windowsOnly)), qPrintable(cmd));
            }
        }
        QCOMPARE(shells, 5);
    }

    // The group that is open when the window appears shows its buttons too.
    void groupOpenAtStart()
    {
        auto w = env->window();
        const int current = w->FrameBar->currentIndex();
        QVERIFY(current >= 0);
        QWidget *page = w->FrameBar->widget(current);
        QCOMPARE(page->findChildren<QFrame *>(QStringLiteral("frame%1").arg(current + 1)).size(), 1);
    }

    void sameSampleTwice()
    {
        DialogScript script;
        auto w = env->window();
        QToolButton *b = openButton(w.get(), 1, QStringLiteral("BtnCB21"));
        QVERIFY(b);
        b->click();
        b->click();
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->PgCtrlEdit->tabText(0).left(10), QStringLiteral("Untitled01"));
        QCOMPARE(w->PgCtrlEdit->tabText(1).left(10), QStringLiteral("Untitled02"));
        QVERIFY(w->Frames(0)->IsNewFile() && w->Frames(1)->IsNewFile());
        QCOMPARE(w->Frames(0)->Memo1->text(), shownSample(QStringLiteral("cb21.yml")));
        QCOMPARE(w->Frames(1)->Memo1->text(), w->Frames(0)->Memo1->text());
        QCOMPARE(w->TVFile->memo(), w->Frames(1)->Memo1);
        QVERIFY(script.questions().isEmpty());
    }

    // A double click on a sample button opens the sample once; a later click opens it again.
    void doubleClickOpensOnce()
    {
        DialogScript script;
        auto w = env->window();
        w->show();
        QToolButton *b = openButton(w.get(), 0, QStringLiteral("BtnCB11"));
        QVERIFY(b);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // A double click as the window system delivers it: press, release, press, double
        // click, release; each release over a pressed button is a click.
        const QPointF at = b->rect().center();
        auto send = [&](QEvent::Type type) {
            QMouseEvent e(type, at, b->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(b, &e);
        };
        int clicks = 0;
        connect(b, &QToolButton::clicked, this, [&clicks] { ++clicks; });
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                               QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            send(t);
        QCOMPARE(clicks, 2); // the button saw two clicks
        QCOMPARE(w->FrameCount(), 1);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w->FrameCount(), 2);
        QVERIFY(script.questions().isEmpty());
    }

    // A sample opened beside a file and a typed tab leaves both as they were.
    void otherTabsUntouched()
    {
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "matches:\n  - trigger: \":a\"\n    replace: \"A\"\n");
        DialogScript script;
        auto w = env->window();
        QVERIFY(w->OpenFile(env->work(QStringLiteral("a.yml"))));
        TfEdit *typed = w->actNewFileExecute();
        QVERIFY(typed);
        typed->Memo1->insertAt(QStringLiteral("typed text"), 0, 0);
        const QStringList before = tabTexts(w.get());
        QToolButton *b = openButton(w.get(), 3, QStringLiteral("BtnCB43"));
        QVERIFY(b);
        b->click();
        QCOMPARE(w->FrameCount(), 3);
        QCOMPARE(tabTexts(w.get()).mid(0, 2), before);
        QCOMPARE(w->Frames(2)->Memo1->text(), shownSample(QStringLiteral("cb43.yml")));
        QCOMPARE(w->PgCtrlEdit->tabText(2).left(10), QStringLiteral("Untitled02"));
        QVERIFY(script.questions().isEmpty());
    }

    void tabLimit()
    {
        auto w = env->window();
        for (int i = 0; i < 99; ++i)
            QVERIFY(w->actNewFileExecute());
        w->Frames(10)->Memo1->insertAt(QStringLiteral("matches:\n  - trigger: \":x\"\n"), 0, 0);
        w->PgCtrlEdit->setCurrentIndex(10);
        w->BindTriggerTree(w->Frames(10)->Memo1);
        const QStringList before = tabTexts(w.get());
        QToolButton *b = openButton(w.get(), 0, QStringLiteral("BtnCB11"));
        QVERIFY(b);

        DialogScript script;
        script.answer(Answer::OK);
        b->click();
        QCOMPARE(w->FrameCount(), 99);
        QCOMPARE(tabTexts(w.get()), before);
        QCOMPARE(w->PgCtrlEdit->currentIndex(), 10);
        QCOMPARE(w->TVFile->memo(), w->Frames(10)->Memo1);
        QCOMPARE(w->TriggerNodeCount(), 1);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Maximum frame count"));
        QVERIFY(script.unexpected().isEmpty());
    }

    // A read-only run refuses typing, not the sample.
    void readOnlyRun()
    {
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "matches:\n");
        DialogScript script;
        auto w = env->window({env->work(QStringLiteral("a.yml")), QStringLiteral("r")});
        QVERIFY(w->ReadOnlyRun());
        QToolButton *b = openButton(w.get(), 2, QStringLiteral("BtnCB31"));
        QVERIFY(b);
        b->click();
        TfEdit *frame = w->AFrame();
        QVERIFY(frame && frame->IsNewFile());
        QCOMPARE(frame->Memo1->text(), shownSample(QStringLiteral("cb31.yml")));
        QVERIFY(frame->Memo1->isReadOnly());
        // The status bar says so.
        w->UpdateStatusBar(frame->Memo1);
        QVERIFY2(w->StatusPanelText(2).endsWith(QStringLiteral("Read only")), qPrintable(w->StatusPanelText(2)));
    }

    void unknownSample_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("no such item") << "cb99.yml";
        QTest::newRow("empty") << "";
        QTest::newRow("path out of the store") << "../cookbook/cb11.yml";
        QTest::newRow("absolute resource path") << ":/cookbook/cb11.yml";
        QTest::newRow("case differs") << "CB11.yml";
    }
    void unknownSample()
    {
        QFETCH(QString, title);
        DialogScript script;
        script.answer(Answer::OK);
        auto w = env->window();
        QVERIFY(!CookbookStore().contains(title));
        QCOMPARE(CookbookStore().text(title), QString());
        QCOMPARE(OpenCookbookSample(title), nullptr);
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
        QVERIFY(script.questions().at(0).text.contains(title));
    }

    void storeItems()
    {
        const QStringList expected{"cb11.yml", "cb12.yml", "cb13.yml", "cb21.yml", "cb22.yml", "cb23.yml",
                                   "cb31.yml", "cb32.yml", "cb33.yml", "cb41.yml", "cb42.yml", "cb43.yml", "cb44.yml"};
        QCOMPARE(CookbookStore().titles(), expected);
        for (const QString &t : expected) {
            const QStringList lines = CookbookStore().lines(t);
            QVERIFY2(lines.size() > 3, qPrintable(t));
            QVERIFY2(!lines.first().startsWith(QChar(0xFEFF)), qPrintable(t));
            QCOMPARE(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), sampleText(t));
        }
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one line, no break") << "a" << QStringList{"a"};
        QTest::newRow("final break starts no line") << "a\nb\n" << QStringList{"a", "b"};
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
        QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("empty lines kept") << "a\n\n\nb\n\n" << QStringList{"a", "", "", "b", ""};
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("only a break") << "\n" << QStringList{""};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextStore::splitLines(text), lines);
    }
};

QTEST_MAIN(TestCookbook)
#include "tst_cookbook.moc"
