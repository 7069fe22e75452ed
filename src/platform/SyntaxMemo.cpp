/*
 * Wraps a QScintilla editor with the features the program needs, all driven by the editor's
 * notifications. It styles text through a swappable lexer and zooms by resizing fonts rather than
 * with the editor's own zoom. It runs an incremental search from the keyboard and marks web and
 * mail addresses on the lines in view. It keeps sync-edit ranges whose repeated words can be
 * edited with several carets at once, and shows gutter markers and tooltip hints supplied by
 * callbacks. Edits only shift the ranges and mark them dirty; SCN_UPDATEUI then repaints ranges,
 * carets, every-fifth line numbers, links and gutter markers for the lines on screen.
 */
#include "SyntaxMemo.h"
#include "DesktopOpen.h"
#include "Glyphs.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QToolTip>

#include <cmath>
#include <exception>

namespace {

// Indicators of the memo (0..7 stay with the lexers).
constexpr int kIndLink = 8;
constexpr int kIndLinkText = 9;
constexpr int kIndSync = 10;
constexpr int kIndSyncText = 11;
constexpr int kIndActiveWord = 12;
constexpr int kIndInactiveWord = 13;

// Markers of the sync-edit gutter: one per image of the gutter list.
constexpr int kSyncMarkerCount = 2;
constexpr int kLineNumberMargin = 0;
constexpr int kFoldMargin = 2;

const QRegularExpression &linkPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?:(?:https?|ftp)://|mailto:|www\\.)[^\\s<>\"'`{}|\\\\^]+"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// An address found in text, without the punctuation that ends a sentence.
QString trimLink(const QString &m)
{
    // Strips trailing characters one at a time until none applies. A closing bracket is cut only
    // while the match has more closing than opening ones, so a balanced "(b)" inside a path stays,
    // while the ")" of a sentence in parentheses goes.
    QString s = m;
    while (!s.isEmpty()) {
        const QChar last = s.back();
        if (QStringLiteral(".,;:!?'\"").contains(last)) {
            s.chop(1);
        } else if (last == QLatin1Char(')') && s.count(QLatin1Char('(')) < s.count(QLatin1Char(')'))) {
            s.chop(1);
        } else if (last == QLatin1Char(']') && s.count(QLatin1Char('[')) < s.count(QLatin1Char(']'))) {
            s.chop(1);
        } else {
            break;
        }
    }
    return s;
}

struct LinkSpan
{
    int start; // byte offsets inside the line
    int end;
    QString text;
};

QList<LinkSpan> linksInLine(const QByteArray &lineUtf8)
{
    QList<LinkSpan> out;
    const QString text = QString::fromUtf8(lineUtf8);
    auto it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString link = trimLink(m.captured(0));
        if (link.size() <= 7 && link.startsWith(QLatin1String("www."), Qt::CaseInsensitive) && link.size() <= 4)
            continue;
        const int b = int(text.left(m.capturedStart(0)).toUtf8().size());
        const int e = b + int(link.toUtf8().size());
        out.append({b, e, link});
    }
    return out;
}

QString htmlHint(const QString &hint, const QFont &font)
{
    // The hint is escaped before the line breaks become <br>, so markup in a hint shows as text;
    // white-space:pre keeps its spacing. A font sized in pixels reports pointSize -1 and falls
    // back to 8pt.
    QString body = hint.toHtmlEscaped();
    body.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<div style=\"font-family:'%1'; font-size:%2pt; white-space:pre\">%3</div>")
        .arg(font.family())
        .arg(font.pointSize() > 0 ? font.pointSize() : 8)
        .arg(body);
}

} // namespace

// --- LinkHighlighter ---------------------------------------------------------

LinkHighlighter::LinkHighlighter(const QColor &color, QObject *parent) : QObject(parent), m_color(color) {}

void LinkHighlighter::setColor(const QColor &c)
{
    // changed is emitted only on a real change, and every listener then repaints all links.
    if (c == m_color)
        return;
    m_color = c;
    emit changed();
}

void LinkHighlighter::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit changed();
}

// --- SyntaxMemo ----------------------------------------------------------------

SyntaxMemo::SyntaxMemo(QWidget *parent) : QsciScintilla(parent)
{
    Glyphs::load();
    m_font = Glyphs::monoFont(11);
    m_hintFont = Glyphs::font(QStringLiteral("Verdana"), 8);
    m_colors = Themes::memoColors(false);
    m_gutterImages = Glyphs::ILSync();

    // Multiple selection and typing into additional selections are what the sync-edit carets rely
    // on. A scroll width of 1 with width tracking lets the horizontal range grow from the widest
    // line drawn.
    setUtf8(true);
    setFrameShape(QFrame::NoFrame);
    setAutoIndent(true);
    setBackspaceUnindents(true);
    setIndentationsUseTabs(false);
    setTabWidth(4);
    setIndentationWidth(2);
    setTabIndents(true);
    setScrollWidthTracking(true);
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    SendScintilla(SCI_SETMULTIPLESELECTION, 1UL);
    SendScintilla(SCI_SETADDITIONALSELECTIONTYPING, 1UL);
    SendScintilla(SCI_SETMULTIPASTE, 1UL);
    // Dwell events after 500 ms drive the token and gutter tooltips in onDwellStart.
    SendScintilla(SCI_SETMOUSEDWELLTIME, 500UL);

    // Bands: line numbers, the sync-edit gutter, the fold buttons.
    SendScintilla(SCI_SETMARGINTYPEN, (unsigned long)SyncMargin, long(SC_MARGIN_SYMBOL));
    SendScintilla(SCI_SETMARGINMASKN, (unsigned long)SyncMargin, long((1 << kSyncMarkerCount) - 1));
    setMarginWidth(SyncMargin, 14);
    setMarginSensitivity(SyncMargin, true);
    setFolding(QsciScintilla::BoxedTreeFoldStyle, kFoldMargin);
    setMarginWidth(kFoldMargin, 14);

    // All memo indicators draw under the text, except the active-word box, which is switched back
    // to drawing over it a few lines below.
    for (int ind : {kIndLink, kIndLinkText, kIndSync, kIndSyncText, kIndActiveWord, kIndInactiveWord})
        SendScintilla(SCI_INDICSETUNDER, (unsigned long)ind, 1L);
    SendScintilla(SCI_INDICSETSTYLE, (unsigned long)kIndLink, long(INDIC_PLAIN));
    SendScintilla(SCI_INDICSETSTYLE, (unsigned long)kIndLinkText, long(INDIC_TEXTFORE));
    SendScintilla(SCI_INDICSETSTYLE, (unsigned long)kIndSync, long(INDIC_STRAIGHTBOX));
    SendScintilla(SCI_INDICSETALPHA, (unsigned long)kIndSync, 255L);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, (unsigned long)kIndSync, 255L);
    SendScintilla(SCI_INDICSETSTYLE, (unsigned long)kIndSyncText, long(INDIC_TEXTFORE));
    SendScintilla(SCI_INDICSETSTYLE, (unsigned long)kIndActiveWord, long(INDIC_BOX));
    SendScintilla(SCI_INDICSETUNDER, (unsigned long)kIndActiveWord, 0L);
    SendScintilla(SCI_INDICSETSTYLE, (unsigned long)kIndInactiveWord, long(INDIC_PLAIN));

    // The editor's notifications are the only way in to link, gutter, margin-number and sync-edit
    // updates.
    connect(this, &QsciScintilla::modificationChanged, this, &SyntaxMemo::modifiedChanged);
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int, int) {
        emit caretPosChanged(caretLine(), caretColumn());
    });
    connect(this, &QsciScintilla::linesChanged, this, &SyntaxMemo::applyMargins);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &SyntaxMemo::onModified);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &SyntaxMemo::onUpdateUi);
    connect(this, &QsciScintillaBase::SCN_DWELLSTART, this, &SyntaxMemo::onDwellStart);
    connect(this, &QsciScintillaBase::SCN_DWELLEND, this, &SyntaxMemo::onDwellEnd);
    connect(this, &QsciScintilla::marginClicked, this, &SyntaxMemo::onMarginClicked);

    // restyle also reaches applyColors and defineGutterMarkers, so the final state follows the
    // current font, zoom and colours.
    defineGutterMarkers();
    applyWordChars();
    restyle();
}

