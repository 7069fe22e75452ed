// Themes: the theme table, the look applied to real widgets, the colour sets.
#include "Glyphs.h"
#include "Themes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Mean lightness (0..255) of a widget as it paints itself.
int meanLightness(QWidget *w)
{
    // Renders the widget itself rather than reading the screen, so the pop-up menu, which is never
    // shown, can be measured too. Converting to RGB32 gives pixel() one known format whatever
    // grab() returns.
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A zero-sized widget gives an empty grab. The -1 returned then fails both checks in
    // applyPaintsWidgets, since the dark check needs l >= 0 and the light check needs l > 150.
    if (img.isNull() || img.width() == 0 || img.height() == 0)
        return -1;
    // The sum is 64-bit so that large grabs of bright pixels cannot overflow it. Example: two
    // black and two white pixels give 510 / 4 = 127.
    qint64 sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += QColor(img.pixel(x, y)).lightness();
    return int(sum / (qint64(img.width()) * img.height()));
}

// Relative luminance in 0..1. Each channel is linearised: small values are divided by 12.92 and
// the rest are raised to the power 2.4. The channels are then weighted, with green counting most,
// so white gives 1.0 and black gives 0.0.
double luminance(const QColor &c)
{
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
}

// The result is never below 1, because the lighter luminance is always moved to the top of the
// fraction. White on black gives (1.0 + 0.05) / (0.0 + 0.05) = 21; two equal colours give 1.
double contrast(const QColor &a, const QColor &b)
{
    double la = luminance(a), lb = luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

} // namespace

class TestThemes : public QObject
{
    Q_OBJECT

private:
    // The application's style name and palette before any theme is applied, so that
    // nativeRestoresStartLook can check that the native entry brings them back.
    QString m_startStyle;
    QPalette m_startPalette;

private slots:
    // Runs once before the first test. Later tests change the application-wide style, palette and
    // style sheet, so this is the only point where the untouched look can be read.
    void initTestCase()
    {
        m_startStyle = QApplication::style()->name();
        m_startPalette = QApplication::palette();
    }

