#include "Themes.h"
#include "Glyphs.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace Themes {

namespace {

// The colours one theme is made of.
struct Look
{
    QColor window;      // window and dialog background
    QColor base;        // lists, edits
    QColor alternate;   // alternating rows
    QColor text;        // text on window and base
    QColor button;      // buttons, tool bars
    QColor accent;      // selection, focus, current tab
    QColor accentText;  // text on the accent
    QColor bar;         // menu bar, tool bars and status bar
    QColor border;      // frames between areas
    QColor paper;       // a dark theme's memo paper (invalid: base)
};

const QList<ThemeInfo> &rows()
{
    static const QList<ThemeInfo> t = {
        {0, QStringLiteral("Alter Metro"), QStringLiteral("Altermetro 2017 (internal)"), false},
        {1, QStringLiteral("Blue Shadows"), QStringLiteral("Blue Shadows (internal)"), false},
        {2, QStringLiteral("Fluent Night"), QStringLiteral("Fluent Night (internal)"), true},
        {3, QStringLiteral("Fluent White"), QStringLiteral("Fluent White (internal)"), false},
        {4, QStringLiteral("FM"), QStringLiteral("FM (internal)"), true},
        {5, QStringLiteral("GPlus"), QStringLiteral("GPlus (internal)"), false},
        {6, QStringLiteral("Graphite"), QStringLiteral("Graphite (internal)"), true},
        {7, QStringLiteral("Material Dark"), QStringLiteral("Material Dark (internal)"), true},
        {8, QStringLiteral("Material Light"), QStringLiteral("Material Light (internal)"), false},
        {9, QStringLiteral("Metro DW"), QStringLiteral("Metro DW (CS) (internal)"), true},
        {10, QStringLiteral("Mica"), QStringLiteral("Windows 11 dark (internal)"), true},
        {11, QStringLiteral("Office 2007 Black"), QStringLiteral("Office2007 Black (internal)"), false},
        {12, QStringLiteral("Office 2010 Blue"), QStringLiteral("Office2010 Blue (internal)"), false},
        {13, QStringLiteral("Office 2013 Blue"), QStringLiteral("Office2013 Blue (internal)"), false},
        {14, QStringLiteral("Steam2"), QStringLiteral("Steam2 (internal)"), true},
        {15, QStringLiteral("TV-B"), QStringLiteral("TV-b (internal)"), true},
        {16, QStringLiteral("Windows 10"), QStringLiteral("Windows 10 (internal)"), false},
        {17, QStringLiteral("Windows 10 Dark"), QStringLiteral("Windows 10 dark (internal)"), true},
        {18, QStringLiteral("Native - no theme"), QString(), false},
    };
    return t;
}

QColor c(QRgb rgb) { return QColor::fromRgb(rgb); }

Look look(int index)
{
    switch (index) {
    case 0:  return {c(0xF2F2F2), c(0xFFFFFF), c(0xF5F8FB), c(0x1E1E1E), c(0xE4E4E4), c(0x2D89EF), c(0xFFFFFF), c(0xFAFAFA), c(0xC8C8C8), {}};
    case 1:  return {c(0xD9E4F1), c(0xFFFFFF), c(0xEEF3FA), c(0x10243C), c(0xC6D6EA), c(0x2A5C9A), c(0xFFFFFF), c(0xC3D4E9), c(0x8FA9C8), {}};
    case 2:  return {c(0x202020), c(0x2B2B2B), c(0x323232), c(0xF2F2F2), c(0x2F2F2F), c(0x4CC2FF), c(0x000000), c(0x1C1C1C), c(0x3C3C3C), c(0x1F1F1F)};
    case 3:  return {c(0xF9F9F9), c(0xFFFFFF), c(0xF6F6F6), c(0x1B1B1B), c(0xFDFDFD), c(0x0067C0), c(0xFFFFFF), c(0xF3F3F3), c(0xE0E0E0), {}};
    case 4:  return {c(0x2F3033), c(0x25262A), c(0x2C2D31), c(0xE8E8E8), c(0x3A3B40), c(0x8BC34A), c(0x101010), c(0x27282B), c(0x46474D), c(0x232427)};
    case 5:  return {c(0xF1F1F1), c(0xFFFFFF), c(0xF7F7F7), c(0x222222), c(0xFFFFFF), c(0xDD4B39), c(0xFFFFFF), c(0xFFFFFF), c(0xD9D9D9), {}};
    case 6:  return {c(0x3B3D40), c(0x2E3033), c(0x34363A), c(0xE6E6E6), c(0x4A4D52), c(0x9DB2C8), c(0x101418), c(0x323437), c(0x55585D), c(0x2A2C2F)};
    case 7:  return {c(0x303030), c(0x212121), c(0x2A2A2A), c(0xF0F0F0), c(0x424242), c(0xBB86FC), c(0x121212), c(0x282828), c(0x4A4A4A), c(0x1E1E1E)};
    case 8:  return {c(0xFAFAFA), c(0xFFFFFF), c(0xF2F7F6), c(0x212121), c(0xEEEEEE), c(0x009688), c(0xFFFFFF), c(0xF5F5F5), c(0xDDDDDD), {}};
    case 9:  return {c(0x1F1F1F), c(0x141414), c(0x1B1B1B), c(0xEDEDED), c(0x2C2C2C), c(0x00ABA9), c(0x000000), c(0x181818), c(0x363636), c(0x121212)};
    case 10: return {c(0x202020), c(0x272727), c(0x2C2C2C), c(0xFFFFFF), c(0x2D2D2D), c(0x60CDFF), c(0x000000), c(0x1C1C1C), c(0x383838), c(0x1C1C1C)};
    case 11: return {c(0xCBD0D6), c(0xFFFFFF), c(0xEEF0F2), c(0x141414), c(0xBCC2C9), c(0xE8A33D), c(0x000000), c(0xB3BAC2), c(0x8E959D), {}};
    case 12: return {c(0xCFDDEE), c(0xFFFFFF), c(0xEDF5FF), c(0x15283F), c(0xDCE7F5), c(0xFCD667), c(0x000000), c(0xDFE9F5), c(0xA4BCD8), {}};
    case 13: return {c(0xFFFFFF), c(0xFFFFFF), c(0xF4F7FB), c(0x262626), c(0xF3F3F3), c(0x2B579A), c(0xFFFFFF), c(0xF3F3F3), c(0xD4D4D4), {}};
    case 14: return {c(0x1B2838), c(0x171A21), c(0x1E2A38), c(0xC7D5E0), c(0x2A475E), c(0x66C0F4), c(0x0B1117), c(0x171D25), c(0x2F4257), c(0x16202D)};
    case 15: return {c(0x1E2130), c(0x15171F), c(0x1B1D28), c(0xE4E6F0), c(0x2B2F42), c(0xFF7A45), c(0x000000), c(0x191B26), c(0x363A52), c(0x13151D)};
    case 16: return {c(0xF0F0F0), c(0xFFFFFF), c(0xF5F5F5), c(0x000000), c(0xE1E1E1), c(0x0078D7), c(0xFFFFFF), c(0xF5F5F5), c(0xCCCCCC), {}};
    case 17: return {c(0x2B2B2B), c(0x1F1F1F), c(0x262626), c(0xFFFFFF), c(0x333333), c(0x0078D7), c(0xFFFFFF), c(0x252525), c(0x404040), c(0x1E1E1E)};
    default: return look(0);
    }
}

int clampIndex(int index) { return isValidIndex(index) ? index : 0; }

// What the application looked like before the first theme was applied.
struct NativeLook
{
    bool captured = false;
    QString styleName;
    QPalette palette;
};
NativeLook &native()
{
    static NativeLook n;
    return n;
}

void captureNative()
{
    NativeLook &n = native();
    if (n.captured || !qApp)
        return;
    n.captured = true;
    n.styleName = QApplication::style() ? QApplication::style()->name() : QString();
    n.palette = QApplication::palette();
}

int g_current = 0;
bool g_currentDark = false;
bool g_themeStyleActive = false;

QColor mixColors(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t);
}

