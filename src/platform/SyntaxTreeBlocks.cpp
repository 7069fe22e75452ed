// The match blocks of a YAML text as the trigger tree lists them (SyntaxTreeView::yamlBlocks).
//
// A block is an item of the root mapping's `matches` sequence that holds a `trigger`, `triggers`
// or `regex` key (case ignored), whatever the order of its keys, in block or in flow style: the
// items of a `matches: [...]` flow sequence, and those of a root flow mapping
// (`{matches: [...]}`), count as well. The text is read line by line as a YAML scanner reads it,
// but without building any nodes, so that a text in the middle of being typed still shows its
// matches: the block structure comes from the indentation of the lines, and block scalars,
// quoted scalars over several lines and flow collections are passed over as wholes, so that a
// "- triggers:" line inside a value (a form's text, a block scalar, a nested list) is no match.
//
// As in YAML, a quote mark starts a quoted scalar only where a scalar starts (`don't`, `5' 10"`
// and `a"b` are plain scalars, in flow collections too) and "#" starts a comment only at the
// start of a line or after a blank.
//
// Half-typed text: a quoted scalar or a flow collection that goes on past the end of its line
// reaches only as far as it could in a valid file. When what follows shows that it cannot be
// one (it is never closed, a document marker or a block entry "- " stands inside it, text
// follows its closing quote or bracket, an escape that YAML has not, two nodes without a comma,
// a key over lines), the text is read again from that line on as if the quoted scalar or
// collection ended there, so that an open quote or "[" while the user types hides no match
// below it.
//
// A node's text is the line of its trigger key, trimmed, from the item's content on the item's
// first line (after its "- "); a flow item that ends on that line ends its text. A trigger key
// whose value starts on the next lines shows that value after the key: the items of a block
// list as "[a, b]", anything else by its first line. Its line is the key's line, its start the
// item's first line.
#include "SyntaxTreeView.h"

#include "SyntaxMemo.h" // for the header's memo()

#include <QSet>

