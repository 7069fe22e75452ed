// The match blocks of a YAML text as the trigger tree lists them (SyntaxTreeView::yamlBlocks).
//
// A block is an item of the root mapping's `matches` sequence that holds a `trigger`, `triggers`
// or `regex` key (case ignored), whatever the order of its keys, in block or in flow style (also
// the items of a `matches: [...]` flow sequence). The text is read line by line as a YAML scanner
// reads it, but without building any nodes, so that a text in the middle of being typed still
// shows its matches: the structure comes from the indentation of the lines, and block scalars,
// quoted scalars over several lines and flow collections are passed over as wholes, so that a
// "- triggers:" line inside a value (a form's text, a block scalar, a nested list) is no match.
//
// A node's text is the line of its trigger key, trimmed, from the item's content on the item's
// first line (after its "- "); its line is that line, its start the item's first line.
#include "SyntaxTreeView.h"

#include "SyntaxMemo.h" // for the header's memo()

#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

class MatchBlockScanner
{
public:
    MatchBlockScanner(const char *text, qsizetype size) : d(text), n(size) {}

    QVector<SyntaxTreeView::Block> run()
    {
        qsizetype start = 0;
        while (start <= n) {
            qsizetype end = start;
            while (end < n && d[end] != '\n' && d[end] != '\r')
                ++end;
            ls = start;
            le = end;
            readLine();
            if (end >= n)
                break;
            // CR LF, LF and a lone CR each end one line.
            start = (d[end] == '\r' && end + 1 < n && d[end + 1] == '\n') ? end + 2 : end + 1;
            ++line;
        }
        return blocks;
    }

private:
    // What the following lines continue: nothing, a value passed over by its indentation (a
    // block scalar, a plain scalar), a quoted scalar or a flow collection.
    enum class Mode { Normal, Skip, Quoted, Flow };
    // What a flow collection is: a value passed over, a match item, or the `matches` sequence.
    enum class FlowKind { Value, Item, Sequence };
    // A mapping key found on the current line, and where its value starts.
    struct Entry
    {
        qsizetype keyFrom = -1, keyTo = -1, value = -1;
        bool isKey() const { return keyFrom >= 0; }
    };

    const char *d;
    qsizetype n;
    qsizetype ls = 0, le = 0; // the current line
    int line = 0;

    Mode mode = Mode::Normal;
    int skipOwner = -1; // Skip: lines indented deeper than this column belong to the value
    char quote = 0;     // Quoted: its quote character

    FlowKind flowKind = FlowKind::Value;
    int depth = 0;
    char flowQuote = 0;
    bool keyLevelIsMap = false; // the collection at the key depth is a mapping
    bool expectKey = false;     // at the key depth, at the start of an entry
    qsizetype candFrom = -1, candTo = -1; // a key candidate on the current line
    bool candQuoted = false;

    int rootIndent = -1; // column of the root mapping's keys (-1: no content yet)
    bool inMatches = false;
    int seqIndent = -1;   // column of the dashes of the `matches` items (-1: none yet)
    bool itemOpen = false;
    int itemLine = 0;
    int itemContentLine = 0;
    qsizetype itemContent = 0; // where the item's content starts on itemContentLine
    int itemKeyIndent = -1;    // column of its keys; -1: not known yet, -2: the item is no mapping
    bool itemFound = false;

    QVector<SyntaxTreeView::Block> blocks;

