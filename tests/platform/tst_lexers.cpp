// Lexers: the analyzer table, YAML and PowerShell styling line by line and in
// a real memo, folding, tokens, and the dark and light colour sets.
#include "Lexers.h"
#include "SyntaxMemo.h"

#include <QApplication>
#include <QTest>

// Lets LexerKind be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(LexerKind)

namespace {

// Maps each YAML style to one letter so a line's expected styles can be written as a string under
// the text; unknown styles become '?'.
char yamlCode(int style)
{
    switch (style) {
    case LexerYaml::Default: return ' ';
    case LexerYaml::Comment: return 'C';
    case LexerYaml::Key: return 'K';
    case LexerYaml::Keyword: return 'W';
    case LexerYaml::Number: return 'N';
    case LexerYaml::Reference: return 'R';
    case LexerYaml::DocumentMarker: return 'D';
    case LexerYaml::BlockIndicator: return 'B';
    case LexerYaml::Error: return 'E';
    case LexerYaml::Operator: return 'O';
    case LexerYaml::Value: return 'V';
    case LexerYaml::String: return 'S';
    case LexerYaml::BlockText: return 'T';
    case LexerYaml::Tag: return 'G';
    case LexerYaml::Directive: return 'P';
    default: return '?';
    }
}

// Same scheme as yamlCode for the PowerShell styles; the letters only have meaning within each
// table.
char psCode(int style)
{
    switch (style) {
    case LexerPowerShell::Default: return ' ';
    case LexerPowerShell::Comment: return 'C';
    case LexerPowerShell::String: return 'S';
    case LexerPowerShell::Number: return 'N';
    case LexerPowerShell::Variable: return 'V';
    case LexerPowerShell::Operator: return 'O';
    case LexerPowerShell::Keyword: return 'K';
    case LexerPowerShell::Cmdlet: return 'M';
    case LexerPowerShell::Parameter: return 'P';
    case LexerPowerShell::Type: return 'Y';
    case LexerPowerShell::HereString: return 'H';
    default: return '?';
    }
}

// Styles the lines one after another, passing each line's end state to the next, as the editor
// does; this is what lets a block scalar or a block comment carry over to later lines.
template <typename Styler, typename Code>
QStringList styleAll(const QStringList &lines, Styler styler, Code code)
{
    QStringList out;
    // 0 is the state before the first line of a document.
    int state = 0;
    for (const QString &l : lines) {
        const QByteArray bytes = l.toUtf8();
        // The styler fills one style per UTF-8 byte, so a character of several bytes gets several
        // codes.
        QByteArray styles(bytes.size(), 0);
        state = styler(bytes, state, styles);
        QString codes;
        for (char s : styles)
            codes += QLatin1Char(code(s));
        out << codes;
    }
    return out;
}

// Packs a colour as blue, green, red from the high byte down, the order SCI_STYLEGETFORE returns:
// red 0x12, green 0x34, blue 0x56 gives 0x563412.
int bgr(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Relative luminance: each sRGB channel is made linear, then weighted, giving 0 for black and 1
// for white.
double luminance(const QColor &c)
{
    // Small channel values are scaled linearly; larger ones use the 2.4 power curve.
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
}

// The lighter colour always goes on top, so the ratio is at least 1: white on black gives 1.05 /
// 0.05 = 21.
double contrast(const QColor &a, const QColor &b)
{
    double la = luminance(a), lb = luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// Straight-line distance in RGB space, rounded down: pure red against black gives 255.
int distance(const QColor &a, const QColor &b)
{
    const int dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    return int(std::sqrt(double(dr * dr + dg * dg + db * db)));
}

} // namespace

class TestLexers : public QObject
{
    Q_OBJECT

private slots:
    // Extensions are matched exactly: case counts, the dot is required, and only listed extensions
    // map to an analyzer.
    void kindForExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<LexerKind>("kind");
        QTest::newRow(".yml") << ".yml" << LexerKind::Yaml;
        QTest::newRow(".YML exact case") << ".YML" << LexerKind::None;
        QTest::newRow(".yaml not listed") << ".yaml" << LexerKind::None;
        QTest::newRow(".bat") << ".bat" << LexerKind::Batch;
        QTest::newRow(".cmd") << ".cmd" << LexerKind::Batch;
        QTest::newRow(".md") << ".md" << LexerKind::Markdown;
        QTest::newRow(".MD exact case") << ".MD" << LexerKind::None;
        QTest::newRow(".mdx") << ".mdx" << LexerKind::Markdown;
        QTest::newRow(".ps1") << ".ps1" << LexerKind::PowerShell;
        QTest::newRow(".txt") << ".txt" << LexerKind::None;
        QTest::newRow("no dot") << "yml" << LexerKind::None;
        QTest::newRow("empty") << "" << LexerKind::None;
    }

    void kindForExtension()
    {
        QFETCH(QString, extension);
        QFETCH(LexerKind, kind);
        QCOMPARE(lexerKindForExtension(extension), kind);
    }

    // Only the last suffix of the file name part counts: "b.yml.md" is Markdown, and a dot in a
    // folder name or a trailing '~' gives None.
    void kindForFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<LexerKind>("kind");
        QTest::newRow("path") << "/home/u/.config/espanso/match/base.yml" << LexerKind::Yaml;
        QTest::newRow("last suffix") << "/a/b.yml.md" << LexerKind::Markdown;
        QTest::newRow("upper case") << "x.YML" << LexerKind::None;
        QTest::newRow("dot in folder only") << "/a.yml/readme" << LexerKind::None;
        QTest::newRow("backup") << "base.yml~" << LexerKind::None;
        QTest::newRow("script") << "C:/tools/run.ps1" << LexerKind::PowerShell;
    }