SyntaxMemo::~SyntaxMemo() = default;

// --- caret -----------------------------------------------------------------------

int SyntaxMemo::caretLine() const
{
    // Line numbers are zero-based, taken from the byte position of the main caret.
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    return int(SendScintilla(SCI_LINEFROMPOSITION, (unsigned long)pos));
}

int SyntaxMemo::caretColumn() const
{
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, (unsigned long)pos);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)line);
    // Counts characters, not bytes, from the line start: a caret after "é" is in column 1 although
    // it is 2 bytes in.
    return int(SendScintilla(SCI_COUNTCHARACTERS, (unsigned long)start, pos));
}

void SyntaxMemo::setCaret(int line, int column)
{
    const int lineCount = lines();
    // The line is clamped into the text, so a line past the end lands on the last line.
    line = std::clamp(line, 0, std::max(0, lineCount - 1));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, (unsigned long)line);
    long pos = SendScintilla(SCI_POSITIONRELATIVE, (unsigned long)start, long(std::max(0, column)));
    // The editor answers 0 when the relative move would run past the end of the document; then the
    // caret goes to the line's end. The final clamp keeps it from moving onto another line.
    if (pos <= 0 && column > 0)
        pos = end;
    pos = std::clamp(pos, start, end);
    SendScintilla(SCI_GOTOPOS, (unsigned long)pos);
    emit caretPosChanged(caretLine(), caretColumn());
}

// --- settings ------------------------------------------------------------------------

void SyntaxMemo::setEditorFont(const QString &name, int pointSize)
{
    // A size of 0 or below falls back to 11pt.
    m_font = Glyphs::font(name, pointSize > 0 ? pointSize : 11);
    restyle();
}

void SyntaxMemo::setShowLineNumbers(bool show)
{
    m_showLineNumbers = show;
    applyMargins();
}

void SyntaxMemo::setLineNumbersEvery(bool everyLine)
{
    m_lineNumbersEvery = everyLine;
    applyMargins();
}

QString SyntaxMemo::lineNumberText(int lineNumber) const
{
    if (m_lineNumbersEvery || lineNumber == 1 || lineNumber % 5 == 0)
        return QString::number(lineNumber);
    return QStringLiteral("\u00B7");
}

void SyntaxMemo::applyMargins()
{
    if (!m_showLineNumbers) {
        // A width of 0 hides the number band; the texts already set stay in place until the
        // every-line look clears them.
        setMarginWidth(kLineNumberMargin, 0);
        return;
    }
    SendScintilla(SCI_SETMARGINTYPEN, (unsigned long)kLineNumberMargin,
                  long(m_lineNumbersEvery ? SC_MARGIN_NUMBER : SC_MARGIN_RTEXT));
    // The band is sized for one digit more than the line count has, at least three. 12 lines give
    // "999", 1234 lines give "99999".
    const int digits = int(QString::number(std::max(1, lines())).size());
    setMarginWidth(kLineNumberMargin, QString(std::max(3, digits + 1), QLatin1Char('9')));
    if (m_lineNumbersEvery) {
        // Clearing the margin texts reports a change for every line of the text: done only
        // when texts of the every-fifth look were set.
        if (m_marginTextsSet) {
            SendScintilla(SCI_MARGINTEXTCLEARALL);
            m_marginTextsSet = false;
        }
    } else {
        updateEveryFifthNumbers();
    }
}

void SyntaxMemo::updateEveryFifthNumbers()
{
    if (m_lineNumbersEvery || !m_showLineNumbers)
        return;
    // Texts are set only for the lines on screen plus two; onUpdateUi calls this again on
    // scrolling and edits so newly shown lines get theirs.
    const int first = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    const int onScreen = int(SendScintilla(SCI_LINESONSCREEN)) + 2;
    const int last = std::min(lines() - 1, int(SendScintilla(SCI_DOCLINEFROMVISIBLE,
                                                            SendScintilla(SCI_GETFIRSTVISIBLELINE) + onScreen)));
    // Noted before the loop, so that switching to every-line numbers later knows the texts must be
    // cleared.
    m_marginTextsSet = true;
    for (int l = first; l <= last; ++l) {
        const QByteArray t = lineNumberText(l + 1).toUtf8();
        SendScintilla(SCI_MARGINSETTEXT, (unsigned long)l, t.constData());
        SendScintilla(SCI_MARGINSETSTYLE, (unsigned long)l, long(STYLE_LINENUMBER));
    }
}

void SyntaxMemo::setWrap(Wrap wrap)
{
    m_wrap = wrap;
    setWrapMode(wrap == Wrap::None ? QsciScintilla::WrapNone : QsciScintilla::WrapWord);
    updateWrapMargin();
}

void SyntaxMemo::updateWrapMargin()
{
    // Wrapping at the right margin: the text area ends at the margin column.
    long right = 0;
    if (m_wrap == Wrap::RightMargin && m_rightMarginColumn > 0) {
        // The right padding in pixels is what remains of the text area after the margin column.
        // Example: viewport 800, margin bands 60, left padding 1, "x" 8 px wide, column 80: 800 -
        // 60 - 1 - 640 = 99 px.
        const long charWidth = SendScintilla(SCI_TEXTWIDTH, (unsigned long)STYLE_DEFAULT, "x");
        long marginsWidth = 0;
        // Sums the widths of bands 0 to 4.
        for (int m = 0; m < 5; ++m)
            marginsWidth += SendScintilla(SCI_GETMARGINWIDTHN, (unsigned long)m);
        const long textWidth = long(viewport()->width()) - marginsWidth - SendScintilla(SCI_GETMARGINLEFT);
        right = std::max(0L, textWidth - charWidth * m_rightMarginColumn);
    }
    // With no wrapping at the margin the padding is reset to 0.
    SendScintilla(SCI_SETMARGINRIGHT, 0UL, right);
}

void SyntaxMemo::setRightMargin(bool show, int column)
{
    // A column of 0 or below hides the edge line but keeps the last valid column for the line and
    // for wrapping.
    m_rightMarginShown = show && column > 0;
    if (column > 0)
        m_rightMarginColumn = column;
    setEdgeColumn(m_rightMarginColumn);
    setEdgeMode(m_rightMarginShown ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);
    updateWrapMargin();
}

bool SyntaxMemo::setTabList(const QString &tabs)
{
    // The first positive number wins and sets the tab width; zero and negatives are skipped. "0,
    // 8" sets 8; "abc 4" fails at "abc" before 4 is reached; an empty list fails.
    static const QRegularExpression sep(QStringLiteral("[\\s,;]+"));
    const QStringList parts = tabs.split(sep, Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (ok && v > 0) {
            setTabWidth(v);
            setIndentationsUseTabs(false);
            return true;
        }
        if (!ok)
            return false;
    }
    return false;
}

