// The lexer: token kinds and texts, indentation levels, block scalars,
// escapes, the strict checks of JSON mode and every error with its position.
#include "YAMLClasses.h"
#include "YAMLLexer.h"
#include "YamlTestUtil.h"

#include <QtTest>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {

// Makes line feeds, carriage returns and tabs in a token text visible as two-character escapes, so
// "a\tb" prints as a\tb. Backslashes already in the text are left alone, so Value(C:\dir) and an
// escaped tab can look the same in a dump.
QString Shown(const std::string& s)
{
    QString out = QString::fromStdString(s);
    // Each replacement only adds a backslash and a letter, so none of them creates input for a
    // later one, and the order of the three calls does not matter.
    out.replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t");
    return out;
}

// "Kind(text)" for every token up to the end, blank-separated.
QString Dump(const std::string& text, bool json = false, bool levels = false)
{
    // Each dump reads its own string reader with a new lexer, so no state carries over between
    // rows. The json flag turns on the strict JSON checks in errors_data.
    TYAMLLexer lexer(CreateStringInputReader(text), ParserOptions(json));
    QStringList out;
    // The cap ends a lexer that never returns Eof with a truncated dump instead of a hung test.
    // Any exception from NextToken passes straight to the caller, which errors() and
    // nestingDepth() rely on.
    for (int i = 0; i < 10000; ++i) {
        const TYAMLToken t = lexer.NextToken();
        QString s = TokenKindName(t.TokenKind);
        // A token with an empty Value prints only its kind, such as Colon or SequenceItem, so an
        // empty quoted string would also print as a bare QuotedString.
        if (!t.Value.empty())
            s += "(" + Shown(t.Value) + ")";
        // The level comes after the text, as in Value(a)@4, which is the form indentLevels_data
        // uses.
        if (levels)
            s += "@" + QString::number(t.IndentLevel);
        // This check comes before the append, so Eof never appears in the dump even though its
        // name is built.
        if (t.TokenKind == TYAMLTokenKind::Eof)
            break;
        out << s;
    }
    // Tokens are joined by single blanks, so "a: 1" gives "Value(a) Colon Value(1)".
    return out.join(' ');
}

// The text of the first Literal or Folded token.
std::string BlockText(const std::string& text, QString* after = nullptr)
{
    // BlockText reads in YAML mode only and stops at the first Literal or Folded token.
    TYAMLLexer lexer(CreateStringInputReader(text), ParserOptions(false));
    for (int i = 0; i < 1000; ++i) {
        const TYAMLToken t = lexer.NextToken();
        if (t.TokenKind == TYAMLTokenKind::Literal || t.TokenKind == TYAMLTokenKind::Folded) {
            if (after) {
                // The token right after the block scalar shows where the block ended. Unlike Dump,
                // its text is not passed through Shown, and an empty value still prints "()", as
                // in SequenceItem()@3:1.
                const TYAMLToken n = lexer.NextToken();
                *after = QString("%1(%2)@%3:%4")
                             .arg(TokenKindName(n.TokenKind))
                             .arg(QString::fromStdString(n.Value))
                             .arg(n.Line)
                             .arg(n.Column);
            }
            return t.Value;
        }
        if (t.TokenKind == TYAMLTokenKind::Eof)
            break;
    }
    // This marker matches no expected value, including the empty block's "", so a row that never
    // reaches a block scalar fails its comparison visibly.
    return "<no block scalar>";
}

// Line i is indented by i blanks and holds the key "k<i>:", so each line opens a mapping one
// column deeper. Nested(2) is "k0:\n k1:\n  k2:\n".
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i <= levels; ++i)
        text += std::string(static_cast<std::size_t>(i), ' ') + "k" + std::to_string(i) + ":\n";
    return text;
}

} // namespace

