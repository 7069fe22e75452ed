// Generated match files of every shape in which a plain scalar sits beside a quote mark or a
// "#", for tests that read match files as a YAML reader does (the trigger tree, the YAML tools).
//
// Every text is valid YAML. Each holds matches before and after the shaped one (their values
// quoted in both ways), so that a reader which takes a quote mark inside a plain scalar for the
// start of a quoted text loses the matches after it. The class covered:
// - the scalars: a quote mark inside a plain scalar, at its end, after a blank; ":" and "#"
//   inside a plain scalar; ": " and " #" inside quoted texts; quotes inside quoted texts of the
//   other kind, doubled or escaped; a comment after the value;
// - the keys that hold one: trigger, triggers, search_terms, label, replace, a variable's params;
// - the styles: block, flow lists, one-line flow items, flow items over lines (continued deeper
//   and at column 0), a flow `matches` list on one line or over lines, a root flow mapping on
//   one line or over lines, quoted keys (also JSON-like, without a blank after ":"), quoted
//   texts over lines (single and double, continued deeper and at column 0, in block and in flow);
// - every order of a match's keys, per style, with `trigger`, `triggers` or `regex`.
//
// Widget-free: QtCore only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace shapecases {

struct Case
{
    QString name; // "<style>/<key>/<scalar>" or "key order/<style>/<trigger kind>"
    QByteArray text;
};