void SyntaxMemo::setIndentSize(int size)
{
    // Sizes of 0 or below are ignored.
    if (size > 0)
        setIndentationWidth(size);
}

void SyntaxMemo::setHighlightCurrentLine(bool on)
{
    // Kept so applyColors can apply the caret-line setting again after a restyle.
    m_highlightLine = on;
    setCaretLineVisible(on);
}

void SyntaxMemo::setHintsEnabled(bool on)
{
    m_hintsEnabled = on;
    // A tooltip already on screen is closed at once.
    if (!on)
        QToolTip::hideText();
}

// --- zoom -----------------------------------------------------------------------------

const QList<int> &SyntaxMemo::zoomSteps()
{
    static const QList<int> steps = {50, 75, 100, 125, 150, 175, 200, 400};
    return steps;
}

void SyntaxMemo::setZoomPercent(int percent)
{
    // Zoom lives only in the font sizes, so the editor's own zoom is held at 0 and the percent is
    // clamped to 10..400.
    m_zoomPercent = std::clamp(percent, 10, 400);
    SendScintilla(SCI_SETZOOM, 0UL);
    restyle();
}

void SyntaxMemo::setZoomStep(int step)
{
    // A step outside the list falls back to 100%.
    setZoomPercent(step >= 0 && step < zoomSteps().size() ? zoomSteps().at(step) : 100);
}

int SyntaxMemo::effectivePointSize() const
{
    const int base = m_font.pointSize() > 0 ? m_font.pointSize() : 11;
    // Example: an 11pt base at 75% is 8.25, rounded to 8; the result is never below 1.
    return std::max(1, int(std::lround(base * m_zoomPercent / 100.0)));
}

// --- analyzer and colours -------------------------------------------------------------

void SyntaxMemo::setPlainOnly(bool on)
{
    m_plainOnly = on;
    // The current light or dark flag is passed along so the lexer choice does not flip the
    // colours.
    if (on && analyzer() != LexerKind::None)
        setAnalyzer(LexerKind::None, analyzerIsDark());
}

void SyntaxMemo::setUtf8Text(const QByteArray &utf8)
{
    // The editor refuses SCI_SETTEXT on a read-only text, so read-only is lifted for the load.
    // Emptying the undo buffer keeps the load itself from being undone.
    const bool ro = isReadOnly();
    if (ro)
        setReadOnly(false);
    SendScintilla(SCI_SETTEXT, 0UL, utf8.constData());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    if (ro)
        setReadOnly(true);
}

void SyntaxMemo::setAnalyzer(LexerKind kind, bool dark)
{
    // While plain-only is set, any lexer asked for is replaced by None.
    if (m_plainOnly) {
        // Plain already: clearing the styles of a very large text again would take a while.
        if (!lexer())
            return;
        kind = LexerKind::None;
    }
    QsciLexer *old = lexer();
    QsciLexer *lex = makeLexer(kind, dark, this);
    setLexer(lex);
    // Only a lexer this memo owns is deleted, and later, since the editor may still be using it
    // during this event.
    if (old && old->parent() == this && old != lex)
        old->deleteLater();
}

QByteArray SyntaxMemo::utf8Text() const
{
    // An empty text gives an empty array without asking for the buffer.
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length <= 0)
        return QByteArray();
    // The buffer made contiguous, read in place.
    const char *text = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    // SCI_GETCHARACTERPOINTER moves the gap so the text is one block; the QByteArray(pointer,
    // length) constructor copies it before any later edit can move it again.
    return text ? QByteArray(text, length) : QByteArray();
}

bool SyntaxMemo::containsUtf8(QByteArrayView utf8) const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    // On an empty text only an empty needle counts as found.
    if (length <= 0)
        return utf8.isEmpty();
    const char *text = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    // Searches the buffer in place, without copying the whole text first.
    return text && QByteArrayView(text, length).indexOf(utf8) >= 0;
}

LexerKind SyntaxMemo::analyzer() const
{
    const MemoLexer *m = memoLexer(lexer());
    return m ? m->kind() : LexerKind::None;
}

bool SyntaxMemo::analyzerIsDark() const
{
    const MemoLexer *m = memoLexer(lexer());
    return m && m->isDark();
}

void SyntaxMemo::setColorScheme(const Themes::MemoColors &colors)
{
    m_colors = colors;
    restyle();
}

void SyntaxMemo::applyTheme(int themeIndex)
{
    // With an analyzer the lexer is rebuilt for the theme's dark flag, and setLexer restyles;
    // without one only the colours and fonts are applied again.
    m_colors = Themes::memoColors(themeIndex);
    const LexerKind kind = analyzer();
    if (kind != LexerKind::None)
        setAnalyzer(kind, Themes::isDark(themeIndex));
    else
        restyle();
}

void SyntaxMemo::setLexer(QsciLexer *lex)
{
    // With no lexer the old styling is cleared, so plain text shows in the one default style.
    QsciScintilla::setLexer(lex);
    if (!lex) {
        // Plain text: one default style, no stale styling.
        SendScintilla(SCI_CLEARDOCUMENTSTYLE);
    }
    restyle();
}

void SyntaxMemo::restyle()
{
    // The zoomed font is what reaches the editor: the stored m_font keeps the unzoomed size.
    QFont f = m_font;
    f.setPointSize(effectivePointSize());
    if (QsciLexer *lex = lexer()) {
        lex->setDefaultFont(f);
        lex->setDefaultPaper(m_colors.paper);
        // Each style the lexer describes takes the lexer's default font and paper for that style
        // again, so it follows the new default set just above.
        for (int s = 0; s < 128; ++s) {
            if (lex->description(s).isEmpty())
                continue;
            lex->setFont(lex->defaultFont(s), s);
            lex->setPaper(lex->defaultPaper(s), s);
        }
        // Re-read the lexer's default style (paper past the line ends).
        QsciScintilla::setLexer(lex);
        // Styles the analyzer does not use still count for the line height: they take the
        // zoomed size too, or small zoom steps would keep the lines tall.
        for (int s = 0; s < 256; ++s)
            if (s >= 128 || lex->description(s).isEmpty())
                SendScintilla(SCI_STYLESETSIZE, (unsigned long)s, long(f.pointSize()));
    } else {
        // Plain text: the editor's own colours and font replace a lexer's.
        setPaper(m_colors.paper);
        setColor(m_colors.text);
        setFont(f);
    }
    setMarginsFont(f);
    applyColors();
    applyWordChars();
    applyMargins();
    updateWrapMargin();
}