    // One row per table entry, in table order: the index, the caption, the skin name and whether
    // the theme counts as dark. The last entry, 18, is the native look and has an empty skin name.
    void table_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<bool>("dark");
        QTest::newRow("0") << 0 << "Alter Metro" << "Altermetro 2017 (internal)" << false;
        QTest::newRow("1") << 1 << "Blue Shadows" << "Blue Shadows (internal)" << false;
        QTest::newRow("2") << 2 << "Fluent Night" << "Fluent Night (internal)" << true;
        QTest::newRow("3") << 3 << "Fluent White" << "Fluent White (internal)" << false;
        QTest::newRow("4") << 4 << "FM" << "FM (internal)" << true;
        QTest::newRow("5") << 5 << "GPlus" << "GPlus (internal)" << false;
        QTest::newRow("6") << 6 << "Graphite" << "Graphite (internal)" << true;
        QTest::newRow("7") << 7 << "Material Dark" << "Material Dark (internal)" << true;
        QTest::newRow("8") << 8 << "Material Light" << "Material Light (internal)" << false;
        QTest::newRow("9") << 9 << "Metro DW" << "Metro DW (CS) (internal)" << true;
        QTest::newRow("10") << 10 << "Mica" << "Windows 11 dark (internal)" << true;
        QTest::newRow("11") << 11 << "Office 2007 Black" << "Office2007 Black (internal)" << false;
        QTest::newRow("12") << 12 << "Office 2010 Blue" << "Office2010 Blue (internal)" << false;
        QTest::newRow("13") << 13 << "Office 2013 Blue" << "Office2013 Blue (internal)" << false;
        QTest::newRow("14") << 14 << "Steam2" << "Steam2 (internal)" << true;
        QTest::newRow("15") << 15 << "TV-B" << "TV-b (internal)" << true;
        QTest::newRow("16") << 16 << "Windows 10" << "Windows 10 (internal)" << false;
        QTest::newRow("17") << 17 << "Windows 10 Dark" << "Windows 10 dark (internal)" << true;
        QTest::newRow("18") << 18 << "Native - no theme" << "" << false;
    }

    void table()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, skin);
        QFETCH(bool, dark);
        // The table must hold exactly Themes::Count entries, so adding or removing a theme without
        // a matching data row fails here.
        QCOMPARE(Themes::table().size(), Themes::Count);
        const Themes::ThemeInfo &row = Themes::table().at(index);
        // Each entry stores its own index, and that index must equal its position in the table.
        QCOMPARE(row.index, index);
        QCOMPARE(row.caption, caption);
        QCOMPARE(row.skinName, skin);
        QCOMPARE(row.dark, dark);
        QCOMPARE(Themes::isDark(index), dark);
    }

    // Indices just below and just above the 19 entries 0..18, plus one far outside them.
    void outOfRangeIsThemeZero_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("19") << 19;
        QTest::newRow("1000") << 1000;
    }

    void outOfRangeIsThemeZero()
    {
        QFETCH(int, index);
        QVERIFY(!Themes::isValidIndex(index));
        QCOMPARE(Themes::info(index).index, 0);
        // Applying dark theme 7 first makes the fallback visible: afterwards the window colour can
        // match theme 0 only if an actual switch to theme 0 happened.
        Themes::apply(7);
        // apply returns the dark flag of the theme it ends on, as applyPaintsWidgets shows. So
        // false here matches the fallback to the light theme 0.
        QCOMPARE(Themes::apply(index), false);
        QCOMPARE(Themes::current(), 0);
        QCOMPARE(QApplication::palette().color(QPalette::Window), Themes::palette(0).color(QPalette::Window));
    }

    // Every theme paints the real widgets dark or light as its kind says, and
    // tells the glyph lists and listeners.
    void applyPaintsWidgets_data()
    {
        QTest::addColumn<int>("index");
        // Covers every index below NativeIndex, so the native entry is left out. Each row is named
        // by its caption.
        for (int i = 0; i < Themes::NativeIndex; ++i)
            QTest::newRow(qPrintable(Themes::info(i).caption)) << i;
    }

    void applyPaintsWidgets()
    {
        QFETCH(int, index);
        const bool dark = Themes::isDark(index);
        // Theme 0 is light and theme 7 is dark, so the apply under test always flips the kind. A
        // look left over from an earlier row therefore cannot pass the lightness checks.
        Themes::apply(dark ? 0 : 7); // start from the other kind
        // The spy is attached after the priming apply, so it records only the apply under test.
        QSignalSpy spy(Themes::notifier(), &Themes::Notifier::themeApplied);

        // The main window is built and shown before the theme changes. Its menu bar, tool bar,
        // list, tab bar and status bar must therefore follow the change, not just be created under
        // it.
        QMainWindow w;
        auto *menu = w.menuBar()->addMenu(QStringLiteral("&File"));
        menu->addAction(QStringLiteral("Open"));
        auto *tb = w.addToolBar(QStringLiteral("main"));
        tb->addAction(Glyphs::ILMain()->icon(3), QStringLiteral("Open"));
        auto *tabs = new QTabWidget;
        auto *list = new QListWidget;
        list->addItems({QStringLiteral("base.yml"), QStringLiteral("work.yml")});
        tabs->addTab(list, QStringLiteral("YML files"));
        w.setCentralWidget(tabs);
        w.statusBar()->addWidget(new QLabel(QStringLiteral("Active folder = /x")));
        w.resize(640, 480);
        w.show();

        // The return value, current(), currentIsDark(), the single themeApplied signal carrying
        // (index, dark) and the main glyph list's dark flag must all agree with the table.
        QCOMPARE(Themes::apply(index), dark);
        QCOMPARE(Themes::current(), index);
        QCOMPARE(Themes::currentIsDark(), dark);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), index);
        QCOMPARE(spy.at(0).at(1).toBool(), dark);
        QCOMPARE(Glyphs::ILMain()->dark(), dark);
        // Lets the style and palette change events reach the shown widgets before they are
        // grabbed.
        QApplication::processEvents();

        // The dialog and the pop-up are created after the change, so they check that new widgets
        // pick up the theme as well.
        QDialog dlg;
        auto *lay = new QVBoxLayout(&dlg);
        lay->addWidget(new QLabel(QStringLiteral("Do you want to save changes?")));
        dlg.resize(300, 120);
        dlg.show();

        QMenu popup;
        popup.addAction(QStringLiteral("Close other tabs"));
        popup.addAction(QStringLiteral("Sort tabs by caption"));
        // The pop-up is never shown. Sizing it to its hint gives grab() a non-empty picture, which
        // meanLightness needs.
        popup.resize(popup.sizeHint());

        const QList<QPair<const char *, QWidget *>> parts = {
            {"menu bar", w.menuBar()}, {"tool bar", tb}, {"status bar", w.statusBar()},
            {"list", list}, {"tab bar", tabs->tabBar()}, {"dialog", &dlg}, {"pop-up menu", &popup}};
        for (const auto &p : parts) {
            const int l = meanLightness(p.second);
            // Dark themes need a mean lightness below 110 and light themes above 150. A widget
            // between the two fails either way, so a half-applied theme shows up.
            if (dark)
                QVERIFY2(l >= 0 && l < 110, qPrintable(QStringLiteral("%1 lightness %2").arg(p.first).arg(l)));
            else
                QVERIFY2(l > 150, qPrintable(QStringLiteral("%1 lightness %2").arg(p.first).arg(l)));
        }
    }

    void nativeRestoresStartLook()
    {
        // Theme 14 sets an application style sheet; this is checked first so that the empty style
        // sheet checked below proves something.
        Themes::apply(14);
        QVERIFY(!qApp->styleSheet().isEmpty());
        // The native entry is not dark, so apply returns false. It must restore the recorded style
        // and palette colours and leave no style sheet behind.
        QCOMPARE(Themes::apply(Themes::NativeIndex), false);
        QCOMPARE(QApplication::style()->name(), m_startStyle);
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(QApplication::palette().color(QPalette::Window), m_startPalette.color(QPalette::Window));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), m_startPalette.color(QPalette::Highlight));
        // The extra glyph list must return to its light form as well, not only the main list that
        // is checked elsewhere.
        QCOMPARE(Glyphs::ILExtra()->dark(), false);
    }

    // Text stays readable in every theme, and no two themes look alike.
    void palettesReadableAndDistinct()
    {
        for (int i = 0; i < Themes::NativeIndex; ++i) {
            const QPalette p = Themes::palette(i);
            const QString name = Themes::info(i).caption;
            // Window text and view text need a ratio of at least 7, button text at least 4.5 and
            // selected text at least 3. For comparison, black on white gives 21.
            QVERIFY2(contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)) >= 7.0, qPrintable(name));
            QVERIFY2(contrast(p.color(QPalette::Text), p.color(QPalette::Base)) >= 7.0, qPrintable(name));
            QVERIFY2(contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)) >= 3.0, qPrintable(name));
            QVERIFY2(contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)) >= 4.5, qPrintable(name));
            // The dark flag must agree with the window colour: lightness below 128 means dark.
            QCOMPARE(p.color(QPalette::Window).lightness() < 128, Themes::isDark(i));
            // Each theme is compared only with the ones before it, so every pair is checked once;
            // the 18 themes give 153 pairs. Two themes count as alike only if both their window
            // and highlight colours are equal.
            for (int j = 0; j < i; ++j) {
                const QPalette q = Themes::palette(j);
                const bool same = q.color(QPalette::Window) == p.color(QPalette::Window)
                                  && q.color(QPalette::Highlight) == p.color(QPalette::Highlight);
                QVERIFY2(!same, qPrintable(name + QStringLiteral(" looks like ") + Themes::info(j).caption));
            }
        }
    }

    // Expected editor colours for three light themes, the native entry and two dark themes. The
    // light rows share one set. The dark rows share the other colours but leave the paper invalid.
    void memoColors_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("paper");
        QTest::addColumn<QColor>("gutter");
        QTest::addColumn<QColor>("lineNumbers");
        QTest::addColumn<QColor>("syncBack");
        QTest::addColumn<QColor>("activeBorder");
        QTest::addColumn<QColor>("link");
        // A default QColor is invalid. memoColors takes it as the sign to check the paper only for
        // darkness instead of for an exact value.
        const QColor invalid;
        QTest::newRow("Alter Metro") << 0 << QColor(0xFFFFFF) << QColor(0xF0F0F0) << QColor(0, 0, 0)
                                     << QColor(0xE0FFE0) << QColor(0x0000FF) << QColor(0x0000FF);
        QTest::newRow("Office 2010 Blue") << 12 << QColor(0xEDF5FF) << QColor(0xF0F0F0) << QColor(0, 0, 0)
                                          << QColor(0xE0FFE0) << QColor(0x0000FF) << QColor(0x0000FF);
        QTest::newRow("Office 2013 Blue") << 13 << QColor(0xFFFFFF) << QColor(0xF0F0F0) << QColor(0, 0, 0)
                                          << QColor(0xE0FFE0) << QColor(0x0000FF) << QColor(0x0000FF);
        QTest::newRow("native") << 18 << QColor(0xFFFFFF) << QColor(0xF0F0F0) << QColor(0, 0, 0)
                                << QColor(0xE0FFE0) << QColor(0x0000FF) << QColor(0x0000FF);
        QTest::newRow("Mica") << 10 << invalid << QColor(0x2D2D2D) << QColor(0xFFFFFF) << QColor(0x5E6D8E)
                              << QColor(0xFFFFFF) << QColor(0xA6CAF0);
        QTest::newRow("Graphite") << 6 << invalid << QColor(0x2D2D2D) << QColor(0xFFFFFF) << QColor(0x5E6D8E)
                                  << QColor(0xFFFFFF) << QColor(0xA6CAF0);
    }

    void memoColors()
    {
        QFETCH(int, index);
        QFETCH(QColor, paper);
        QFETCH(QColor, gutter);
        QFETCH(QColor, lineNumbers);
        QFETCH(QColor, syncBack);
        QFETCH(QColor, activeBorder);
        QFETCH(QColor, link);
        const Themes::MemoColors c = Themes::memoColors(index);
        // The editor colours carry the theme's dark flag, which is false for the native entry 18.
        QCOMPARE(c.dark, Themes::isDark(index));
        if (paper.isValid())
            QCOMPARE(c.paper, paper);
        else
            QVERIFY(c.paper.lightness() < 60); // a dark theme's paper is its own, and dark
        QCOMPARE(c.gutter, gutter);
        QCOMPARE(c.lineNumbers, lineNumbers);
        QCOMPARE(c.syncRangeBack, syncBack);
        QCOMPARE(c.activeWordBorder, activeBorder);
        QCOMPARE(c.link, link);
        // Whatever the paper, editor text must keep a ratio of at least 7 on it. The sync range's
        // text must keep at least 3 on its own background.
        QVERIFY(contrast(c.text, c.paper) >= 7.0);
        QVERIFY(contrast(c.syncRangeFore, c.syncRangeBack) >= 3.0);
    }

    // Check boxes, radio buttons and edit frames stand out from the window in
    // every theme; message boxes get the glyph icons.
    void controlsStandOut_data()
    {
        // In the table, indices 2, 9 and 14 are dark and 0, 12 and 16 are light, so both kinds are
        // covered.
        QTest::addColumn<int>("index");
        for (int i : {2, 9, 14, 0, 12, 16})
            QTest::newRow(qPrintable(Themes::info(i).caption)) << i;
    }

    void controlsStandOut()
    {
        QFETCH(int, index);
        Themes::apply(index);
        // Read after apply, so the comparisons below use the themed window colour.
        const QColor window = QApplication::palette().color(QPalette::Window);
        // The strongest difference from the window colour in a widget's picture.
        auto maxDiff = [&](QWidget *w) {
            // Grows the widget to at least 120 × 24 so that an empty box or edit still has pixels
            // around its indicator or frame. Example: a white frame on a window of lightness 40
            // gives a gap of 255 - 40 = 215.
            w->resize(w->sizeHint().expandedTo(QSize(120, 24)));
            const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int best = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    best = std::max(best, std::abs(QColor(img.pixel(x, y)).lightness() - window.lightness()));
            return best;
        };
        QCheckBox box; // no text: only the indicator is drawn
        QRadioButton radio;
        QLineEdit edit; // empty: only its frame and base
        // Indicators need a gap of at least 60 and the edit at least 45. maxDiff is called a
        // second time on each line only to put the value into the failure message.
        QVERIFY2(maxDiff(&box) >= 60, qPrintable(QString::number(maxDiff(&box))));
        QVERIFY2(maxDiff(&radio) >= 60, qPrintable(QString::number(maxDiff(&radio))));
        QVERIFY2(maxDiff(&edit) >= 45, qPrintable(QString::number(maxDiff(&edit))));

        // A checked box shows its mark in the accent.
        box.setChecked(true);
        // Shrinks the box back to its own hint, so the search covers just the box and its mark.
        box.resize(box.sizeHint());
        const QImage checked = box.grab().toImage();
        bool accentSeen = false;
        // Stops at the first pixel whose colour equals the theme's accent exactly. A mark drawn
        // only in blended shades of the accent would not count.
        for (int y = 0; y < checked.height() && !accentSeen; ++y)
            for (int x = 0; x < checked.width() && !accentSeen; ++x)
                accentSeen = QColor(checked.pixel(x, y)) == Themes::accent(index);
        QVERIFY(accentSeen);

        // All four message-box icons must exist and render at 32 × 32 under the applied style.
        for (QStyle::StandardPixmap sp : {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning,
                                          QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation}) {
            const QIcon icon = QApplication::style()->standardIcon(sp);
            QVERIFY(!icon.isNull());
            QCOMPARE(icon.pixmap(32).size(), QSize(32, 32));
        }
    }

    // Fixed colours chosen by the dark flag alone for lists, the template pop-up and notices; no
    // theme is applied before these checks.
    void listColors()
    {
        QCOMPARE(Themes::listColors(true).back, QColor(0x2B2B2B));
        QCOMPARE(Themes::listColors(true).text, QColor(0xFFFFFF));
        QCOMPARE(Themes::listColors(false).text, QColor(0, 0, 0));
        QCOMPARE(Themes::templatePopupColors(true).back, QColor(0x808080));
        QCOMPARE(Themes::templatePopupColors(false).back, QColor(0xFFFFE0));
        // Light rows expect a white notice background and dark rows a background of 0x2B2B2B, the
        // same value as the dark list background above.
        QCOMPARE(Themes::noticeColors(true).back, QColor(0x2B2B2B));
        QCOMPARE(Themes::noticeColors(false).back, QColor(0xFFFFFF));
    }
};

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