    int column(qsizetype p) const { return int(p - ls); }
    qsizetype skipBlanks(qsizetype p) const
    {
        while (p < le && isBlank(d[p]))
            ++p;
        return p;
    }
    bool isDash(qsizetype p) const { return p < le && d[p] == '-' && (p + 1 == le || isBlank(d[p + 1])); }
    bool isComment(qsizetype p) const { return p >= le || d[p] == '#'; }
    // Past anchors and tags (and the blanks after them).
    qsizetype skipProperties(qsizetype p) const
    {
        while (p < le && (d[p] == '&' || d[p] == '!')) {
            while (p < le && !isBlank(d[p]))
                ++p;
            p = skipBlanks(p);
        }
        return p;
    }
    // The closing quote of a quoted scalar whose text goes on at p on the current line; -1 when
    // it does not close on this line.
    qsizetype closeQuote(qsizetype p, char q) const
    {
        for (; p < le; ++p) {
            if (q == '\'') {
                if (d[p] == '\'') {
                    if (p + 1 < le && d[p + 1] == '\'') {
                        ++p;
                        continue;
                    }
                    return p;
                }
            } else if (d[p] == '\\') {
                ++p;
            } else if (d[p] == '"') {
                return p;
            }
        }
        return -1;
    }
    bool sameKey(qsizetype from, qsizetype to, const char *name, bool caseIgnored) const
    {
        const qsizetype len = qsizetype(std::strlen(name));
        if (to - from != len)
            return false;
        for (qsizetype i = 0; i < len; ++i) {
            char c = d[from + i];
            if (caseIgnored && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != name[i])
                return false;
        }
        return true;
    }
    bool isTriggerKey(qsizetype from, qsizetype to) const
    {
        return sameKey(from, to, "trigger", true) || sameKey(from, to, "triggers", true) ||
               sameKey(from, to, "regex", true);
    }

    void skipDeeperThan(int owner)
    {
        mode = Mode::Skip;
        skipOwner = owner;
    }

    void readLine()
    {
        const qsizetype p = skipBlanks(ls);
        const int col = column(p);
        const bool blank = p == le;
        switch (mode) {
        case Mode::Quoted:
            if (closeQuote(ls, quote) >= 0)
                mode = Mode::Normal; // what follows the closing quote adds no key
            return;
        case Mode::Flow:
            if (scanFlow(ls))
                mode = Mode::Normal;
            return;
        case Mode::Skip:
            if (blank || (col > skipOwner && !documentMarker(p)))
                return;
            mode = Mode::Normal;
            break;
        case Mode::Normal:
            break;
        }
        if (isComment(p))
            return;
        if (documentMarker(p)) {
            // A new document: its own root.
            rootIndent = -1;
            inMatches = false;
            seqIndent = -1;
            itemOpen = false;
            return;
        }
        if (rootIndent < 0) {
            if (col == 0 && d[p] == '%')
                return; // a directive
            rootIndent = col;
        }
        const bool dash = isDash(p);
        if (inMatches && dash && (seqIndent < 0 ? col >= rootIndent : col == seqIndent)) {
            seqIndent = col;
            beginItem(p);
            return;
        }
        if (col <= rootIndent) {
            // A key of the root mapping ends the matches list.
            inMatches = false;
            itemOpen = false;
            rootEntry(p, col, dash);
            return;
        }
        if (inMatches && seqIndent < 0)
            inMatches = false; // `matches` holds no sequence
        if (inMatches && itemOpen && col > seqIndent) {
            if (itemKeyIndent == -1) {
                itemContentAt(p);
                return;
            }
            if (col == itemKeyIndent && !dash) {
                itemKey(p, col);
                return;
            }
        }
        anyNode(p, col);
    }

    bool documentMarker(qsizetype p) const
    {
        if (p != ls || le - p < 3)
            return false;
        const bool start = d[p] == '-' && d[p + 1] == '-' && d[p + 2] == '-';
        const bool end = d[p] == '.' && d[p + 1] == '.' && d[p + 2] == '.';
        return (start || end) && (le - p == 3 || isBlank(d[p + 3]));
    }

    // The key of a mapping entry that starts at p, when the line holds one there.
    bool readKey(qsizetype p, Entry &e) const
    {
        if (p >= le)
            return false;
        const char c = d[p];
        if (c == '"' || c == '\'') {
            const qsizetype q = closeQuote(p + 1, c);
            if (q < 0)
                return false;
            const qsizetype r = skipBlanks(q + 1);
            if (r < le && d[r] == ':' && (r + 1 == le || isBlank(d[r + 1]))) {
                e.keyFrom = p + 1;
                e.keyTo = q;
                e.value = r + 1;
                return true;
            }
            return false;
        }
        for (qsizetype i = p; i < le; ++i) {
            if (d[i] == ':' && (i + 1 == le || isBlank(d[i + 1]))) {
                qsizetype to = i;
                while (to > p && isBlank(d[to - 1]))
                    --to;
                e.keyFrom = p;
                e.keyTo = to;
                e.value = i + 1;
                return true;
            }
            if (d[i] == '#' && i > p && isBlank(d[i - 1]))
                return false;
        }
        return false;
    }