void SyntaxMemo::applyColors()
{
    // Called after every restyle, so each setting here is applied again whenever font, zoom, lexer
    // or scheme change.
    const Themes::MemoColors &c = m_colors;
    setMarginsBackgroundColor(c.gutter);
    setMarginsForegroundColor(c.lineNumbers);
    setFoldMarginColors(c.foldMargin, c.foldMargin);
    // The fold markers are the range from SC_MARKNUM_FOLDEREND to SC_MARKNUM_FOLDEROPEN.
    for (int m = int(SC_MARKNUM_FOLDEREND); m <= int(SC_MARKNUM_FOLDEROPEN); ++m) {
        setMarkerForegroundColor(c.foldMarkerFore, m);
        setMarkerBackgroundColor(c.foldMarkerBack, m);
    }
    setCaretForegroundColor(c.caret);
    SendScintilla(SCI_SETADDITIONALCARETFORE, c.caret);
    setCaretLineBackgroundColor(c.caretLine);
    setCaretLineVisible(m_highlightLine);
    setSelectionBackgroundColor(c.selectionBack);
    SendScintilla(SCI_SETADDITIONALSELBACK, c.selectionBack);
    if (c.selectionFore.isValid())
        setSelectionForegroundColor(c.selectionFore);
    else
        resetSelectionForegroundColor();
    setEdgeColor(c.rightMargin);
    // An attached LinkHighlighter's colour wins over the scheme's link colour.
    const QColor link = m_link ? m_link->color() : c.link;
    SendScintilla(SCI_INDICSETFORE, (unsigned long)kIndLink, link);
    SendScintilla(SCI_INDICSETFORE, (unsigned long)kIndLinkText, link);
    SendScintilla(SCI_INDICSETFORE, (unsigned long)kIndSync, c.syncRangeBack);
    SendScintilla(SCI_INDICSETFORE, (unsigned long)kIndSyncText, c.syncRangeFore);
    SendScintilla(SCI_INDICSETFORE, (unsigned long)kIndActiveWord, c.activeWordBorder);
    SendScintilla(SCI_INDICSETFORE, (unsigned long)kIndInactiveWord, c.inactiveWordBorder);
    setMatchedBraceBackgroundColor(c.braceMatch);
    // The gutter images depend on light or dark, so the markers are defined again from them.
    if (m_gutterImages)
        m_gutterImages->setDark(c.dark);
    defineGutterMarkers();
}

// --- words -------------------------------------------------------------------------------

void SyntaxMemo::addWordCharacters(const QString &chars)
{
    // Duplicates and whitespace are skipped; characters are only ever added.
    for (QChar ch : chars)
        if (!m_extraWordChars.contains(ch) && !ch.isSpace())
            m_extraWordChars += ch;
    applyWordChars();
}

void SyntaxMemo::applyWordChars()
{
    // Besides ASCII letters, digits, "_" and the extra characters, every byte 0x80..0xFF counts as
    // a word byte, so any UTF-8 encoded non-ASCII character is part of a word.
    QByteArray set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    set += m_extraWordChars.toLatin1();
    for (int b = 0x80; b <= 0xFF; ++b)
        set += char(b);
    SendScintilla(SCI_SETWORDCHARS, 0UL, set.constData());
}

bool SyntaxMemo::isWordChar(QChar c) const
{
    // The QChar counterpart of the editor's word set, used when scanning a QString in
    // paintSyncRanges.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || m_extraWordChars.contains(c);
}

QString SyntaxMemo::wordAt(int position, int *start, int *end) const
{
    const long len = SendScintilla(SCI_GETLENGTH);
    // Valid positions run from 0 to the text length inclusive; outside them both ends are -1 and
    // the word is empty.
    if (position < 0 || position > len) {
        if (start) *start = -1;
        if (end) *end = -1;
        return QString();
    }
    // With onlyWordCharacters set, a position between two non-word characters gives start equal to
    // end and so an empty word.
    const long s = SendScintilla(SCI_WORDSTARTPOSITION, (unsigned long)position, 1L);
    const long e = SendScintilla(SCI_WORDENDPOSITION, (unsigned long)position, 1L);
    if (start) *start = int(s);
    if (end) *end = int(e);
    if (e <= s)
        return QString();
    return text(int(s), int(e));
}

// --- folding ---------------------------------------------------------------------------------

void SyntaxMemo::foldAllRanges()
{
    // The whole text is styled first so every line has its fold level before all folds are
    // contracted.
    SendScintilla(SCI_COLOURISE, 0UL, -1L);
    SendScintilla(SCI_FOLDALL, (unsigned long)SC_FOLDACTION_CONTRACT);
}

void SyntaxMemo::unfoldAllRanges()
{
    // Expanding every fold first styles the whole text: done only when a fold is contracted.
    if (SendScintilla(SCI_GETALLLINESVISIBLE) && SendScintilla(SCI_CONTRACTEDFOLDNEXT, 0UL) < 0)
        return;
    SendScintilla(SCI_FOLDALL, (unsigned long)SC_FOLDACTION_EXPAND);
}

int SyntaxMemo::hiddenLineCount() const
{
    int hidden = 0;
    const int n = lines();
    // One query per line, so the cost grows with the length of the text.
    for (int l = 0; l < n; ++l)
        if (!SendScintilla(SCI_GETLINEVISIBLE, (unsigned long)l))
            ++hidden;
    return hidden;
}

// --- token hints -------------------------------------------------------------------------------

QString SyntaxMemo::tokenAt(int position) const
{
    QsciLexer *lex = lexer();
    MemoLexer *m = memoLexer(lex);
    if (!m)
        return QString();
    // MemoLexer::tokenAt takes a non-const memo, hence the cast.
    return m->tokenAt(const_cast<SyntaxMemo *>(this), position);
}

QString SyntaxMemo::hintAt(int position) const
{
    // Empty when hints are off, there is no handler, or the text is plain.
    if (!m_hintsEnabled || !m_hintHandler || !lexer())
        return QString();
    try {
        const QString token = tokenAt(position);
        if (token.isEmpty())
            return QString();
        return m_hintHandler(token);
    } catch (const std::exception &e) {
        // An exception from the handler is shown as the hint text instead of leaving the event
        // loop.
        return QString::fromUtf8(e.what());
    } catch (...) {
        return tr("Unknown error");
    }
}

int SyntaxMemo::positionAtPoint(const QPoint &p) const
{
    // The CLOSE variant gives -1 when the point is not near any character.
    return int(SendScintilla(SCI_POSITIONFROMPOINTCLOSE, (unsigned long)p.x(), long(p.y())));
}

void SyntaxMemo::onDwellStart(int position, int x, int y)
{
    QString hint;
    long marginsWidth = 0;
    // Sums bands 0..4; a dwell with x inside them is over the gutter.
    for (int m = 0; m < 5; ++m)
        marginsWidth += SendScintilla(SCI_GETMARGINWIDTHN, (unsigned long)m);
    if (x < marginsWidth) {
        // The line under the pointer is found from a point just right of the bands, at the same
        // height.
        const long pos = SendScintilla(SCI_POSITIONFROMPOINT, (unsigned long)marginsWidth + 1, long(y));
        const int line = int(SendScintilla(SCI_LINEFROMPOSITION, (unsigned long)pos));
        const QList<GutterObject> objs = gutterObjects(line);
        if (!objs.isEmpty())
            hint = objs.first().hint;
    } else if (position >= 0) {
        hint = hintAt(position);
    }
    if (hint.isEmpty())
        return;
    // The tip is placed 18 px below the pointer.
    QToolTip::showText(viewport()->mapToGlobal(QPoint(x, y + 18)), htmlHint(hint, m_hintFont), viewport());
}

void SyntaxMemo::onDwellEnd(int, int, int)
{
    QToolTip::hideText();
}

// --- incremental search ---------------------------------------------------------------------------