// Fusion with a few parts drawn our way, so that they read well on dark and
// light palettes alike: tab close buttons, check boxes, radio buttons, the
// frames of edits, text boxes, lists, spin boxes and editable combo boxes,
// and the message box icons.
class ThemeStyle : public QProxyStyle
{
public:
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    static QColor frameColor(const QPalette &pal)
    {
        return mixColors(pal.color(QPalette::Window), pal.color(QPalette::WindowText), 0.55);
    }

    static void drawFrame(QPainter *p, const QRect &rect, const QStyleOption *opt)
    {
        const bool focus = opt->state & State_HasFocus;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(focus ? opt->palette.color(QPalette::Highlight) : frameColor(opt->palette), 1));
        p->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p->restore();
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        if (!opt) {
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            return;
        }
        const bool enabled = opt->state & State_Enabled;
        const bool hover = (opt->state & State_MouseOver) && enabled;
        const QPalette &pal = opt->palette;
        if (pe == PE_IndicatorTabClose) {
            const QRect r = opt->rect.adjusted(1, 1, -1, -1);
            const bool down = opt->state & State_Sunken;
            QColor fg = pal.color(QPalette::WindowText);
            if (hover || down) {
                p->save();
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(QColor(0xE0, 0x4B, 0x3A));
                p->drawRoundedRect(r, 2, 2);
                p->restore();
                fg = Qt::white;
            } else if (!(opt->state & State_Selected)) {
                fg.setAlphaF(0.6f);
            }
            drawGlyph(p, QStringLiteral("fa-times"), r, fg, 4);
            return;
        }
        if (pe == PE_IndicatorCheckBox || pe == PE_IndicatorItemViewItemCheck || pe == PE_IndicatorRadioButton) {
            const bool radio = pe == PE_IndicatorRadioButton;
            const bool on = opt->state & State_On;
            const bool partial = opt->state & State_NoChange;
            const int side = std::min(opt->rect.width(), opt->rect.height()) - 1;
            const int x0 = opt->rect.x() + (opt->rect.width() - side) / 2;
            const int y0 = opt->rect.y() + (opt->rect.height() - side) / 2;
            QRectF r(x0 + 0.5, y0 + 0.5, side - 1, side - 1);
            const QColor accent = pal.color(QPalette::Highlight);
            QColor border = hover ? accent : frameColor(pal);
            QColor fill = pal.color(QPalette::Base);
            if ((on || partial) && !radio)
                fill = accent;
            if (!enabled) {
                border = mixColors(border, pal.color(QPalette::Window), 0.5);
                fill = mixColors(fill, pal.color(QPalette::Window), 0.5);
            }
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen((on || partial) && !radio ? fill : border, 1));
            p->setBrush(fill);
            if (radio)
                p->drawEllipse(r);
            else
                p->drawRoundedRect(r, 2, 2);
            if (radio && on) {
                p->setPen(Qt::NoPen);
                p->setBrush(enabled ? accent : border);
                const qreal inset = r.width() * 0.27;
                p->drawEllipse(r.adjusted(inset, inset, -inset, -inset));
            }
            p->restore();
            if (!radio && (on || partial)) {
                const QColor mark = pal.color(QPalette::HighlightedText);
                drawGlyph(p, partial ? QStringLiteral("fa-minus") : QStringLiteral("fa-check"), r.toRect(), mark, 3);
            }
            return;
        }
        // Line edits, and the styled panels of text boxes and lists, get a frame that stands
        // out from a dark paper and window alike.
        if (pe == PE_FrameLineEdit || pe == PE_Frame) {
            drawFrame(p, opt->rect, opt);
            return;
        }
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p, const QWidget *w) const override
    {
        QProxyStyle::drawComplexControl(cc, opt, p, w);
        if (!opt)
            return;
        if (cc == CC_SpinBox) {
            const auto *sb = qstyleoption_cast<const QStyleOptionSpinBox *>(opt);
            if (sb && sb->frame)
                drawFrame(p, opt->rect, opt);
        } else if (cc == CC_ComboBox) {
            const auto *cb = qstyleoption_cast<const QStyleOptionComboBox *>(opt);
            if (cb && cb->editable && cb->frame)
                drawFrame(p, opt->rect, opt);
        }
    }

    QIcon standardIcon(StandardPixmap sp, const QStyleOption *opt, const QWidget *w) const override
    {
        switch (sp) {
        case SP_MessageBoxQuestion:
            return Glyphs::icon(QStringLiteral("fa-question-circle"), QColor(0x2D, 0x89, 0xEF));
        case SP_MessageBoxInformation:
            return Glyphs::icon(QStringLiteral("fa-info-circle"), QColor(0x2D, 0x89, 0xEF));
        case SP_MessageBoxWarning:
            return Glyphs::icon(QStringLiteral("fa-exclamation-triangle"), QColor(0xF0, 0xA8, 0x30));
        case SP_MessageBoxCritical:
            return Glyphs::icon(QStringLiteral("fa-times-circle"), QColor(0xE0, 0x4B, 0x3A));
        // The overflow buttons of the menu bar and the toolbars and the clear button of text
        // boxes, in the theme's text colour (the base style's images would also cost the start
        // the loading of every image plugin).
        case SP_LineEditClearButton:
            return Glyphs::themedIcon(QStringLiteral("fa-times-circle"));
        case SP_ToolBarHorizontalExtensionButton:
            return Glyphs::themedIcon(QStringLiteral("fa-angle-double-right"));
        case SP_ToolBarVerticalExtensionButton:
            return Glyphs::themedIcon(QStringLiteral("fa-angle-double-down"));
        default:
            return QProxyStyle::standardIcon(sp, opt, w);
        }
    }

