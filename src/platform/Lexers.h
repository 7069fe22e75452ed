// Lexers: the syntax analyzers of the editor memos, each in a dark and a light
// colour set.
//
//   kind        class              file extensions (exact, lower case)
//   Yaml        LexerYaml          ".yml"
//   Batch       LexerBatch         ".bat", ".cmd"
//   Markdown    LexerMarkdown      ".md", ".mdx"
//   PowerShell  LexerPowerShell    ".ps1"
//
// LexerYaml and LexerPowerShell are our own (QScintilla's YAML lexer has no
// styles for quoted strings or block scalar text, and it has no PowerShell
// lexer); Batch and Markdown build on QScintilla's lexers. Every lexer takes
// its default font from setDefaultFont() (the memo sets its editor font there)
// and keeps its style's bold/italic on top of it.
#pragma once

#include <Qsci/qscilexerbatch.h>
#include <Qsci/qscilexercustom.h>
#include <Qsci/qscilexermarkdown.h>

#include <QColor>
#include <QString>

class QsciLexer;
class QsciScintilla;

enum class LexerKind { None, Yaml, Markdown, Batch, PowerShell };

// The analyzer for a file extension with its dot (".yml"), compared exactly
// (".YML" gives None). None for any extension not in the table.
LexerKind lexerKindForExtension(const QString &extension);
// lexerKindForExtension of a file name's last suffix ("a/b.c.md" -> Markdown).
LexerKind lexerKindForFileName(const QString &fileName);

// A new lexer of that kind in the dark or light colour set (nullptr for None).
QsciLexer *makeLexer(LexerKind kind, bool dark, QObject *parent = nullptr);

// What every lexer made by makeLexer() answers.
class MemoLexer
{
public:
    virtual ~MemoLexer() = default;
    virtual LexerKind kind() const = 0;
    virtual bool isDark() const = 0;
    // The token at a position as this lexer sees it (empty outside tokens).
    // Default: the run of word characters (letters, digits, "_", "-", "$",
    // "#") around the position.
    virtual QString tokenAt(QsciScintilla *editor, int position) const;
};
// The MemoLexer side of a lexer, or nullptr for another lexer.
MemoLexer *memoLexer(QsciLexer *lexer);
const MemoLexer *memoLexer(const QsciLexer *lexer);

// YAML. Styles: keys, plain values, quoted strings, block scalar indicators
// and their text, anchors and aliases, tags, document markers and directives,
// comments, booleans/null, numbers, operators, tab-indentation errors. Folds
// by indentation (comment lines and blank lines join the block they are in).
class LexerYaml : public QsciLexerCustom, public MemoLexer
{
    Q_OBJECT
public:
    enum Style {
        Default = 0,
        Comment = 1,
        Key = 2,
        Keyword = 3,     // true, false, null, ~, yes, no, on, off
        Number = 4,
        Reference = 5,   // &anchor, *alias
        DocumentMarker = 6,
        BlockIndicator = 7, // | > with their chomping/indent indicators
        Error = 8,       // a tab in the indentation
        Operator = 9,    // - : ? , [ ] { }
        Value = 10,      // plain scalar value
        String = 11,     // '...' and "..."
        BlockText = 12,  // the lines of a block scalar
        Tag = 13,        // !tag, !!str
        Directive = 14,  // %YAML, %TAG
        StyleCount = 15
    };

    explicit LexerYaml(bool dark, QObject *parent = nullptr);

    const char *language() const override { return "YAML"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;
    const char *wordCharacters() const override;

    LexerKind kind() const override { return LexerKind::Yaml; }
    bool isDark() const override { return m_dark; }
    // A key is given with its colon ("replace:"), or, when it opens a sequence
    // item, as the dash, one blank and the key ("- trigger"). Other tokens are
    // the text of their style run, trimmed.
    QString tokenAt(QsciScintilla *editor, int position) const override;

    // Styles one line (without its line break) given the state the previous
    // line left; returns the state for the next line. One style per byte of
    // the UTF-8 line is written into styles. Exposed for tests.
    static int styleLine(const QByteArray &line, int state, QByteArray &styles);

private:
    bool m_dark;
};

// Markdown over QScintilla's lexer.
class LexerMarkdown : public QsciLexerMarkdown, public MemoLexer
{
    Q_OBJECT
public:
    explicit LexerMarkdown(bool dark, QObject *parent = nullptr);
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    LexerKind kind() const override { return LexerKind::Markdown; }
    bool isDark() const override { return m_dark; }

private:
    bool m_dark;
};

// Batch files over QScintilla's lexer.
class LexerBatch : public QsciLexerBatch, public MemoLexer
{
    Q_OBJECT
public:
    explicit LexerBatch(bool dark, QObject *parent = nullptr);
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    LexerKind kind() const override { return LexerKind::Batch; }
    bool isDark() const override { return m_dark; }

private:
    bool m_dark;
};

// PowerShell: comments (# and <# #>), strings ('...', "..." and here-strings
// @' '@ / @" "@), variables ($name, ${...}), keywords, cmdlets (Verb-Noun),
// parameters (-Name), numbers, operators, type literals ([int]).
class LexerPowerShell : public QsciLexerCustom, public MemoLexer
{
    Q_OBJECT
public:
    enum Style {
        Default = 0,
        Comment = 1,
        String = 2,
        Number = 3,
        Variable = 4,
        Operator = 5,
        Keyword = 6,
        Cmdlet = 7,
        Parameter = 8,
        Type = 9,
        HereString = 10,
        StyleCount = 11
    };

    explicit LexerPowerShell(bool dark, QObject *parent = nullptr);

    const char *language() const override { return "PowerShell"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    const char *wordCharacters() const override;
    bool caseSensitive() const override { return false; }

    LexerKind kind() const override { return LexerKind::PowerShell; }
    bool isDark() const override { return m_dark; }

    // Styles one line given the previous line's state; returns the next
    // state. Exposed for tests.
    static int styleLine(const QByteArray &line, int state, QByteArray &styles);

private:
    bool m_dark;
};
