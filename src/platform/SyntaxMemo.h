// SyntaxMemo: the syntax-highlighting editor of every editor tab.
//
// A QsciScintilla with what the frames need on top of it:
// - the modified flag (isModified/setModified) with modifiedChanged(), the
//   caret position signal caretPosChanged(line, column) (both 0-based), the
//   overwrite mode (overwriteMode()) and read-only (setReadOnly());
// - the editor settings of a new frame as setters (font, line numbers every
//   line or every fifth, wrap at the window or at the right margin, right
//   margin, tabs, indent, current-line highlight, hints) and zoom in percent;
// - an analyzer by kind (Lexers.h) in the dark or light colour set, and a
//   colour scheme for the memo itself (Themes::MemoColors);
// - extra word characters (callers add "$" and "#");
// - folding of the analyzer's ranges, fold all / unfold all;
// - token hints: the token under the mouse as the analyzer sees it is handed
//   to a hint handler, whose answer is shown as a tool tip;
// - incremental search: typed text is searched as it grows;
// - Ctrl-click hyperlinks (http, https, ftp, mailto, www.) marked by an
//   indicator in the colour of the attached LinkHighlighter;
// - sync-edit: a gutter band with per-line objects (image of ILSync, hint,
//   click) supplied by a handler, and sync-edit ranges in which the
//   occurrences of the word at the caret are edited together (multiple
//   carets).
// Printing is QScintilla's (QsciPrinter).
#pragma once

#include "Lexers.h"
#include "Themes.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

namespace Glyphs { class ImageList; }

// The role of the data module's hyperlink highlighters: a link colour and an
// active flag. Memos attached to it mark addresses in its colour while it is
// active; Ctrl-click on a marked address opens it.
class LinkHighlighter : public QObject
{
    Q_OBJECT
public:
    explicit LinkHighlighter(const QColor &color, QObject *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    bool isActive() const { return m_active; }
    void setActive(bool active);
signals:
    void changed();

private:
    QColor m_color;
    bool m_active = true;
};

// One object of the sync-edit gutter on one line.
struct GutterObject
{
    int imageIndex = 0;                   // index into the gutter image list (ILSync)
    QString hint;                         // tool tip over the image
    std::function<void(int line)> onClick; // called with the clicked line
};

// A sync-edit range: document positions [start, end).
struct SyncRange
{
    int start = 0;
    int end = 0;
    bool operator==(const SyncRange &o) const { return start == o.start && end == o.end; }
};

class SyntaxMemo : public QsciScintilla
{
    Q_OBJECT
public:
    enum class Wrap { None, Window, RightMargin };

    explicit SyntaxMemo(QWidget *parent = nullptr);
    ~SyntaxMemo() override;

    // --- caret -----------------------------------------------------------
    int caretLine() const;    // 0-based
    int caretColumn() const;  // 0-based, in characters
    void setCaret(int line, int column);

    // --- settings of a new frame ------------------------------------------
    // Font by a form's name (mapped by Glyphs::mapFontName); size in points
    // (values below 1 are taken as 11).
    void setEditorFont(const QString &name, int pointSize);
    QFont editorFont() const { return m_font; }
    // Line numbers shown or hidden (hidden: the number band and the 2-pixel
    // band get width 0); every line, or only every fifth line (1, 5, 10, ...).
    void setShowLineNumbers(bool show);
    bool showLineNumbers() const { return m_showLineNumbers; }
    void setLineNumbersEvery(bool everyLine);
    bool lineNumbersEvery() const { return m_lineNumbersEvery; }
    // The text of line number n (1-based) in the number band, as shown.
    QString lineNumberText(int lineNumber) const;
    void setWrap(Wrap wrap);
    Wrap wrap() const { return m_wrap; }
    // A memo for a text too large to colour: every analyzer asked for is
    // plain text while this is on (styling would pass over the whole text
    // before its end could be shown).
    void setPlainOnly(bool on);
    bool plainOnly() const { return m_plainOnly; }
    // Replaces the text, as setText() does (also in a read-only memo, the undo list emptied), with
    // UTF-8 bytes taken as they are: no decoded copy of a large text. The bytes hold no NUL.
    void setUtf8Text(const QByteArray &utf8);
    // Called before a paste or a drop puts text into the memo, with the length in bytes the
    // text will have then, so that the owner can fit the memo to that size first (unwrapped,
    // plain) as it does for a file of that size.
    std::function<void(qint64 bytesAfter)> beforeInsertion;
    // The text as its UTF-8 bytes, copied straight from the editor's buffer (no decoded copy).
    QByteArray utf8Text() const;
    // True when the text holds these UTF-8 bytes (searched in place).
    bool containsUtf8(QByteArrayView utf8) const;
    // The right margin line, shown at a column (from 1; values below 1 hide).
    void setRightMargin(bool show, int column);
    bool rightMarginShown() const { return m_rightMarginShown; }
    int rightMarginColumn() const { return m_rightMarginColumn; }
    // Tab stops from their text ("4", or a list "4 8 12": the first stop sets
    // the width). Returns false, keeping the old width, when the text holds no
    // number above 0. The tab key inserts spaces.
    bool setTabList(const QString &tabs);
    void setIndentSize(int size);
    void setHighlightCurrentLine(bool on);
    bool highlightCurrentLine() const { return m_highlightLine; }
    void setHintsEnabled(bool on);
    bool hintsEnabled() const { return m_hintsEnabled; }
    void setHintFont(const QFont &font) { m_hintFont = font; }