private:
    static void drawGlyph(QPainter *p, const QString &name, const QRect &r, const QColor &color, int inset)
    {
        const int side = std::min(r.width(), r.height());
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = Glyphs::pixmap(name, std::max(6, side - inset), color, dpr);
        if (pm.isNull())
            return;
        const QSize ps = pm.deviceIndependentSize().toSize();
        p->drawPixmap(r.x() + (r.width() - ps.width()) / 2, r.y() + (r.height() - ps.height()) / 2, pm);
    }
};

QString hex(const QColor &col) { return col.name(QColor::HexRgb); }

QColor mix(const QColor &a, const QColor &b, double t) { return mixColors(a, b, t); }

} // namespace

const QList<ThemeInfo> &table() { return rows(); }

bool isValidIndex(int index) { return index >= 0 && index < Count; }

const ThemeInfo &info(int index) { return rows().at(clampIndex(index)); }

bool isDark(int index) { return info(index).dark; }

QColor accent(int index)
{
    index = clampIndex(index);
    if (index == NativeIndex)
        return (native().captured ? native().palette : QApplication::palette()).color(QPalette::Highlight);
    return look(index).accent;
}

QPalette palette(int index)
{
    index = clampIndex(index);
    if (index == NativeIndex) {
        captureNative();
        return native().captured ? native().palette : QPalette();
    }
    const Look l = look(index);
    const bool dark = isDark(index);
    QPalette p;
    p.setColor(QPalette::Window, l.window);
    p.setColor(QPalette::WindowText, l.text);
    p.setColor(QPalette::Base, l.base);
    p.setColor(QPalette::AlternateBase, l.alternate);
    p.setColor(QPalette::Text, l.text);
    p.setColor(QPalette::Button, l.button);
    p.setColor(QPalette::ButtonText, l.text);
    p.setColor(QPalette::BrightText, dark ? QColor(0xFF, 0x80, 0x80) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipBase, dark ? mix(l.window, Qt::white, 0.12) : QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::ToolTipText, dark ? l.text : QColor(0, 0, 0));
    p.setColor(QPalette::PlaceholderText, mix(l.text, l.base, 0.5));
    p.setColor(QPalette::Highlight, l.accent);
    p.setColor(QPalette::HighlightedText, l.accentText);
    p.setColor(QPalette::Link, dark ? linkColor(true) : mix(l.accent, Qt::black, 0.15));
    p.setColor(QPalette::LinkVisited, dark ? QColor(0xC8, 0xA8, 0xF0) : QColor(0x80, 0x40, 0xA0));
    p.setColor(QPalette::Light, dark ? mix(l.button, Qt::white, 0.25) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Midlight, dark ? mix(l.button, Qt::white, 0.12) : mix(l.button, Qt::white, 0.5));
    p.setColor(QPalette::Mid, dark ? mix(l.button, Qt::black, 0.25) : mix(l.button, Qt::black, 0.2));
    p.setColor(QPalette::Dark, dark ? mix(l.button, Qt::black, 0.45) : mix(l.button, Qt::black, 0.35));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    const QColor disabledText = mix(l.text, l.window, 0.55);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(l.accent, l.window, 0.6));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, l.window);
    return p;
}

