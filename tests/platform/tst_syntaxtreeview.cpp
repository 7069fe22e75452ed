// SyntaxTreeView: the block tree bound to a memo, driven offscreen as a user drives it.
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

// A memo and its tree side by side in one shown window.
struct Pane
{
    QWidget window;
    SyntaxMemo *memo;
    SyntaxTreeView *tree;
    explicit Pane(const QString &text = QString())
    {
        auto *l = new QHBoxLayout(&window);
        memo = new SyntaxMemo(&window);
        memo->setAnalyzer(LexerKind::Yaml, false);
        tree = new SyntaxTreeView(&window);
        tree->setRefillDelay(0);
        l->addWidget(tree);
        l->addWidget(memo);
        window.resize(900, 500);
        window.show();
        memo->setText(text);
        tree->bindMemo(memo);
    }
    QStringList nodes() const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }
    // A double click as the window system delivers it: press, release, double-click, release.
    static void doubleClick(QWidget *w, const QPoint &pos)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, pos);
        const QPointF global = w->mapToGlobal(QPointF(pos));
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &dbl);
        QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    }
    QString current() const { return tree->currentItem() ? tree->currentItem()->text(0) : QString(); }
    QPoint centre(int row) const
    {
        return tree->visualItemRect(tree->topLevelItem(row)).center();
    }
};

const char *const Sample = "matches:\n"          // 0
                           "  - trigger: ':b'\n" // 1
                           "    replace: bee\n"  // 2
                           "\n"                  // 3
                           "  - regex: 'a(?P<x>\\d)'\n" // 4
                           "    replace: '{{x}}'\n"     // 5
                           "  - triggers: [':c', ':cc']\n" // 6
                           "    replace: |\n"             // 7
                           "      - trigger: inside a block text\n" // 8
                           "  - { trigger: ':a', replace: ay }\n";  // 9

} // namespace