    void kindForFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(LexerKind, kind);
        QCOMPARE(lexerKindForFileName(fileName), kind);
    }

    // One row for each analyzer in each variant; the row name uses the kind's number.
    void makeLexer_data()
    {
        QTest::addColumn<LexerKind>("kind");
        QTest::addColumn<bool>("dark");
        for (LexerKind k : {LexerKind::Yaml, LexerKind::Markdown, LexerKind::Batch, LexerKind::PowerShell})
            for (bool d : {false, true})
                QTest::addRow("%d %s", int(k), d ? "dark" : "light") << k << d;
    }

    // Checks that each lexer is owned by the given parent and reports the kind and variant it was
    // built for.
    void makeLexer()
    {
        QFETCH(LexerKind, kind);
        QFETCH(bool, dark);
        QObject owner;
        // The :: prefix reaches the free function; plain makeLexer inside this slot would name the
        // slot itself.
        QsciLexer *lex = ::makeLexer(kind, dark, &owner);
        QVERIFY(lex);
        QCOMPARE(lex->parent(), &owner);
        // The lexer must also be reachable as a MemoLexer.
        const MemoLexer *m = memoLexer(lex);
        QVERIFY(m);
        QCOMPARE(m->kind(), kind);
        QCOMPARE(m->isDark(), dark);
        // The default text colour suits the paper of the variant.
        QCOMPARE(lex->defaultColor(0).lightness() > 128, dark);
        // None has no lexer, so no object is made.
        QVERIFY(::makeLexer(LexerKind::None, dark, &owner) == nullptr);
    }

    // Each code string lines up character for character with its line: "matches:" gives seven K
    // for the name and an O for the colon.
    void yamlLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("root key") << QStringList{"matches:"} << QStringList{"KKKKKKKO"};
        QTest::newRow("item key, quoted value")
            << QStringList{"  - trigger: \":hi\""} << QStringList{"  O KKKKKKKO SSSSS"};
        QTest::newRow("plain value, comment")
            << QStringList{"    replace: Hello  # note"} << QStringList{"    KKKKKKKO VVVVV  CCCCCC"};
        QTest::newRow("colon and hash inside a value")
            << QStringList{"url: https://x.org/a#b"} << QStringList{"KKKO VVVVVVVVVVVVVVVVV"};
        // Lines indented beyond the key are block text, including an empty line and "two: not a
        // key"; "word: true" at the key's own indent ends the block.
        QTest::newRow("literal block")
            << QStringList{"    replace: |", "      line one", "", "      two: not a key", "    word: true"}
            << QStringList{"    KKKKKKKO B", "TTTTTTTTTTTTTT", "", "TTTTTTTTTTTTTTTTTTTT", "    KKKKO WWWW"};
        QTest::newRow("block ends at its own indent")
            << QStringList{"key: |", "  text", "next: 1"} << QStringList{"KKKO B", "TTTTTT", "KKKKO N"};
        QTest::newRow("folded with chomping") << QStringList{"  - replace: >-"} << QStringList{"  O KKKKKKKO BB"};
        QTest::newRow("anchor and flow mapping")
            << QStringList{"base: &b {a: 1}"} << QStringList{"KKKKO RR OKO NO"};
        QTest::newRow("merge key and alias") << QStringList{"  <<: *b"} << QStringList{"  KKO RR"};
        QTest::newRow("document markers and tag")
            << QStringList{"%YAML 1.2", "--- !tag", "..."} << QStringList{"PPPPPPPPP", "DDD GGGG", "DDD"};
        // A tab inside the indentation is marked as an error.
        QTest::newRow("tab in indentation") << QStringList{"\tkey: x"} << QStringList{"EKKKO V"};
        // An open double quote carries over the line end, so the next line stays string until the
        // closing quote.
        QTest::newRow("quoted string over two lines")
            << QStringList{"k: \"a", "  b\" # c"} << QStringList{"KO SS", "SSSS CCC"};
        // The row expects "12abc" to be a plain value, while "-12.5e3" and "0x1F" count as
        // numbers.
        QTest::newRow("numbers and keywords")
            << QStringList{"n: -12.5e3", "b: ~", "h: 0x1F", "v: 12abc", "t: Yes"}
            << QStringList{"KO NNNNNNN", "KO W", "KO NNNN", "KO VVVVV", "KO WWW"};
        QTest::newRow("comment lines") << QStringList{"# top", "  # indented"} << QStringList{"CCCCC", "  CCCCCCCCCC"};
        QTest::newRow("quoted key") << QStringList{"'a b': c"} << QStringList{"KKKKKO V"};
        QTest::newRow("sequences of scalars") << QStringList{"- one", "- - two"} << QStringList{"O VVV", "O O VVV"};
        // Within a flow sequence the brackets and comma are operators, and each quoted item,
        // quotes included, is a string.
        QTest::newRow("flow sequence of strings")
            << QStringList{"triggers: [\":a\", ':b']"} << QStringList{"KKKKKKKKO OSSSSO SSSSO"};
    }

    void yamlLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, codes);
        QCOMPARE(styleAll(lines, &LexerYaml::styleLine, yamlCode), codes);
    }

    void powerShellLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("variable, string, comment") << QStringList{"$x = 'a' # c"} << QStringList{"VV O SSS CCC"};
        QTest::newRow("cmdlet and parameter") << QStringList{"Get-Item -Path $p"} << QStringList{"MMMMMMMM PPPPP VV"};
        // Operator words such as -eq are styled as operators, not as parameters.
        QTest::newRow("keywords and operators")
            << QStringList{"if ($a -eq 1) { return }"} << QStringList{"KK OVV OOO NO O KKKKKK O"};
        QTest::newRow("type literal and hex") << QStringList{"[int]$n = 0x1F"} << QStringList{"YYYYYVV O NNNN"};
        // The block comment's state carries to the next line, and the comment ends at "#>".
        QTest::newRow("block comment over lines") << QStringList{"<# a", "b #> $v"} << QStringList{"CCCC", "CCCC VV"};
        // The here-string's state covers every line up to the closing "'@", so "$x" inside it is
        // not styled as a variable.
        QTest::newRow("here-string")
            << QStringList{"$s = @'", "text $x", "'@"} << QStringList{"VV O HH", "HHHHHHH", "HH"};
        QTest::newRow("escaped quote") << QStringList{"\"a`\"b\""} << QStringList{"SSSSSS"};
        // The row expects mixed-case keywords to be matched as keywords.
        QTest::newRow("case of keywords") << QStringList{"ForEach"} << QStringList{"KKKKKKK"};
    }

    void powerShellLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, codes);
        QCOMPARE(styleAll(lines, &LexerPowerShell::styleLine, psCode), codes);
    }

    // An edit that opens a block scalar restyles the lines after it, though
    // only the edited line was asked for.
    void yamlStateFlowsToLaterLines()
    {
        // Same checks as the styling rows above, made through a real editor.
        SyntaxMemo memo;
        memo.setAnalyzer(LexerKind::Yaml, false);
        memo.setText(QStringLiteral("a: x\n  b\nc: 1\n"));
        // An end of -1 styles to the end of the document.
        memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const long line1 = memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL);
        QCOMPARE(int(memo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)line1 + 2)), int(LexerYaml::Value));
        memo.setSelection(0, 3, 0, 4);
        memo.replaceSelectedText(QStringLiteral("|"));
        const long end0 = memo.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 0UL);
        memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, end0);
        // Offset 3 now holds the '|'.
        QCOMPARE(int(memo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 3UL)), int(LexerYaml::BlockIndicator));
        QCOMPARE(int(memo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)line1 + 2)), int(LexerYaml::BlockText));
        const long line2 = memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL);
        // "c: 1" is back at indent 0, so the block has ended and 'c' is a key again.
        QCOMPARE(int(memo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)line2)), int(LexerYaml::Key));
    }

    // Keys, values, comments, strings, block scalars, anchors and document
    // markers are told apart in both variants, and stay readable.
    void yamlColoursDistinct_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Each of the 11 styles must reach a contrast of 4.5 against the paper; each of the 55 pairs
    // must be at least 60 apart, or 30 if bold or italic differs.
    void yamlColoursDistinct()
    {
        QFETCH(bool, dark);
        LexerYaml lex(dark);
        const QColor paper = lex.defaultPaper(LexerYaml::Default);
        const QList<int> styles = {LexerYaml::Key, LexerYaml::Value, LexerYaml::Comment, LexerYaml::String,
                                   LexerYaml::BlockText, LexerYaml::BlockIndicator, LexerYaml::Reference,
                                   LexerYaml::DocumentMarker, LexerYaml::Tag, LexerYaml::Keyword, LexerYaml::Number};
        for (int i = 0; i < styles.size(); ++i) {
            const QColor ci = lex.defaultColor(styles[i]);
            QVERIFY2(contrast(ci, paper) >= 4.5, qPrintable(lex.description(styles[i])));
            for (int j = 0; j < i; ++j) {
                const QColor cj = lex.defaultColor(styles[j]);
                const bool fontDiffers = lex.defaultFont(styles[i]).bold() != lex.defaultFont(styles[j]).bold()
                                         || lex.defaultFont(styles[i]).italic() != lex.defaultFont(styles[j]).italic();
                QVERIFY2(distance(ci, cj) >= 60 || (fontDiffers && distance(ci, cj) >= 30),
                         qPrintable(lex.description(styles[i]) + QStringLiteral(" / ") + lex.description(styles[j])));
            }
        }
    }

    // The memo paints with the lexer's colours in the chosen variant.
    void otherLexersInAMemo_data()
    {
        // Each row gives a text, a byte offset into it and the style expected there.
        QTest::addColumn<LexerKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("style");
        QTest::newRow("markdown heading") << LexerKind::Markdown << "# Title\n" << 0 << int(QsciLexerMarkdown::Header1);
        QTest::newRow("markdown code") << LexerKind::Markdown << "a `code` b\n" << 4 << int(QsciLexerMarkdown::CodeBackticks);
        // Offset 1 is inside "rem", and the row expects the whole comment line to take the comment
        // style.
        QTest::newRow("batch comment") << LexerKind::Batch << "rem note\n@echo off\n" << 1 << int(QsciLexerBatch::Comment);
        QTest::newRow("batch label") << LexerKind::Batch << ":start\n" << 2 << int(QsciLexerBatch::Label);
        QTest::newRow("powershell variable") << LexerKind::PowerShell << "$env:Path\n" << 2 << int(LexerPowerShell::Variable);
    }

    void otherLexersInAMemo()
    {
        QFETCH(LexerKind, kind);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, style);
        // Indexed by the variant flag: 0 for light, 1 for dark.
        QColor seen[2];
        for (bool dark : {false, true}) {
            SyntaxMemo memo;
            // Sets the memo colours for the variant before the analyzer, matching what the
            // analyzer is given.
            memo.setColorScheme(Themes::memoColors(dark));
            memo.setAnalyzer(kind, dark);
            QCOMPARE(memo.analyzer(), kind);
            QCOMPARE(memo.analyzerIsDark(), dark);
            memo.setText(text);
            memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
            QCOMPARE(int(memo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)position)), style);
            // The foreground the memo really uses, in the packed order bgr() produces.
            const int fore = int(memo.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, (unsigned long)style));
            QCOMPARE(fore, bgr(memo.lexer()->color(style)));
            seen[dark] = memo.lexer()->color(style);
            // The lower bound here is 3.0, less than the 4.5 required of the YAML colours.
            QVERIFY(contrast(seen[dark], memo.colorScheme().paper) >= 3.0);
        }
        // The two variants must not use the same colour for this style.
        QVERIFY(seen[0] != seen[1]);
    }

    void folding()
    {
        SyntaxMemo memo;
        memo.setAnalyzer(LexerKind::Yaml, false);
        memo.setText(QStringLiteral("matches:\n  - trigger: a\n    replace: b\n\n  # note\n  - trigger: c\n    replace: |\n      x\n      y\nother: 1\n"));
        QCOMPARE(memo.hiddenLineCount(), 0);
        memo.foldAllRanges();
        // Only the top-level lines stay: "matches:" and "other: 1" (and the
        // empty last line).
        QCOMPARE(memo.hiddenLineCount(), 8);
        memo.unfoldAllRanges();
        QCOMPARE(memo.hiddenLineCount(), 0);
        const int header = int(memo.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, 1UL));
        QVERIFY(header & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
        const int leaf = int(memo.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, 2UL));
        QVERIFY(!(leaf & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG));
    }

    // The hover text is looked up in the text to get an offset; the token expected there keeps its
    // case and may include its leading dash or trailing colon, and a value stops before its
    // comment.
    void yamlTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hover");
        QTest::addColumn<QString>("token");
        QTest::newRow("root key") << "matches:\n" << "matches" << "matches:";
        QTest::newRow("case kept") << "Matches:\n" << "atches" << "Matches:";
        QTest::newRow("global_vars") << "global_vars:\n  - name: x\n" << "global_vars" << "global_vars:";
        QTest::newRow("item key") << "matches:\n  - trigger: x\n" << "trigger" << "- trigger";
        QTest::newRow("item dash") << "matches:\n  - regex: x\n" << "- regex" << "- regex";
        QTest::newRow("inner key") << "  - trigger: a\n    replace: |\n      t\n" << "replace" << "replace:";
        QTest::newRow("word key") << "  - trigger: a\n    word: true\n" << "word:" << "word:";
        QTest::newRow("value") << "  - trigger: hello there # c\n" << "there" << "hello there";
        QTest::newRow("keyword value") << "    word: true\n" << "true" << "true";
        QTest::newRow("comment") << "# a comment\n" << "comment" << "# a comment";
    }

    void yamlTokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, hover);
        QFETCH(QString, token);
        SyntaxMemo memo;
        memo.setAnalyzer(LexerKind::Yaml, true);
        memo.setText(text);
        // The offset is taken in UTF-8 bytes, the unit the memo's positions use elsewhere in this
        // file, and it points at the first match of the hover text.
        const int at = int(text.toUtf8().indexOf(hover.toUtf8()));
        QVERIFY(at >= 0);
        QCOMPARE(memo.tokenAt(at), token);
    }
};

// Starts a full application object, which the SyntaxMemo editor used in several tests needs.
QTEST_MAIN(TestLexers)
#include "tst_lexers.moc"