void SyntaxMemo::startIncSearch(bool backward, bool matchCase)
{
    m_incBackward = backward;
    m_incMatchCase = matchCase;
    m_incText.clear();
    // The anchor is the selection start; an empty search text returns the caret there.
    m_incAnchor = int(SendScintilla(SCI_GETSELECTIONSTART));
    const bool wasActive = m_incActive;
    m_incActive = true;
    // incSearchStarted is sent only when no search was running; a restart still reports the
    // cleared text.
    if (!wasActive)
        emit incSearchStarted();
    emit incSearchChanged(m_incText);
}

void SyntaxMemo::stopIncSearch()
{
    if (!m_incActive)
        return;
    m_incActive = false;
    emit incSearchStopped();
}

void SyntaxMemo::setIncSearchText(const QString &t)
{
    if (!m_incActive)
        return;
    // Extending means the new text starts with the old one and is longer: "fo" to "foo" extends,
    // "fo" to "fx" does not.
    const bool extends = !m_incText.isEmpty() && t.startsWith(m_incText) && t.size() > m_incText.size();
    m_incText = t;
    if (!t.isEmpty()) {
        // Extending the text keeps a match that still fits; otherwise start
        // again where the search began.
        int from = m_incAnchor;
        if (extends && hasSelectedText()) {
            const int selStart = int(SendScintilla(SCI_GETSELECTIONSTART));
            // Forward, searching from the current match's start keeps it when it still fits.
            // Backward, the search starts at that start plus the new text's byte length, so a
            // match at the same place is found first.
            from = m_incBackward ? selStart + int(t.toUtf8().size()) : selStart;
        } else if (m_incBackward) {
            // A non-extending backward search starts from the selection end.
            from = int(SendScintilla(SCI_GETSELECTIONEND));
        }
        incFind(from, !m_incBackward);
    } else {
        // Clearing the text drops the selection and puts the caret back at the anchor.
        SendScintilla(SCI_SETEMPTYSELECTION, (unsigned long)m_incAnchor);
    }
    emit incSearchChanged(m_incText);
}

bool SyntaxMemo::incSearchNext()
{
    if (m_incText.isEmpty())
        return false;
    // Backward continues from the selection start, so the next match lies wholly before the
    // current one.
    const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (m_incBackward)
        return incFind(int(selStart > 0 ? selStart : 0), false);
    // Forward with a match selected starts one byte past its start, so the current match is
    // skipped.
    return incFind(int(hasSelectedText() ? selStart + 1 : selEnd), true);
}

bool SyntaxMemo::incFind(int from, bool forward)
{
    const QByteArray needle = m_incText.toUtf8();
    if (needle.isEmpty())
        return false;
    const long len = SendScintilla(SCI_GETLENGTH);
    const long oldStart = SendScintilla(SCI_GETTARGETSTART);
    const long oldEnd = SendScintilla(SCI_GETTARGETEND);
    // The search flags are shared editor state; they are set on each search because other searches
    // change them.
    SendScintilla(SCI_SETSEARCHFLAGS, (unsigned long)(m_incMatchCase ? SCFIND_MATCHCASE : 0));
    auto search = [&](long a, long b) -> long {
        SendScintilla(SCI_SETTARGETSTART, (unsigned long)a);
        SendScintilla(SCI_SETTARGETEND, (unsigned long)b);
        // The editor searches backward when the target start lies after its end.
        return SendScintilla(SCI_SEARCHINTARGET, (uintptr_t)needle.size(), needle.constData());
    };
    // from is clamped into 0..length before any search.
    from = int(std::clamp<long>(from, 0, len));
    long found;
    if (forward) {
        found = search(from, len);
        if (found < 0)
            found = search(0, std::min<long>(len, from + needle.size()));
    } else {
        found = search(from, 0);
        if (found < 0)
            found = search(len, from);
    }
    long foundEnd = found >= 0 ? SendScintilla(SCI_GETTARGETEND) : -1;
    // The target is put back as it was, so other users of it see no change.
    SendScintilla(SCI_SETTARGETSTART, (unsigned long)oldStart);
    SendScintilla(SCI_SETTARGETEND, (unsigned long)oldEnd);
    if (found < 0)
        return false;
    if (forward)
        SendScintilla(SCI_SETSEL, (unsigned long)found, foundEnd);
    else
        SendScintilla(SCI_SETSEL, (unsigned long)foundEnd, found);
    return true;
}

// ---- pastes and drops ---------------------------------------------------------

bool SyntaxMemo::canInsertFromMimeData(const QMimeData *source) const
{
    // Only what the base class would accept is checked for NUL bytes.
    if (!QsciScintilla::canInsertFromMimeData(source))
        return false;
    // A text with a NUL byte would be cut short at it (or make a file no program reads back):
    // it is refused whole, and the owner is told once the paste or the drop is over.
    const qsizetype nul = source->text().indexOf(QChar(0));
    if (nul < 0)
        return true;
    // This is asked repeatedly while dragging over the memo; the signal is left out during drag
    // enter and move and sent once per paste or drop.
    if (!m_dragging && !m_refusalPending) {
        m_refusalPending = true;
        // The offset is in UTF-8 bytes: the NUL in "aé\0" is at offset 3.
        const qint64 offset = source->text().left(nul).toUtf8().size();
        SyntaxMemo *self = const_cast<SyntaxMemo *>(this);
        // Queued, so insertionRefused arrives after the refused paste or drop has returned; the
        // pending flag is cleared then.
        QMetaObject::invokeMethod(self, [self, offset] {
            self->m_refusalPending = false;
            emit self->insertionRefused(offset);
        }, Qt::QueuedConnection);
    }
    return false;
}

QByteArray SyntaxMemo::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    // Called before anything changes: the memo is fitted to the size it will have.
    if (beforeInsertion)
        beforeInsertion(qint64(SendScintilla(SCI_GETLENGTH)) + text.size());
    return text;
}

void SyntaxMemo::dragEnterEvent(QDragEnterEvent *event)
{
    // Marks drag enter and move, so canInsertFromMimeData does not signal a refusal for a drag
    // merely passing over.
    m_dragging = true;
    QsciScintilla::dragEnterEvent(event);
    m_dragging = false;
}

void SyntaxMemo::dragMoveEvent(QDragMoveEvent *event)
{
    m_dragging = true;
    QsciScintilla::dragMoveEvent(event);
    m_dragging = false;
}

void SyntaxMemo::keyPressEvent(QKeyEvent *e)
{
    // Only Ctrl, Shift, Alt and Meta are compared, so keypad or other modifier bits do not stop
    // Ctrl+E matching.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (e->key() == Qt::Key_E && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        // With a search running and text typed, Ctrl+E moves to the next match; otherwise it
        // starts a search, Shift or the stored options making it backward.
        if (m_incActive && !m_incText.isEmpty())
            incSearchNext();
        else
        {
            const IncSearchOptions o = m_incOptions ? m_incOptions() : IncSearchOptions{};
            startIncSearch(o.backward || (mods & Qt::ShiftModifier), o.matchCase);
        }
        e->accept();
        return;
    }
    if (m_incActive) {
        // While searching, Escape and Enter end the search, Backspace drops the last character,
        // and F3 moves to the next match.
        switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            stopIncSearch();
            e->accept();
            return;
        case Qt::Key_Backspace: {
            QString t = m_incText;
            t.chop(1);
            setIncSearchText(t);
            e->accept();
            return;
        }
        case Qt::Key_F3:
            incSearchNext();
            e->accept();
            return;
        default:
            break;
        }
        const QString typed = e->text();
        // A printable key without Ctrl, Alt or Meta extends the search text instead of editing the
        // memo.
        if (!typed.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            && typed.at(0).isPrint()) {
            setIncSearchText(m_incText + typed);
            e->accept();
            return;
        }
        // Any other key ends the search and does its own work.
        stopIncSearch();
    }
    QsciScintilla::keyPressEvent(e);
}

