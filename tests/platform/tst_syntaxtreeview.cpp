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
    // The window is the parent of the layout, the memo and the tree, so all of them are destroyed
    // with the Pane when a test returns.
    QWidget window;
    SyntaxMemo *memo;
    SyntaxTreeView *tree;
    explicit Pane(const QString &text = QString())
    {
        auto *l = new QHBoxLayout(&window);
        memo = new SyntaxMemo(&window);
        // The YAML analyzer is chosen before any text is set or bound, so the tree reads the first
        // text as YAML; otherAnalyzersFindNothing shows that other analyzers give no nodes.
        memo->setAnalyzer(LexerKind::Yaml, false);
        tree = new SyntaxTreeView(&window);
        // With a zero delay a refill after an edit runs at the next turn of the event loop; the 50
        // ms waits in fillsOnceNeeded count on being longer than this delay.
        tree->setRefillDelay(0);
        l->addWidget(tree);
        l->addWidget(memo);
        window.resize(900, 500);
        // The window is shown before binding because a hidden tree reads nothing; shown first,
        // bindMemo fills at once, which fillsFromTheBoundMemo checks right after construction
        // without waiting.
        window.show();
        memo->setText(text);
        // Binding comes after setText, so the tree's first fill already sees the whole text.
        tree->bindMemo(memo);
    }
    // Gives the column-0 text of each top-level item in display order; a placeholder is a
    // top-level item too, so its text shows up here.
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
        // mouseClick sends the press and release; the double-click event and a last release are
        // then sent by hand to complete the window system's order.
        QTest::mouseClick(w, Qt::LeftButton, {}, pos);
        // The event carries both positions, so the global one is mapped from the widget to match
        // pos.
        const QPointF global = w->mapToGlobal(QPointF(pos));
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &dbl);
        QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    }
    // An empty string stands for no current item, as the followsTheCaret rows use it.
    QString current() const { return tree->currentItem() ? tree->currentItem()->text(0) : QString(); }
    QPoint centre(int row) const
    {
        // The rect is in viewport coordinates, so clicks at this point go to tree->viewport(); it
        // is only meaningful once the window is laid out and exposed.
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

// Each private slot is a test; a slot ending in _data supplies the rows for the slot of the same
// name without it.
class TestSyntaxTreeView : public QObject
{
    Q_OBJECT

private slots:
    // Rows for yamlBlockText, which maps one line to its node text: a dash, blanks, then a
    // trigger, triggers or regex key in any case or a flow mapping; the node is the rest of the
    // line with trailing blanks trimmed.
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
        // The rows from here on give no node: a missing dash, no blank after the dash, another key
        // first, or a comment.
        QTest::newRow("no dash") << "  trigger: ':hi'" << "";
        QTest::newRow("dash without blank") << "  -trigger: x" << "";
        QTest::newRow("other key") << "  - replace: trigger" << "";
        QTest::newRow("label first") << "  - label: x" << "";
        QTest::newRow("comment") << "  # - trigger: x" << "";
        // Two blanks after the dash still count, unlike no blank at all in the row above.
        QTest::newRow("two blanks after dash") << "  -  trigger: x" << "trigger: x";
        QTest::newRow("empty") << "" << "";
    }
    void blockStartLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, node);
        // A static call, so these rows need no widget.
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
        // Every LF is replaced, including the one after the last line.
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
        // Zero-based lines, the same as the numbers in Sample's trailing comments.
        QCOMPARE(lines, (QList<int>{1, 4, 6, 9}));
    }

    // As YAML reads a match file: a quote mark starts a quoted text only where a scalar starts,
    // "#" a comment only after a blank; root flow mappings and one-pair items of a flow list are
    // matches too; a trigger key whose value starts on the next lines shows it after the key.
    // Each node as "line text".
    void besideQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("nodes");
        // The apostrophe in don't is inside a plain scalar, so it opens no quote and the three
        // triggers after it remain.
        QTest::newRow("flow list with don't")
            << "matches:\n  - triggers: [dont, don't]\n    replace: a\n  - trigger: b\n  - trigger: c\n  - trigger: d\n"
            << QStringList{"1 triggers: [dont, don't]", "3 trigger: b", "4 trigger: c", "5 trigger: d"};
        QTest::newRow("search terms with can't")
            << "matches:\n  - trigger: a\n    search_terms: [can't]\n  - trigger: \"b\"\n  - trigger: 'c'\n"
            << QStringList{"1 trigger: a", "3 trigger: \"b\"", "4 trigger: 'c'"};
        QTest::newRow("flow item with it's")
            << "matches:\n  - {trigger: it's, replace: x}\n  - {trigger: \"y\", replace: 'z'}\n  - trigger: w\n"
            << QStringList{"1 {trigger: it's, replace: x}", "2 {trigger: \"y\", replace: 'z'}", "3 trigger: w"};
        QTest::newRow("double quote inside, flow list")
            << "matches:\n  - triggers: [a\"b, c]\n  - triggers: [\"d\", e]\n"
            << QStringList{"1 triggers: [a\"b, c]", "2 triggers: [\"d\", e]"};
        // The apostrophe and the double quote in 5' 10" are mid-scalar, and "# it's" follows a
        // blank, so it is a comment whose apostrophe opens nothing.
        QTest::newRow("feet and inches in a flow mapping")
            << "matches:\n  - {trigger: h, label: 5' 10\", replace: x} # it's\n  - {trigger: \"i\"}\n"
            << QStringList{"1 {trigger: h, label: 5' 10\", replace: x}", "2 {trigger: \"i\"}"};
        // With no blank before it, "#" in a#b is part of the value and not a comment, so the node
        // keeps the whole line.
        QTest::newRow("hash without a blank in flow")
            << "matches:\n  - {trigger: a#b, replace: 'x'}\n  - {trigger: c, replace: \"#d\"}\n"
            << QStringList{"1 {trigger: a#b, replace: 'x'}", "2 {trigger: c, replace: \"#d\"}"};
        QTest::newRow("comment inside a flow item over lines")
            << "matches:\n  - {trigger: a, # it's\n     replace: b}\n  - trigger: c\n"
            << QStringList{"1 {trigger: a, # it's", "3 trigger: c"};
        QTest::newRow("root flow mapping on one line")
            << "{matches: [{trigger: a, replace: b}, {trigger: c, replace: \"d\"}]}\n"
            << QStringList{"0 {trigger: a, replace: b}", "0 {trigger: c, replace: \"d\"}"};
        QTest::newRow("root flow mapping over lines, quoted key")
            << "# a root flow mapping\n{\"matches\": [\n{trigger: a,\nreplace: \"b\"}, {trigger: 'c'}\n]}\n"
            << QStringList{"2 {trigger: a,", "3 {trigger: 'c'}"};
        // Only pairs whose key is trigger become nodes, whether the key is quoted or not; replace:
        // x gives none.
        QTest::newRow("one-pair items of a flow list")
            << "matches: [trigger: a, replace: x, \"trigger\": b]\n"
            << QStringList{"0 trigger: a", "0 \"trigger\": b"};
        // A block list under triggers is shown as a flow list with its comments dropped, and a
        // trigger value on the next line is joined after the key; each node keeps the key's line
        // (1, 6, 9).
        QTest::newRow("block lists and a value on the next line")
            << "matches:\n  - triggers:   # two\n      - \":a\"   # first\n      - 'it''s'\n    replace: x\n"
               "  - label: l\n    triggers:\n    - b\n    - c #d\n  - trigger:\n      \":next\"\n"
            << QStringList{"1 triggers: [\":a\", 'it''s']", "6 triggers: [b, c]", "9 trigger: \":next\""};
        // Items holding a comma are wrapped in double quotes, an item already quoted is kept, and
        // a double quote inside an item is escaped as \".
        QTest::newRow("block list item holding a comma")
            << "matches:\n  - triggers:\n      - a\n      - x, y\n      - \"q, r\"\n      - m\"n, o\n    replace: z\n"
            << QStringList{"1 triggers: [a, \"x, y\", \"q, r\", \"m\\\"n, o\"]"};
        // Half-typed text: what an open quote or bracket cannot reach keeps its nodes.
        QTest::newRow("open double quote in a block value")
            << "matches:\n  - trigger: ':a'\n    replace: \"ay\n  - trigger: \":b\"\n    replace: bee\n  - trigger: \":c\"\n"
            << QStringList{"1 trigger: ':a'", "3 trigger: \":b\"", "5 trigger: \":c\""};
        QTest::newRow("open single quote in a block value")
            << "matches:\n  - trigger: a\n    replace: 'ay\n  - trigger: b\n    label: it's b\n  - trigger: 'c'\n"
            << QStringList{"1 trigger: a", "3 trigger: b", "5 trigger: 'c'"};
        // An unclosed [ in a block value does not swallow the entries after it.
        QTest::newRow("open bracket in a block value")
            << "matches:\n  - trigger: a\n    replace: [ay\n  - trigger: b\n    replace: bee\n  - trigger: c\n"
            << QStringList{"1 trigger: a", "3 trigger: b", "5 trigger: c"};
        // The open quote inside the braces keeps the rest of its line in the node, and the next
        // lines are still read.
        QTest::newRow("open quote in a flow item")
            << "matches:\n  - {trigger: ':a', replace: \"ay}\n  - trigger: \":b\"\n  - {trigger: \":c\"}\n"
            << QStringList{"1 {trigger: ':a', replace: \"ay}", "2 trigger: \":b\"", "3 {trigger: \":c\"}"};
        QTest::newRow("open brace at an item")
            << "matches:\n  - {trigger: a, replace: b\n  - trigger: c\n  - trigger: d\n"
            << QStringList{"1 {trigger: a, replace: b", "2 trigger: c", "3 trigger: d"};
        // Inside a flow matches list over lines, an open quote on one item line leaves the
        // following items as nodes.
        QTest::newRow("open quote in a flow matches list over lines")
            << "matches: [\n  {trigger: ':a', replace: \"ay},\n  {trigger: \":b\", replace: bee},\n  {trigger: \":c\"}\n]\n"
            << QStringList{"1 {trigger: ':a', replace: \"ay},", "2 {trigger: \":b\", replace: bee}", "3 {trigger: \":c\"}"};
        QTest::newRow("open quote in a root flow mapping")
            << "{matches: [\n  {trigger: a, replace: 'it},\n  {trigger: 'b', replace: x},\n  {trigger: c}]}\n"
            << QStringList{"1 {trigger: a, replace: 'it},", "2 {trigger: 'b', replace: x}", "3 {trigger: c}"};
        // A list still open at the end of the text gives a node with its partial line.
        QTest::newRow("open bracket on the last line")
            << "matches:\n  - trigger: \"a\"\n  - triggers: [\":z\",\n"
            << QStringList{"1 trigger: \"a\"", "2 triggers: [\":z\","};
        // A new block entry at the indentation of the list ends what the open [ could reach.
        QTest::newRow("a block entry inside an open flow list")
            << "matches:\n  - triggers: [a,\n  - trigger: b\n  - trigger: c\n"
            << QStringList{"1 triggers: [a,", "2 trigger: b", "3 trigger: c"};
        QTest::newRow("an escape YAML has not inside an open quote")
            << "matches:\n  - trigger: a\n    replace: \"open\n  - trigger: b\\q\n    replace: closed\"\n  - trigger: c\n"
            << QStringList{"1 trigger: a", "3 trigger: b\\q", "5 trigger: c"};
        QTest::newRow("a document marker inside an open quote")
            << "matches:\n  - trigger: a\n    replace: \"open\n---\nmatches:\n  - trigger: b\n    replace: \"x\"\n"
            << QStringList{"1 trigger: a", "5 trigger: b"};
        // A quoted text over lines that closes where a valid file may close it reaches so far.
        QTest::newRow("a quote over lines that YAML reads so")
            << "matches:\n  - triggers: [a, \"b\n  - trigger: c\n    replace: d\"]\n  - trigger: e\n"
            << QStringList{"1 triggers: [a, \"b", "4 trigger: e"};
    }
    void besideQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, nodes);
        QStringList shown;
        // Builds "line text" strings in the rows' form, so one comparison checks both line and
        // text.
        for (const auto &b : SyntaxTreeView::yamlBlocks(text))
            shown << QString::number(b.line) + QLatin1Char(' ') + b.text;
        QCOMPARE(shown, nodes);
        // The bound tree shows the same.
        Pane p(text);
        // section(' ', 1) keeps everything after the first blank, so texts that contain blanks
        // stay whole.
        QStringList texts;
        for (const QString &node : nodes)
            texts << node.section(QLatin1Char(' '), 1);
        // Unsorted by default, the tree lists the nodes in file order.
        QCOMPARE(p.nodes(), texts);
    }

    // Thousands of collections left open, each nested in the one before, still leave the
    // matches after them.
    void manyOpenCollections()
    {
        QString text = QStringLiteral("matches:\n  - trigger: first\n    vars: [\n");
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("      [\n");
        text += QStringLiteral("  - trigger: last\n");
        QStringList shown;
        for (const auto &b : SyntaxTreeView::yamlBlocks(text))
            shown << QString::number(b.line) + QLatin1Char(' ') + b.text;
        QCOMPARE(shown, (QStringList{"1 trigger: first", "3003 trigger: last"}));
    }

    void fillsFromTheBoundMemo()
    {
        Pane p(QString::fromLatin1(Sample));
        // Four nodes with no wait, so binding a shown tree fills it at once.
        QCOMPARE(p.tree->topLevelItemCount(), 4);
        QCOMPARE(SyntaxTreeView::nodeLine(p.tree->topLevelItem(2)), 6);
        QVERIFY(!p.tree->isPlaceholder(p.tree->topLevelItem(0)));
    }

    void otherAnalyzersFindNothing()
    {
        Pane p(QString::fromLatin1(Sample));
        // The empty text becomes a single placeholder item when a fill finds no nodes.
        p.tree->setEmptyText(QStringLiteral("nothing here"));
        p.memo->setAnalyzer(LexerKind::Markdown, false);
        // refill() is called directly, so the check does not wait on any refill that switching the
        // analyzer might schedule.
        p.tree->refill();
        QCOMPARE(p.nodes(), QStringList{"nothing here"});
        QVERIFY(p.tree->showsPlaceholder());
        p.memo->setAnalyzer(LexerKind::None, false);
        p.tree->refill();
        QVERIFY(p.tree->showsPlaceholder());
    }

    void refillsAfterTextChanges()
    {
        // "matches:" alone has no blocks.
        Pane p(QStringLiteral("matches:\n"));
        p.tree->setEmptyText(QStringLiteral("none"));
        p.tree->refill();
        QCOMPARE(p.nodes(), QStringList{"none"});
        // The spy starts before the edit, so the refilled signal from that edit is caught.
        QSignalSpy refilled(p.tree, &SyntaxTreeView::refilled);
        p.memo->setCaret(1, 0);
        p.memo->insert(QStringLiteral("  - trigger: ':new'\n    replace: n\n"));
        // wait() spins the event loop for up to 2000 ms, giving the deferred refill its turn.
        QVERIFY(refilled.wait(2000));
        QCOMPARE(p.nodes(), QStringList{"trigger: ':new'"});

        // Without automatic synchronisation the tree stays as it is.
        p.tree->setAutoSync(false);
        // Earlier emissions are cleared, so the wait below looks only for a new one.
        refilled.clear();
        p.memo->setText(QString());
        QVERIFY(!refilled.wait(300));
        // With auto sync off, the tree keeps the old node though the memo is now empty.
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
        // A text change marks a refill pending even while the tree is hidden.
        QVERIFY(p.tree->refillPending());
        QTest::qWait(50); // longer than the refill delay
        QCOMPARE(refilled.count(), 0);
        QCOMPARE(p.nodes().size(), 4);
        // Showing the tree runs the pending refill at once, since the count is checked with no
        // wait.
        p.tree->show();
        QCOMPARE(refilled.count(), 1);
        QCOMPARE(p.nodes(), QStringList{"trigger: ':one'"});
        QVERIFY(!p.tree->refillPending());

        // Asked while hidden: the nodes of the text now; a second ask reads nothing.
        p.tree->hide();
        p.memo->setText(QString::fromLatin1(Sample));
        // While hidden, refillWhenNeeded only marks the refill pending.
        p.tree->refillWhenNeeded();
        QVERIFY(p.tree->refillPending());
        // ensureFilled reads the text now and clears the pending mark, so the second call below
        // emits nothing.
        p.tree->ensureFilled();
        QCOMPARE(p.nodes().size(), 4);
        QCOMPARE(refilled.count(), 2);
        p.tree->ensureFilled();
        QCOMPARE(refilled.count(), 2);

        // Shown: the refill runs at the next turn of the event loop, then nothing more.
        p.tree->show();
        p.memo->setText(QStringLiteral("matches:\n"));
        // While shown the refill is deferred, so right after the call the old four nodes are still
        // there.
        p.tree->refillWhenNeeded();
        QCOMPARE(p.nodes().size(), 4);
        // QTRY_COMPARE polls while running the event loop until the deferred refill emits.
        QTRY_COMPARE(refilled.count(), 3);
        // With no empty text set in this test, a text without blocks leaves the tree with no items
        // at all.
        QVERIFY(p.nodes().isEmpty());
        QVERIFY(!p.tree->refillPending());
        QTest::qWait(50);
        QCOMPARE(refilled.count(), 3);

        // Unbound before it ran: nothing runs.
        p.memo->setText(QString::fromLatin1(Sample));
        p.tree->refillWhenNeeded();
        // Unbinding drops the pending refill, so no refill runs and the empty tree stays.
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
        // A blank line belongs to the block before it.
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
        // Columns 1 differ from 0 and 2 above, so both calls are real caret moves.
        p.memo->setCaret(4, 1);
        p.memo->setCaret(line, 1);
        QCOMPARE(p.current(), selected);
    }

    void clickMovesTheCaret()
    {
        Pane p(QString::fromLatin1(Sample));
        // Waiting for exposure gives the rows real geometry, so the clicks hit them.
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
        // QTRY_VERIFY lets the event loop run until the memo has taken the focus.
        QTRY_VERIFY(p.memo->hasFocus());
    }

    void placeholderIsInert()
    {
        Pane p(QString::fromLatin1(Sample));
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // Showing a placeholder also unbinds the tree, as the null memo() shows.
        p.tree->showPlaceholder(QStringLiteral("Open a file"));
        QVERIFY(p.tree->memo() == nullptr);
        QVERIFY(p.tree->showsPlaceholder());
        p.memo->setCaret(5, 0);
        // Row 0 is now the placeholder item, and clicking it does nothing.
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, p.centre(0));
        QCOMPARE(p.memo->caretLine(), 5); // the caret stays
        // The placeholder item cannot be selected.
        QVERIFY(!(p.tree->topLevelItem(0)->flags() & Qt::ItemIsSelectable));
        // The unbound tree no longer follows the memo.
        p.memo->setText(QStringLiteral("matches:\n  - trigger: x\n"));
        // Longer than the refill delay, so a refill from the bound memo would have run by now.
        QTest::qWait(50);
        QCOMPARE(p.nodes(), QStringList{"Open a file"});
    }

    void sortByNameAndBack()
    {
        Pane p(QString::fromLatin1(Sample));
        // The name order puts the brace node last, after every node that starts with a letter.
        p.tree->setSortedByName(true);
        QCOMPARE(p.nodes(), (QStringList{"regex: 'a(?P<x>\\d)'", "trigger: ':b'", "triggers: [':c', ':cc']",
                                         "{ trigger: ':a', replace: ay }"}));
        // A refill while sorted stays sorted.
        p.memo->setText(QStringLiteral("matches:\n  - trigger: z\n  - trigger: a\n"));
        // Refilling while sorted keeps the name order.
        p.tree->refill();
        QCOMPARE(p.nodes(), (QStringList{"trigger: a", "trigger: z"}));
        p.tree->setSortedByName(false);
        // Turning sorting off brings back file order, z before a.
        QCOMPARE(p.nodes(), (QStringList{"trigger: z", "trigger: a"}));
    }

    void itemPainters()
    {
        // Each painter has its own selection colour, given here as RGB values; Plain has none, so
        // it returns an invalid QColor.
        QCOMPARE(SyntaxTreeView::selectionColor(SyntaxTreeView::ItemPainter::Dark), QColor(0xFF, 0xD7, 0x00));
        QCOMPARE(SyntaxTreeView::selectionColor(SyntaxTreeView::ItemPainter::Lite), QColor(0x46, 0x82, 0xB4));
        QVERIFY(!SyntaxTreeView::selectionColor(SyntaxTreeView::ItemPainter::Plain).isValid());

        // The selected node is drawn in the painter's colour: look for its pixels.
        Pane p(QString::fromLatin1(Sample));
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // A dark base and white text keep the background from matching the painter's colour.
        QPalette pal = p.tree->palette();
        pal.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2B));
        pal.setColor(QPalette::Text, Qt::white);
        p.tree->setPalette(pal);
        p.memo->setCaret(1, 0);
        for (auto painter : {SyntaxTreeView::ItemPainter::Dark, SyntaxTreeView::ItemPainter::Lite}) {
            p.tree->setItemPainter(painter);
            // Only the selected row's rect is grabbed, so a match must come from that node's
            // drawing.
            const QRect r = p.tree->visualItemRect(p.tree->topLevelItem(0));
            const QImage img = p.tree->viewport()->grab(r).toImage();
            const QColor want = SyntaxTreeView::selectionColor(painter);
            bool found = false;
            // The scan stops at the first pixel that exactly matches the wanted colour.
            for (int y = 0; y < img.height() && !found; ++y)
                for (int x = 0; x < img.width() && !found; ++x)
                    found = img.pixelColor(x, y) == want;
            QVERIFY2(found, "selected node not drawn in the painter's colour");
        }
    }
};

// QTEST_MAIN creates the application and runs every test slot; the included moc file gives the
// Q_OBJECT code for a class defined in this .cpp.
QTEST_MAIN(TestSyntaxTreeView)
#include "tst_syntaxtreeview.moc"