namespace detail {

// A value as written (plain or quoted) and a comment for the end of its line (may be empty).
// A text holding "\n" is a quoted text over lines: each line after the first is continued at
// the indentation the style gives.
struct Value
{
    QString text;
    QString comment = {};
};

struct Entry
{
    enum Kind { Scalar, List, Vars };
    QString key;
    Kind kind = Scalar;
    QList<Value> values; // Scalar: one; List: the items; Vars: the echo variable's text
};

using Match = QList<Entry>;

struct Scalar
{
    const char *name;
    const char *text;
    const char *comment;
};

inline const QList<Scalar> &scalars()
{
    static const QList<Scalar> list = {
        {"single inside", "don't", ""},
        {"double inside", "a\"b", ""},
        {"single at end", "dont'", ""},
        {"double at end", "5' 10\"", ""},
        {"quotes after a blank", "say 'hi' and \"bye\"", ""},
        {"colon inside", "a:b", ""},
        {"hash inside", "a#b", ""},
        {"comment after", "don't", "# it's \"a\" comment: [x, {y"},
        {"colon-blank in single quotes", "'a: b'", ""},
        {"blank-hash in double quotes", "\"a #b\"", ""},
        {"single in double quotes", "\"it's\"", ""},
        {"double in single quotes", "'say \"hi\"'", ""},
        {"doubled single quote", "'don''t'", ""},
        {"escaped double quote", "\"a\\\"b\"", ""},
    };
    return list;
}

// How a match is written.
enum class ItemForm { Block, FlowLine, FlowLines };
// How the matches list is written.
enum class Container { BlockSeq, FlowSeqLine, FlowSeqLines, RootLine, RootLines };
// How the shaped scalar is written: as it is, or inside a quoted text over two lines.
enum class Quoting { AsIs, SingleLines, DoubleLines };

struct Style
{
    const char *name;
    Container container = Container::BlockSeq;
    ItemForm item = ItemForm::Block;
    bool flowLists = false; // block items: lists and variables as one-line flow collections
    bool column0 = false;   // continuation lines (flow, quoted texts) at column 0
    bool quotedKeys = false;
    bool json = false;      // flow entries as "key":value (quoted keys, no blank after ":")
    Quoting quoting = Quoting::AsIs;
};

inline const QList<Style> &styles()
{
    static const QList<Style> list = {
        {"block"},
        {"flow lists", Container::BlockSeq, ItemForm::Block, true},
        {"flow item", Container::BlockSeq, ItemForm::FlowLine},
        {"flow item over lines", Container::BlockSeq, ItemForm::FlowLines},
        {"flow item over lines at column 0", Container::BlockSeq, ItemForm::FlowLines, false, true},
        {"flow matches", Container::FlowSeqLine, ItemForm::FlowLine},
        {"flow matches over lines at column 0", Container::FlowSeqLines, ItemForm::FlowLines, false, true},
        {"root flow", Container::RootLine, ItemForm::FlowLine},
        {"root flow over lines", Container::RootLines, ItemForm::FlowLines, false, false, true},
        {"root flow over lines at column 0", Container::RootLines, ItemForm::FlowLines, false, true},
        {"quoted keys", Container::BlockSeq, ItemForm::Block, false, false, true},
        {"quoted keys in flow", Container::BlockSeq, ItemForm::FlowLine, false, false, true, true},
        {"single-quoted over lines", Container::BlockSeq, ItemForm::Block, false, false, false, false,
         Quoting::SingleLines},
        {"double-quoted over lines", Container::BlockSeq, ItemForm::Block, false, false, false, false,
         Quoting::DoubleLines},
        {"single-quoted over lines at column 0", Container::BlockSeq, ItemForm::Block, false, true, false, false,
         Quoting::SingleLines},
        {"double-quoted over lines at column 0", Container::BlockSeq, ItemForm::Block, false, true, false, false,
         Quoting::DoubleLines},
        {"double-quoted over lines in flow at column 0", Container::BlockSeq, ItemForm::FlowLines, false, true, false,
         false, Quoting::DoubleLines},
    };
    return list;
}

inline QString key(const QString &name, const Style &s)
{
    if (!s.quotedKeys)
        return name;
    // Both quote marks, so that a key's quotes pair with nothing else.
    const bool single = name == QLatin1String("label") || name == QLatin1String("search_terms") ||
                        name == QLatin1String("type");
    return single ? QLatin1Char('\'') + name + QLatin1Char('\'') : QLatin1Char('"') + name + QLatin1Char('"');
}

inline QString colon(const Style &s)
{
    return s.json ? QStringLiteral(":") : QStringLiteral(": ");
}

// The shaped scalar as the style writes it.
inline QString shaped(const Scalar &sc, const Style &s)
{
    QString t = QString::fromUtf8(sc.text);
    switch (s.quoting) {
    case Quoting::AsIs:
        return t;
    case Quoting::SingleLines:
        return QStringLiteral("'first line,\n") + t.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QStringLiteral(" and the rest'");
    case Quoting::DoubleLines:
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QStringLiteral("\"first line,\n") + t + QStringLiteral(" and the rest\"");
    }
    return t;
}

// Writes a value's text, starting on the current last line, continuing a quoted text over lines
// at indent; appends the comment at the end of the value's last line.
inline void put(QStringList &lines, const Value &v, const QString &indent, const QString &after = QString())
{
    const QStringList parts = v.text.split(QLatin1Char('\n'));
    lines.last() += parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        lines << indent + parts.at(i);
    lines.last() += after;
    if (!v.comment.isEmpty())
        lines.last() += QLatin1Char(' ') + v.comment;
}

// One entry in one-line flow style; comments are gathered for the end of the line.
inline QString flowEntry(const Entry &e, const Style &s, QStringList &comments)
{
    const auto text = [&](const Value &v) {
        if (!v.comment.isEmpty())
            comments << v.comment;
        return v.text;
    };
    QString out = key(e.key, s) + colon(s);
    if (e.kind == Entry::Scalar) {
        out += text(e.values.first());
    } else if (e.kind == Entry::List) {
        QStringList items;
        for (const Value &v : e.values)
            items << text(v);
        out += QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else {
        out += QStringLiteral("[{") + key(QStringLiteral("name"), s) + colon(s) + QStringLiteral("v, ") +
               key(QStringLiteral("type"), s) + colon(s) + QStringLiteral("echo, ") + key(QStringLiteral("params"), s) +
               colon(s) + QLatin1Char('{') + key(QStringLiteral("echo"), s) + colon(s) + text(e.values.first()) +
               QStringLiteral("}}]");
    }
    return out;
}

inline QString flowLine(const Match &m, const Style &s, QStringList &comments)
{
    QStringList entries;
    for (const Entry &e : m)
        entries << flowEntry(e, s, comments);
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// A block item: its dash at dash, its keys two columns deeper.
inline void blockItem(QStringList &lines, const Match &m, const Style &s, int dash)
{
    const QString keyIndent(dash + 2, QLatin1Char(' '));
    bool first = true;
    for (const Entry &e : m) {
        lines << (first ? QString(dash, QLatin1Char(' ')) + QStringLiteral("- ") : keyIndent);
        first = false;
        const QString k = key(e.key, s) + QLatin1Char(':');
        const QString deeper = s.column0 ? QString() : keyIndent + QStringLiteral("    ");
        if (e.kind == Entry::Scalar) {
            lines.last() += k + QLatin1Char(' ');
            put(lines, e.values.first(), deeper);
        } else if (s.flowLists) {
            QStringList comments;
            lines.last() += flowEntry(e, s, comments);
            if (!comments.isEmpty())
                lines.last() += QLatin1Char(' ') + comments.first();
        } else if (e.kind == Entry::List) {
            lines.last() += k;
            for (const Value &v : e.values) {
                lines << keyIndent + QStringLiteral("  - ");
                put(lines, v, deeper);
            }
        } else {
            lines.last() += k;
            lines << keyIndent + QStringLiteral("  - ") + key(QStringLiteral("name"), s) + QStringLiteral(": v")
                  << keyIndent + QStringLiteral("    ") + key(QStringLiteral("type"), s) + QStringLiteral(": echo")
                  << keyIndent + QStringLiteral("    ") + key(QStringLiteral("params"), s) + QLatin1Char(':')
                  << keyIndent + QStringLiteral("      ") + key(QStringLiteral("echo"), s) + QStringLiteral(": ");
            put(lines, e.values.first(), s.column0 ? QString() : keyIndent + QStringLiteral("        "));
        }
    }
}

// A flow item over lines: "{" at the end of the current last line, one entry per line at indent
// (column 0 when the style says so), lists and variables over lines, "}" + close on a line of
// its own.
inline void flowItemLines(QStringList &lines, const Match &m, const Style &s, int indent, const QString &close)
{
    const QString in = s.column0 ? QString() : QString(indent, QLatin1Char(' '));
    const QString deeper = s.column0 ? QString() : QString(indent + 2, QLatin1Char(' '));
    lines.last() += QLatin1Char('{');
    for (qsizetype i = 0; i < m.size(); ++i) {
        const Entry &e = m.at(i);
        const QString comma = i + 1 < m.size() ? QStringLiteral(",") : QString();
        lines << in + key(e.key, s) + colon(s);
        if (e.kind == Entry::Scalar) {
            put(lines, e.values.first(), deeper, comma);
        } else if (e.kind == Entry::List) {
            lines.last() += QLatin1Char('[');
            for (qsizetype k = 0; k < e.values.size(); ++k) {
                if (k > 0)
                    lines << deeper;
                put(lines, e.values.at(k), deeper, k + 1 < e.values.size() ? QStringLiteral(",") : QStringLiteral("]") + comma);
            }
        } else {
            lines.last() += QStringLiteral("[{") + key(QStringLiteral("name"), s) + colon(s) +
                            QStringLiteral("v,");
            lines << deeper + key(QStringLiteral("type"), s) + colon(s) + QStringLiteral("echo,");
            lines << deeper + key(QStringLiteral("params"), s) + colon(s) + QLatin1Char('{') + key(QStringLiteral("echo"), s) +
                         colon(s);
            put(lines, e.values.first(), deeper, QStringLiteral("}}]") + comma);
        }
    }
    lines << (s.column0 ? QString() : QString(qMax(indent - 2, 0), QLatin1Char(' '))) + QLatin1Char('}') + close;
}

// The whole file: a comment, the matches in the style's container, and a root key after them.
inline QByteArray file(const QString &name, const QList<Match> &matches, const Style &s)
{
    QStringList lines{QStringLiteral("# generated: ") + name};
    const QString mkey = key(QStringLiteral("matches"), s);
    switch (s.container) {
    case Container::BlockSeq:
        if (s.quotedKeys)
            lines << key(QStringLiteral("global_vars"), s) + QLatin1Char(':')
                  << QStringLiteral("  - {name: g, type: echo, params: {echo: \"it's \\\"global\\\"\"}}");
        lines << mkey + QLatin1Char(':');
        for (const Match &m : matches) {
            if (s.item == ItemForm::Block) {
                blockItem(lines, m, s, 2);
            } else if (s.item == ItemForm::FlowLine) {
                QStringList comments;
                lines << QStringLiteral("  - ") + flowLine(m, s, comments);
                if (!comments.isEmpty())
                    lines.last() += QLatin1Char(' ') + comments.first();
            } else {
                lines << QStringLiteral("  - ");
                flowItemLines(lines, m, s, 6, QString());
            }
        }
        lines << QStringLiteral("imports: []");
        break;
    case Container::FlowSeqLine:
    case Container::RootLine: {
        QStringList items, comments;
        for (const Match &m : matches)
            items << flowLine(m, s, comments);
        const QString list = mkey + colon(s) + QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
        lines << (s.container == Container::RootLine ? QLatin1Char('{') + list + QStringLiteral(", imports: []}") : list);
        if (!comments.isEmpty())
            lines.last() += QLatin1Char(' ') + comments.first();
        if (s.container == Container::FlowSeqLine)
            lines << QStringLiteral("imports: []");
        break;
    }
    case Container::FlowSeqLines:
    case Container::RootLines: {
        const bool root = s.container == Container::RootLines;
        const QString in = s.column0 ? QString() : QStringLiteral("  ");
        if (root) {
            lines << QStringLiteral("{");
            lines << in + QStringLiteral("\"global_vars\": [{name: g, type: echo, params: {echo: 'it''s'}}],");
            lines << in + QStringLiteral("\"matches\"") + colon(s) + QLatin1Char('[');
        } else {
            lines << mkey + colon(s) + QLatin1Char('[');
        }
        for (qsizetype i = 0; i < matches.size(); ++i) {
            lines << (s.column0 ? QString() : in + QStringLiteral("  "));
            flowItemLines(lines, matches.at(i), s, root ? 6 : 4, i + 1 < matches.size() ? QStringLiteral(",") : QString());
        }
        lines << in + QLatin1Char(']') + (root ? QStringLiteral(",") : QString());
        if (root)
            lines << in + QStringLiteral("imports: []") << QStringLiteral("}");
        else
            lines << QStringLiteral("imports: []");
        break;
    }
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

inline Entry scalarEntry(const QString &k, const QString &text, const QString &comment = QString())
{
    return Entry{k, Entry::Scalar, {Value{text, comment}}};
}

inline Entry listEntry(const QString &k, const QList<Value> &values)
{
    return Entry{k, Entry::List, values};
}

// The matches around the shaped one, quoted in both ways.
inline Match before()
{
    return {scalarEntry(QStringLiteral("trigger"), QStringLiteral("':before'")),
            scalarEntry(QStringLiteral("replace"), QStringLiteral("'it''s before'"))};
}
inline QList<Match> after()
{
    return {{scalarEntry(QStringLiteral("trigger"), QStringLiteral("\":after\"")),
             scalarEntry(QStringLiteral("label"), QStringLiteral("'quote: \"'")),
             scalarEntry(QStringLiteral("replace"), QStringLiteral("\"say \\\"after\\\"\""))},
            {listEntry(QStringLiteral("triggers"), {Value{QStringLiteral("\":last\"")}, Value{QStringLiteral("'it''s last'")}}),
             scalarEntry(QStringLiteral("replace"), QStringLiteral("it's the \"last\" one"))}};
}

// The shaped match: the scalar v held by the key k.
inline Match shapedMatch(const QString &k, const Value &v)
{
    const Entry trigger = scalarEntry(QStringLiteral("trigger"), QStringLiteral("\":shaped\""));
    const Entry replace = scalarEntry(QStringLiteral("replace"), QStringLiteral("shaped"));
    if (k == QLatin1String("trigger"))
        return {Entry{k, Entry::Scalar, {v}}, replace};
    if (k == QLatin1String("triggers")) // last in its list
        return {listEntry(k, {Value{QStringLiteral("\":shaped\"")}, v}), replace};
    if (k == QLatin1String("search_terms")) // first in its list
        return {trigger, listEntry(k, {v, Value{QStringLiteral("two")}, Value{QStringLiteral("'three'")}}), replace};
    if (k == QLatin1String("params"))
        return {trigger, scalarEntry(QStringLiteral("replace"), QStringLiteral("\"{{v}}\"")),
                Entry{QStringLiteral("vars"), Entry::Vars, {v}}};
    return {trigger, Entry{k, Entry::Scalar, {v}}, k == QLatin1String("replace") ? Entry{} : replace};
}

} // namespace detail

// The keys a shaped scalar is held by, in the names of the cases ("params": a variable's).
inline QStringList shapeKeys()
{
    return {QStringLiteral("trigger"), QStringLiteral("triggers"), QStringLiteral("search_terms"),
            QStringLiteral("label"), QStringLiteral("replace"), QStringLiteral("params")};
}

// Every case, in a fixed order.
inline QList<Case> matchFiles()
{
    using namespace detail;
    QList<Case> out;
    for (const Style &s : styles()) {
        for (const QString &k : shapeKeys()) {
            for (const Scalar &sc : scalars()) {
                const Value v{shaped(sc, s), QString::fromUtf8(sc.comment)};
                Match m = shapedMatch(k, v);
                m.removeIf([](const Entry &e) { return e.key.isEmpty(); });
                QList<Match> matches{before(), m};
                matches << after();
                const QString name = QString::fromLatin1(s.name) + QLatin1Char('/') + k + QLatin1Char('/') +
                                     QString::fromLatin1(sc.name);
                out.append({name, file(name, matches, s)});
            }
        }
    }
    // Every order of a match's keys, the values drawn from the scalars in turn.
    const QList<Scalar> &sl = scalars();
    for (const char *styleName : {"block", "flow lists", "flow item", "flow item over lines at column 0", "root flow",
                                  "quoted keys"}) {
        const Style &s = *std::find_if(styles().begin(), styles().end(),
                                       [&](const Style &x) { return qstrcmp(x.name, styleName) == 0; });
        for (const char *kind : {"trigger", "triggers", "regex"}) {
            QList<Match> matches{before()};
            QList<int> order{0, 1, 2, 3, 4};
            int n = 0;
            do {
                const auto value = [&](int i) {
                    const Scalar &sc = sl.at((n + i) % sl.size());
                    return Value{QString::fromUtf8(sc.text), QString::fromUtf8(sc.comment)};
                };
                const QString t = QString::number(n);
                Match m;
                for (int e : order) {
                    switch (e) {
                    case 0:
                        if (qstrcmp(kind, "trigger") == 0)
                            m << scalarEntry(QStringLiteral("trigger"), QStringLiteral("\":k") + t + QLatin1Char('"'));
                        else if (qstrcmp(kind, "triggers") == 0)
                            m << listEntry(QStringLiteral("triggers"),
                                           {Value{QStringLiteral("\":k") + t + QLatin1Char('"')}, value(0)});
                        else
                            m << scalarEntry(QStringLiteral("regex"), QStringLiteral("\"k") + t + QStringLiteral("(\\\\d)\""));
                        break;
                    case 1:
                        m << Entry{QStringLiteral("label"), Entry::Scalar, {value(1)}};
                        break;
                    case 2:
                        m << Entry{QStringLiteral("replace"), Entry::Scalar, {value(2)}};
                        break;
                    case 3:
                        m << listEntry(QStringLiteral("search_terms"), {value(3), Value{QStringLiteral("it's")}});
                        break;
                    default:
                        m << Entry{QStringLiteral("vars"), Entry::Vars, {value(4)}};
                        break;
                    }
                }
                matches << m;
                ++n;
            } while (std::next_permutation(order.begin(), order.end()));
            matches << after();
            const QString name = QStringLiteral("key order/") + QString::fromLatin1(s.name) + QLatin1Char('/') +
                                 QString::fromLatin1(kind);
            out.append({name, file(name, matches, s)});
        }
    }
    return out;
}

} // namespace shapecases