// Each "_data" slot fills a table of rows. QtTest then runs the slot of the same name once per
// row, and that slot reads the columns with QFETCH.
class TestLexer : public QObject {
    Q_OBJECT

private slots:
    // These rows pin down plain-scalar rules. A '#' starts a comment only at line start or after a
    // blank. A colon splits a key only when a blank or the end follows it. A dash or '?' is an
    // indicator only when a blank or the line end follows.
    void tokens_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("comment after blank") << QByteArray("key: value # note")
                                             << "Value(key) Colon Value(value) Comment(note)";
        QTest::newRow("hash inside a word") << QByteArray("key: value#note") << "Value(key) Colon Value(value#note)";
        QTest::newRow("C sharp") << QByteArray("lang: C# and F#") << "Value(lang) Colon Value(C# and F#)";
        QTest::newRow("url with fragment")
            << QByteArray("url: https://x.org/a#b c") << "Value(url) Colon Value(https://x.org/a#b c)";
        QTest::newRow("comment at line start") << QByteArray("#top\na: 1")
                                               << "Comment(top) NewLine Value(a) Colon Value(1)";
        // A comma ends a plain value even outside a flow collection, so this text becomes two
        // values.
        QTest::newRow("comma ends a value") << QByteArray("replace: Hello, world")
                                            << "Value(replace) Colon Value(Hello) Comma Value(world)";
        QTest::newRow("windows path") << QByteArray("path: C:\\dir") << "Value(path) Colon Value(C:\\dir)";
        QTest::newRow("colon without blank stays") << QByteArray("a:b") << "Value(a:b)";
        QTest::newRow("time in a sequence") << QByteArray("- 12:30") << "SequenceItem Value(12:30)";
        QTest::newRow("url in a sequence") << QByteArray("- http://x.org") << "SequenceItem Value(http://x.org)";
        QTest::newRow("value starting with colon") << QByteArray("trigger: :hi") << "Value(trigger) Colon Value(:hi)";
        // A colon at the end of input still counts as a key separator, and no empty Value follows
        // it.
        QTest::newRow("colon before end") << QByteArray("a:") << "Value(a) Colon";
        QTest::newRow("time in a value") << QByteArray("at: 12:30") << "Value(at) Colon Value(12:30)";
        QTest::newRow("nested dashes") << QByteArray("- - a") << "SequenceItem SequenceItem Value(a)";
        QTest::newRow("lone dash") << QByteArray("-\n") << "SequenceItem NewLine";
        QTest::newRow("dash word") << QByteArray("-a") << "Value(-a)";
        QTest::newRow("document start") << QByteArray("---\na") << "DocStart NewLine Value(a)";
        QTest::newRow("document start and value") << QByteArray("--- a") << "DocStart Value(a)";
        QTest::newRow("document end") << QByteArray("a\n...") << "Value(a) NewLine DocEnd";
        QTest::newRow("dashes inside a value") << QByteArray("a: ---x") << "Value(a) Colon Value(---x)";
        QTest::newRow("dashes not at line start") << QByteArray("- ---") << "SequenceItem Value(---)";
        QTest::newRow("underscores kept") << QByteArray("1_000") << "Value(1_000)";
        QTest::newRow("hex") << QByteArray("0x1F") << "Value(0x1F)";
        QTest::newRow("version-like") << QByteArray("1.2.3") << "Value(1.2.3)";
        QTest::newRow("phone") << QByteArray("+1 555 123") << "Value(+1 555 123)";
        QTest::newRow("leading zeros") << QByteArray("007") << "Value(007)";
        QTest::newRow("timestamp") << QByteArray("2001-12-14 21:59:43\n") << "Value(2001-12-14 21:59:43) NewLine";
        QTest::newRow("special float") << QByteArray("-.inf") << "Value(-.inf)";
        // Blanks and tabs at the end of a plain value are dropped.
        QTest::newRow("trailing blanks trimmed") << QByteArray("a:  b  \t") << "Value(a) Colon Value(b)";
        // The expected bytes are the UTF-8 form of the code points that the escapes decode to.
        QTest::newRow("hex escapes") << QByteArray("\"\\x41\\u00e9\\U0001F600\"")
                                     << "QuotedString(A\xC3\xA9\xF0\x9F\x98\x80)";
        QTest::newRow("surrogate pair escape") << QByteArray("\"\\uD83D\\uDE00\"") << "QuotedString(\xF0\x9F\x98\x80)";
        // The \0 escape leaves a NUL character inside the token, which is why the expected text is
        // built with QChar(0). Shown renders the tab and line feed as \t and \n but keeps the
        // backslash and the quote as they are.
        QTest::newRow("simple escapes") << QByteArray("\"\\t\\n\\\\\\\"\\/\\0x\"") << QString("QuotedString(\\t\\n\\\"/") + QChar(0) + "x)";
        QTest::newRow("escaped control") << QByteArray("\"\\x1a\\e\"") << "QuotedString(\x1a\x1b)";
        QTest::newRow("tab inside plain") << QByteArray("a\tb") << "Value(a\\tb)";
        QTest::newRow("unicode line separators") << QByteArray("\"\\N\\_\\L\\P\"")
                                                 << "QuotedString(\xC2\x85\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9)";
        QTest::newRow("doubled single quote") << QByteArray("'it''s'") << "QuotedString(it's)";
        QTest::newRow("backslash in single quotes") << QByteArray("'a\\b'") << "QuotedString(a\\b)";
        QTest::newRow("hash in quotes") << QByteArray("'#$%'") << "QuotedString(#$%)";
        // A line break inside double quotes, together with the blanks around it, folds to one
        // space. An empty line yields a line feed instead, as the next row shows.
        QTest::newRow("double quotes fold a line break") << QByteArray("\"a  \n   b\"") << "QuotedString(a b)";
        QTest::newRow("empty line is a line feed") << QByteArray("\"a\n\n  b\"") << "QuotedString(a\\nb)";
        QTest::newRow("escaped line break") << QByteArray("\"a \\\n   b\"") << "QuotedString(a b)";
        // The escaped blank survives the folding, so two blanks separate a and b.
        QTest::newRow("escaped blank kept before break") << QByteArray("\"a\\ \n b\"") << "QuotedString(a  b)";
        QTest::newRow("single quotes fold") << QByteArray("'a\n  b'") << "QuotedString(a b)";
        QTest::newRow("tags") << QByteArray("!!set !local !e!foo !<tag:x,1:y>")
                              << "Tag(!!set) Tag(!local) Tag(!e!foo) Tag(!<tag:x,1:y>)";
        QTest::newRow("anchor and alias") << QByteArray("&a1 x\n*a1") << "Anchor(a1) Value(x) NewLine Alias(a1)";
        QTest::newRow("alias inside a plain text") << QByteArray("x *a1") << "Value(x *a1)";
        QTest::newRow("set item") << QByteArray("? a") << "SetItem Value(a)";
        QTest::newRow("question word") << QByteArray("?a") << "Value(?a)";
        // The directive keeps its text up to the comment, and the comment produces no Comment
        // token.
        QTest::newRow("directive") << QByteArray("%YAML 1.2 # c\n---") << "Directive(%YAML 1.2) NewLine DocStart";
        QTest::newRow("flow mapping") << QByteArray("{a: 1, b: [x, y]}")
                                      << "LBrace Value(a) Colon Value(1) Comma Value(b) Colon LBracket Value(x) Comma "
                                         "Value(y) RBracket RBrace";
        QTest::newRow("json-like key") << QByteArray("{\"a\":1}") << "LBrace QuotedString(a) Colon Value(1) RBrace";
        QTest::newRow("flow over lines") << QByteArray("[a,\n  b]") << "LBracket Value(a) Comma NewLine Value(b) RBracket";
        // CRLF and a lone CR each give exactly one NewLine token.
        QTest::newRow("crlf") << QByteArray("a\r\nb\rc") << "Value(a) NewLine Value(b) NewLine Value(c)";
    }
    void tokens()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, tokens);
        QCOMPARE(Dump(text.toStdString()), tokens);
    }

    // These rows use JSON mode. "0b101" is lexed as a plain Value with no number error. A tab at
    // line start raises no error here, unlike the YAML-mode "tab indent" row in errors_data.
    void jsonTokens_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("object") << QByteArray("{\"a\": [1, -2.5e3, true, null]}")
                                << "LBrace QuotedString(a) Colon LBracket Value(1) Comma Value(-2.5e3) Comma Value(true) "
                                   "Comma Value(null) RBracket RBrace";
        QTest::newRow("zero") << QByteArray("0") << "Value(0)";
        QTest::newRow("binary reads as text") << QByteArray("0b101") << "Value(0b101)";
        QTest::newRow("tab indentation counts two") << QByteArray("{\n\t\"a\": 1}")
                                                    << "LBrace NewLine QuotedString(a) Colon Value(1) RBrace";
    }
    void jsonTokens()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, tokens);
        QCOMPARE(Dump(text.toStdString(), true), tokens);
    }

    // The level after "@" is the indentation that a token belongs to. After "- " the content sits
    // two columns past the dash, as in "  - a", which gives the dash level 2 and the value level
    // 4. An Indent token appears only for lines that begin with blanks.
    void indentLevels_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("indented item") << QByteArray("  - a") << "Indent@2 SequenceItem@2 Value(a)@4";
        QTest::newRow("mapping in an item")
            << QByteArray("- a: 1\n  b: 2")
            << "SequenceItem@0 Value(a)@2 Colon@2 Value(1)@2 NewLine@2 Indent@2 Value(b)@2 Colon@2 Value(2)@2";
        QTest::newRow("nested dashes") << QByteArray("- - a") << "SequenceItem@0 SequenceItem@2 Value(a)@4";
        QTest::newRow("dedent") << QByteArray("a:\n  b: 1\nc: 2")
                                << "Value(a)@0 Colon@0 NewLine@0 Indent@2 Value(b)@2 Colon@2 Value(1)@2 NewLine@2 "
                                   "Value(c)@0 Colon@0 Value(2)@0";
        // blank and comment lines leave the indentation alone
        QTest::newRow("comment line deeper") << QByteArray("a: 1\n      # c\n   \nb: 2")
                                             << "Value(a)@0 Colon@0 Value(1)@0 NewLine@0 Comment(c)@6 NewLine@0 "
                                                "NewLine@3 Value(b)@0 Colon@0 Value(2)@0";
        // The blank line " \t " reports level 1, so only the blank before the tab is counted, and
        // a tab on a blank line raises no error.
        QTest::newRow("tab on a blank line") << QByteArray("a: 1\n \t \nb: 2")
                                             << "Value(a)@0 Colon@0 Value(1)@0 NewLine@0 NewLine@1 Value(b)@0 "
                                                "Colon@0 Value(2)@0";
    }
    void indentLevels()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, tokens);
        QCOMPARE(Dump(text.toStdString(), false, true), tokens);
    }

    // Clip keeps one final line break, strip keeps none and keep keeps them all. The content
    // indentation comes from the first non-empty line and is removed from every line.
    void blockScalars_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("literal") << QByteArray("k: |\n  a\n    b\n\n  c\nx: 1") << QByteArray("a\n  b\n\nc\n");
        QTest::newRow("literal strip") << QByteArray("k: |-\n  a\n    b\n\n  c\n\nx: 1") << QByteArray("a\n  b\n\nc");
        QTest::newRow("literal keep") << QByteArray("k: |+\n  a\n\n\nx: 1") << QByteArray("a\n\n\n");
        QTest::newRow("literal clip drops trailing") << QByteArray("k: |\n  a\n\n\n") << QByteArray("a\n");
        QTest::newRow("folded") << QByteArray("k: >\n  a\n  b\n\n  c\n") << QByteArray("a b\nc\n");
        QTest::newRow("folded two empty lines") << QByteArray("k: >\n  a\n\n\n  b\n") << QByteArray("a\n\nb\n");
        QTest::newRow("folded more indented") << QByteArray("k: >\n  a\n    b\n  c\n") << QByteArray("a\n  b\nc\n");
        QTest::newRow("folded strip") << QByteArray("k: >-\n  a\n  b\n") << QByteArray("a b");
        QTest::newRow("comment after header") << QByteArray("k: | # note\n  a\n") << QByteArray("a\n");
        QTest::newRow("comment after chomping") << QByteArray("k: |- #x\n  a\n") << QByteArray("a");
        QTest::newRow("empty block") << QByteArray("k: |\nx: 1") << QByteArray("");
        QTest::newRow("empty block keep") << QByteArray("k: |+\n\nx: 1") << QByteArray("\n");
        // With the indicator 2 under a key at level 0, two blanks are removed from each line: "
        // a" gives "  a" and "   b" gives " b".
        QTest::newRow("indicator") << QByteArray("k: |2\n    a\n   b\n") << QByteArray("  a\n b\n");
        // The indicator adds to the parent's level of 2, so three blanks are removed and "    a"
        // becomes " a".
        QTest::newRow("indicator nested") << QByteArray("m:\n  k: |1\n    a\n") << QByteArray(" a\n");
        QTest::newRow("crlf lines") << QByteArray("k: |\r\n  a\r\n  b\r\n") << QByteArray("a\nb\n");
        QTest::newRow("sequence item") << QByteArray("- |\n a\n b\n") << QByteArray("a\nb\n");
        QTest::newRow("mapping in item") << QByteArray("- k: |\n    a\n  j: 1") << QByteArray("a\n");
        QTest::newRow("document root") << QByteArray("--- |\nfoo\n") << QByteArray("foo\n");
        QTest::newRow("tab in content") << QByteArray("k: |\n  a\tb\n") << QByteArray("a\tb\n");
        QTest::newRow("no final break") << QByteArray("k: |\n  a") << QByteArray("a");
        // The blanks-only line at the end of input counts as one more empty line, and "+" keeps
        // its break.
        QTest::newRow("spaces at the end keep") << QByteArray("k: |+\n  a\n\n  ") << QByteArray("a\n\n\n");
        // The first line sets the content indentation to its one blank, so the tab after it
        // remains as content.
        QTest::newRow("tab line first") << QByteArray("k: |\n \t\nj: 1") << QByteArray("\t\n");
        QTest::newRow("leading empty line") << QByteArray("k: |\n\n  a\n") << QByteArray("\na\n");
        // Two of the five blanks are the indentation, so three blanks stay on that line.
        QTest::newRow("spaces-only line inside") << QByteArray("k: |\n  a\n     \n  b\n") << QByteArray("a\n   \nb\n");
        QTest::newRow("hash in content") << QByteArray("k: |\n  # not a comment\n") << QByteArray("# not a comment\n");
        QTest::newRow("deeper key after block") << QByteArray("a:\n  k: >\n    x\n  j: 2") << QByteArray("x\n");
    }
    void blockScalars()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, value);
        // The comparison is on raw bytes, so tabs and line breaks in the value must match exactly.
        QCOMPARE(QByteArray::fromStdString(BlockText(text.toStdString())), value);
    }

    // The block ends at the first less indented line, which the lexer reads next.
    void blockScalarEnd_data()
    {
        // Positions are 1-based. EOF at 3:1 means the end of input sits after the last line break.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("next");
        QTest::newRow("next key") << QByteArray("k: |\n  a\nx: 1") << "Value(x)@3:1";
        QTest::newRow("empty block next key") << QByteArray("k: |\nx: 1") << "Value(x)@2:1";
        QTest::newRow("next item") << QByteArray("- |\n  a\n- b") << "SequenceItem()@3:1";
        QTest::newRow("end of input") << QByteArray("k: >\n  a\n") << "EOF()@3:1";
        // "---" at column 1 ends a root-level block even though that block's content is not
        // indented.
        QTest::newRow("document marker") << QByteArray("--- |\nfoo\n---\n") << "DocStart()@3:1";
    }
    void blockScalarEnd()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, next);
        QString after;
        // The block text is discarded; only the token after it is checked.
        BlockText(text.toStdString(), &after);
        QCOMPARE(after, next);
    }

    // Lines and columns are 1-based. For bad escapes the column points at the first character that
    // breaks the rule: in "\x4" it is the closing quote at column 5, and in "\U0001F6" it is
    // column 10, one past the end.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // In YAML mode a tab anywhere in the indentation is refused and reported at the tab's own
        // column.
        QTest::newRow("tab indent") << QByteArray("a:\n\tb: 1") << false
                                    << "Tabs are not allowed for indentation in YAML" << 2 << 1;
        QTest::newRow("tab after spaces") << QByteArray("a:\n  \tb: 1") << false
                                          << "Tabs are not allowed for indentation in YAML" << 2 << 3;
        // a quote that never closes is named where it opened, not at the end of the text
        QTest::newRow("unterminated double") << QByteArray("k: \"abc") << false << "Unterminated quoted string" << 1 << 4;
        QTest::newRow("unterminated single") << QByteArray("k: 'a\nb") << false << "Unterminated quoted string" << 1 << 4;
        QTest::newRow("unterminated double, backslash last") << QByteArray("k: \"abc\\") << false
                                                             << "Unterminated quoted string" << 1 << 4;
        QTest::newRow("unterminated double on a later line")
            << QByteArray("a: 1\n  b: x\nc: [1, \"two\nd: 3\ne: 4\n") << false << "Unterminated quoted string" << 3 << 8;
        QTest::newRow("unterminated single in a match")
            << QByteArray("matches:\n  - trigger: ':a'\n    replace: 'it''s\n  - trigger: b\n    replace: c\n") << false
            << "Unterminated quoted string" << 3 << 14;
        QTest::newRow("bad escape") << QByteArray("\"a\\q\"") << false << "Invalid escape sequence: \\q" << 1 << 4;
        QTest::newRow("bad escape non-ascii") << QByteArray("\"\\\xC3\xA9\"") << false
                                              << QString::fromUtf8("Invalid escape sequence: \\\xC3\xA9") << 1 << 3;
        QTest::newRow("literal tab escape") << QByteArray("\"\\\t\"") << false << "Invalid escape sequence: \\\t" << 1 << 3;
        QTest::newRow("short hex") << QByteArray("\"\\x4\"") << false
                                   << "Invalid hex escape sequence: \\x requires 2 hex digits" << 1 << 5;
        QTest::newRow("short u") << QByteArray("\"\\u12g4\"") << false
                                 << "Invalid Unicode escape sequence: \\u requires 4 hex digits" << 1 << 6;
        QTest::newRow("short U at end") << QByteArray("\"\\U0001F6") << false
                                        << "Invalid Unicode escape sequence: \\U requires 8 hex digits" << 1 << 10;
        // A surrogate error is reported just after the four digits, at column 8, for both high and
        // low surrogates.
        QTest::newRow("lone high surrogate") << QByteArray("\"\\uD800x\"") << false
                                             << "Invalid Unicode escape sequence: lone surrogate" << 1 << 8;
        QTest::newRow("lone low surrogate") << QByteArray("\"\\uDC00\"") << false
                                            << "Invalid Unicode escape sequence: lone surrogate" << 1 << 8;
        QTest::newRow("high then non-low") << QByteArray("\"\\uD83D\\u0041\"") << false
                                           << "Invalid Unicode escape sequence: lone surrogate" << 1 << 8;
        QTest::newRow("code beyond range") << QByteArray("\"\\U00110000\"") << false
                                           << "Invalid Unicode escape sequence: \\U value beyond U+10FFFF" << 1 << 12;
        QTest::newRow("anchor name") << QByteArray("a: & x") << false << "Invalid anchor name" << 1 << 5;
        QTest::newRow("alias name") << QByteArray("a: *") << false << "Invalid alias name" << 1 << 5;
        QTest::newRow("tag name") << QByteArray("a: ! x") << false << "Invalid tag name" << 1 << 5;
        QTest::newRow("empty verbatim tag") << QByteArray("!<>") << false << "Invalid tag name" << 1 << 3;
        // The unclosed tag is reported at the line break, column 7, where the scan for ">" stops.
        QTest::newRow("unclosed verbatim tag") << QByteArray("!<x- a\nb") << false << "Invalid tag name" << 1 << 7;
        // The explicit length keeps the NUL byte. Without it the literal would end at the NUL and
        // the row would test nothing.
        QTest::newRow("NUL in plain") << QByteArray("a: b\0c", 6) << false << "NUL characters are not allowed in YAML" << 1 << 5;
        QTest::newRow("NUL in quotes") << QByteArray("'b\0'", 4) << false << "NUL characters are not allowed in YAML" << 1 << 3;
        QTest::newRow("NUL in block") << QByteArray("k: |\n  a\0\n", 10) << false
                                      << "NUL characters are not allowed in YAML" << 2 << 4;
        QTest::newRow("NUL in comment") << QByteArray("# x\0", 4) << false << "NUL characters are not allowed in YAML" << 1 << 4;
        QTest::newRow("control in plain") << QByteArray("a: b\x1a" "c") << false << "Control characters are not allowed in YAML" << 1 << 5;
        QTest::newRow("control at value start") << QByteArray("[\x1a 2.5]") << false << "Control characters are not allowed in YAML" << 1 << 2;
        QTest::newRow("DEL in quotes") << QByteArray("\"a\x7f\"") << false << "Control characters are not allowed in YAML" << 1 << 3;
        QTest::newRow("control in block") << QByteArray("k: |\n  \x02\n") << false << "Control characters are not allowed in YAML" << 2 << 3;
        QTest::newRow("control in comment") << QByteArray("# a\x1b") << false << "Control characters are not allowed in YAML" << 1 << 4;
        QTest::newRow("block header text") << QByteArray("k: |x\n  a") << false << "Invalid block scalar header" << 1 << 5;
        QTest::newRow("json single quotes") << QByteArray("['a']") << true << "Single-quoted strings are not valid in JSON"
                                            << 1 << 2;
        QTest::newRow("json leading dot") << QByteArray("[.5]") << true
                                          << "Decimal numbers must have a leading digit before the dot in JSON" << 1 << 2;
        // Leading zeros are reported at the digit after the first zero, column 3 here and column 4
        // after a minus sign.
        QTest::newRow("json leading zeros") << QByteArray("[007]") << true
                                            << "Numbers with leading zeros are not valid in JSON" << 1 << 3;
        QTest::newRow("json negative leading zeros") << QByteArray("[-01]") << true
                                                     << "Numbers with leading zeros are not valid in JSON" << 1 << 4;
        QTest::newRow("json exponent") << QByteArray("[1e]") << true
                                       << "Invalid number format in JSON: exponent must have at least one digit after e/E"
                                       << 1 << 4;
        QTest::newRow("json exponent sign") << QByteArray("[2.5E+x]") << true
                                            << "Invalid number format in JSON: exponent must have at least one digit after e/E"
                                            << 1 << 7;
        // A literal line break is reported at its own column, and a backslash continuation at the
        // break that follows the backslash.
        QTest::newRow("json line break") << QByteArray("[\"a\nb\"]") << true
                                         << "Literal line breaks are not allowed in JSON strings. Use \\n for newlines." << 1 << 4;
        QTest::newRow("json continuation") << QByteArray("[\"a\\\nb\"]") << true
                                           << "Line continuation (backslash followed by newline) is not valid in JSON" << 1 << 5;
        QTest::newRow("json x escape") << QByteArray("[\"\\x41\"]") << true
                                       << "Invalid escape sequence in JSON: \\x is not supported" << 1 << 4;
        QTest::newRow("json U escape") << QByteArray("[\"\\U0001F600\"]") << true
                                       << "Invalid escape sequence in JSON: \\U is not supported" << 1 << 4;
        QTest::newRow("json a escape") << QByteArray("[\"\\a\"]") << true
                                       << "Invalid escape sequence in JSON: \\a is not supported" << 1 << 4;
    }
    // Dump must throw. The slot checks the bare text, the position and the full what() string,
    // which is the text followed by " at line L, column C".
    void errors()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, json);
        QFETCH(QString, message);
        QFETCH(int, line);
        QFETCH(int, column);
        try {
            Dump(text.toStdString(), json);
            QFAIL("no error raised");
        } catch (const EYAMLParseException& e) {
            QCOMPARE(QString::fromStdString(e.Text()), message);
            QCOMPARE(e.Line(), line);
            QCOMPARE(e.Column(), column);
            QCOMPARE(QString::fromStdString(e.what()),
                     QString("%1 at line %2, column %3").arg(message).arg(line).arg(column));
        }
    }

    // Ninety-nine levels still lex, while one hundred fail.
    void nestingDepth_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("fails");
        QTest::newRow("99 levels") << 99 << false;
        QTest::newRow("100 levels") << 100 << true;
        QTest::newRow("5000 levels") << 5000 << true;
    }
    void nestingDepth()
    {
        QFETCH(int, levels);
        QFETCH(bool, fails);
        try {
            Dump(Nested(levels));
            QVERIFY(!fails);
        } catch (const EYAMLParseException& e) {
            QVERIFY(fails);
            QCOMPARE(QString::fromStdString(e.Text()), QString("Maximum nesting depth exceeded"));
            QCOMPARE(e.Line(), 101);
            QCOMPARE(e.Column(), 101);
        }
    }

    void peekKeepsToken()
    {
        // A null options argument is accepted and gives plain YAML lexing.
        TYAMLLexer lexer(CreateStringInputReader("a: 1"), nullptr);
        // Peeking consumes nothing, so NextToken afterwards returns the same Value "a".
        QCOMPARE(lexer.PeekTokenKind(), TYAMLTokenKind::Value);
        const TYAMLToken& peeked = lexer.PeekToken();
        QCOMPARE(QString::fromStdString(peeked.Value), QString("a"));
        const TYAMLToken t = lexer.NextToken();
        QCOMPARE(t.TokenKind, TYAMLTokenKind::Value);
        QCOMPARE(QString::fromStdString(t.Value), QString("a"));
        QCOMPARE(lexer.NextToken().TokenKind, TYAMLTokenKind::Colon);
        const TYAMLToken v = lexer.NextToken();
        QCOMPARE(QString::fromStdString(v.Value), QString("1"));
        QCOMPARE(v.Line, 1);
        // The column is 1-based: the "1" in "a: 1" sits at column 4.
        QCOMPARE(v.Column, 4);
        QCOMPARE(lexer.NextToken().TokenKind, TYAMLTokenKind::Eof);
        // After the end of input, each further call keeps returning Eof.
        QCOMPARE(lexer.NextToken().TokenKind, TYAMLTokenKind::Eof);
    }

    void kindNames()
    {
        // The name of Eof is "EOF", not the enumerator's spelling, and Dump and BlockText print
        // that name.
        QCOMPARE(QString(TokenKindName(TYAMLTokenKind::Eof)), QString("EOF"));
        QCOMPARE(QString(TokenKindName(TYAMLTokenKind::SetItem)), QString("SetItem"));
        // This pins SetItem's numeric value, so reordering the token kinds fails this test.
        QCOMPARE(static_cast<int>(TYAMLTokenKind::SetItem), 22);
    }
};

// This runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestLexer)
#include "tst_lexer.moc"