    // Reads the node that starts at p (column col): a mapping entry, whose key it returns with
    // its value still to read, or a value, which it passes over (owner: the column the lines of
    // a scalar value are indented deeper than).
    Entry node(qsizetype p, int owner)
    {
        Entry e;
        p = skipProperties(p);
        if (isComment(p))
            return e;
        const char c = d[p];
        if (c == '{' || c == '[') {
            startFlow(p, FlowKind::Value);
            return e;
        }
        if (c == '|' || c == '>') {
            skipDeeperThan(owner);
            return e;
        }
        if (readKey(p, e))
            return e;
        if (c == '"' || c == '\'') {
            if (closeQuote(p + 1, c) < 0) {
                mode = Mode::Quoted;
                quote = c;
            }
            return e;
        }
        skipDeeperThan(owner); // a plain scalar, continued on deeper lines
        return e;
    }

    // Passes over the value of a key at column keyCol that starts at p.
    void value(qsizetype p, int keyCol, FlowKind kind = FlowKind::Value)
    {
        p = skipProperties(skipBlanks(p));
        if (isComment(p))
            return; // the value follows on the next lines
        const char c = d[p];
        if (c == '"' || c == '\'') {
            if (closeQuote(p + 1, c) < 0) {
                mode = Mode::Quoted;
                quote = c;
            }
        } else if (c == '{' || c == '[') {
            startFlow(p, kind == FlowKind::Sequence && c == '[' ? FlowKind::Sequence : FlowKind::Value);
        } else {
            skipDeeperThan(keyCol); // a block scalar, a plain scalar or an alias
        }
    }

    // A line that is no part of a match item's keys: its sequence dashes, then its node.
    void anyNode(qsizetype p, int col)
    {
        int owner = col - 1;
        while (isDash(p)) {
            owner = column(p);
            p = skipBlanks(p + 1);
            if (isComment(p))
                return;
        }
        const Entry e = node(p, owner);
        if (e.isKey())
            value(e.value, column(p));
    }

    void rootEntry(qsizetype p, int col, bool dash)
    {
        if (dash) {
            anyNode(p, col); // a root sequence holds no matches list
            return;
        }
        const Entry e = node(p, col - 1);
        if (!e.isKey())
            return;
        if (sameKey(e.keyFrom, e.keyTo, "matches", false)) {
            const qsizetype v = skipProperties(skipBlanks(e.value));
            if (isComment(v)) {
                inMatches = true;
                seqIndent = -1;
                itemOpen = false;
                return;
            }
            value(e.value, column(p), FlowKind::Sequence);
            return;
        }
        value(e.value, column(p));
    }

    void beginItem(qsizetype dashAt)
    {
        itemOpen = true;
        itemLine = line;
        itemFound = false;
        itemKeyIndent = -1;
        const qsizetype p = skipBlanks(dashAt + 1);
        if (isComment(p))
            return; // its content follows on the next lines
        itemContentAt(p);
    }

    // The first content of the item, at p.
    void itemContentAt(qsizetype p)
    {
        itemContentLine = line;
        itemContent = p;
        const qsizetype q = skipProperties(p);
        if (isComment(q))
            return; // anchors or tags alone: the content follows
        if (isDash(q)) {
            itemKeyIndent = -2; // a sequence
            anyNode(q, column(q));
            return;
        }
        if (d[q] == '{') {
            itemKeyIndent = -2;
            startFlow(q, FlowKind::Item);
            return;
        }
        const Entry e = node(q, seqIndent);
        if (!e.isKey()) {
            itemKeyIndent = -2; // a scalar or a flow sequence
            return;
        }
        itemKeyIndent = column(q);
        if (isTriggerKey(e.keyFrom, e.keyTo))
            addNode(p);
        value(e.value, itemKeyIndent);
    }

    // A line at the column of the item's keys.
    void itemKey(qsizetype p, int col)
    {
        const Entry e = node(p, col - 1);
        if (!e.isKey())
            return;
        if (isTriggerKey(e.keyFrom, e.keyTo))
            addNode(p);
        value(e.value, col);
    }