QString styleSheet(int index)
{
    index = clampIndex(index);
    if (index == NativeIndex)
        return QString();
    const Look l = look(index);
    const bool dark = isDark(index);
    const QColor hover = mix(l.bar, l.accent, dark ? 0.25 : 0.18);
    const QColor pressed = mix(l.bar, l.accent, dark ? 0.4 : 0.3);
    const QColor tabIdle = mix(l.window, dark ? Qt::black : Qt::white, dark ? 0.15 : 0.35);
    const QColor muted = mix(l.text, l.window, 0.4);
    QString s;
    s += QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %3; padding: 2px; }\n")
             .arg(hex(dark ? l.text : QColor(0, 0, 0)),
                  hex(dark ? mix(l.window, Qt::white, 0.12) : QColor(0xFF, 0xFF, 0xE1)), hex(l.border));
    s += QStringLiteral("QMenuBar { background-color: %1; color: %2; border-bottom: 1px solid %3; }\n"
                        "QMenuBar::item { background: transparent; padding: 4px 10px; }\n"
                        "QMenuBar::item:selected { background-color: %4; }\n"
                        "QMenuBar::item:pressed { background-color: %5; }\n")
             .arg(hex(l.bar), hex(l.text), hex(l.border), hex(hover), hex(pressed));
    s += QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; padding: 3px 0px; }\n"
                        "QMenu::item { padding: 4px 24px 4px 28px; background: transparent; }\n"
                        "QMenu::item:selected { background-color: %4; color: %5; }\n"
                        "QMenu::item:disabled { color: %6; }\n"
                        "QMenu::separator { height: 1px; background: %3; margin: 3px 8px; }\n"
                        "QMenu::icon { padding-left: 6px; }\n")
             .arg(hex(dark ? mix(l.window, Qt::white, 0.05) : l.base), hex(l.text), hex(l.border), hex(l.accent),
                  hex(l.accentText), hex(muted));
    s += QStringLiteral("QToolBar { background-color: %1; border: none; border-bottom: 1px solid %2; spacing: 2px; padding: 2px; }\n"
                        "QToolBar::separator { background: %2; width: 1px; margin: 4px 4px; }\n"
                        "QToolButton { color: %3; border: 1px solid transparent; border-radius: 3px; padding: 2px; }\n"
                        "QToolButton:hover { background-color: %4; border-color: %5; }\n"
                        "QToolButton:pressed, QToolButton:checked { background-color: %6; border-color: %5; }\n"
                        "QToolButton:disabled { color: %7; }\n")
             .arg(hex(l.bar), hex(l.border), hex(l.text), hex(hover), hex(mix(l.border, l.accent, 0.5)),
                  hex(pressed), hex(muted));
    s += QStringLiteral("QStatusBar { background-color: %1; color: %2; border-top: 1px solid %3; }\n"
                        "QStatusBar::item { border: none; border-left: 1px solid %3; }\n"
                        "QStatusBar QLabel { padding: 0px 6px; }\n")
             .arg(hex(l.bar), hex(l.text), hex(l.border));
    s += QStringLiteral("QTabWidget::pane { border: 1px solid %1; top: -1px; background-color: %2; }\n"
                        "QTabBar::tab { background-color: %3; color: %4; border: 1px solid %1; border-bottom: none;"
                        " padding: 4px 12px; margin-right: 1px; border-top-left-radius: 3px; border-top-right-radius: 3px; }\n"
                        "QTabBar::tab:selected { background-color: %2; color: %5; border-top: 2px solid %6; font-weight: bold; }\n"
                        "QTabBar::tab:hover:!selected { background-color: %7; }\n")
             .arg(hex(l.border), hex(l.base), hex(tabIdle), hex(muted), hex(l.text), hex(l.accent), hex(hover));
    s += QStringLiteral("QHeaderView::section { background-color: %1; color: %2; border: none;"
                        " border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 3px 6px; }\n")
             .arg(hex(l.bar), hex(l.text), hex(l.border));
    s += QStringLiteral("QListView, QTreeView, QTableView, QListWidget, QTreeWidget, QTableWidget, QPlainTextEdit, QTextEdit"
                        " { selection-background-color: %1; selection-color: %2; }\n")
             .arg(hex(l.accent), hex(l.accentText));
    s += QStringLiteral("QSplitter::handle { background-color: %1; }\n").arg(hex(l.border));
    s += QStringLiteral("QGroupBox { border: 1px solid %1; border-radius: 3px; margin-top: 1.1em; padding-top: 4px; }\n"
                        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0px 3px; color: %2; }\n")
             .arg(hex(l.border), hex(l.text));
    return s;
}

