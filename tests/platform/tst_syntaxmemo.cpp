// SyntaxMemo: the editor of every tab, driven as a user drives it (keys,
// mouse, dwell) offscreen.
#include "Glyphs.h"
#include "SyntaxMemo.h"
#include "Themes.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <stdexcept>

// Registers the enum with Qt's meta-type system so that QTest::addColumn and QFETCH can store and
// read it in a QVariant; wrap_data and wrap depend on this.
Q_DECLARE_METATYPE(SyntaxMemo::Wrap)

namespace {

using Sci = QsciScintillaBase;

// Scintilla reports colours as an int with red in the low byte, then green, then blue, so a QColor
// is packed the same way before comparing. For example, red 0x12, green 0x34 and blue 0x56 give
// 0x563412. Alpha is dropped.
int bgr(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Shorthand for the numeric form of SendScintilla on a const memo. Both arguments default to zero,
// so queries that take one argument or none stay short.
long sci(const SyntaxMemo &m, unsigned int msg, unsigned long w = 0, long l = 0) { return m.SendScintilla(msg, w, l); }

// A memo shown offscreen, as in a tab.
struct ShownMemo
{
    // Constructed before the constructor body runs, so resize and show act on a fully built
    // widget.
    SyntaxMemo memo;
    // Waits until the window is exposed, so that queries depending on real geometry get laid-out
    // values. These include wrap counts, points of positions and clicks in the margin.
    explicit ShownMemo(int width = 800, int height = 400)
    {
        memo.resize(width, height);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
    }
    // The repaint makes Scintilla style and lay out the visible lines. processEvents then delivers
    // queued updates and signals. Call it after any change whose effect only appears on paint,
    // such as wrap counts, indicators or margin markers.
    void settle()
    {
        memo.viewport()->repaint();
        QApplication::processEvents();
    }
};

QPoint pointOf(const SyntaxMemo &m, int position)
{
    const int x = int(m.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, long(position)));
    const int y = int(m.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, long(position)));
    const int h = int(m.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    return QPoint(x + 2, y + h / 2);
}

} // namespace