void SyntaxMemo::mousePressEvent(QMouseEvent *e)
{
    // Any mouse press ends the incremental search first.
    stopIncSearch();
    // Ctrl+left click on a marked address opens it and is not passed on, so it neither moves the
    // caret nor selects.
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier) && m_link && m_link->isActive()) {
        const int pos = positionAtPoint(e->position().toPoint());
        const QString address = pos >= 0 ? linkAt(pos) : QString();
        if (!address.isEmpty()) {
            // linkActivated is sent even when the address gives no valid URL; only a valid one is
            // opened, by the owner's opener when set, else by the desktop.
            emit linkActivated(address);
            const QUrl url = linkUrl(address);
            if (url.isValid()) {
                if (m_linkOpener)
                    m_linkOpener(url);
                else
                    DesktopOpen::openUrl(url);
            }
            e->accept();
            return;
        }
    }
    QsciScintilla::mousePressEvent(e);
    // clicked follows the base handling, so the caret has moved before listeners see it.
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

void SyntaxMemo::focusOutEvent(QFocusEvent *e)
{
    // A popup such as a menu taking focus leaves the search running.
    if (e->reason() != Qt::PopupFocusReason)
        stopIncSearch();
    QsciScintilla::focusOutEvent(e);
}

bool SyntaxMemo::event(QEvent *e)
{
    // Let Ctrl+E reach the memo's incremental search when no action of the
    // window claims it.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // While a search runs, a key with text and without Ctrl or Alt is claimed here, so window
        // shortcuts do not take it before keyPressEvent sees it.
        if (m_incActive && !ke->text().isEmpty() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            e->accept();
            return true;
        }
    }
    return QsciScintilla::event(e);
}

void SyntaxMemo::resizeEvent(QResizeEvent *e)
{
    QsciScintilla::resizeEvent(e);
    // The wrap padding depends on the viewport width.
    updateWrapMargin();
    // More lines may show now (a memo laid out on a page shown only later).
    updateAllLinks();
}

void SyntaxMemo::showEvent(QShowEvent *e)
{
    QsciScintilla::showEvent(e);
    // Its size may have been set while it was hidden, with no lines on screen to mark then.
    updateAllLinks();
}

// --- hyperlinks ------------------------------------------------------------------------------------

void SyntaxMemo::setLinkHighlighter(LinkHighlighter *h)
{
    // Setting the same highlighter again does nothing; an old one is disconnected so its changes
    // no longer reach this memo.
    if (m_link == h)
        return;
    if (m_link)
        disconnect(m_link, nullptr, this, nullptr);
    m_link = h;
    if (m_link)
        connect(m_link, &LinkHighlighter::changed, this, [this] {
            applyColors();
            updateAllLinks();
        });
    applyColors();
    updateAllLinks();
}

QString SyntaxMemo::linkAt(int position) const
{
    // Scans only the position's line; the link end is exclusive, so the byte just past an address
    // is not part of it.
    const long len = SendScintilla(SCI_GETLENGTH);
    if (position < 0 || position > len)
        return QString();
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, (unsigned long)position));
    const long ls = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)line);
    const long le = SendScintilla(SCI_GETLINEENDPOSITION, (unsigned long)line);
    const QByteArray bytes = text(int(ls), int(le)).toUtf8();
    for (const LinkSpan &s : linksInLine(bytes))
        if (position >= ls + s.start && position < ls + s.end)
            return s.text;
    return QString();
}

bool SyntaxMemo::linkDrawnAt(int position) const
{
    auto *self = const_cast<SyntaxMemo *>(this);
    // Reads what is drawn now, not what the text holds; lines off screen may not be marked.
    return self->SendScintilla(SCI_INDICATORVALUEAT, (unsigned long)kIndLinkText, long(position)) != 0;
}

QUrl SyntaxMemo::linkUrl(const QString &address)
{
    QString a = address.trimmed();
    if (a.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        a.prepend(QLatin1String("http://"));
    const QUrl url(a, QUrl::StrictMode);
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    // A mailto address counts only when its path holds an "@"; http, https and ftp need a host;
    // any other scheme gives an empty URL.
    if (scheme == QLatin1String("mailto"))
        return url.path().contains(QLatin1Char('@')) ? url : QUrl();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return url.host().isEmpty() ? QUrl() : url;
    return QUrl();
}

void SyntaxMemo::clearIndicator(int indicator)
{
    SendScintilla(SCI_SETINDICATORCURRENT, (unsigned long)indicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
}

void SyntaxMemo::updateLinks(int fromLine, int toLine)
{
    const bool on = m_link && m_link->isActive();
    fromLine = std::max(0, fromLine);
    // The line range is clamped into the text, and an empty range does nothing.
    toLine = std::min(lines() - 1, toLine);
    if (toLine < fromLine)
        return;
    const long a = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)fromLine);
    const long b = SendScintilla(SCI_GETLINEENDPOSITION, (unsigned long)toLine);
    // Both link indicators are cleared over the range first, so addresses edited away lose their
    // marking, even when links are off.
    for (int ind : {kIndLink, kIndLinkText}) {
        SendScintilla(SCI_SETINDICATORCURRENT, (unsigned long)ind);
        SendScintilla(SCI_INDICATORCLEARRANGE, (unsigned long)a, b - a);
    }
    if (!on)
        return;
    for (int l = fromLine; l <= toLine; ++l) {
        const long ls = SendScintilla(SCI_POSITIONFROMLINE, (unsigned long)l);
        const long le = SendScintilla(SCI_GETLINEENDPOSITION, (unsigned long)l);
        if (le - ls < 4)
            continue;
        const QByteArray bytes = text(int(ls), int(le)).toUtf8();
        if (!bytes.contains(':') && !bytes.contains("www."))
            continue;
        for (const LinkSpan &s : linksInLine(bytes)) {
            for (int ind : {kIndLink, kIndLinkText}) {
                SendScintilla(SCI_SETINDICATORCURRENT, (unsigned long)ind);
                SendScintilla(SCI_INDICATORFILLRANGE, (unsigned long)(ls + s.start), long(s.end - s.start));
            }
        }
    }
}

void SyntaxMemo::updateAllLinks()
{
    // With links off, marks are cleared over the whole text.
    if (!m_link || !m_link->isActive()) {
        clearIndicator(kIndLink);
        clearIndicator(kIndLinkText);
        return;
    }
    // The lines on screen by the view's own height, counted in whole lines from the first: the
    // editor learns of a new size of its view only later (a page shown after its memo was
    // filled), and its wrapped lines then still have the old width.
    const long shownFirst = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long lineHeight = std::max(1L, long(SendScintilla(SCI_TEXTHEIGHT, 0UL)));
    // Takes the larger of the editor's count and the widget's own height in text lines plus one,
    // since the editor may not know the new size yet. Example: height 600, line height 15: 41
    // lines.
    const long onScreen = std::max(long(SendScintilla(SCI_LINESONSCREEN)), long(std::max(viewport()->height(), height())) / lineHeight + 1);
    const int first = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, shownFirst));
    // The last line is at least first + onScreen + 2, even when wrapped or folded lines make the
    // document-line count smaller; updateLinks clamps it to the text.
    const int last = std::max(int(SendScintilla(SCI_DOCLINEFROMVISIBLE, shownFirst + onScreen + 2)),
                              first + int(onScreen) + 2);
    updateLinks(first, last);
}

