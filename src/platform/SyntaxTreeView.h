// A read-only tree of the blocks a syntax memo's analyzer finds in its text.
//
// Bound to a SyntaxMemo, the tree shows one top-level node per block. With the YAML analyzer a
// block is a match: an item of the root `matches` list that has a `trigger`, `triggers` or
// `regex` key (case ignored), whatever the order of its keys, block or flow items alike, also in
// a root flow mapping; lines inside values (block scalars, quoted texts, nested lists) start
// none, and a quote mark or bracket left open while typing hides no match below it
// (SyntaxTreeBlocks.cpp). A node's text is the line of that key without its indentation and,
// on the item's first line, its "- " (for example `trigger: ":hello"`), up to the end of a flow
// item that ends on that line; a key whose value starts on the next lines shows that value after
// it (a block list as `triggers: [":a", ":b"]`). The node remembers that line and the item's
// first line.
// Other analyzers, and a memo without one, find no blocks.
//
// While synchronised automatically the tree refills itself shortly after the memo's text changes
// and keeps the node of the block under the caret selected. A hidden tree does no such work: it
// notes that it is out of date and reads the text when it is shown (or asked for its nodes
// through ensureFilled()). A click on a node moves the memo's
// caret to the start of its line (the trigger's); a double click does so and gives the memo the
// focus. The node of the block that holds the caret (from the item's first line on) is selected.
//
// Placeholders are single nodes that stand for no block (no line, not selectable).
#pragma once

#include <QColor>
#include <QPointer>
#include <QTreeWidget>
#include <QVector>

class QTimer;
class SyntaxMemo;

class SyntaxTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // How selected or focused nodes are drawn: bold in gold on the dark theme, bold in steel blue
    // on the light one; Plain leaves the style's look.
    enum class ItemPainter { Plain, Dark, Lite };

    struct Block
    {
        int line = 0;   // 0-based line the node stands for (its trigger key's)
        QString text;   // the node's text
        int start = -1; // 0-based first line of the block (-1: line)
    };

    explicit SyntaxTreeView(QWidget *parent = nullptr);
    ~SyntaxTreeView() override;

    // Binds the tree to memo and fills it from the memo's text; nullptr unbinds (the tree keeps
    // its nodes until it is cleared).
    void bindMemo(SyntaxMemo *memo);
    SyntaxMemo *memo() const { return m_memo; }

    // Unbinds and leaves the single placeholder node text.
    void showPlaceholder(const QString &text);
    bool isPlaceholder(const QTreeWidgetItem *item) const;
    // Adds a placeholder node without unbinding.
    void addPlaceholder(const QString &text);
    // The placeholder a refill leaves when the memo holds no block (none when empty).
    void setEmptyText(const QString &text) { m_emptyText = text; }
    QString emptyText() const { return m_emptyText; }
    // The placeholder a refill leaves instead when the memo shows its text as plain text only
    // (a very large file): its blocks are not read, which is no sign that it holds none.
    void setPlainOnlyText(const QString &text) { m_plainOnlyText = text; }
    // True when the tree holds exactly one node and it is a placeholder.
    bool showsPlaceholder() const;

    // Refill on text changes and follow the caret (on by default).
    void setAutoSync(bool on);
    bool autoSync() const { return m_autoSync; }
    // Milliseconds between the last text change and the refill.
    void setRefillDelay(int ms);

    // true: nodes sorted by their text; false: sorting off and the tree refilled in file order.
    void setSortedByName(bool on);
    bool sortedByName() const { return m_sortedByName; }

    // Reads the bound memo's text again now (also cancels a pending refill).
    void refill();
    // Reads the bound memo's text once it is needed: at the next turn of the event loop while
    // the tree is shown, when it is next shown otherwise.
    void refillWhenNeeded();
    // Completes a pending refill now, so that the nodes are those of the memo's text (the one way
    // to read the tree right after its memo changed). Does nothing when the tree is up to date.
    void ensureFilled();
    // True while the nodes wait for a refill (requested, delayed after a text change, or hidden).
    bool refillPending() const;

    // The 0-based line a node stands for; -1 for a placeholder or no node.
    static int nodeLine(const QTreeWidgetItem *item);
    // The node of the block that holds line (the last block starting at or before it), or nullptr.
    QTreeWidgetItem *nodeForLine(int line) const;

    void setItemPainter(ItemPainter painter);
    ItemPainter itemPainter() const { return m_painter; }
    // The text colour of selected and focused nodes for a painter (invalid for Plain).
    static QColor selectionColor(ItemPainter painter);

    // The blocks of a YAML text, in file order.
    static QVector<Block> yamlBlocks(const QString &text);
    // The same for UTF-8 text (the memo's own buffer, read without a copy).
    static QVector<Block> yamlBlocks(const char *utf8, qsizetype size);
    // The node text of a line as the first line of an item of a file's `matches` list, or an
    // empty string when such an item starts no block.
    static QString yamlBlockText(const QString &line);
    // An item of a block list as the node shows it inside "[...]": as written, but a plain item
    // that holds a flow character ("x, y" is one trigger) in double quotes.
    static QString flowItemText(const QString &written);

signals:
    // The tree was refilled from the memo.
    void refilled();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refillIfShown();
    void memoTextChanged();
    void memoCaretMoved(int line, int column);
    void nodeClicked(QTreeWidgetItem *item);
    void nodeDoubleClicked(QTreeWidgetItem *item);
    void selectNodeForCaret();

    QPointer<SyntaxMemo> m_memo;
    QMetaObject::Connection m_textConn, m_caretConn;
    QTimer *m_refillTimer = nullptr; // the delay after a text change
    QTimer *m_soonTimer = nullptr;   // the next turn of the event loop
    bool m_stale = false;            // the text changed while the tree was hidden
    bool m_autoSync = true;
    bool m_sortedByName = false;
    ItemPainter m_painter = ItemPainter::Plain;
    QVector<int> m_lines; // block start lines in file order
    QString m_emptyText;
    QString m_plainOnlyText;
};