bool apply(int index)
{
    index = clampIndex(index);
    captureNative();
    Glyphs::load();
    if (qApp) {
        if (index == NativeIndex) {
            const NativeLook &n = native();
            QStyle *st = n.styleName.isEmpty() ? nullptr : QStyleFactory::create(n.styleName);
            if (st) {
                QApplication::setStyle(st);
                g_themeStyleActive = false;
            }
            // The palette first: clearing the style sheet polishes every widget again, and a
            // widget's own style sheet then reads the native palette, not the theme's last one.
            QApplication::setPalette(n.palette);
            qApp->setStyleSheet(QString());
        } else {
            if (!g_themeStyleActive) {
                QApplication::setStyle(new ThemeStyle);
                g_themeStyleActive = true;
            }
            QApplication::setPalette(palette(index));
            qApp->setStyleSheet(styleSheet(index));
        }
    }
    g_current = index;
    g_currentDark = isDark(index);
    Glyphs::setDark(g_currentDark);
    emit notifier()->themeApplied(index, g_currentDark);
    return g_currentDark;
}

int current() { return g_current; }

bool currentIsDark() { return g_currentDark; }

MemoColors memoColors(bool dark)
{
    MemoColors m;
    m.dark = dark;
    if (dark) {
        m.paper = c(0x1E1E1E);
        m.text = c(0xDCDCDC);
        m.caret = c(0xF0F0F0);
        m.caretLine = c(0x2E2E34);
        m.selectionBack = c(0x264F78);
        m.selectionFore = QColor();
        m.gutter = c(0x2D2D2D);
        m.lineNumbers = c(0xFFFFFF);
        m.foldMargin = c(0x2D2D2D);
        m.foldMarkerFore = c(0x2D2D2D);
        m.foldMarkerBack = c(0xA0A0A0);
        m.rightMargin = c(0x454545);
        m.syncRangeBack = c(0x5E6D8E);
        m.syncRangeFore = c(0xFFFFFF);
        m.activeWordFore = c(0xFFFFFF);
        m.activeWordBorder = c(0xFFFFFF);
        m.inactiveWordFore = c(0xE3E3E3);   // the 3D-light colour
        m.inactiveWordBorder = c(0xE3E3E3);
        m.link = linkColor(true);
        m.incSearch = c(0xE6B422);
        m.braceMatch = c(0x5A5A2A);
    } else {
        m.paper = c(0xFFFFFF);              // the window colour
        m.text = c(0x000000);               // the window-text colour
        m.caret = c(0x000000);
        m.caretLine = c(0xFFF8D8);
        m.selectionBack = c(0xADD6FF);
        m.selectionFore = QColor();
        m.gutter = c(0xF0F0F0);             // the button-face colour
        m.lineNumbers = c(0x000000);
        m.foldMargin = c(0xF0F0F0);
        m.foldMarkerFore = c(0xFFFFFF);
        m.foldMarkerBack = c(0x808080);
        m.rightMargin = c(0xD0D0D0);
        m.syncRangeBack = c(0xE0FFE0);
        m.syncRangeFore = c(0x000000);
        m.activeWordFore = c(0x000000);
        m.activeWordBorder = c(0x0000FF);
        m.inactiveWordFore = c(0x000000);
        m.inactiveWordBorder = c(0xF0F0F0); // the button-face colour
        m.link = linkColor(false);
        m.incSearch = c(0xFF8C00);
        m.braceMatch = c(0xC8E6FF);
    }
    return m;
}