// --- sync-edit ---------------------------------------------------------------------------------------

void SyntaxMemo::setGutterObjectsHandler(GutterObjectsHandler handler)
{
    m_gutterHandler = std::move(handler);
    // The gutter is redrawn at once with the new handler's objects.
    refreshGutter();
}

QList<GutterObject> SyntaxMemo::gutterObjects(int line) const
{
    // Without a handler, or for a line outside the text, the list is empty.
    if (!m_gutterHandler || line < 0 || line >= lines())
        return {};
    return m_gutterHandler(line);
}

void SyntaxMemo::setGutterImages(Glyphs::ImageList *images)
{
    m_gutterImages = images;
    defineGutterMarkers();
    refreshGutter();
}

void SyntaxMemo::defineGutterMarkers()
{
    if (!m_gutterImages)
        return;
    // The images follow the zoomed text: an image taller than the text would keep the lines
    // from getting lower.
    QFont f = m_font;
    f.setPointSize(effectivePointSize());
    // The image size follows the zoomed font, kept between 6 and 12: a font 17 px high would give
    // 15, clamped to 12.
    const int size = std::clamp(QFontMetrics(f).height() - 2, 6, 12);
    for (int i = 0; i < kSyncMarkerCount; ++i) {
        const QPixmap pm = m_gutterImages->pixmap(i, size);
        // An image missing from the list leaves that marker as it was.
        if (!pm.isNull())
            markerDefine(pm, i);
    }
}

void SyntaxMemo::refreshGutter()
{
    // All markers go first; only lines on screen plus two get new ones, so this runs again at each
    // UI update.
    for (int i = 0; i < kSyncMarkerCount; ++i)
        SendScintilla(SCI_MARKERDELETEALL, (unsigned long)i);
    if (!m_gutterHandler)
        return;
    const long firstDisplay = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const int first = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, (unsigned long)firstDisplay));
    const int last = std::min(lines() - 1, int(SendScintilla(SCI_DOCLINEFROMVISIBLE,
                                                            (unsigned long)(firstDisplay + SendScintilla(SCI_LINESONSCREEN) + 2))));
    for (int l = first; l <= last; ++l) {
        const QList<GutterObject> objs = m_gutterHandler(l);
        if (objs.isEmpty())
            continue;
        // The first object's image index picks the marker, clamped to 0 or 1.
        const int img = std::clamp(objs.first().imageIndex, 0, kSyncMarkerCount - 1);
        SendScintilla(SCI_MARKERADD, (unsigned long)l, long(img));
    }
}

bool SyntaxMemo::clickGutter(int line)
{
    const QList<GutterObject> objs = gutterObjects(line);
    if (objs.isEmpty())
        return false;
    // The line is redrawn after the callback, which may have changed what the handler returns.
    if (objs.first().onClick)
        objs.first().onClick(line);
    refreshGutter();
    return true;
}

void SyntaxMemo::onMarginClicked(int margin, int line, Qt::KeyboardModifiers)
{
    if (margin == SyncMargin)
        clickGutter(line);
}

int SyntaxMemo::selectionEndLine() const
{
    if (!hasSelectedText())
        return -1;
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long last = end > start ? end - 1 : end;
    return int(SendScintilla(SCI_LINEFROMPOSITION, (unsigned long)last));
}

bool SyntaxMemo::addSelectionAsSyncRange()
{
    if (!hasSelectedText())
        return false;
    const int start = int(SendScintilla(SCI_GETSELECTIONSTART));
    const int end = int(SendScintilla(SCI_GETSELECTIONEND));
    addSyncRange(start, end);
    // The selection collapses to its start, so the next UI update sees a single caret inside the
    // new range.
    SendScintilla(SCI_SETEMPTYSELECTION, (unsigned long)start);
    refreshGutter();
    return true;
}

void SyntaxMemo::addSyncRange(int start, int end)
{
    const int len = int(SendScintilla(SCI_GETLENGTH));
    // Positions are clamped into the text; an empty or reversed range is ignored.
    start = std::clamp(start, 0, len);
    end = std::clamp(end, 0, len);
    if (end <= start)
        return;
    // A new range replaces the ranges it overlaps.
    QList<SyncRange> kept;
    // Ranges that only touch the new one are kept. Example: with [10,20) and [30,40), adding
    // [15,35) drops both and leaves [15,35); adding [20,30) keeps all three.
    for (const SyncRange &r : m_syncRanges)
        if (r.end <= start || r.start >= end)
            kept.append(r);
    kept.append({start, end});
    // Kept ordered by start; syncRangeEndingOnLine returns the first match in this order.
    std::sort(kept.begin(), kept.end(), [](const SyncRange &a, const SyncRange &b) { return a.start < b.start; });
    m_syncRanges = kept;
    paintSyncRanges();
    updateSyncCarets();
}

int SyntaxMemo::syncRangeEndingOnLine(int line) const
{
    for (int i = 0; i < m_syncRanges.size(); ++i) {
        const SyncRange &r = m_syncRanges.at(i);
        // The line of a range's last character; max keeps a one-byte range at its start.
        const int lastLine = int(SendScintilla(SCI_LINEFROMPOSITION, (unsigned long)std::max(r.start, r.end - 1)));
        if (lastLine == line)
            return i;
    }
    return -1;
}

bool SyntaxMemo::removeSyncRangeEndingOnLine(int line)
{
    const int i = syncRangeEndingOnLine(line);
    if (i < 0)
        return false;
    m_syncRanges.removeAt(i);
    paintSyncRanges();
    updateSyncCarets();
    refreshGutter();
    return true;
}

void SyntaxMemo::clearSyncRanges()
{
    m_syncRanges.clear();
    paintSyncRanges();
    updateSyncCarets();
    refreshGutter();
}

QList<int> SyntaxMemo::caretPositions() const
{
    QList<int> out;
    const int n = int(SendScintilla(SCI_GETSELECTIONS));
    const int main = int(SendScintilla(SCI_GETMAINSELECTION));
    // The main caret comes first, then the others in their editor order.
    out.append(int(SendScintilla(SCI_GETSELECTIONNCARET, (unsigned long)main)));
    for (int i = 0; i < n; ++i)
        if (i != main)
            out.append(int(SendScintilla(SCI_GETSELECTIONNCARET, (unsigned long)i)));
    return out;
}

void SyntaxMemo::paintSyncRanges()
{
    // All three indicators are cleared over the whole text and then rebuilt for every range.
    clearIndicator(kIndSync);
    clearIndicator(kIndSyncText);
    clearIndicator(kIndInactiveWord);
    for (const SyncRange &r : m_syncRanges) {
        for (int ind : {kIndSync, kIndSyncText}) {
            SendScintilla(SCI_SETINDICATORCURRENT, (unsigned long)ind);
            SendScintilla(SCI_INDICATORFILLRANGE, (unsigned long)r.start, long(r.end - r.start));
        }
        // Words that occur more than once in the range can be edited together.
        const QString body = text(r.start, r.end);
        QHash<QString, int> counts;
        QList<QPair<int, QString>> words; // char offset, word
        int k = 0;
        // Words are runs of isWordChar characters; offsets here count QChars.
        while (k < body.size()) {
            if (!isWordChar(body.at(k))) {
                ++k;
                continue;
            }
            int e = k;
            while (e < body.size() && isWordChar(body.at(e)))
                ++e;
            const QString w = body.mid(k, e - k);
            ++counts[w];
            words.append({k, w});
            k = e;
        }
        SendScintilla(SCI_SETINDICATORCURRENT, (unsigned long)kIndInactiveWord);
        for (const auto &w : words) {
            // Only words that occur at least twice in the same range are marked.
            if (counts.value(w.second) < 2)
                continue;
            // The character offset is turned into bytes for the editor, as in linksInLine.
            const int b = r.start + int(body.left(w.first).toUtf8().size());
            SendScintilla(SCI_INDICATORFILLRANGE, (unsigned long)b, long(w.second.toUtf8().size()));
        }
    }
}

