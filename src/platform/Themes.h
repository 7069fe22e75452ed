// Themes: the programs' nineteen looks, applied to the whole application.
//
// The theme table (index, caption, skin name, dark or light) is the one both
// programs store as ComponentProps/AppTheme:
//
//   idx caption              skin name                      kind
//    0  "Alter Metro"        "Altermetro 2017 (internal)"   light
//    1  "Blue Shadows"       "Blue Shadows (internal)"      light
//    2  "Fluent Night"       "Fluent Night (internal)"      dark
//    3  "Fluent White"       "Fluent White (internal)"      light
//    4  "FM"                 "FM (internal)"                dark
//    5  "GPlus"              "GPlus (internal)"             light
//    6  "Graphite"           "Graphite (internal)"          dark
//    7  "Material Dark"      "Material Dark (internal)"     dark
//    8  "Material Light"     "Material Light (internal)"    light
//    9  "Metro DW"           "Metro DW (CS) (internal)"     dark
//   10  "Mica"               "Windows 11 dark (internal)"   dark
//   11  "Office 2007 Black"  "Office2007 Black (internal)"  light
//   12  "Office 2010 Blue"   "Office2010 Blue (internal)"   light
//   13  "Office 2013 Blue"   "Office2013 Blue (internal)"   light
//   14  "Steam2"             "Steam2 (internal)"            dark
//   15  "TV-B"               "TV-b (internal)"              dark
//   16  "Windows 10"         "Windows 10 (internal)"        light
//   17  "Windows 10 Dark"    "Windows 10 dark (internal)"   dark
//   18  "Native - no theme"  "" (no skin: the platform's own style)  light
//
// Themes 0..17 are a palette plus a style sheet over the Fusion style, each
// with its own window, base, button and accent colours; theme 18 restores the
// style and palette the application started with. apply() changes the look
// of every widget of the application (menus, tool bars, lists, tabs, status
// bar, dialogs) and answers whether the theme is dark, so that callers can
// colour their editor frames and lists with memoColors() / listColors().
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QString>

class QToolButton;

namespace Themes {

constexpr int Count = 19;
constexpr int NativeIndex = 18;
// The theme item whose light memos get their own paper colour (EDF5FF).
constexpr int OfficeBlueIndex = 12;

struct ThemeInfo
{
    int index;
    QString caption;   // the menu item's caption
    QString skinName;  // empty for the native style
    bool dark;
};

// All nineteen rows, in index order.
const QList<ThemeInfo> &table();
// True for 0..18.
bool isValidIndex(int index);
// The row of a theme; an index outside 0..18 gives row 0.
const ThemeInfo &info(int index);
bool isDark(int index);

// The palette and the style sheet of a theme (index 18: the start-up palette
// and an empty sheet). Out-of-range indexes are taken as 0.
QPalette palette(int index);
QString styleSheet(int index);
// The theme's accent (selection, focus, checked items).
QColor accent(int index);

// Applies the theme to the application (QApplication must exist): style,
// palette, style sheet, and the dark flag of the glyph lists (Glyphs), so that
// icons take the theme's text colour. Returns whether the theme is dark. An
// index outside 0..18 applies theme 0. Emits Notifier::themeApplied.
bool apply(int index);
// The index last applied (0 before any apply) and its kind.
int current();
bool currentIsDark();

// Colours of a syntax memo. dark/light variants follow the frames' colouring:
//   dark:  gutter 2D2D2D, line numbers white, sync-edit range 5E6D8E, range and
//          active-word font white, active-word borders white, inactive-word
//          font and border the 3D-light colour; paper chosen per theme.
//   light: paper the window colour (EDF5FF with theme 12), gutter the
//          button-face colour, line numbers black, sync-edit range E0FFE0,
//          range and active-word font the window-text colour, active-word
//          borders blue (0000FF), inactive-word font window text and border
//          button face.
struct MemoColors
{
    bool dark = false;
    QColor paper;              // text background
    QColor text;               // default text colour
    QColor caret;
    QColor caretLine;          // current-line background
    QColor selectionBack;
    QColor selectionFore;
    QColor gutter;             // margins' background
    QColor lineNumbers;        // line-number font and its underline
    QColor foldMargin;         // fold band background
    QColor foldMarkerFore;     // fold buttons
    QColor foldMarkerBack;
    QColor rightMargin;        // the right-margin line
    QColor syncRangeBack;      // sync-edit range background
    QColor syncRangeFore;      // sync-edit range font
    QColor activeWordFore;     // the word being sync-edited
    QColor activeWordBorder;
    QColor inactiveWordFore;   // other repeated words of a sync-edit range
    QColor inactiveWordBorder;
    QColor link;               // Ctrl-click addresses (dark A6CAF0, light blue)
    QColor incSearch;          // incremental-search match box
    QColor braceMatch;
};
// The colours for a theme index (dark or light by the table; theme 12 gives
// the light paper EDF5FF). Out-of-range indexes are taken as 0.
MemoColors memoColors(int themeIndex);
// The generic dark or light set (no theme-specific paper).
MemoColors memoColors(bool dark);

// Colours of lists and trees (the trigger tree: dark background 2B2B2B with
// white font; light: the window colour with black font), of the template
// pop-up (dark 808080 with white font, light FFFFE0 with black font) and of
// the update-notice memo (dark 2B2B2B, white, links A6CAF0; light white,
// black, links blue).
struct ListColors
{
    QColor back;
    QColor text;
    QColor highlightBack;
    QColor highlightText;
};
ListColors listColors(bool dark);
ListColors templatePopupColors(bool dark);
ListColors noticeColors(bool dark);
// The link colour of the dark and of the light hyperlink highlighter.
QColor linkColor(bool dark);

// The text colour that icons take in a dark or light theme.
QColor iconColor(bool dark);

// Signals theme changes to whoever wants to recolour (one per application).
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void themeApplied(int index, bool dark);
};
Notifier *notifier();

// A tool button whose menu drops down: once the menu closes, the button is drawn as hovered
// only when the pointer is really over it. The pointer may leave the button while the menu
// is open without the button being told (some window managers), and it stayed highlighted.
void trackHoverAfterMenu(QToolButton *button);
// Every tool bar button of the program: once a menu or a modal dialog closes, a button that is
// drawn as hovered while the pointer is not over it is drawn plain again. The pointer leaves a
// button for the dialog it opened (Replace, Print) or for a menu over it without the button
// being told: the window the dialog blocks is given no leave event, and the button stayed
// highlighted. Installs itself once for the application; later calls do nothing.
void trackToolBarHover();

} // namespace Themes
