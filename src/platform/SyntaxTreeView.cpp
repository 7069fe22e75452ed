#include "SyntaxTreeView.h"

#include "SyntaxMemo.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int LineRole = Qt::UserRole + 1;  // the line a click goes to
constexpr int StartRole = Qt::UserRole + 2; // the first line of the node's block
constexpr int PlaceholderLine = -1;

// Draws selected and focused nodes bold in the painter's colour, without the selection fill, so
// the colour alone marks the node (as on a dark tree, where a highlight would hide it).
class NodeDelegate : public QStyledItemDelegate
{
public:
    explicit NodeDelegate(SyntaxTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const SyntaxTreeView::ItemPainter mode = m_tree->itemPainter();
        const bool marked = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        if (mode == SyntaxTreeView::ItemPainter::Plain || !marked) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        opt.font.setBold(true);
        const QColor c = SyntaxTreeView::selectionColor(mode);
        opt.palette.setColor(QPalette::Text, c);
        opt.palette.setColor(QPalette::WindowText, c);
        QStyledItemDelegate::paint(painter, opt, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        opt.font.setBold(true); // room for the bold look of a marked node
        return QStyledItemDelegate::sizeHint(opt, index);
    }

private:
    SyntaxTreeView *m_tree;
};

// Sorts by text only when the tree is sorted; placeholders never move.
class NodeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int c = text(0).compare(other.text(0), Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        return SyntaxTreeView::nodeLine(this) < SyntaxTreeView::nodeLine(&other);
    }
};

} // namespace

SyntaxTreeView::SyntaxTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new NodeDelegate(this));
    m_refillTimer = new QTimer(this);
    m_refillTimer->setSingleShot(true);
    m_refillTimer->setInterval(250);
    connect(m_refillTimer, &QTimer::timeout, this, &SyntaxTreeView::refillIfShown);
    m_soonTimer = new QTimer(this);
    m_soonTimer->setSingleShot(true);
    m_soonTimer->setInterval(0);
    connect(m_soonTimer, &QTimer::timeout, this, &SyntaxTreeView::refillIfShown);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { nodeDoubleClicked(item); });
}

SyntaxTreeView::~SyntaxTreeView() = default;

void SyntaxTreeView::bindMemo(SyntaxMemo *memo)
{
    disconnect(m_textConn);
    disconnect(m_caretConn);
    m_refillTimer->stop();
    m_soonTimer->stop();
    m_stale = false;
    m_memo = memo;
    if (!memo)
        return;
    m_textConn = connect(memo, &QsciScintilla::textChanged, this, &SyntaxTreeView::memoTextChanged);
    m_caretConn = connect(memo, &SyntaxMemo::caretPosChanged, this, &SyntaxTreeView::memoCaretMoved);
    if (isVisible())
        refill();
    else
        m_stale = true;
}

void SyntaxTreeView::showPlaceholder(const QString &text)
{
    bindMemo(nullptr);
    clear();
    m_lines.clear();
    addPlaceholder(text);
}

void SyntaxTreeView::addPlaceholder(const QString &text)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, LineRole, PlaceholderLine);
    item->setFlags(Qt::ItemIsEnabled);
    addTopLevelItem(item);
}

bool SyntaxTreeView::isPlaceholder(const QTreeWidgetItem *item) const
{
    return item && nodeLine(item) < 0;
}

bool SyntaxTreeView::showsPlaceholder() const
{
    return topLevelItemCount() == 1 && isPlaceholder(topLevelItem(0));
}

void SyntaxTreeView::setAutoSync(bool on)
{
    m_autoSync = on;
    if (!on)
        m_refillTimer->stop();
}

void SyntaxTreeView::setRefillDelay(int ms)
{
    m_refillTimer->setInterval(std::max(0, ms));
}

void SyntaxTreeView::setSortedByName(bool on)
{
    m_sortedByName = on;
    if (on) {
        setSortingEnabled(true);
        sortItems(0, Qt::AscendingOrder);
    } else {
        setSortingEnabled(false);
        refillIfShown();
    }
}

void SyntaxTreeView::refillWhenNeeded()
{
    m_refillTimer->stop();
    if (!m_memo)
        return;
    if (isVisible()) {
        m_soonTimer->start();
    } else {
        m_soonTimer->stop();
        m_stale = true;
    }
}