    // --- zoom --------------------------------------------------------------
    // The zoom steps of the zoom menu: 50, 75, 100, 125, 150, 175, 200, 400.
    static const QList<int> &zoomSteps();
    // Sets the zoom to a percentage of the editor font (10..400).
    void setZoomPercent(int percent);
    int zoomPercent() const { return m_zoomPercent; }
    // Sets the zoom to zoomSteps()[step]; a step outside the list gives 100 %.
    void setZoomStep(int step);
    // The point size text is drawn at now.
    int effectivePointSize() const;

    // --- analyzer and colours ---------------------------------------------
    // Gives the memo a new analyzer of that kind (None: plain text), owned by
    // the memo; the memo's colours and font are kept.
    void setAnalyzer(LexerKind kind, bool dark);
    LexerKind analyzer() const;
    bool analyzerIsDark() const;
    // The memo's own colours (paper, gutter, caret line, sync-edit...).
    void setColorScheme(const Themes::MemoColors &colors);
    const Themes::MemoColors &colorScheme() const { return m_colors; }
    // setColorScheme(Themes::memoColors(themeIndex)) and the analyzer of the
    // same kind in the theme's variant.
    void applyTheme(int themeIndex);
    void setLexer(QsciLexer *lexer = nullptr) override;

    // --- words -------------------------------------------------------------
    // Characters that count as word characters beyond the memo's own rule
    // (letters, digits and "_"); the frames add "$" and "#".
    void addWordCharacters(const QString &chars);
    QString extraWordCharacters() const { return m_extraWordChars; }
    bool isWordChar(QChar c) const;
    // The word at a position (word characters around it), and its extent.
    QString wordAt(int position, int *start = nullptr, int *end = nullptr) const;

    // --- folding -----------------------------------------------------------
    void foldAllRanges();
    void unfoldAllRanges();
    // The number of lines hidden by folds now.
    int hiddenLineCount() const;

    // --- token hints ---------------------------------------------------------
    using TokenHintHandler = std::function<QString(const QString &token)>;
    void setTokenHintHandler(TokenHintHandler handler) { m_hintHandler = std::move(handler); }
    // The token under a position as the analyzer sees it; empty with no analyzer.
    QString tokenAt(int position) const;
    // The hint for a position: the handler's answer for tokenAt(position); an
    // exception thrown by the handler gives its message. Empty when hints are
    // off, with no analyzer or no handler.
    QString hintAt(int position) const;
    // The position under a point of the viewport, -1 outside the text.
    int positionAtPoint(const QPoint &viewportPoint) const;

    // --- incremental search --------------------------------------------------
    // While it runs, typed characters extend the search text and select the
    // next match from the start of the current one; Backspace shortens it;
    // F3 (or Ctrl+E) finds the next match; Escape, Enter, a click, a caret key
    // or losing the focus ends it. Ctrl+E starts it forward, Ctrl+Shift+E
    // backward, when no action of the window takes the key.
    void startIncSearch(bool backward, bool matchCase);
    // Where Ctrl+E takes the search's direction and case from (the find
    // dialog's options); without one it searches forward, ignoring case.
    struct IncSearchOptions
    {
        bool backward = false;
        bool matchCase = false;
    };
    void setIncSearchOptionsProvider(std::function<IncSearchOptions()> provider)
    {
        m_incOptions = std::move(provider);
    }
    void stopIncSearch();
    bool incSearchActive() const { return m_incActive; }
    QString incSearchText() const { return m_incText; }
    // Replaces the typed text and searches it (as typing would).
    void setIncSearchText(const QString &text);
    bool incSearchBackward() const { return m_incBackward; }
    bool incSearchMatchCase() const { return m_incMatchCase; }
    // Selects the next match of the text in the search direction, wrapping
    // around; false when there is none.
    bool incSearchNext();