MemoColors memoColors(int themeIndex)
{
    themeIndex = clampIndex(themeIndex);
    const bool dark = isDark(themeIndex);
    MemoColors m = memoColors(dark);
    if (dark) {
        const Look l = look(themeIndex);
        if (l.paper.isValid()) {
            m.paper = l.paper;
            m.caretLine = mix(l.paper, l.accent, 0.12);
            m.selectionBack = mix(l.paper, l.accent, 0.38);
        }
    } else if (themeIndex == OfficeBlueIndex) {
        m.paper = c(0xEDF5FF);
    }
    return m;
}

ListColors listColors(bool dark)
{
    if (dark)
        return {c(0x2B2B2B), c(0xFFFFFF), c(0x3F5F8A), c(0xFFFFFF)};
    return {c(0xFFFFFF), c(0x000000), c(0x0078D7), c(0xFFFFFF)};
}

ListColors templatePopupColors(bool dark)
{
    if (dark)
        return {c(0x808080), c(0xFFFFFF), c(0x505050), c(0xFFFFFF)};
    return {c(0xFFFFE0), c(0x000000), c(0x0078D7), c(0xFFFFFF)};
}

ListColors noticeColors(bool dark)
{
    if (dark)
        return {c(0x2B2B2B), c(0xFFFFFF), c(0x3F5F8A), c(0xFFFFFF)};
    return {c(0xFFFFFF), c(0x000000), c(0x0078D7), c(0xFFFFFF)};
}

