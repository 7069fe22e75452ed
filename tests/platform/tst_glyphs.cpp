// Glyphs: the embedded icon font, icons in the theme's colours, image lists,
// and the font-name mapping.
#include "Glyphs.h"
#include "Themes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

namespace {

// The colour of the most opaque pixel and the number of painted pixels.
QColor inkOf(const QImage &img, int *painted = nullptr)
{
    QColor best;
    int bestAlpha = -1;
    int n = 0;
    // Converting to ARGB32 makes pixel() return a value with alpha for any source format.
    const QImage im = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QColor c = QColor::fromRgba(im.pixel(x, y));
            // Any pixel that is not fully transparent counts as painted.
            if (c.alpha() > 0)
                ++n;
            // The strict comparison keeps the first pixel in scan order among equally opaque ones.
            if (c.alpha() > bestAlpha) {
                bestAlpha = c.alpha();
                best = c;
            }
        }
    if (painted)
        *painted = n;
    // Alpha is set to full because callers compare only the colour; near() ignores alpha.
    best.setAlpha(255);
    return best;
}

bool near(const QColor &a, const QColor &b, int tol = 24)
{
    // Each channel may differ by up to tol. With the default of 24, (100,100,100) and (120,90,110)
    // count as near.
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
           && std::abs(a.blue() - b.blue()) <= tol;
}

} // namespace

class TestGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The other tests use the icon family and fonts, so loading must succeed before any of
        // them run.
        QVERIFY(Glyphs::load());
    }

    void embeddedFontsAreUsable()
    {
        QVERIFY(QFontDatabase::families().contains(Glyphs::iconFamily()));
        QFont f(Glyphs::iconFamily());
        // inFontUcs4 checks that the loaded family really holds a glyph for the code point.
        QVERIFY(QFontMetrics(f).inFontUcs4(Glyphs::codePoint(QStringLiteral("fa-folder-open"))));
        QCOMPARE(QFontInfo(Glyphs::monoFont(11)).family(), QStringLiteral("DejaVu Sans Mono"));
        QVERIFY(QFontInfo(Glyphs::monoFont(11)).fixedPitch());
    }

    void codePoint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("code");
        // The "fa-" prefix is optional.
        QTest::newRow("with prefix") << "fa-folder-open" << 0xf07cu;
        QTest::newRow("without prefix") << "folder-open" << 0xf07cu;
        // Surrounding blanks and letter case are ignored when resolving a name.
        QTest::newRow("any case, blanks") << " FA-Times " << 0xf00du;
        QTest::newRow("alias") << "fa-floppy-o" << 0xf0c7u;
        // "first" and "last" are the two ends of the sorted name list, so lookup must reach both.
        QTest::newRow("first") << "fa-500px" << 0xf26eu;
        QTest::newRow("last") << "fa-youtube-square" << 0xf166u;
        QTest::newRow("unknown") << "fa-no-such-glyph" << 0u;
        // A bare prefix and an empty name both resolve to 0.
        QTest::newRow("prefix only") << "fa-" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }

    void codePoint()
    {
        QFETCH(QString, name);
        QFETCH(uint, code);
        QCOMPARE(uint(Glyphs::codePoint(name)), code);
        // An icon is null exactly when its name resolves to 0.
        QCOMPARE(Glyphs::icon(name, false).isNull(), code == 0);
    }

    void everyNameResolvesAndIsInTheFont()
    {
        const QStringList all = Glyphs::names();
        QVERIFY(all.size() > 600);
        // The check uses QString's operator<, a case-sensitive comparison.
        QVERIFY(std::is_sorted(all.begin(), all.end()));
        QFontMetrics fm{QFont(Glyphs::iconFamily())};
        for (const QString &n : all) {
            const char32_t cp = Glyphs::codePoint(n);
            QVERIFY2(cp != 0, qPrintable(n));
            QVERIFY2(fm.inFontUcs4(cp), qPrintable(n));
        }
    }

    // Every row of every list names a real glyph, and each list has a row for
    // every index the forms ask for.
    void listsCoverTheirIndices_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("highestUsed");
        // highestUsed is the highest row index the forms use, so each list needs more rows than
        // that.
        QTest::newRow("ILExtra") << "ILExtra" << 14;
        QTest::newRow("ILExtraDash") << "ILExtraDash" << 14;
        QTest::newRow("ILMain") << "ILMain" << 16;
        QTest::newRow("ILSync") << "ILSync" << 1;
        QTest::newRow("ILSml") << "ILSml" << 3;
        QTest::newRow("ILBtn") << "ILBtn" << 9;
    }

    void listsCoverTheirIndices()
    {
        QFETCH(QString, list);
        QFETCH(int, highestUsed);
        const QList<Glyphs::ImageList *> lists = {Glyphs::ILExtra(), Glyphs::ILExtraDash(), Glyphs::ILMain(),
                                                  Glyphs::ILSync(), Glyphs::ILSml(), Glyphs::ILBtn()};
        Glyphs::ImageList *l = nullptr;
        // Each list is found by its name() rather than by the row label alone.
        for (auto *x : lists)
            if (x->name() == list)
                l = x;
        QVERIFY(l);
        QVERIFY(l->count() > highestUsed);
        for (int i = 0; i < l->count(); ++i) {
            QVERIFY2(Glyphs::codePoint(l->glyphName(i)) != 0, qPrintable(l->glyphName(i)));
            QVERIFY(!l->icon(i).isNull());
            QVERIFY(!l->entry(i).use.isEmpty());
        }
        // Indices out of range, at count() and at -1, must yield null icons and pixmaps.
        QVERIFY(l->icon(l->count()).isNull());
        QVERIFY(l->icon(-1).isNull());
        QVERIFY(l->pixmap(l->count()).isNull());
        // Only a name's first row is expected back, so repeated glyphs are not ruled out here.
        QCOMPARE(l->indexOf(l->glyphName(0)), 0);
        QCOMPARE(l->indexOf(QStringLiteral("fa-no-such-glyph")), -1);
    }

    // Icons take the theme's text colour; accents keep theirs; disabled is grey.
    void iconColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void iconColours()
    {
        QFETCH(bool, dark);
        Glyphs::ImageList *l = Glyphs::ILExtra();
        // setDark switches the ink between the light and the dark text colour.
        l->setDark(dark);
        int painted = 0;
        const QImage row = l->pixmap(12, 16).toImage();
        QCOMPARE(row.size(), QSize(16, 16));
        QVERIFY(near(inkOf(row, &painted), Glyphs::textColor(dark)));
        // More than 20 painted pixels but fewer than all 256 shows a glyph was drawn, not an empty
        // or filled square.
        QVERIFY2(painted > 20 && painted < 16 * 16, qPrintable(QString::number(painted)));

        // Row 2 carries its own accent colour, which must stay different from the text colour.
        const QImage accent = l->pixmap(2, 16).toImage();
        QVERIFY(near(inkOf(accent), l->entry(2).accent));
        QVERIFY(!near(l->entry(2).accent, Glyphs::textColor(dark)));

        // Icons follow the palette they are painted on.
        int themeIndex = -1;
        // The first theme of the wanted darkness is taken, skipping index 18 in the same way as
        // the next test.
        for (int i = 0; i < Themes::table().size() && themeIndex < 0; ++i)
            if (Themes::isDark(i) == dark && i != 18)
                themeIndex = i;
        QVERIFY(themeIndex >= 0);
        // The application palette is saved and restored so that later tests see it unchanged.
        const QPalette before = QGuiApplication::palette();
        QGuiApplication::setPalette(Themes::palette(themeIndex));
        const QIcon ic = l->icon(12);
        // The pixmaps are taken while the theme palette is set, so their colours follow the
        // palette in use when they are painted.
        const QColor normal = inkOf(ic.pixmap(16, QIcon::Normal).toImage());
        const QColor disabled = inkOf(ic.pixmap(16, QIcon::Disabled).toImage());
        QGuiApplication::setPalette(before);
        QVERIFY(near(normal, Glyphs::textColor(dark)));
        QVERIFY(near(disabled, Glyphs::disabledColor(dark)));
        QVERIFY(!near(normal, disabled));
    }

    // An icon made under one theme is painted in the colours of the palette in use when it is
    // painted: visible on a dark background, grey when disabled, its accent kept.
    void iconsFollowThePalette()
    {
        int light = -1, dark = -1;
        for (int i = 0; i < Themes::table().size(); ++i) {
            if (i == 18)
                continue;
            if (Themes::isDark(i) && dark < 0)
                dark = i;
            if (!Themes::isDark(i) && light < 0)
                light = i;
        }
        QVERIFY(light >= 0 && dark >= 0);
        const QPalette before = QGuiApplication::palette();
        QGuiApplication::setPalette(Themes::palette(light));
        // Both icons are made under the light palette but painted later under the dark one.
        const QIcon plain = Glyphs::icon("fa-folder", false);
        // Row 25 of ILMain carries an accent; the check on its validity fails if it does not.
        const QIcon green = Glyphs::ILMain()->icon(25);
        const QColor accent = Glyphs::ILMain()->entry(25).accent;
        QVERIFY(accent.isValid());
        auto ink = [](const QIcon &i, QIcon::Mode m) { return inkOf(i.pixmap(16, m).toImage()); };
        const QColor lightNormal = ink(plain, QIcon::Normal);
        QGuiApplication::setPalette(Themes::palette(dark));
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        const QColor darkNormal = ink(plain, QIcon::Normal);
        const QColor darkDisabled = ink(plain, QIcon::Disabled);
        const QColor darkSelected = ink(plain, QIcon::Selected);
        const QColor greenNormal = ink(green, QIcon::Normal);
        const QColor greenDisabled = ink(green, QIcon::Disabled);
        const QColor highlighted = QGuiApplication::palette().color(QPalette::HighlightedText);
        QGuiApplication::setPalette(before);
        QVERIFY(near(lightNormal, Glyphs::textColor(false)));
        QVERIFY(near(darkNormal, Glyphs::textColor(true)));
        // visible: far from the dark window colour
        QVERIFY2(qAbs(darkNormal.lightness() - window.lightness()) > 100, qPrintable(darkNormal.name()));
        // disabled: between the window and the normal ink
        QVERIFY(darkDisabled.lightness() < darkNormal.lightness());
        QVERIFY(darkDisabled.lightness() > window.lightness());
        // Selected icons take the palette's highlighted text colour.
        QVERIFY(near(darkSelected, highlighted));
        QVERIFY(near(greenNormal, accent));
        // A disabled accent icon turns grey like any other.
        QVERIFY(near(greenDisabled, Glyphs::disabledColor(true)));
    }

    void iconsAreSharpAtEverySize()
    {
        const QIcon ic = Glyphs::ILMain()->icon(3);
        for (int s : {16, 24, 48}) {
            const QPixmap pm = ic.pixmap(s);
            QCOMPARE(pm.size(), QSize(s, s));
            int painted = 0;
            inkOf(pm.toImage(), &painted);
            // The drawn area must grow with the size: at 48 pixels, more than 288 of the 2304
            // pixels are painted.
            QVERIFY(painted > s * s / 8);
        }
    }

    void themeSetsEveryList()
    {
        // Theme 0 is applied before the spy exists, so only changes from the next call onwards are
        // counted.
        Themes::apply(0);
        QSignalSpy spy(Glyphs::ILMain(), &Glyphs::ImageList::changed);
        Themes::apply(17);
        // Applying theme 17 emits changed exactly once, and the loop then expects every list to be
        // dark.
        QCOMPARE(spy.count(), 1);
        for (auto *l : {Glyphs::ILExtra(), Glyphs::ILExtraDash(), Glyphs::ILMain(), Glyphs::ILSync(),
                        Glyphs::ILSml(), Glyphs::ILBtn()})
            QVERIFY2(l->dark(), qPrintable(l->name()));
        QVERIFY(near(inkOf(Glyphs::ILMain()->pixmap(2, 24).toImage()), Glyphs::textColor(true)));
        // Applying the same theme again must not emit.
        Themes::apply(17); // no change, no signal
        QCOMPARE(spy.count(), 1);
        // The native theme turns the lists light again, which is the second signal.
        Themes::apply(Themes::NativeIndex);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!Glyphs::ILMain()->dark());
    }

    void height()
    {
        Glyphs::ImageList *l = Glyphs::ILMain();
        QSignalSpy spy(l, &Glyphs::ImageList::changed);
        // Two signals are expected in all: none for the refused 0 and one for each height that is
        // accepted.
        l->setHeight(16);
        QCOMPARE(l->iconSize(), QSize(16, 16));
        // pixmap without a size uses the list's current height.
        QCOMPARE(l->pixmap(4).size(), QSize(16, 16));
        l->setHeight(24);
        QCOMPARE(l->pixmap(4).size(), QSize(24, 24));
        // A height of 0 is refused and leaves height() at its previous value of 24.
        l->setHeight(0); // refused
        QCOMPARE(l->height(), 24);
        QCOMPARE(spy.count(), 2);
    }

    void mapFontName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        // Common Windows family names map to DejaVu families, monospaced or proportional as
        // appropriate.
        QTest::newRow("Consolas") << "Consolas" << "DejaVu Sans Mono";
        QTest::newRow("consolas any case") << "CONSOLAS" << "DejaVu Sans Mono";
        QTest::newRow("Courier New") << "Courier New" << "DejaVu Sans Mono";
        QTest::newRow("Tahoma") << "Tahoma" << "DejaVu Sans";
        QTest::newRow("Segoe UI") << "Segoe UI" << "DejaVu Sans";
        QTest::newRow("Verdana") << "Verdana" << "DejaVu Sans";
        // An installed family is kept, with its spelling normalised to the installed name.
        QTest::newRow("installed kept") << "DejaVu Serif" << "DejaVu Serif";
        QTest::newRow("installed any case") << "dejavu serif" << "DejaVu Serif";
        // Unknown and empty names fall back to DejaVu Sans Mono.
        QTest::newRow("unknown") << "No Such Font 123" << "DejaVu Sans Mono";
        QTest::newRow("empty") << "" << "DejaVu Sans Mono";
    }

    void mapFontName()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QCOMPARE(Glyphs::mapFontName(name), family);
        // The font that Glyphs builds must resolve to the same family that mapFontName gives.
        QCOMPARE(QFontInfo(Glyphs::font(name, 11)).family(), family);
    }

    // A widget asking for a form's font name gets the installed stand-in.
    void substitutionsForForms()
    {
        QFont f(QStringLiteral("Consolas"), 11);
        // A plain QFont, not built through Glyphs, resolves to the mapped family, so the
        // substitution must apply to every font in the application.
        QCOMPARE(QFontInfo(f).family(), QStringLiteral("DejaVu Sans Mono"));
        QFont t(QStringLiteral("Tahoma"), 9);
        QCOMPARE(QFontInfo(t).family(), QStringLiteral("DejaVu Sans"));
    }
};

// QTEST_MAIN creates a full application object, which the icons, pixmaps and palette changes need.
QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