#include <cstring>
#include <utility>
#include <vector>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isFlowIndicator(char c)
{
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

class MatchBlockScanner
{
public:
    MatchBlockScanner(const char *text, qsizetype size) : d(text), n(size) {}

    QVector<SyntaxTreeView::Block> run()
    {
        qsizetype start = 0;
        for (;;) {
            qsizetype end = start;
            while (end < n && d[end] != '\n' && d[end] != '\r')
                ++end;
            ls = start;
            le = end;
            lastLine = qMax(lastLine, line);
            // Only a line with a quote mark or a bracket can open what may need reading again.
            const bool mayOpen = mayOpenConstruct();
            if (mayOpen)
                lineStart = Snapshot{st, start, line, blocks.size(), qsizetype(pieces.size())};
            readLine();
            if (failAt < 0)
                endLine(mayOpen);
            if (failAt < 0 && end >= n)
                atEnd();
            if (failAt >= 0 && readAgain(start))
                continue;
            if (failAt >= 0) {
                failAt = -1;
                endLine(mayOpen);
            }
            if (end >= n)
                break;
            // CR LF, LF and a lone CR each end one line.
            start = (d[end] == '\r' && end + 1 < n && d[end + 1] == '\n') ? end + 2 : end + 1;
            ++line;
        }
        finishCollect();
        return blocks;
    }

private:
    // What the following lines continue: nothing, a value passed over by its indentation (a
    // block scalar, a plain scalar), a quoted scalar in block context or a flow collection.
    enum class Mode { Normal, Skip, Quoted, Flow };
    // What a flow collection is: a value passed over, the root mapping, the `matches` sequence,
    // or a match item.
    enum class Role { Value, Root, Seq, Item };
    // Where a flow collection stands: at the start of an entry, in a plain scalar, after a
    // complete node, after the ":" of an entry (its value to come).
    enum class Phase { Start, Plain, After, Colon };

    struct Frame
    {
        char close = ']';
        Role role = Role::Value;
        Phase phase = Phase::Start;
        bool keyPos = true;       // the node at hand may be a key
        bool explicitKey = false; // after "? "
        bool wantMatches = false; // Root: the value at hand is that of `matches`
        bool pair = false;        // Seq: a one-pair mapping item is open
        int line = 0;             // the line it opened on
        int nodeLine = 0;         // the line the node at hand started on
        int quoteLine = -1;       // that node is a quoted scalar that started on this line
    };
    static constexpr int MaxFrames = 16;

    // A key on the current line: where its text is, and where its value starts.
    struct Entry
    {
        qsizetype keyFrom = -1, keyTo = -1, value = -1;
        bool isKey() const { return keyFrom >= 0; }
    };

    // Everything a second reading from a line on starts from (trivially copyable).
    struct State
    {
        Mode mode = Mode::Normal;
        int skipOwner = -1; // Skip: lines indented deeper than this column belong to the value
        char quote = 0;     // Quoted, or a quoted scalar inside a flow collection: its quote mark
        int quoteLine = -1; // the line it started on

        Frame frames[MaxFrames];
        int depth = 0;      // frames in use
        int overflow = 0;   // collections nested deeper than MaxFrames
        qsizetype candFrom = -1, candTo = -1; // a key candidate of the top frame on this line

        int rootIndent = -1; // column of the root mapping's keys (-1: no content yet)
        bool inMatches = false;
        int seqIndent = -1;  // column of the dashes of the `matches` items (-1: none yet)
        bool itemOpen = false;
        int itemLine = 0;
        int itemContentLine = 0;
        qsizetype itemContent = 0; // where the item's content starts on itemContentLine
        int itemKeyIndent = -1;    // column of its keys; -1: not known yet, -2: the item is no mapping
        bool itemFound = false;

        // A flow item's node whose text ends where the item does, when that is on textLine.
        int textBlock = -1;
        int textLine = -1;
        qsizetype textFrom = 0;
        int textDepth = 0; // the depth of the frame whose end ends the text

        // A trigger key whose value starts on the next lines: its node's text gathers it.
        int collectBlock = -1;
        int collectKeyCol = -1;
        int collectItemCol = -1; // the dashes of a block list under it (-1: none yet)
        bool collectList = false;
        qsizetype collectFrom = 0, collectTo = 0; // the key, with its ":"
        qsizetype piecesFrom = 0;                 // its pieces in `pieces`
    };

    struct Snapshot
    {
        State state;
        qsizetype start = 0;
        int line = 0;
        qsizetype blocks = 0;
        qsizetype pieces = 0;
    };

    const char *d;
    qsizetype n;
    qsizetype ls = 0, le = 0; // the current line
    int line = 0;
    int lastLine = 0; // the furthest line read

    State st;
    Snapshot lineStart;
    std::vector<Snapshot> open; // the lines of constructs still open past their line's end
    QSet<int> cutLines;         // lines read again: what opens on them ends with them
    bool cutAll = false;        // after too much reading again, every line is such a line
    int failAt = -1;            // the line of the construct that cannot be what it looked like
    qsizetype readAgainLines = 0;

    QVector<SyntaxTreeView::Block> blocks;
    std::vector<std::pair<qsizetype, qsizetype>> pieces; // the gathered values' texts

    int column(qsizetype p) const { return int(p - ls); }
    qsizetype skipBlanks(qsizetype p) const
    {
        while (p < le && isBlank(d[p]))
            ++p;
        return p;
    }
    bool isDash(qsizetype p) const { return p < le && d[p] == '-' && (p + 1 == le || isBlank(d[p + 1])); }
    bool isComment(qsizetype p) const { return p >= le || d[p] == '#'; }
    bool mayOpenConstruct() const
    {
        for (qsizetype p = ls; p < le; ++p) {
            const char c = d[p];
            if (c == '\'' || c == '"' || c == '[' || c == '{')
                return true;
        }
        return false;
    }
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
    // it does not close on this line. With judge, an escape that YAML has not is a sign that
    // the quoted scalar begun at quoteLine is none.
    qsizetype closeQuote(qsizetype p, char q, bool judge = false, int quoteLine = -1)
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
                if (judge && p + 1 < le && !std::strchr("0abt\tnvfre \"/\\N_LPxuU", d[p + 1]))
                    fail(quoteLine);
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

    // ---- reading again ------------------------------------------------------------------------

    // A sign that the construct begun at openLine cannot be what it looked like; one that began
    // on this line is left as it is (nothing below it is hidden by it).
    void fail(int openLine)
    {
        if (failAt < 0 && openLine >= 0 && openLine < line)
            failAt = openLine;
    }

    // The innermost construct still open, by the line it began on (-1: none).
    int innermostOpenLine() const
    {
        if (st.quote && (st.mode == Mode::Quoted || st.mode == Mode::Flow))
            return st.quoteLine;
        if (st.mode == Mode::Flow && st.depth > 0)
            return st.frames[st.depth - 1].line;
        return -1;
    }
    bool opensOnLine(int l) const
    {
        if ((st.mode == Mode::Quoted || st.mode == Mode::Flow) && st.quote && st.quoteLine == l)
            return true;
        if (st.mode != Mode::Flow)
            return false;
        // A collection, or a quoted scalar over lines whose following text is still to come.
        for (int i = 0; i < st.depth; ++i)
            if (st.frames[i].line == l || st.frames[i].quoteLine == l)
                return true;
        return false;
    }

    // After a line: what opened on it and goes on is remembered, or ended with it on a line read
    // again; what closed is forgotten.
    void endLine(bool mayOpen)
    {
        if (st.textBlock >= 0 && st.textLine == line)
            setFlowText(le);
        if (opensOnLine(line)) {
            if (cutAll || cutLines.contains(line))
                cutOpenedHere();
            else if (mayOpen)
                open.push_back(lineStart);
        }
        while (!open.empty() && !opensOnLine(open.back().line))
            open.pop_back();
    }

    // Ends whatever opened on the current line: a quoted scalar, the collections begun here.
    void cutOpenedHere()
    {
        if (st.quote && st.quoteLine == line) {
            st.quote = 0;
            if (st.mode == Mode::Quoted)
                st.mode = Mode::Normal;
            else if (st.depth > 0)
                st.frames[st.depth - 1].phase = Phase::After;
        }
        if (st.mode != Mode::Flow)
            return;
        for (int i = 0; i < st.depth; ++i)
            if (st.frames[i].quoteLine == line)
                st.frames[i].quoteLine = -1;
        while (st.depth > 0 && st.frames[st.depth - 1].line == line) {
            if (st.frames[st.depth - 1].role == Role::Item)
                st.itemOpen = false;
            st.overflow = 0;
            popFrame();
        }
        if (st.depth == 0) {
            st.mode = Mode::Normal;
            return;
        }
        // What encloses it goes on as if a "," had followed.
        Frame &f = st.frames[st.depth - 1];
        f.phase = Phase::Start;
        f.keyPos = true;
        f.explicitKey = false;
        f.pair = false;
        f.quoteLine = -1;
        st.candFrom = -1;
    }

    // At the end of the text: a construct begun on an earlier line and never closed is none.
    void atEnd()
    {
        if (st.mode != Mode::Quoted && st.mode != Mode::Flow)
            return;
        if (st.quote && st.quoteLine < line) {
            fail(st.quoteLine);
            return;
        }
        for (int i = st.depth - 1; i >= 0 && st.mode == Mode::Flow; --i) {
            if (st.frames[i].line < line) {
                fail(st.frames[i].line);
                return;
            }
        }
    }

    // Goes back to the start of the failed construct's line, which is then read with whatever
    // opens on it ending with it; start := that line's start.
    bool readAgain(qsizetype &start)
    {
        readAgainLines += lastLine - failAt + 1;
        if (!cutAll && !open.empty() && readAgainLines > 4 * qsizetype(lastLine + 1) + 256) {
            // Reading again may not make the reading quadratic: from the first construct still
            // open on, nothing goes on past its line.
            cutAll = true;
            failAt = open.front().line;
        }
        while (!open.empty() && open.back().line > failAt)
            open.pop_back();
        // The construct was open past its line's end, so its line was remembered.
        if (open.empty() || open.back().line != failAt)
            return false;
        const Snapshot s = open.back();
        open.pop_back();
        cutLines.insert(s.line);
        st = s.state;
        line = s.line;
        blocks.resize(s.blocks);
        pieces.resize(std::size_t(s.pieces));
        failAt = -1;
        start = s.start;
        return true;
    }

    // ---- block context ------------------------------------------------------------------------

    void skipDeeperThan(int owner)
    {
        st.mode = Mode::Skip;
        st.skipOwner = owner;
    }

    void readLine()
    {
        const qsizetype p = skipBlanks(ls);
        const int col = column(p);
        const bool blank = p == le;
        switch (st.mode) {
        case Mode::Quoted: {
            if (documentMarker(ls)) {
                fail(st.quoteLine);
                return;
            }
            const qsizetype q = closeQuote(ls, st.quote, st.quoteLine < line, st.quoteLine);
            if (q < 0)
                return;
            // Only a comment may follow a quoted scalar over lines (no key runs over lines).
            const qsizetype r = skipBlanks(q + 1);
            if (r < le && d[r] != '#')
                fail(st.quoteLine);
            st.quote = 0;
            st.mode = Mode::Normal;
            return;
        }
        case Mode::Flow: {
            if (documentMarker(ls)) {
                fail(innermostOpenLine());
                return;
            }
            const int outer = st.frames[0].line;
            const qsizetype q = scanFlow(ls);
            if (st.mode != Mode::Flow) {
                // Only a comment may follow a collection over lines.
                const qsizetype r = skipBlanks(q);
                if (r < le && d[r] != '#')
                    fail(outer);
            }
            return;
        }
        case Mode::Skip:
            if (blank || (col > st.skipOwner && !documentMarker(p)))
                return;
            st.mode = Mode::Normal;
            break;
        case Mode::Normal:
            break;
        }
        if (isComment(p))
            return;
        if (st.collectBlock >= 0 && !collect(p, col))
            finishCollect();
        if (documentMarker(p)) {
            // A new document: its own root.
            finishCollect();
            st.rootIndent = -1;
            st.inMatches = false;
            st.seqIndent = -1;
            st.itemOpen = false;
            return;
        }
        if (st.rootIndent < 0) {
            if (col == 0 && d[p] == '%')
                return; // a directive
            st.rootIndent = col;
            const qsizetype q = skipProperties(p);
            if (q < le && d[q] == '{') {
                startFlow(q, Role::Root, '}');
                return;
            }
        }
        const bool dash = isDash(p);
        if (st.inMatches && dash && (st.seqIndent < 0 ? col >= st.rootIndent : col == st.seqIndent)) {
            st.seqIndent = col;
            beginItem(p);
            return;
        }
        if (col <= st.rootIndent) {
            // A key of the root mapping ends the matches list.
            st.inMatches = false;
            st.itemOpen = false;
            rootEntry(p, col, dash);
            return;
        }
        if (st.inMatches && st.seqIndent < 0) {
            st.inMatches = false; // `matches` holds no block sequence
            const qsizetype q = skipProperties(p);
            if (q < le && d[q] == '[') {
                startFlow(q, Role::Seq, ']');
                return;
            }
        }
        if (st.inMatches && st.itemOpen && col > st.seqIndent) {
            if (st.itemKeyIndent == -1) {
                itemContentAt(p);
                return;
            }
            if (col == st.itemKeyIndent && !dash) {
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
    bool readKey(qsizetype p, Entry &e)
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

    // A quoted scalar that starts at p: passed over, or followed onto the next lines.
    void quoted(qsizetype p)
    {
        if (closeQuote(p + 1, d[p]) < 0) {
            st.mode = Mode::Quoted;
            st.quote = d[p];
            st.quoteLine = line;
        }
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
            startFlow(p, Role::Value, c == '{' ? '}' : ']');
            return e;
        }
        if (c == '|' || c == '>') {
            skipDeeperThan(owner);
            return e;
        }
        if (readKey(p, e))
            return e;
        if (c == '"' || c == '\'') {
            quoted(p);
            return e;
        }
        skipDeeperThan(owner); // a plain scalar, continued on deeper lines
        return e;
    }

    // Passes over the value of a key at column keyCol that starts at p.
    void value(qsizetype p, int keyCol, Role role = Role::Value)
    {
        p = skipProperties(skipBlanks(p));
        if (isComment(p))
            return; // the value follows on the next lines
        const char c = d[p];
        if (c == '"' || c == '\'')
            quoted(p);
        else if (c == '{' || c == '[')
            startFlow(p, role == Role::Seq && c == '[' ? Role::Seq : Role::Value, c == '{' ? '}' : ']');
        else
            skipDeeperThan(keyCol); // a block scalar, a plain scalar or an alias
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
                st.inMatches = true;
                st.seqIndent = -1;
                st.itemOpen = false;
                return;
            }
            value(e.value, column(p), Role::Seq);
            return;
        }
        value(e.value, column(p));
    }

    void beginItem(qsizetype dashAt)
    {
        finishCollect();
        st.itemOpen = true;
        st.itemLine = line;
        st.itemFound = false;
        st.itemKeyIndent = -1;
        const qsizetype p = skipBlanks(dashAt + 1);
        if (isComment(p))
            return; // its content follows on the next lines
        itemContentAt(p);
    }

    // The first content of the item, at p.
    void itemContentAt(qsizetype p)
    {
        st.itemContentLine = line;
        st.itemContent = p;
        const qsizetype q = skipProperties(p);
        if (isComment(q))
            return; // anchors or tags alone: the content follows
        if (isDash(q)) {
            st.itemKeyIndent = -2; // a sequence
            anyNode(q, column(q));
            return;
        }
        if (d[q] == '{') {
            st.itemKeyIndent = -2;
            startFlow(q, Role::Item, '}');
            return;
        }
        const Entry e = node(q, st.seqIndent);
        if (!e.isKey()) {
            st.itemKeyIndent = -2; // a scalar or a flow sequence
            return;
        }
        st.itemKeyIndent = column(q);
        blockKey(p, e, st.itemKeyIndent);
    }

    // A line at the column of the item's keys.
    void itemKey(qsizetype p, int col)
    {
        const Entry e = node(p, col - 1);
        if (e.isKey())
            blockKey(p, e, col);
    }

    // A key of a block match item, its node's text from textFrom on.
    void blockKey(qsizetype textFrom, const Entry &e, int col)
    {
        if (isTriggerKey(e.keyFrom, e.keyTo) && !st.itemFound) {
            const qsizetype v = skipProperties(skipBlanks(e.value));
            if (isComment(v)) {
                // The value follows on the next lines: the node shows it after the key.
                addNode(textFrom, e.value);
                st.collectBlock = int(blocks.size()) - 1;
                st.collectKeyCol = col;
                st.collectItemCol = -1;
                st.collectList = false;
                st.collectFrom = textFrom;
                st.collectTo = e.value;
                st.piecesFrom = qsizetype(pieces.size());
            } else {
                addNode(textFrom, le);
            }
        }
        value(e.value, col);
    }

    // The node of the open item, with the current line's text from textFrom to textTo; one per
    // item.
    void addNode(qsizetype textFrom, qsizetype textTo)
    {
        if (st.itemFound)
            return;
        st.itemFound = true;
        blocks.append(SyntaxTreeView::Block{line, text(textFrom, textTo), st.itemLine});
    }
    QString text(qsizetype from, qsizetype to) const
    {
        return QString::fromUtf8(d + from, to - from).trimmed();
    }

    // Where the scalar or collection at p ends on this line, without a comment after it.
    qsizetype valueEnd(qsizetype p)
    {
        qsizetype e = p;
        if (p < le && (d[p] == '"' || d[p] == '\'')) {
            const qsizetype q = closeQuote(p + 1, d[p]);
            e = q < 0 ? le : q + 1;
        } else {
            while (e < le && !(d[e] == '#' && e > p && isBlank(d[e - 1])))
                ++e;
        }
        while (e > p && isBlank(d[e - 1]))
            --e;
        return e;
    }

    // A line after a trigger key whose value starts on the next lines; false when the line is
    // no part of that value.
    bool collect(qsizetype p, int col)
    {
        const bool dash = isDash(p);
        if (col < st.collectKeyCol || (col == st.collectKeyCol && !dash))
            return false;
        if (dash) {
            if (st.collectItemCol < 0 && !st.collectList && pieces.size() == std::size_t(st.piecesFrom)) {
                st.collectItemCol = col;
                st.collectList = true;
            }
            if (st.collectList && col == st.collectItemCol) {
                const qsizetype v = skipBlanks(p + 1);
                pieces.emplace_back(v, valueEnd(v));
            }
            return true;
        }
        if (st.collectList)
            return col > st.collectItemCol;
        // Another value: its first line.
        pieces.emplace_back(p, valueEnd(p));
        setCollectText();
        st.collectBlock = -1;
        return true;
    }

    void setCollectText()
    {
        if (st.collectBlock < 0 || st.collectBlock >= blocks.size())
            return;
        QString t = text(st.collectFrom, st.collectTo);
        QStringList items;
        for (std::size_t i = std::size_t(st.piecesFrom); i < pieces.size(); ++i)
            items << (st.collectList ? SyntaxTreeView::flowItemText(text(pieces[i].first, pieces[i].second))
                                     : text(pieces[i].first, pieces[i].second));
        if (st.collectList)
            t += QStringLiteral(" [") + items.join(QStringLiteral(", ")) + QLatin1Char(']');
        else if (!items.isEmpty())
            t += QLatin1Char(' ') + items.first();
        blocks[st.collectBlock].text = t;
    }

    void finishCollect()
    {
        if (st.collectBlock < 0)
            return;
        setCollectText();
        st.collectBlock = -1;
    }

    // ---- flow context -------------------------------------------------------------------------

    void startFlow(qsizetype p, Role role, char close)
    {
        finishCollect();
        st.mode = Mode::Flow;
        st.depth = 0;
        st.overflow = 0;
        st.quote = 0;
        pushFrame(p, role, close);
        scanFlow(p + 1);
    }

    void pushFrame(qsizetype p, Role role, char close)
    {
        if (st.depth == MaxFrames) {
            ++st.overflow;
            return;
        }
        Frame &f = st.frames[st.depth++];
        f = Frame{};
        f.close = close;
        f.role = role;
        f.keyPos = true;
        f.line = line;
        f.nodeLine = line;
        st.candFrom = -1;
        if (role == Role::Item && st.depth > 1) {
            // An item of a flow `matches` sequence.
            st.itemOpen = true;
            st.itemLine = st.itemContentLine = line;
            st.itemContent = p;
            st.itemFound = false;
        }
    }

    void popFrame()
    {
        if (st.overflow > 0) {
            --st.overflow;
            return;
        }
        --st.depth;
        st.candFrom = -1;
    }

    // The role of a collection that opens with c in the top frame.
    Role childRole(char c) const
    {
        const Frame &f = st.frames[st.depth - 1];
        if (st.overflow > 0)
            return Role::Value;
        if (f.role == Role::Root && f.phase == Phase::Colon && f.wantMatches && c == '[')
            return Role::Seq;
        if (f.role == Role::Seq && f.phase == Phase::Start && c == '{')
            return Role::Item;
        return Role::Value;
    }

    // A node of a flow match item (or of a one-pair item) with text from `from`, ended by the
    // end of the frame at the current depth when that is on this line.
    void addFlowNode(qsizetype from)
    {
        if (st.itemFound)
            return;
        st.itemFound = true;
        blocks.append(SyntaxTreeView::Block{line, QString(), st.itemLine});
        st.textBlock = int(blocks.size()) - 1;
        st.textLine = line;
        st.textFrom = from;
        st.textDepth = st.depth;
    }
    void setFlowText(qsizetype to)
    {
        if (st.textBlock >= 0 && st.textBlock < blocks.size())
            blocks[st.textBlock].text = text(st.textFrom, to);
        st.textBlock = -1;
    }

    // A key of the top frame, [from, to).
    void flowKey(Frame &f, qsizetype from, qsizetype to)
    {
        switch (f.role) {
        case Role::Root:
            f.wantMatches = sameKey(from, to, "matches", false);
            break;
        case Role::Item:
            if (isTriggerKey(from, to))
                addFlowNode(line == st.itemContentLine ? st.itemContent : skipBlanks(ls));
            break;
        case Role::Seq:
            // A one-pair mapping as an item: `[trigger: x, ...]`.
            f.pair = true;
            st.itemOpen = true;
            st.itemLine = st.itemContentLine = line;
            st.itemContent = from - (from > ls && (d[from - 1] == '"' || d[from - 1] == '\'') ? 1 : 0);
            st.itemFound = false;
            if (isTriggerKey(from, to))
                addFlowNode(st.itemContent);
            break;
        case Role::Value:
            break;
        }
    }

    // A ":" value indicator at i in the top frame.
    void flowColon(Frame &f)
    {
        if (f.phase == Phase::Start) {
            f.phase = Phase::Colon; // an empty key
            f.keyPos = false;
            return;
        }
        if (f.phase == Phase::Colon)
            return;
        if (!f.keyPos) {
            fail(f.quoteLine >= 0 ? f.quoteLine : f.line); // a value followed by ":"
            return;
        }
        if (f.nodeLine < line && !f.explicitKey)
            fail(f.quoteLine >= 0 ? f.quoteLine : f.line); // an implicit key over lines
        if (st.candFrom >= 0 && st.candTo >= st.candFrom && st.overflow == 0)
            flowKey(f, st.candFrom, st.candTo);
        st.candFrom = -1;
        f.phase = Phase::Colon;
        f.keyPos = false;
        f.quoteLine = -1;
    }

    // A node starts at i in the top frame: notes where, and whether it may be a key.
    void beginNode(Frame &f, qsizetype i, Phase phase)
    {
        f.nodeLine = line;
        f.quoteLine = -1;
        st.candFrom = f.keyPos ? i : -1;
        st.candTo = i;
        f.phase = phase;
    }

    // Text where a node has ended and a "," or the end of the collection must come.
    void textAfterNode(const Frame &f)
    {
        fail(f.quoteLine >= 0 ? f.quoteLine : f.line);
    }

    // Reads flow content from p to the end of the line; returns where the outermost collection
    // closed (the mode is then no longer Flow), or the line's end.
    qsizetype scanFlow(qsizetype p)
    {
        if (st.depth > 0 && st.frames[st.depth - 1].phase != Phase::Plain)
            st.candFrom = -1; // a key does not run over a line end
        for (qsizetype i = p; i < le; ++i) {
            if (failAt >= 0)
                return le;
            if (st.depth == 0)
                return i;
            Frame &f = st.frames[st.depth - 1];
            if (st.quote) {
                const qsizetype q = closeQuote(i, st.quote, st.quoteLine < line, st.quoteLine);
                if (q < 0)
                    return le;
                st.quote = 0;
                if (st.candFrom >= 0)
                    st.candTo = q;
                f.phase = Phase::After;
                f.quoteLine = st.quoteLine < line ? st.quoteLine : -1;
                i = q;
                continue;
            }
            const char c = d[i];
            const bool atNode = f.phase == Phase::Start || f.phase == Phase::Colon;
            const bool blankNext = i + 1 >= le || isBlank(d[i + 1]);
            if (isBlank(c))
                continue;
            if (c == '#' && (i == ls || isBlank(d[i - 1]))) {
                if (f.phase == Phase::Plain)
                    f.phase = Phase::After; // a comment ends a plain scalar
                return le;
            }
            switch (c) {
            case ',':
                if (f.phase == Phase::Start)
                    fail(f.line); // no node before the ","
                if (f.pair)
                    endPair(f, i);
                f.phase = Phase::Start;
                f.keyPos = true;
                f.explicitKey = false;
                f.quoteLine = -1;
                st.candFrom = -1;
                continue;
            case ':':
                // A value indicator when followed by a blank or a flow indicator, or after a
                // quoted key (JSON-like); otherwise part of a plain scalar.
                if (blankNext || isFlowIndicator(d[i + 1]) || f.phase == Phase::After || atNode) {
                    if (atNode && !blankNext && !isFlowIndicator(d[i + 1]))
                        break; // a plain scalar that starts with ":"
                    flowColon(f);
                    continue;
                }
                break;
            case '[':
            case '{': {
                if (f.phase == Phase::Plain || f.phase == Phase::After)
                    textAfterNode(f);
                const Role role = childRole(c);
                f.phase = Phase::After; // once closed
                f.nodeLine = line;
                f.quoteLine = -1;
                pushFrame(i, role, c == '{' ? '}' : ']');
                continue;
            }
            case ']':
            case '}': {
                if (st.overflow == 0 && c != f.close)
                    fail(f.line); // the other bracket
                if (st.overflow == 0 && f.pair)
                    endPair(f, i);
                if (st.overflow == 0 && st.textBlock >= 0 && st.textLine == line && st.textDepth == st.depth &&
                    f.role == Role::Item)
                    setFlowText(i + 1);
                const bool item = st.overflow == 0 && f.role == Role::Item;
                popFrame();
                if (item)
                    st.itemOpen = false;
                if (st.depth == 0) {
                    st.mode = Mode::Normal;
                    return i + 1;
                }
                Frame &parent = st.frames[st.depth - 1];
                parent.phase = Phase::After;
                if (parent.role == Role::Root)
                    parent.wantMatches = false;
                st.candFrom = -1;
                continue;
            }
            case '\'':
            case '"':
                if (atNode) {
                    beginNode(f, i + 1, Phase::After);
                    st.quote = c;
                    st.quoteLine = line;
                    continue;
                }
                if (f.phase == Phase::After)
                    textAfterNode(f);
                break; // inside a plain scalar
            case '-':
                if (atNode && blankNext)
                    fail(f.line); // a block entry inside a flow collection
                break;
            case '?':
                if (f.phase == Phase::Start && blankNext) {
                    f.explicitKey = true;
                    continue;
                }
                break;
            case '|':
            case '>':
            case '@':
            case '`':
            case '%':
                if (atNode)
                    fail(f.line); // no node starts so in a flow collection
                break;
            case '&':
            case '!':
            case '*':
                if (atNode) {
                    // An anchor, tag or alias: its name runs to a blank or a flow indicator.
                    while (i + 1 < le && !isBlank(d[i + 1]) && !isFlowIndicator(d[i + 1]))
                        ++i;
                    if (c == '*')
                        beginNode(f, i, Phase::After);
                    continue;
                }
                break;
            default:
                break;
            }
            // Any other character is text of a plain scalar.
            if (atNode) {
                beginNode(f, i, Phase::Plain);
            } else if (f.phase == Phase::After) {
                textAfterNode(f);
                f.phase = Phase::Plain;
            }
            if (st.candFrom >= 0 && f.nodeLine == line)
                st.candTo = i + 1;
            else
                st.candFrom = -1;
        }
        return le;
    }

    // The end of a one-pair item of a flow `matches` sequence at i.
    void endPair(Frame &f, qsizetype i)
    {
        f.pair = false;
        if (st.textBlock >= 0 && st.textLine == line && st.textDepth == st.depth)
            setFlowText(i);
        st.itemOpen = false;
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

QString SyntaxTreeView::flowItemText(const QString &written)
{
    if (written.isEmpty() || written.front() == QLatin1Char('"') || written.front() == QLatin1Char('\''))
        return written;
    bool flow = false;
    for (const QChar c : written)
        flow = flow || c == QLatin1Char(',') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('{')
               || c == QLatin1Char('}');
    if (!flow)
        return written;
    QString quoted = written;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