QColor linkColor(bool dark)
{
    return dark ? c(0xA6CAF0) : c(0x0000FF);
}

QColor iconColor(bool dark)
{
    return dark ? c(0xE8E8E8) : c(0x2B2B2B);
}

Notifier *notifier()
{
    static QPointer<Notifier> n;
    if (!n)
        n = new Notifier(qApp);
    return n;
}

namespace {

class ToolBarHover : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::Hide || m_queued)
            return false;
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || !w->isWindow() || !(qobject_cast<QMenu *>(w) || w->isModal()))
            return false;
        // Once the window has gone and the one below is live again.
        m_queued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_queued = false;
            const QPoint at = QCursor::pos();
            const QWidgetList tops = QApplication::topLevelWidgets();
            for (QWidget *top : tops) {
                if (!top->isVisible())
                    continue;
                const QList<QToolButton *> buttons = top->findChildren<QToolButton *>();
                for (QToolButton *b : buttons) {
                    if (!b->testAttribute(Qt::WA_UnderMouse) || !qobject_cast<QToolBar *>(b->parentWidget()))
                        continue;
                    if (b->isVisible() && b->rect().contains(b->mapFromGlobal(at)))
                        continue;
                    b->setAttribute(Qt::WA_UnderMouse, false);
                    // The style sheet's :hover is resolved when painting from the state above.
                    b->update();
                }
            }
        }, Qt::QueuedConnection);
        return false;
    }

private:
    bool m_queued = false;
};

} // namespace

void trackToolBarHover()
{
    static QPointer<ToolBarHover> hover;
    if (hover || !qApp)
        return;
    hover = new ToolBarHover(qApp);
    qApp->installEventFilter(hover);
}

void trackHoverAfterMenu(QToolButton *button)
{
    if (!button)
        return;
    // A tool bar's button of an action with a menu drops down the action's menu, which is not
    // the button's own.
    QMenu *menu = button->menu();
    if (!menu && button->defaultAction())
        menu = button->defaultAction()->menu<QMenu *>();
    if (!menu)
        return;
    QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
        QMetaObject::invokeMethod(button, [button] {
            const bool over = button->isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos()));
            if (button->testAttribute(Qt::WA_UnderMouse) != over) {
                button->setAttribute(Qt::WA_UnderMouse, over);
                // The style sheet's :hover is resolved when painting from the state above.
                button->update();
            }
        }, Qt::QueuedConnection);
    });
}

} // namespace Themes