void SyntaxMemo::updateSyncCarets()
{
    // Changing the selection raises further UI updates; the flag stops this from running inside
    // itself.
    if (m_inSyncUpdate)
        return;
    m_inSyncUpdate = true;
    const int n = int(SendScintilla(SCI_GETSELECTIONS));
    const int caret = int(SendScintilla(SCI_GETCURRENTPOS));
    int rangeIndex = -1;
    for (int i = 0; i < m_syncRanges.size(); ++i)
        if (caret >= m_syncRanges.at(i).start && caret <= m_syncRanges.at(i).end)
            rangeIndex = i;
    int ws = -1, we = -1;
    const QString word = rangeIndex >= 0 ? wordAt(caret, &ws, &we) : QString();

    // Repaints the active-word box at each start and keeps the starts and length for the next
    // update.
    auto paintActive = [this](const QList<int> &starts, int length) {
        clearIndicator(kIndActiveWord);
        SendScintilla(SCI_SETINDICATORCURRENT, (unsigned long)kIndActiveWord);
        for (int s : starts)
            SendScintilla(SCI_INDICATORFILLRANGE, (unsigned long)s, long(length));
        m_activeWordStarts = starts;
        m_activeWordLength = length;
    };

    if (n > 1) {
        if (m_syncCaretsActive) {
            // With several sync carets, moving out of the range or off a word collapses to a
            // single caret.
            if (rangeIndex < 0 || word.isEmpty()) {
                SendScintilla(SCI_SETEMPTYSELECTION, (unsigned long)caret);
                m_syncCaretsActive = false;
                paintActive({}, 0);
            } else {
                // Follow the edited word at every caret.
                QList<int> starts;
                for (int i = 0; i < n; ++i) {
                    const int c = int(SendScintilla(SCI_GETSELECTIONNCARET, (unsigned long)i));
                    int s = -1, e = -1;
                    wordAt(c, &s, &e);
                    // Carets that are not on a word get no box.
                    if (e > s)
                        starts.append(s);
                }
                paintActive(starts, we - ws);
            }
        }
        m_inSyncUpdate = false;
        return;
    }
    // Several carets not made here are left alone, as the return above shows.
    m_syncCaretsActive = false;
    // A selection, a caret outside every range or not on a word ends here; the old boxes are
    // cleared only when some were painted.
    if (rangeIndex < 0 || word.isEmpty() || hasSelectedText()) {
        if (!m_activeWordStarts.isEmpty())
            paintActive({}, 0);
        m_inSyncUpdate = false;
        return;
    }
    const SyncRange r = m_syncRanges.at(rangeIndex);
    const QByteArray needle = word.toUtf8();
    const long oldStart = SendScintilla(SCI_GETTARGETSTART);
    const long oldEnd = SendScintilla(SCI_GETTARGETEND);
    // Whole-word, case-matching search inside the range only, using the target, which is put back
    // afterwards.
    SendScintilla(SCI_SETSEARCHFLAGS, (unsigned long)(SCFIND_MATCHCASE | SCFIND_WHOLEWORD));
    QList<int> starts;
    long from = r.start;
    while (from < r.end) {
        SendScintilla(SCI_SETTARGETSTART, (unsigned long)from);
        SendScintilla(SCI_SETTARGETEND, (unsigned long)r.end);
        const long found = SendScintilla(SCI_SEARCHINTARGET, (uintptr_t)needle.size(), needle.constData());
        if (found < 0)
            break;
        starts.append(int(found));
        // The next search starts at the end of this match, so matches never overlap.
        from = SendScintilla(SCI_GETTARGETEND);
    }
    SendScintilla(SCI_SETTARGETSTART, (unsigned long)oldStart);
    SendScintilla(SCI_SETTARGETEND, (unsigned long)oldEnd);
    if (starts.size() >= 2) {
        // Each copy gets a caret at the same offset into the word. Example: the word at 12, 40 and
        // 70 with the caret at 42: offset 2, carets at 42, 14 and 72.
        const int offset = caret - ws;
        SendScintilla(SCI_SETSELECTION, (unsigned long)caret, long(caret));
        for (int s : starts)
            if (s != ws)
                SendScintilla(SCI_ADDSELECTION, (unsigned long)(s + offset), long(s + offset));
        // Selection 0 is the caret that was there, so it stays the main one.
        SendScintilla(SCI_SETMAINSELECTION, 0UL);
        m_syncCaretsActive = true;
        paintActive(starts, we - ws);
    } else if (!m_activeWordStarts.isEmpty()) {
        paintActive({}, 0);
    }
    m_inSyncUpdate = false;
}

void SyntaxMemo::onModified(int position, int type, const char *, int length, int, int, int, int, int, int)
{
    const bool insert = type & SC_MOD_INSERTTEXT;
    const bool remove = type & SC_MOD_DELETETEXT;
    // Only insertions and deletions move ranges.
    if ((!insert && !remove) || m_syncRanges.isEmpty())
        return;
    QList<SyncRange> out;
    for (SyncRange r : m_syncRanges) {
        if (insert) {
            // Text inserted at a range's start goes inside it, and text inserted at its end
            // extends it. Example: [10,20) with 3 bytes inserted at 20 becomes [10,23).
            if (r.start > position)
                r.start += length;
            if (r.end >= position)
                r.end += length;
        } else {
            // Positions inside the deleted span collapse to its start. Example: [10,20) with 5
            // bytes deleted at 8 becomes [8,15).
            auto map = [&](int p) { return p < position ? p : (p >= position + length ? p - length : position); };
            r.start = map(r.start);
            r.end = map(r.end);
        }
        // Ranges emptied by a deletion are dropped.
        if (r.end > r.start)
            out.append(r);
    }
    m_syncRanges = out;
    // Only the positions change here; the indicators are painted again at the next UI update.
    m_syncDirty = true;
}

void SyntaxMemo::onUpdateUi(int updated)
{
    // The work below changes selections and indicators, which can raise this notification again;
    // the flag ignores those nested calls.
    if (m_inUi)
        return;
    m_inUi = true;
    if (m_syncDirty) {
        m_syncDirty = false;
        paintSyncRanges();
    }
    // Selection and content changes re-check the sync carets.
    if (updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT))
        updateSyncCarets();
    // Scrolling and edits show other lines, which need their line-number texts and link marks.
    if (updated & (SC_UPDATE_CONTENT | SC_UPDATE_V_SCROLL)) {
        updateEveryFifthNumbers();
        updateAllLinks();
    }
    // The gutter is rebuilt on every UI update, since the lines on screen may have changed.
    refreshGutter();
    m_inUi = false;
}