// Each private slot is one QTest case. A slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestSyntaxMemo : public QObject
{
    Q_OBJECT

private slots:
    // Two typed characters must still give only one modifiedChanged(true), because the flag is
    // already set after the first. Clearing the flag gives exactly one modifiedChanged(false).
    void modifiedFlag()
    {
        SyntaxMemo memo;
        memo.setText(QStringLiteral("matches:\n"));
        // Cleared before the spy exists, so setText's own change is never counted.
        memo.setModified(false);
        QSignalSpy spy(&memo, &SyntaxMemo::modifiedChanged);
        // Column 8 is the end of "matches:", so the typed text is appended to the line.
        memo.setCaret(0, 8);
        QTest::keyClicks(&memo, QStringLiteral(" x"));
        QVERIFY(memo.isModified());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        memo.setModified(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }

    // Columns count characters, not UTF-8 bytes. Out-of-range requests are clamped, and the
    // clamped values are the expected ones.
    void caretPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expectLine");
        QTest::addColumn<int>("expectColumn");
        QTest::newRow("start") << "ab\ncd" << 0 << 0 << 0 << 0;
        QTest::newRow("second line") << "ab\ncd" << 1 << 2 << 1 << 2;
        // Each é is two bytes in UTF-8, yet column 2 still means after two characters.
        QTest::newRow("characters, not bytes") << "ab\nééx" << 1 << 2 << 1 << 2;
        QTest::newRow("emoji counts as text") << "😒 x\n" << 0 << 2 << 0 << 2;
        // Column 9 on a two-character line clamps to 2.
        QTest::newRow("beyond the line end") << "ab\ncd" << 0 << 9 << 0 << 2;
        QTest::newRow("beyond the last line") << "ab\ncd" << 7 << 1 << 1 << 1;
    }

    // Checks the getters and also the last caretPosChanged arguments. The signal must report the
    // clamped position, not the one requested.
    void caretPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, expectLine);
        QFETCH(int, expectColumn);
        SyntaxMemo memo;
        memo.setText(text);
        QSignalSpy spy(&memo, &SyntaxMemo::caretPosChanged);
        memo.setCaret(line, column);
        QCOMPARE(memo.caretLine(), expectLine);
        QCOMPARE(memo.caretColumn(), expectColumn);
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().at(0).toInt(), expectLine);
        QCOMPARE(spy.last().at(1).toInt(), expectColumn);
    }

    // Down from (0,0) lands on (1,0), and Right then moves to (1,1). The last signal must carry
    // that final position.
    void caretSignalFollowsKeys()
    {
        ShownMemo s;
        s.memo.setText(QStringLiteral("abc\ndef\n"));
        s.memo.setCaret(0, 0);
        QSignalSpy spy(&s.memo, &SyntaxMemo::caretPosChanged);
        QTest::keyClick(&s.memo, Qt::Key_Down);
        QTest::keyClick(&s.memo, Qt::Key_Right);
        // Lets any signal emitted on paint or queued arrive before the spy is read.
        s.settle();
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().at(0).toInt(), 1);
        QCOMPARE(spy.last().at(1).toInt(), 1);
    }

    // Insert toggles overwrite, so "X" replaces the 'a' instead of shifting it, which gives "Xbc".
    // Once the memo is read-only, the keys "YZ" are dropped entirely.
    void overwriteAndReadOnly()
    {
        SyntaxMemo memo;
        memo.setText(QStringLiteral("abc"));
        memo.setCaret(0, 0);
        QVERIFY(!memo.overwriteMode());
        QTest::keyClick(&memo, Qt::Key_Insert);
        QVERIFY(memo.overwriteMode());
        QTest::keyClicks(&memo, QStringLiteral("X"));
        QCOMPARE(memo.text(), QStringLiteral("Xbc"));
        memo.setReadOnly(true);
        QTest::keyClicks(&memo, QStringLiteral("YZ"));
        QCOMPARE(memo.text(), QStringLiteral("Xbc"));
        QVERIFY(memo.isReadOnly());
    }

    // By default margin 0 is a number margin with a non-zero width, and hiding line numbers sets
    // that width to 0. The every-fifth look turns margin 0 into right-aligned text margins. Line
    // index 0 shows "1", indexes 4 and 9 show "5" and "10", and other lines such as 1 and 10 show
    // a middle dot.
    void lineNumbers()
    {
        ShownMemo s;
        QString text;
        // Thirty lines, enough for margin texts up to index 10 to exist.
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("line %1\n").arg(i + 1);
        s.memo.setText(text);
        QVERIFY(sci(s.memo, Sci::SCI_GETMARGINWIDTHN, 0) > 0);
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETMARGINTYPEN, 0)), int(Sci::SC_MARGIN_NUMBER));
        s.memo.setShowLineNumbers(false);
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETMARGINWIDTHN, 0)), 0);
        s.memo.setShowLineNumbers(true);
        s.memo.setLineNumbersEvery(false);
        s.settle();
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETMARGINTYPEN, 0)), int(Sci::SC_MARGIN_RTEXT));
        // The first SCI_MARGINGETTEXT call with a null buffer returns the length; the second call
        // fills a buffer of that size. A line with no margin text has length 0 and yields an empty
        // string.
        auto marginText = [&](int line) {
            const long len = s.memo.SendScintilla(Sci::SCI_MARGINGETTEXT, (unsigned long)line, (void *)nullptr);
            QByteArray buf(int(len), '\0');
            s.memo.SendScintilla(Sci::SCI_MARGINGETTEXT, (unsigned long)line, buf.data());
            return QString::fromUtf8(buf);
        };
        QCOMPARE(marginText(0), QStringLiteral("1"));
        QCOMPARE(marginText(1), QStringLiteral("\u00B7"));
        QCOMPARE(marginText(4), QStringLiteral("5"));
        QCOMPARE(marginText(9), QStringLiteral("10"));
        QCOMPARE(marginText(10), QStringLiteral("\u00B7"));
        s.memo.setLineNumbersEvery(true);
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETMARGINTYPEN, 0)), int(Sci::SC_MARGIN_NUMBER));
        QCOMPARE(s.memo.lineNumberText(2), QStringLiteral("2"));
        // Back to every line, the texts of the every-fifth look are gone, also after new text.
        QCOMPARE(marginText(0), QString());
        QCOMPARE(marginText(4), QString());
        // Doubled to sixty lines. Index 9 must still have no margin text, so new text does not
        // bring back the every-fifth texts.
        s.memo.setText(text + text);
        s.settle();
        QCOMPARE(marginText(9), QString());
    }

    // Unfolding every range of a text with no fold closed leaves the styling to what is shown;
    // with a fold closed, every line shows again.
    void unfoldAllStylesOnlyWhenFolded()
    {
        // 3000 items make about 6000 lines, far beyond the 400 px view, so after a paint only the
        // top lines are styled. Checking SCI_GETENDSTYLED against half the length shows that
        // unfolding with nothing folded did not force styling of the whole document.
        ShownMemo s;
        s.memo.setAnalyzer(LexerKind::Yaml, false);
        // No wrapping, so the shown and hidden line counts are plain document lines.
        s.memo.setWrap(SyntaxMemo::Wrap::None);
        QString text = QStringLiteral("matches:\n");
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("  - trigger: \":t%1\"\n    replace: text %1\n").arg(i);
        s.memo.setText(text);
        s.settle();
        const long length = sci(s.memo, Sci::SCI_GETLENGTH, 0);
        s.memo.unfoldAllRanges();
        QVERIFY(sci(s.memo, Sci::SCI_GETENDSTYLED, 0) < length / 2);
        QCOMPARE(s.memo.hiddenLineCount(), 0);
        s.memo.foldAllRanges();
        QVERIFY(s.memo.hiddenLineCount() > 0);
        s.memo.unfoldAllRanges();
        QCOMPARE(s.memo.hiddenLineCount(), 0);
        QVERIFY(s.memo.SendScintilla(Sci::SCI_GETFOLDEXPANDED, 0UL) != 0);
    }

    // A long line wraps at the window edge or, earlier, at the right margin.
    void wrap_data()
    {
        // A wrap mode paired with an upper bound on the characters per wrapped piece. For None the
        // bound is the whole 400-character line.
        QTest::addColumn<SyntaxMemo::Wrap>("wrap");
        QTest::addColumn<int>("maxColumns"); // the widest wrapped piece, in characters
        QTest::newRow("none") << SyntaxMemo::Wrap::None << 400;
        QTest::newRow("right margin at 40") << SyntaxMemo::Wrap::RightMargin << 40;
    }

    // The 900 px window fits far more than 40 characters, so wrapping at the right margin gives
    // visibly more pieces than wrapping at the window would.
    void wrap()
    {
        QFETCH(SyntaxMemo::Wrap, wrap);
        QFETCH(int, maxColumns);
        ShownMemo s(900, 300);
        s.memo.setRightMargin(true, 40);
        QString line;
        // Repeats "word " and cuts the result to exactly 400 characters, so there are spaces to
        // break at.
        while (line.size() < 400)
            line += QStringLiteral("word ");
        s.memo.setText(line.left(400));
        s.memo.setWrap(wrap);
        s.settle();
        const int pieces = int(sci(s.memo, Sci::SCI_WRAPCOUNT, 0));
        // Each piece holds at most maxColumns characters.
        QVERIFY2(pieces >= (400 + maxColumns - 1) / maxColumns, qPrintable(QString::number(pieces)));
        if (wrap == SyntaxMemo::Wrap::None)
            QCOMPARE(pieces, 1);
        else
            QVERIFY(pieces <= 400 / 30); // and not much shorter than the margin
        QCOMPARE(s.memo.wrap(), wrap);
    }

    // The text is 400 'a's with every run of five rewritten to "aaaa ", which gives 80 four-letter
    // words. Window wrap must break the line, but into fewer pieces than margin wrap at column 40.
    // The margin edge itself is drawn as a line at column 40 and removed when the margin is turned
    // off.
    void wrapAtWindowIsWiderThanAtMargin()
    {
        ShownMemo s(900, 300);
        s.memo.setRightMargin(true, 40);
        s.memo.setText(QString(400, QLatin1Char('a')).replace(QRegularExpression(QStringLiteral("a{5}")), QStringLiteral("aaaa ")));
        s.memo.setWrap(SyntaxMemo::Wrap::Window);
        s.settle();
        const int atWindow = int(sci(s.memo, Sci::SCI_WRAPCOUNT, 0));
        s.memo.setWrap(SyntaxMemo::Wrap::RightMargin);
        s.settle();
        const int atMargin = int(sci(s.memo, Sci::SCI_WRAPCOUNT, 0));
        QVERIFY(atWindow > 1);
        QVERIFY2(atMargin > atWindow, qPrintable(QStringLiteral("%1 %2").arg(atWindow).arg(atMargin)));
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETEDGEMODE)), int(Sci::EDGE_LINE));
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETEDGECOLUMN)), 40);
        s.memo.setRightMargin(false, 40);
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETEDGEMODE)), int(Sci::EDGE_NONE));
    }

    // The width column holds tabWidth after the call. Rejected lists leave the earlier width of 3
    // in place.
    void tabList_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("width");
        QTest::newRow("one stop") << "4" << true << 4;
        // The first stop of the list sets the width.
        QTest::newRow("a list") << "8 16 24" << true << 8;
        // Commas are accepted as separators.
        QTest::newRow("comma list") << "2,4" << true << 2;
        QTest::newRow("not a number") << "abc" << false << 3;
        // A zero stop counts as invalid, just like text that is not a number and the empty string.
        QTest::newRow("zero") << "0" << false << 3;
        QTest::newRow("empty") << "" << false << 3;
    }

    // The width is set to 3 first, so rows that fail can show it unchanged. Indentation by tabs
    // must stay off on every row.
    void tabList()
    {
        QFETCH(QString, tabs);
        QFETCH(bool, ok);
        QFETCH(int, width);
        SyntaxMemo memo;
        memo.setTabWidth(3);
        QCOMPARE(memo.setTabList(tabs), ok);
        QCOMPARE(memo.tabWidth(), width);
        QVERIFY(!memo.indentationsUseTabs());
    }

    // The tab stop is 4 but the indent size is 2. Tab on empty text must insert only spaces, and
    // the indentation width must follow the indent size, not the tab stop.
    void tabKeyInsertsSpacesAndIndentSize()
    {
        SyntaxMemo memo;
        memo.setTabList(QStringLiteral("4"));
        memo.setIndentSize(2);
        memo.setText(QString());
        QTest::keyClick(&memo, Qt::Key_Tab);
        QVERIFY(!memo.text().contains(QLatin1Char('\t')));
        QVERIFY(memo.text().startsWith(QLatin1Char(' ')));
        QCOMPARE(memo.indentationWidth(), 2);
    }

    // A step indexes a fixed zoom table. Steps 8 and -1 are out of range and fall back to 100%.
    // Points are the base 11 scaled and rounded: 11×0.5 = 5.5 gives 6, 11×1.75 = 19.25 gives 19,
    // and 11×4 = 44.
    void zoom_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("points");
        QTest::newRow("50%") << 0 << 50 << 6;
        QTest::newRow("100%") << 2 << 100 << 11;
        QTest::newRow("175%") << 5 << 175 << 19;
        QTest::newRow("400%") << 7 << 400 << 44;
        QTest::newRow("unknown step") << 8 << 100 << 11;
        QTest::newRow("negative step") << -1 << 100 << 11;
    }

    // Run with no lexer and with a lexer, because the style sizes come from a different place in
    // each case. STYLE_LINENUMBER is checked so that the gutter scales with the text.
    void zoom()
    {
        QFETCH(int, step);
        QFETCH(int, percent);
        QFETCH(int, points);
        for (LexerKind kind : {LexerKind::None, LexerKind::Yaml}) {
            SyntaxMemo memo;
            memo.setEditorFont(QStringLiteral("Consolas"), 11);
            memo.setAnalyzer(kind, false);
            memo.setZoomStep(step);
            QCOMPARE(memo.zoomPercent(), percent);
            QCOMPARE(memo.effectivePointSize(), points);
            QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETSIZE, 0)), points);
            QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETSIZE, Sci::STYLE_LINENUMBER)), points);
            // The font survives a change of analyzer.
            memo.setAnalyzer(LexerKind::Markdown, true);
            QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETSIZE, 0)), points);
        }
    }

    // With the YAML lexer, the Key style must report the family the test pins rather than the one
    // requested, with size 14. Keys must be bold, values must not, and comments must be italic. A
    // size of 0 falls back to 11 points.
    void editorFont()
    {
        SyntaxMemo memo;
        memo.setAnalyzer(LexerKind::Yaml, false);
        memo.setEditorFont(QStringLiteral("Consolas"), 14);
        // A zeroed 64-byte buffer that SCI_STYLEGETFONT fills. Reading it with fromUtf8 on
        // constData stops at the first NUL.
        QByteArray name(64, '\0');
        memo.SendScintilla(Sci::SCI_STYLEGETFONT, (unsigned long)LexerYaml::Key, name.data());
        QCOMPARE(QString::fromUtf8(name.constData()), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETSIZE, LexerYaml::Key)), 14);
        // QScintilla passes Qt's weight (negated) to its font layer.
        QVERIFY(std::abs(int(sci(memo, Sci::SCI_STYLEGETWEIGHT, LexerYaml::Key))) >= 600);
        QVERIFY(std::abs(int(sci(memo, Sci::SCI_STYLEGETWEIGHT, LexerYaml::Value))) < 600);
        QVERIFY(sci(memo, Sci::SCI_STYLEGETITALIC, LexerYaml::Comment));
        memo.setEditorFont(QStringLiteral("Consolas"), 0); // not a size: the default
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETSIZE, LexerYaml::Key)), 11);
    }

    // Extra word characters, a substring whose second character gets the position, and the word
    // expected there.
    void wordCharacters_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("word");
        // Without extras, '$' is not part of a word, so only "bar" is found.
        QTest::newRow("own rule") << "" << "bar" << "bar";
        QTest::newRow("dollar added") << "$#" << "bar" << "$bar";
        QTest::newRow("hash added") << "$#" << "baz" << "#baz";
        // Non-ASCII letters count as word characters.
        QTest::newRow("letters beyond ASCII") << "$#" << "über" << "über";
        // The underscore is a word character even with no extras, so the whole identifier is
        // returned.
        QTest::newRow("underscore") << "" << "_case" << "propagate_case";
    }

    void wordCharacters()
    {
        QFETCH(QString, extra);
        QFETCH(QString, at);
        QFETCH(QString, word);
        SyntaxMemo memo;
        memo.setAnalyzer(LexerKind::Yaml, false);
        memo.addWordCharacters(extra);
        const QString text = QStringLiteral("foo $bar #baz über propagate_case");
        memo.setText(text);
        // Scintilla positions are bytes, so the prefix up to one character into the substring is
        // measured in UTF-8. For "über" the prefix "foo $bar #baz ü" is 16 bytes, because ü takes
        // two.
        const int pos = int(text.left(text.indexOf(at) + 1).toUtf8().size());
        QCOMPARE(memo.wordAt(pos), word);
        // The lexer change keeps the rule.
        memo.setAnalyzer(LexerKind::PowerShell, false);
        QCOMPARE(memo.wordAt(pos), word);
        // '$' is a word character only on rows that added it.
        QCOMPARE(memo.isWordChar(QLatin1Char('$')), extra.contains(QLatin1Char('$')));
    }

    // The hover text marks where the position is taken. The handler receives the token as the memo
    // extracts it, and returns a hint or an empty string.
    void hints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hover");
        QTest::addColumn<QString>("hint");
        // A key token includes its colon, which is why the handler compares against "matches:".
        QTest::newRow("key, lower-cased by the handler") << "Matches:\n" << "Matches" << "hint for matches:";
        // A list item key arrives as "- trigger", with the dash and without the colon.
        QTest::newRow("item key") << "  - trigger: x\n" << "trigger" << "hint for - trigger";
        QTest::newRow("no hint for other tokens") << "  - label: x\n" << "label" << "";
        // The handler throws, and the exception's message becomes the hint.
        QTest::newRow("handler error becomes the hint") << "boom:\n" << "boom" << "cannot work out boom:";
    }

    void hints()
    {
        QFETCH(QString, text);
        QFETCH(QString, hover);
        QFETCH(QString, hint);
        ShownMemo s;
        s.memo.setAnalyzer(LexerKind::Yaml, false);
        s.memo.setText(text);
        s.memo.setTokenHintHandler([](const QString &token) -> QString {
            const QString t = token.toLower();
            if (t == QLatin1String("boom:"))
                throw std::runtime_error("cannot work out boom:");
            if (t == QLatin1String("matches:") || t == QLatin1String("- trigger"))
                return QStringLiteral("hint for ") + t;
            return QString();
        });
        // Byte offset, in UTF-8, of the start of the hovered text.
        const int pos = int(text.toUtf8().indexOf(hover.toUtf8()));
        QCOMPARE(s.memo.hintAt(pos), hint);
        // Hovering shows it as a tool tip.
        const QPoint p = pointOf(s.memo, pos);
        // Hidden first, so a tool tip left over from an earlier row cannot satisfy the check.
        QToolTip::hideText();
        // Emitting the dwell signal directly stands in for resting the mouse, without waiting for
        // the dwell timer.
        emit s.memo.SCN_DWELLSTART(pos, p.x(), p.y());
        if (hint.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            // QTRY_VERIFY, because the tool tip may only show after the event loop runs.
            QTRY_VERIFY(QToolTip::isVisible());
            // The tool tip is expected to carry the hint in its HTML-escaped form.
            QVERIFY(QToolTip::text().contains(hint.toHtmlEscaped()));
        }
        // The end of the dwell must hide the tool tip again.
        emit s.memo.SCN_DWELLEND(pos, p.x(), p.y());
        QTRY_VERIFY(!QToolTip::isVisible());
        // Off, or without an analyzer: no hint.
        s.memo.setHintsEnabled(false);
        QCOMPARE(s.memo.hintAt(pos), QString());
        s.memo.setHintsEnabled(true);
        // Without an analyzer no token is found, so there is no hint even with hints enabled.
        s.memo.setAnalyzer(LexerKind::None, false);
        QCOMPARE(s.memo.tokenAt(pos), QString());
        QCOMPARE(s.memo.hintAt(pos), QString());
    }

    // caret is the starting byte position; selStart is where the selection begins after typing.
    void incrementalSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selStart");
        QTest::newRow("forward") << "xx alpha beta alphabet" << 0 << false << false << "alp" << 3;
        // The "alpha" at 0 starts before the caret at 2, so the search goes on to "alphabet" at
        // 11.
        QTest::newRow("forward from caret") << "alpha beta alphabet" << 2 << false << false << "alp" << 11;
        // Nothing after position 6 matches, so the search wraps to 0.
        QTest::newRow("wraps around") << "alpha beta" << 6 << false << false << "alp" << 0;
        QTest::newRow("ignores case") << "xx ALPHA alpha" << 0 << false << false << "alp" << 3;
        // Matching case skips "ALPHA" at 3 and finds "alpha" at 9.
        QTest::newRow("matches case") << "xx ALPHA alpha" << 0 << false << true << "alp" << 9;
        // Searching backward from the end finds the last "alpha", at 11.
        QTest::newRow("backward") << "alpha beta alpha end" << 20 << true << false << "alpha" << 11;
        // With no match, the selection stays an empty caret at 2.
        QTest::newRow("not found leaves caret") << "alpha" << 2 << false << false << "zz" << 2;
    }

    // SCI_GOTOPOS places the caret with no selection. incSearchStarted must fire once, and the
    // typed keys must go into the search text, leaving the document untouched.
    void incrementalSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, backward);
        QFETCH(bool, matchCase);
        QFETCH(QString, typed);
        QFETCH(int, selStart);
        SyntaxMemo memo;
        memo.setText(text);
        memo.SendScintilla(Sci::SCI_GOTOPOS, (unsigned long)caret);
        QSignalSpy started(&memo, &SyntaxMemo::incSearchStarted);
        QSignalSpy changed(&memo, &SyntaxMemo::incSearchChanged);
        memo.startIncSearch(backward, matchCase);
        QCOMPARE(started.count(), 1);
        QTest::keyClicks(&memo, typed);
        QCOMPARE(memo.incSearchText(), typed);
        QCOMPARE(changed.last().at(0).toString(), typed);
        QCOMPARE(int(sci(memo, Sci::SCI_GETSELECTIONSTART)), selStart);
        QCOMPARE(memo.text(), text); // typing searched, it did not insert
    }

    // Ctrl+E starts a forward search. "alp" matches at 0. Extending to "alphab" fails there,
    // because "alpha " follows, so the match moves to "alphabet" at 11.
    void incrementalSearchKeys()
    {
        SyntaxMemo memo;
        const QString text = QStringLiteral("alpha beta alphabet gamma alpha");
        memo.setText(text);
        memo.SendScintilla(Sci::SCI_GOTOPOS, 0UL);
        QSignalSpy changed(&memo, &SyntaxMemo::incSearchChanged);
        QSignalSpy stopped(&memo, &SyntaxMemo::incSearchStopped);
        QTest::keyClick(&memo, Qt::Key_E, Qt::ControlModifier); // starts it
        QVERIFY(memo.incSearchActive());
        QVERIFY(!memo.incSearchBackward());
        QTest::keyClicks(&memo, QStringLiteral("alp"));
        QCOMPARE(memo.selectedText(), QStringLiteral("alp"));
        QCOMPARE(int(sci(memo, Sci::SCI_GETSELECTIONSTART)), 0);
        QTest::keyClicks(&memo, QStringLiteral("hab")); // extends to the next match
        QCOMPARE(memo.selectedText(), QStringLiteral("alphab"));
        QCOMPARE(int(sci(memo, Sci::SCI_GETSELECTIONSTART)), 11);
        QTest::keyClick(&memo, Qt::Key_Backspace);
        QTest::keyClick(&memo, Qt::Key_Backspace);
        QTest::keyClick(&memo, Qt::Key_Backspace);
        QCOMPARE(memo.incSearchText(), QStringLiteral("alp"));
        QTest::keyClick(&memo, Qt::Key_F3); // next
        // From "alp", repeated F3 presses visit 11, then 26 (the "alpha" after "gamma"), then wrap
        // back to 0.
        QCOMPARE(int(sci(memo, Sci::SCI_GETSELECTIONSTART)), 11);
        QTest::keyClick(&memo, Qt::Key_F3);
        QCOMPARE(int(sci(memo, Sci::SCI_GETSELECTIONSTART)), 26);
        QTest::keyClick(&memo, Qt::Key_F3); // wraps
        QCOMPARE(int(sci(memo, Sci::SCI_GETSELECTIONSTART)), 0);
        const QStringList seen = [&] {
            QStringList l;
            for (const auto &args : changed)
                l << args.at(0).toString();
            return l;
        }();
        // There is one entry per search-text change, starting with "" when the search starts. The
        // F3 presses add none.
        QCOMPARE(seen, (QStringList{"", "a", "al", "alp", "alph", "alpha", "alphab", "alpha", "alph", "alp"}));
        // Escape ends the search once, and the document text is unchanged.
        QTest::keyClick(&memo, Qt::Key_Escape);
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!memo.incSearchActive());
        QCOMPARE(memo.text(), text);
        // After it ends, typing edits again.
        QTest::keyClick(&memo, Qt::Key_End);
        QTest::keyClicks(&memo, QStringLiteral("!"));
        QVERIFY(memo.text().endsWith(QLatin1Char('!')));
    }

    // A caret key ends the search. A mouse click also ends it, emits clicked, and moves the caret
    // to the clicked position 5. Since pointOf adds 2 px, the click lands inside the character at
    // 5.
    void incrementalSearchEndsOnClickAndCaretKeys()
    {
        ShownMemo s;
        s.memo.setText(QStringLiteral("one two three"));
        QSignalSpy stopped(&s.memo, &SyntaxMemo::incSearchStopped);
        s.memo.startIncSearch(false, false);
        QTest::keyClick(&s.memo, Qt::Key_Left);
        QCOMPARE(stopped.count(), 1);
        s.memo.startIncSearch(false, false);
        QSignalSpy clicked(&s.memo, &SyntaxMemo::clicked);
        QTest::mouseClick(s.memo.viewport(), Qt::LeftButton, {}, pointOf(s.memo, 5));
        QCOMPARE(stopped.count(), 2);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(int(sci(s.memo, Sci::SCI_GETCURRENTPOS)), 5);
        QVERIFY(!s.memo.incSearchActive());
    }

    // link is the address as found in the text; url is its opened form, fully encoded.
    void linkAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        // The sentence comma after the address is not part of the link.
        QTest::newRow("https, sentence comma") << "see https://espanso.org/docs/, then" << "espanso" << "https://espanso.org/docs/" << "https://espanso.org/docs/";
        // The trailing period is dropped, and a bare www address gets an http scheme.
        QTest::newRow("www gets http") << "or www.example.com." << "example" << "www.example.com" << "http://www.example.com";
        QTest::newRow("mailto") << "mail mailto:jane@example.com now" << "jane" << "mailto:jane@example.com" << "mailto:jane@example.com";
        // Parentheses balanced inside the address stay, and the enclosing closing one is dropped.
        QTest::newRow("in parentheses") << "(https://a.org/x_(y))" << "a.org" << "https://a.org/x_(y)" << "https://a.org/x_(y)";
        // The found link keeps ü, while the URL encodes its two UTF-8 bytes as %C3%BC. The earlier
        // é and → make the byte offset differ from the character offset.
        QTest::newRow("after UTF-8 text") << "héé → https://a.org/ü" << "a.org" << "https://a.org/ü" << "https://a.org/%C3%BC";
        QTest::newRow("plain word") << "no link here" << "link" << "" << "";
        // A file: address is not found as a link.
        QTest::newRow("file scheme is no link") << "file:///etc/passwd" << "etc" << "" << "";
    }

    void linkAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, at);
        QFETCH(QString, link);
        QFETCH(QString, url);
        SyntaxMemo memo;
        memo.setText(text);
        // Byte offset of the start of the "at" text, in UTF-8.
        const int pos = int(text.left(text.indexOf(at)).toUtf8().size());
        QCOMPARE(memo.linkAt(pos), link);
        // An empty link gives a URL whose string is empty.
        QCOMPARE(SyntaxMemo::linkUrl(link).toString(QUrl::FullyEncoded), url);
    }

    // Only addresses that open in a browser or mail program are opened.
    void linkUrlsAreSafe_data()
    {
        // Only https and ftp addresses are accepted. Other schemes, an https address with no host
        // and a mailto with no address all give an invalid URL.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("https") << "https://espanso.org" << true;
        QTest::newRow("ftp") << "ftp://ftp.example.org/f" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("mailto without address") << "mailto:" << false;
        QTest::newRow("smb") << "smb://host/share" << false;
    }

    void linkUrlsAreSafe()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(SyntaxMemo::linkUrl(address).isValid(), valid);
    }

    // Two highlighters are built in light and dark colours, and the dark one starts inactive. The
    // opener collects URLs instead of launching anything.
    void ctrlClickOpensLink()
    {
        ShownMemo s;
        const QString text = QStringLiteral("docs: https://espanso.org/docs/ here\nplain text\n");
        s.memo.setText(text);
        LinkHighlighter light(Themes::linkColor(false));
        LinkHighlighter dark(Themes::linkColor(true));
        dark.setActive(false);
        s.memo.setLinkHighlighter(&light);
        QList<QUrl> opened;
        s.memo.setLinkOpener([&](const QUrl &u) { opened << u; });
        QSignalSpy activated(&s.memo, &SyntaxMemo::linkActivated);
        s.settle();
        // A character index serves as the position, because everything before it is ASCII.
        const int linkPos = int(text.indexOf(QLatin1String("espanso")));
        // The address carries the link indicator in the highlighter's colour.
        QVERIFY(sci(s.memo, Sci::SCI_INDICATORALLONFOR, linkPos) != 0);
        QCOMPARE(int(sci(s.memo, Sci::SCI_INDICATORALLONFOR, 1)), 0);
        // Indicator 8's foreground must be the light highlighter's colour.
        QCOMPARE(int(sci(s.memo, Sci::SCI_INDICGETFORE, 8)), bgr(light.color()));

        // Ctrl+click on the link must open it once and emit linkActivated once.
        QTest::mouseClick(s.memo.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(s.memo, linkPos));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://espanso.org/docs/"))});
        QCOMPARE(activated.count(), 1);
        // A plain click moves the caret and opens nothing.
        QTest::mouseClick(s.memo.viewport(), Qt::LeftButton, {}, pointOf(s.memo, linkPos));
        QCOMPARE(opened.size(), 1);
        // Ctrl-click beside a link opens nothing.
        const int plainPos = int(text.indexOf(QLatin1String("plain")));
        QTest::mouseClick(s.memo.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(s.memo, plainPos));
        QCOMPARE(opened.size(), 1);
        // The dark highlighter, inactive, marks and opens nothing.
        s.memo.setLinkHighlighter(&dark);
        s.settle();
        QCOMPARE(int(sci(s.memo, Sci::SCI_INDICATORALLONFOR, linkPos)), 0);
        QTest::mouseClick(s.memo.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(s.memo, linkPos));
        QCOMPARE(opened.size(), 1);
        // Activating it re-marks the link after a paint, now in the dark colour.
        dark.setActive(true);
        s.settle();
        QVERIFY(sci(s.memo, Sci::SCI_INDICATORALLONFOR, linkPos) != 0);
        QCOMPARE(int(sci(s.memo, Sci::SCI_INDICGETFORE, 8)), bgr(dark.color()));
    }

    // The gutter shows what the frame's handler supplies; a click runs the
    // object's handler.
    void syncEditGutter()
    {
        ShownMemo s;
        s.memo.setText(QStringLiteral("foo bar foo\nbaz foo\nlast\n"));
        QList<int> clicks;
        // The handler is asked per line. The line where the selection ends offers marker 0 to
        // create a block; a line where a sync range ends offers marker 1 to remove it. The
        // selection test comes first, so it wins when both apply.
        s.memo.setGutterObjectsHandler([&](int line) -> QList<GutterObject> {
            if (s.memo.selectionEndLine() == line)
                return {{0, QStringLiteral("Create SyncEdit block"), [&](int l) { clicks << l; s.memo.addSelectionAsSyncRange(); }}};
            if (s.memo.syncRangeEndingOnLine(line) >= 0)
                return {{1, QStringLiteral("Remove SyncEdit block"), [&](int l) { clicks << l; s.memo.removeSyncRangeEndingOnLine(l); }}};
            return {};
        });
        s.memo.setSelection(0, 0, 1, 7);
        s.settle();
        QCOMPARE(s.memo.selectionEndLine(), 1);
        QCOMPARE(int(sci(s.memo, Sci::SCI_MARKERGET, 1)), 1 << 0);
        QCOMPARE(int(sci(s.memo, Sci::SCI_MARKERGET, 0)), 0);
        QCOMPARE(s.memo.gutterObjects(1).value(0).hint, QStringLiteral("Create SyncEdit block"));

        // A mouse click in the sync-edit band of line 1.
        const int x = int(sci(s.memo, Sci::SCI_GETMARGINWIDTHN, 0)) + 5;
        const int y = pointOf(s.memo, int(sci(s.memo, Sci::SCI_POSITIONFROMLINE, 1))).y();
        QTest::mouseClick(s.memo.viewport(), Qt::LeftButton, {}, QPoint(x, y));
        QCOMPARE(clicks, QList<int>{1});
        // The range ends at byte 19: 12 bytes for "foo bar foo\n" plus column 7.
        QCOMPARE(s.memo.syncRanges(), (QList<SyncRange>{{0, 19}}));
        s.settle();
        QCOMPARE(int(sci(s.memo, Sci::SCI_MARKERGET, 1)), 1 << 1);

        // Its hint on hover.
        QToolTip::hideText();
        // Position -1, because the mouse is in the margin and not over text. The hint comes from
        // the object at the given point.
        emit s.memo.SCN_DWELLSTART(-1, x, y);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(QStringLiteral("Remove SyncEdit block")));
        QToolTip::hideText();

        // clickGutter runs the line's object and reports whether there was one. After removal
        // nothing is left, so the second call returns false.
        QVERIFY(s.memo.clickGutter(1));
        QVERIFY(s.memo.syncRanges().isEmpty());
        QVERIFY(!s.memo.clickGutter(1));
        QCOMPARE(clicks, (QList<int>{1, 1}));
    }

    // Inside a range the occurrences of the word at the caret are edited together.
    void syncEditRange()
    {
        ShownMemo s;
        const QString text = QStringLiteral("foo bar foo\nbaz foo\nfoo after\n");
        s.memo.setText(text);
        s.memo.setSelection(0, 0, 1, 7);
        QVERIFY(s.memo.addSelectionAsSyncRange());
        QVERIFY(!s.memo.hasSelectedText());
        QCOMPARE(s.memo.syncRanges(), (QList<SyncRange>{{0, 19}}));
        s.memo.setCaret(0, 1);
        s.settle();
        QCOMPARE(s.memo.caretPositions(), (QList<int>{1, 9, 17}));
        QTest::keyClicks(&s.memo, QStringLiteral("X"));
        s.settle();
        // One X is inserted at each caret, so the range end grows from 19 to 22.
        QCOMPARE(s.memo.text(), QStringLiteral("fXoo bar fXoo\nbaz fXoo\nfoo after\n"));
        QCOMPARE(s.memo.syncRanges(), (QList<SyncRange>{{0, 22}}));
        // Text typed before the range moves it.
        s.memo.setCaret(0, 0);
        s.settle();
        // Escape ends the joint editing, and SCI_SETEMPTYSELECTION collapses everything to one
        // caret at 0 before the insert.
        QTest::keyClick(&s.memo, Qt::Key_Escape);
        s.memo.SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0UL);
        s.memo.insertAt(QStringLiteral(">> "), 0, 0);
        s.settle();
        // Three bytes inserted before the range move its end from 22 to 25.
        QCOMPARE(s.memo.syncRanges().value(0).end, 25);
        // A word that occurs once is edited alone; outside the range too.
        const int barAt = int(s.memo.text().indexOf(QLatin1String("bar")));
        s.memo.SendScintilla(Sci::SCI_GOTOPOS, (unsigned long)barAt + 1);
        s.settle();
        QCOMPARE(s.memo.caretPositions().size(), 1);
        s.memo.setCaret(2, 1);
        s.settle();
        QCOMPARE(s.memo.caretPositions().size(), 1);
        // Removing the range that ends on line 1.
        QCOMPARE(s.memo.syncRangeEndingOnLine(0), -1);
        QVERIFY(s.memo.removeSyncRangeEndingOnLine(1));
        QVERIFY(!s.memo.removeSyncRangeEndingOnLine(1));
    }

    // Adding 5 to 14 replaces 0 to 9, which it overlaps, and leaves 15 to 19 alone. The list is
    // ordered by start.
    void overlappingRangesReplaceEachOther()
    {
        SyntaxMemo memo;
        memo.setText(QStringLiteral("aaaa bbbb cccc dddd\n"));
        memo.addSyncRange(0, 9);
        memo.addSyncRange(15, 19);
        memo.addSyncRange(5, 14);
        QCOMPARE(memo.syncRanges(), (QList<SyncRange>{{5, 14}, {15, 19}}));
        memo.addSyncRange(4, 4); // empty: ignored
        // The text is 20 bytes, so a range from 30 to 90 keeps nothing.
        memo.addSyncRange(30, 90); // beyond the text: clipped away
        QCOMPARE(memo.syncRanges().size(), 2);
        memo.clearSyncRanges();
        QVERIFY(memo.syncRanges().isEmpty());
        // With no selection, no range can be added.
        QVERIFY(!memo.addSelectionAsSyncRange());
    }

    // The memo takes the theme's colours; the analyzer follows the kind.
    void themeColours_data()
    {
        // Each row gives an integer theme index for Themes.
        QTest::addColumn<int>("theme");
        QTest::newRow("Alter Metro") << 0;
        QTest::newRow("Office 2010 Blue") << 12;
        QTest::newRow("Mica") << 10;
        QTest::newRow("Windows 10 Dark") << 17;
    }

    // The analyzer is set with the opposite darkness to the theme. applyTheme must then switch it
    // to match, while keeping the YAML lexer.
    void themeColours()
    {
        QFETCH(int, theme);
        SyntaxMemo memo;
        memo.setAnalyzer(LexerKind::Yaml, !Themes::isDark(theme));
        memo.applyTheme(theme);
        const Themes::MemoColors c = Themes::memoColors(theme);
        QCOMPARE(memo.analyzerIsDark(), Themes::isDark(theme));
        QCOMPARE(memo.analyzer(), LexerKind::Yaml);
        // The paper colour serves both as the default background and as the lexer's Key
        // background. The gutter and line-number colours go to STYLE_LINENUMBER.
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT)), bgr(c.paper));
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETBACK, LexerYaml::Key)), bgr(c.paper));
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER)), bgr(c.gutter));
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETFORE, Sci::STYLE_LINENUMBER)), bgr(c.lineNumbers));
        // Indicators 10 and 12 take the sync-range background and the active-word border.
        QCOMPARE(int(sci(memo, Sci::SCI_INDICGETFORE, 10)), bgr(c.syncRangeBack));
        QCOMPARE(int(sci(memo, Sci::SCI_INDICGETFORE, 12)), bgr(c.activeWordBorder));
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETFORE, LexerYaml::Key)), bgr(memo.lexer()->color(LexerYaml::Key)));
        // Turning on the current-line highlight uses the theme's caret-line colour.
        memo.setHighlightCurrentLine(true);
        QVERIFY(sci(memo, Sci::SCI_GETCARETLINEVISIBLE));
        QCOMPARE(int(sci(memo, Sci::SCI_GETCARETLINEBACK)), bgr(c.caretLine));
        // Plain text keeps the paper.
        memo.setAnalyzer(LexerKind::None, false);
        QCOMPARE(memo.analyzer(), LexerKind::None);
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT)), bgr(c.paper));
        QCOMPARE(int(sci(memo, Sci::SCI_STYLEGETBACK, 0)), bgr(c.paper));
    }
};

// Builds the application object and runs every private slot of TestSyntaxMemo.
QTEST_MAIN(TestSyntaxMemo)
#include "tst_syntaxmemo.moc"