    // The node of the open item, with the current line's text from textFrom; one per item.
    void addNode(qsizetype textFrom)
    {
        if (itemFound)
            return;
        itemFound = true;
        const QString text = QString::fromUtf8(d + textFrom, le - textFrom).trimmed();
        if (!text.isEmpty())
            blocks.append(SyntaxTreeView::Block{line, text, itemLine});
    }

    void startFlow(qsizetype p, FlowKind kind)
    {
        flowKind = kind;
        depth = 0;
        flowQuote = 0;
        keyLevelIsMap = false;
        expectKey = false;
        if (!scanFlow(p))
            mode = Mode::Flow;
    }

    int keyDepth() const
    {
        return flowKind == FlowKind::Item ? 1 : flowKind == FlowKind::Sequence ? 2 : -1;
    }

    // Reads a flow collection from p to the end of the line; true when it closes there.
    bool scanFlow(qsizetype p)
    {
        candFrom = -1; // a key does not run over a line end
        for (qsizetype i = p; i < le; ++i) {
            const char c = d[i];
            if (flowQuote) {
                const qsizetype q = closeQuote(i, flowQuote);
                if (q < 0)
                    return false;
                flowQuote = 0;
                if (candFrom >= 0 && candQuoted)
                    candTo = q;
                i = q;
                continue;
            }
            const bool atKeys = depth == keyDepth() && keyLevelIsMap;
            switch (c) {
            case ' ':
            case '\t':
                continue;
            case '"':
            case '\'':
                flowQuote = c;
                candFrom = atKeys && expectKey ? i + 1 : -1;
                candQuoted = true;
                candTo = -1;
                expectKey = false;
                continue;
            case '{':
            case '[':
                if (flowKind == FlowKind::Sequence && depth == 1 && c == '{') {
                    itemOpen = true;
                    itemLine = itemContentLine = line;
                    itemContent = i;
                    itemFound = false;
                }
                ++depth;
                if (depth == keyDepth())
                    keyLevelIsMap = c == '{';
                expectKey = depth == keyDepth() && keyLevelIsMap;
                candFrom = -1;
                continue;
            case '}':
            case ']':
                --depth;
                expectKey = false;
                candFrom = -1;
                if (depth <= 0) {
                    depth = 0;
                    return true;
                }
                continue;
            case ',':
                expectKey = atKeys;
                candFrom = -1;
                continue;
            case ':':
                if (atKeys && candFrom >= 0) {
                    const bool ends = candQuoted ? candTo >= 0
                                                 : i + 1 >= le || isBlank(d[i + 1]) || std::strchr(",[]{}", d[i + 1]);
                    if (ends) {
                        qsizetype to = candQuoted ? candTo : i;
                        while (!candQuoted && to > candFrom && isBlank(d[to - 1]))
                            --to;
                        if (isTriggerKey(candFrom, to))
                            addNode(line == itemContentLine ? itemContent : skipBlanks(ls));
                        candFrom = -1;
                        continue;
                    }
                }
                break;
            case '#':
                if (i == ls || isBlank(d[i - 1]))
                    return false; // a comment to the end of the line
                break;
            default:
                break;
            }
            // Any other character is text of a plain scalar.
            if (atKeys && expectKey) {
                candFrom = i;
                candQuoted = false;
                candTo = -1;
            } else if (candQuoted && candTo >= 0) {
                candFrom = -1; // a quoted scalar followed by text is no key
            }
            expectKey = false;
        }
        return false;
    }
};

} // namespace

QVector<SyntaxTreeView::Block> SyntaxTreeView::yamlBlocks(const char *utf8, qsizetype size)
{
    return MatchBlockScanner(utf8, size).run();
}

QVector<SyntaxTreeView::Block> SyntaxTreeView::yamlBlocks(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return yamlBlocks(utf8.constData(), utf8.size());
}

QString SyntaxTreeView::yamlBlockText(const QString &line)
{
    const QVector<Block> blocks = yamlBlocks(QStringLiteral("matches:\n") + line);
    return !blocks.isEmpty() && blocks.first().line == 1 ? blocks.first().text : QString();
}