void SyntaxTreeView::ensureFilled()
{
    if (refillPending())
        refill();
}

bool SyntaxTreeView::refillPending() const
{
    return m_memo && (m_stale || m_refillTimer->isActive() || m_soonTimer->isActive());
}

void SyntaxTreeView::refillIfShown()
{
    if (isVisible())
        refill();
    else if (m_memo)
        m_stale = true;
}

void SyntaxTreeView::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    if (m_stale)
        refill();
}

void SyntaxTreeView::refill()
{
    m_refillTimer->stop();
    m_soonTimer->stop();
    m_stale = false;
    if (!m_memo)
        return;
    QVector<Block> blocks;
    if (m_memo->analyzer() == LexerKind::Yaml) {
        const auto *buffer = reinterpret_cast<const char *>(
            m_memo->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        const auto length = qsizetype(m_memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        if (buffer)
            blocks = yamlBlocks(buffer, length);
    }
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    setUpdatesEnabled(false);
    setSortingEnabled(false);
    clear();
    m_lines.clear();
    m_lines.reserve(blocks.size());
    QList<QTreeWidgetItem *> items;
    items.reserve(blocks.size());
    for (const Block &b : blocks) {
        auto *item = new NodeItem(QStringList{b.text});
        const int start = b.start < 0 ? b.line : b.start;
        item->setData(0, LineRole, b.line);
        item->setData(0, StartRole, start);
        items.append(item);
        m_lines.append(start);
    }
    addTopLevelItems(items);
    const QString &none = m_memo->plainOnly() && !m_plainOnlyText.isEmpty() ? m_plainOnlyText : m_emptyText;
    if (items.isEmpty() && !none.isEmpty())
        addPlaceholder(none);
    if (m_sortedByName) {
        setSortingEnabled(true);
        sortItems(0, Qt::AscendingOrder);
    }
    if (m_autoSync)
        selectNodeForCaret();
    if (verticalScrollBar())
        verticalScrollBar()->setValue(scroll);
    setUpdatesEnabled(true);
    emit refilled();
}

int SyntaxTreeView::nodeLine(const QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    const QVariant v = item->data(0, LineRole);
    return v.isValid() ? v.toInt() : -1;
}

QTreeWidgetItem *SyntaxTreeView::nodeForLine(int line) const
{
    // m_lines is in file order, so the block that holds line is the last start at or before it.
    auto it = std::upper_bound(m_lines.cbegin(), m_lines.cend(), line);
    if (it == m_lines.cbegin())
        return nullptr;
    const int start = *(it - 1);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        const QVariant v = item->data(0, StartRole);
        if (v.isValid() && v.toInt() == start)
            return item;
    }
    return nullptr;
}

void SyntaxTreeView::setItemPainter(ItemPainter painter)
{
    m_painter = painter;
    viewport()->update();
}

QColor SyntaxTreeView::selectionColor(ItemPainter painter)
{
    switch (painter) {
    case ItemPainter::Dark:
        return QColor(0xFF, 0xD7, 0x00); // gold
    case ItemPainter::Lite:
        return QColor(0x46, 0x82, 0xB4); // steel blue
    case ItemPainter::Plain:
        break;
    }
    return QColor();
}

void SyntaxTreeView::memoTextChanged()
{
    if (!m_autoSync)
        return;
    if (isVisible())
        m_refillTimer->start();
    else
        m_stale = true;
}

void SyntaxTreeView::memoCaretMoved(int line, int column)
{
    Q_UNUSED(line);
    Q_UNUSED(column);
    if (m_autoSync && !refillPending())
        selectNodeForCaret();
}

void SyntaxTreeView::selectNodeForCaret()
{
    if (!m_memo)
        return;
    QTreeWidgetItem *item = nodeForLine(m_memo->caretLine());
    QSignalBlocker block(this);
    if (item) {
        setCurrentItem(item);
        scrollToItem(item);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    viewport()->update();
}

void SyntaxTreeView::nodeClicked(QTreeWidgetItem *item)
{
    const int line = nodeLine(item);
    if (line < 0 || !m_memo)
        return;
    m_memo->setCaret(line, 0);
    m_memo->ensureLineVisible(line);
}

void SyntaxTreeView::nodeDoubleClicked(QTreeWidgetItem *item)
{
    nodeClicked(item);
    if (nodeLine(item) >= 0 && m_memo)
        m_memo->setFocus();
}