class TestSyntaxTreeView : public QObject
{
    Q_OBJECT

private slots:
    void blockStartLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("node"); // empty: no block starts here
        QTest::newRow("trigger") << "  - trigger: ':hi'" << "trigger: ':hi'";
        QTest::newRow("triggers") << "  - triggers: [a, b]" << "triggers: [a, b]";
        QTest::newRow("regex") << "- regex: \"x(\\d)\"" << "regex: \"x(\\d)\"";
        QTest::newRow("flow with blank") << "  - { trigger: ':x', replace: y }" << "{ trigger: ':x', replace: y }";
        QTest::newRow("flow without blank") << "  - {trigger: ':x'}" << "{trigger: ':x'}";
        QTest::newRow("upper case") << "  - TRIGGER: ':up'" << "TRIGGER: ':up'";
        QTest::newRow("mixed case regex") << "\t- ReGeX: abc" << "ReGeX: abc";
        QTest::newRow("trailing blanks trimmed") << "  - trigger: x   " << "trigger: x";
        QTest::newRow("no dash") << "  trigger: ':hi'" << "";
        QTest::newRow("dash without blank") << "  -trigger: x" << "";
        QTest::newRow("other key") << "  - replace: trigger" << "";
        QTest::newRow("label first") << "  - label: x" << "";
        QTest::newRow("comment") << "  # - trigger: x" << "";
        QTest::newRow("two blanks after dash") << "  -  trigger: x" << "trigger: x";
        QTest::newRow("empty") << "" << "";
    }
    void blockStartLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, node);
        QCOMPARE(SyntaxTreeView::yamlBlockText(line), node);
    }

    // One node per block, in file order, each remembering its line; every kind of line end counts.
    void blocksOfAText_data()
    {
        QTest::addColumn<QString>("eol");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("CR") << "\r";
    }
    void blocksOfAText()
    {
        QFETCH(QString, eol);
        QString text = QString::fromLatin1(Sample);
        text.replace(QLatin1String("\n"), eol);
        const QVector<SyntaxTreeView::Block> blocks = SyntaxTreeView::yamlBlocks(text);
        QStringList texts;
        QList<int> lines;
        for (const auto &b : blocks) {
            texts << b.text;
            lines << b.line;
        }
        // A block text's own "- trigger:" line is part of its match, no match of its own.
        QCOMPARE(texts, (QStringList{"trigger: ':b'", "regex: 'a(?P<x>\\d)'", "triggers: [':c', ':cc']",
                                     "{ trigger: ':a', replace: ay }"}));
        QCOMPARE(lines, (QList<int>{1, 4, 6, 9}));
    }

    void fillsFromTheBoundMemo()
    {
        Pane p(QString::fromLatin1(Sample));
        QCOMPARE(p.tree->topLevelItemCount(), 4);
        QCOMPARE(SyntaxTreeView::nodeLine(p.tree->topLevelItem(2)), 6);
        QVERIFY(!p.tree->isPlaceholder(p.tree->topLevelItem(0)));
    }

    void otherAnalyzersFindNothing()
    {
        Pane p(QString::fromLatin1(Sample));
        p.tree->setEmptyText(QStringLiteral("nothing here"));
        p.memo->setAnalyzer(LexerKind::Markdown, false);
        p.tree->refill();
        QCOMPARE(p.nodes(), QStringList{"nothing here"});
        QVERIFY(p.tree->showsPlaceholder());
        p.memo->setAnalyzer(LexerKind::None, false);
        p.tree->refill();
        QVERIFY(p.tree->showsPlaceholder());
    }

    void refillsAfterTextChanges()
    {
        Pane p(QStringLiteral("matches:\n"));
        p.tree->setEmptyText(QStringLiteral("none"));
        p.tree->refill();
        QCOMPARE(p.nodes(), QStringList{"none"});
        QSignalSpy refilled(p.tree, &SyntaxTreeView::refilled);
        p.memo->setCaret(1, 0);
        p.memo->insert(QStringLiteral("  - trigger: ':new'\n    replace: n\n"));
        QVERIFY(refilled.wait(2000));
        QCOMPARE(p.nodes(), QStringList{"trigger: ':new'"});

        // Without automatic synchronisation the tree stays as it is.
        p.tree->setAutoSync(false);
        refilled.clear();
        p.memo->setText(QString());
        QVERIFY(!refilled.wait(300));
        QCOMPARE(p.nodes(), QStringList{"trigger: ':new'"});
    }

    // A hidden tree reads nothing: it fills when it is shown or asked through ensureFilled(), and
    // leaves no work behind once filled; unbinding drops what was pending.
    void fillsOnceNeeded()
    {
        Pane p(QString::fromLatin1(Sample));
        QCOMPARE(p.tree->topLevelItemCount(), 4);
        QSignalSpy refilled(p.tree, &SyntaxTreeView::refilled);
        p.tree->hide();
        p.memo->setText(QStringLiteral("matches:\n  - trigger: ':one'\n    replace: 1\n"));
        QVERIFY(p.tree->refillPending());
        QTest::qWait(50); // longer than the refill delay
        QCOMPARE(refilled.count(), 0);
        QCOMPARE(p.nodes().size(), 4);
        p.tree->show();
        QCOMPARE(refilled.count(), 1);
        QCOMPARE(p.nodes(), QStringList{"trigger: ':one'"});
        QVERIFY(!p.tree->refillPending());

        // Asked while hidden: the nodes of the text now; a second ask reads nothing.
        p.tree->hide();
        p.memo->setText(QString::fromLatin1(Sample));
        p.tree->refillWhenNeeded();
        QVERIFY(p.tree->refillPending());
        p.tree->ensureFilled();
        QCOMPARE(p.nodes().size(), 4);
        QCOMPARE(refilled.count(), 2);
        p.tree->ensureFilled();
        QCOMPARE(refilled.count(), 2);

        // Shown: the refill runs at the next turn of the event loop, then nothing more.
        p.tree->show();
        p.memo->setText(QStringLiteral("matches:\n"));
        p.tree->refillWhenNeeded();
        QCOMPARE(p.nodes().size(), 4);
        QTRY_COMPARE(refilled.count(), 3);
        QVERIFY(p.nodes().isEmpty());
        QVERIFY(!p.tree->refillPending());
        QTest::qWait(50);
        QCOMPARE(refilled.count(), 3);

        // Unbound before it ran: nothing runs.
        p.memo->setText(QString::fromLatin1(Sample));
        p.tree->refillWhenNeeded();
        p.tree->bindMemo(nullptr);
        QVERIFY(!p.tree->refillPending());
        QTest::qWait(50);
        QCOMPARE(refilled.count(), 3);
        QVERIFY(p.nodes().isEmpty());
    }

    void followsTheCaret_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("selected"); // empty: nothing selected
        QTest::newRow("before the first block") << 0 << "";
        QTest::newRow("block start") << 1 << "trigger: ':b'";
        QTest::newRow("inside a block") << 2 << "trigger: ':b'";
        QTest::newRow("blank line between") << 3 << "trigger: ':b'";
        QTest::newRow("next block") << 5 << "regex: 'a(?P<x>\\d)'";
        QTest::newRow("last line") << 9 << "{ trigger: ':a', replace: ay }";
    }
    void followsTheCaret()
    {
        QFETCH(int, line);
        QFETCH(QString, selected);
        Pane p(QString::fromLatin1(Sample));
        p.memo->setCaret(4, 0);
        p.memo->setCaret(line, 2);
        QCOMPARE(p.current(), selected);
        // Also in name order the node of the caret's block is the one selected.
        p.tree->setSortedByName(true);
        p.memo->setCaret(4, 1);
        p.memo->setCaret(line, 1);
        QCOMPARE(p.current(), selected);
    }

    void clickMovesTheCaret()
    {
        Pane p(QString::fromLatin1(Sample));
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        p.memo->setCaret(0, 3);
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, p.centre(2));
        QCOMPARE(p.memo->caretLine(), 6);
        QCOMPARE(p.memo->caretColumn(), 0);
        QCOMPARE(p.current(), QStringLiteral("triggers: [':c', ':cc']"));

        // A double click also hands the memo the focus.
        p.tree->setFocus();
        QTest::qWait(QApplication::doubleClickInterval() + 50); // not the second half of the click above
        Pane::doubleClick(p.tree->viewport(), p.centre(1));
        QCOMPARE(p.memo->caretLine(), 4);
        QTRY_VERIFY(p.memo->hasFocus());
    }

    void placeholderIsInert()
    {
        Pane p(QString::fromLatin1(Sample));
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        p.tree->showPlaceholder(QStringLiteral("Open a file"));
        QVERIFY(p.tree->memo() == nullptr);
        QVERIFY(p.tree->showsPlaceholder());
        p.memo->setCaret(5, 0);
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, p.centre(0));
        QCOMPARE(p.memo->caretLine(), 5); // the caret stays
        QVERIFY(!(p.tree->topLevelItem(0)->flags() & Qt::ItemIsSelectable));
        // The unbound tree no longer follows the memo.
        p.memo->setText(QStringLiteral("matches:\n  - trigger: x\n"));
        QTest::qWait(50);
        QCOMPARE(p.nodes(), QStringList{"Open a file"});
    }

    void sortByNameAndBack()
    {
        Pane p(QString::fromLatin1(Sample));
        p.tree->setSortedByName(true);
        QCOMPARE(p.nodes(), (QStringList{"regex: 'a(?P<x>\\d)'", "trigger: ':b'", "triggers: [':c', ':cc']",
                                         "{ trigger: ':a', replace: ay }"}));
        // A refill while sorted stays sorted.
        p.memo->setText(QStringLiteral("matches:\n  - trigger: z\n  - trigger: a\n"));
        p.tree->refill();
        QCOMPARE(p.nodes(), (QStringList{"trigger: a", "trigger: z"}));
        p.tree->setSortedByName(false);
        QCOMPARE(p.nodes(), (QStringList{"trigger: z", "trigger: a"}));
    }

    void itemPainters()
    {
        QCOMPARE(SyntaxTreeView::selectionColor(SyntaxTreeView::ItemPainter::Dark), QColor(0xFF, 0xD7, 0x00));
        QCOMPARE(SyntaxTreeView::selectionColor(SyntaxTreeView::ItemPainter::Lite), QColor(0x46, 0x82, 0xB4));
        QVERIFY(!SyntaxTreeView::selectionColor(SyntaxTreeView::ItemPainter::Plain).isValid());

        // The selected node is drawn in the painter's colour: look for its pixels.
        Pane p(QString::fromLatin1(Sample));
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        QPalette pal = p.tree->palette();
        pal.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2B));
        pal.setColor(QPalette::Text, Qt::white);
        p.tree->setPalette(pal);
        p.memo->setCaret(1, 0);
        for (auto painter : {SyntaxTreeView::ItemPainter::Dark, SyntaxTreeView::ItemPainter::Lite}) {
            p.tree->setItemPainter(painter);
            const QRect r = p.tree->visualItemRect(p.tree->topLevelItem(0));
            const QImage img = p.tree->viewport()->grab(r).toImage();
            const QColor want = SyntaxTreeView::selectionColor(painter);
            bool found = false;
            for (int y = 0; y < img.height() && !found; ++y)
                for (int x = 0; x < img.width() && !found; ++x)
                    found = img.pixelColor(x, y) == want;
            QVERIFY2(found, "selected node not drawn in the painter's colour");
        }
    }
};

QTEST_MAIN(TestSyntaxTreeView)
#include "tst_syntaxtreeview.moc"