    // --- hyperlinks ------------------------------------------------------------
    void setLinkHighlighter(LinkHighlighter *highlighter);
    LinkHighlighter *linkHighlighter() const { return m_link; }
    // The address marked at a position, empty when none.
    QString linkAt(int position) const;
    // Whether the character at a position is drawn as a link now.
    bool linkDrawnAt(int position) const;
    // Opens an activated link; default: QDesktopServices for http, https,
    // ftp and mailto addresses (a "www." address opens as http). Tests
    // install their own.
    using LinkOpener = std::function<void(const QUrl &url)>;
    void setLinkOpener(LinkOpener opener) { m_linkOpener = std::move(opener); }
    // The URL a marked address opens as (invalid for anything else).
    static QUrl linkUrl(const QString &address);

    // --- sync-edit ---------------------------------------------------------------
    using GutterObjectsHandler = std::function<QList<GutterObject>(int line)>;
    // The handler that supplies the gutter objects of a line (the frame's).
    void setGutterObjectsHandler(GutterObjectsHandler handler);
    // The objects of a line now (the handler's answer; empty without one).
    QList<GutterObject> gutterObjects(int line) const;
    // Asks the handler again for the visible lines and redraws the band.
    void refreshGutter();
    // The number of the sync-edit gutter margin.
    static constexpr int SyncMargin = 1;
    // Clicks the first gutter object of a line as a mouse click would.
    bool clickGutter(int line);
    // The image list of the gutter images (default Glyphs::ILSync()).
    void setGutterImages(Glyphs::ImageList *images);

    QList<SyncRange> syncRanges() const { return m_syncRanges; }
    // Adds the current (non-empty) selection as a range; false without one.
    bool addSelectionAsSyncRange();
    void addSyncRange(int start, int end);
    // The range whose last character is on a line, -1 when none.
    int syncRangeEndingOnLine(int line) const;
    // Removes the range that ends on a line; false when there is none.
    bool removeSyncRangeEndingOnLine(int line);
    void clearSyncRanges();
    // The positions of the carets now (main caret first).
    QList<int> caretPositions() const;

    // The line where the selection ends (the line of its last character), -1
    // without a selection.
    int selectionEndLine() const;

signals:
    void modifiedChanged(bool modified);
    void caretPosChanged(int line, int column);
    void incSearchStarted();
    void incSearchChanged(const QString &text);
    void incSearchStopped();
    void linkActivated(const QString &address);
    // A click on the memo's text (the frames' "enter" event).
    void clicked();
    // A paste or a drop was refused: its text holds a NUL byte (at that offset of its UTF-8
    // bytes), which no match file may hold. Nothing was inserted.
    void insertionRefused(qint64 nulOffset);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;

private:
    void applyMargins();
    void applyFontAndZoom();
    void applyColors();
    void applyWordChars();
    void updateLinks(int fromLine, int toLine);
    void updateAllLinks();
    void paintSyncRanges();
    void updateSyncCarets();
    void onModified(int position, int type, const char *text, int length, int linesAdded, int line,
                    int foldNow, int foldPrev, int token, int annotationLines);
    void onDwellStart(int position, int x, int y);
    void onDwellEnd(int position, int x, int y);
    void onMarginClicked(int margin, int line, Qt::KeyboardModifiers state);
    bool incFind(int from, bool forward);
    void defineGutterMarkers();
    void updateEveryFifthNumbers();
    void updateWrapMargin();
    void onUpdateUi(int updated);
    void restyle();
    void clearIndicator(int indicator);

    QFont m_font;
    int m_zoomPercent = 100;
    bool m_showLineNumbers = true;
    bool m_lineNumbersEvery = true;
    bool m_marginTextsSet = false; // margin texts of the every-fifth line numbers are in the text
    Wrap m_wrap = Wrap::None;
    bool m_plainOnly = false;
    bool m_dragging = false;              // a drag is over the memo: a refusal is not told yet
    mutable bool m_refusalPending = false; // a refusal is told once, after the paste
    bool m_rightMarginShown = false;
    int m_rightMarginColumn = 80;
    bool m_highlightLine = false;
    bool m_hintsEnabled = true;
    QFont m_hintFont;
    Themes::MemoColors m_colors;
    QString m_extraWordChars;

    TokenHintHandler m_hintHandler;

    bool m_incActive = false;
    bool m_incBackward = false;
    bool m_incMatchCase = false;
    QString m_incText;
    int m_incAnchor = 0;
    std::function<IncSearchOptions()> m_incOptions;

    QPointer<LinkHighlighter> m_link;
    LinkOpener m_linkOpener;

    GutterObjectsHandler m_gutterHandler;
    QPointer<Glyphs::ImageList> m_gutterImages;
    QList<SyncRange> m_syncRanges;
    bool m_syncCaretsActive = false;
    bool m_inSyncUpdate = false;
    bool m_syncDirty = false;
    bool m_inUi = false;
    QList<int> m_activeWordStarts;
    int m_activeWordLength = 0;
};
