// Glyphs: icons drawn from the Font Awesome 4.7 icon font, and the programs'
// font names mapped to the fonts this system has.
//
// The icon font and DejaVu Sans Mono are compiled into the program; load()
// registers them (every function here calls it on first use; QGuiApplication
// must exist). Icons are drawn at any size in the theme's text colour (dark or
// light), some with an accent colour of their own; their disabled form is
// drawn grey.
//
// Icons of the theme (icon(name, dark, accent), ImageList::icon) are tinted
// with the application's palette each time they are painted: on a dark palette
// in the light icon colour, on a light one in the dark colour, disabled ones in
// the grey of that palette, selected ones (list rows) in its highlighted text
// colour. An icon set once therefore follows every later theme change without
// being set again, in toolbars, menus and lists alike. Pixmaps (pixmap(),
// ImageList::pixmap) are drawn once in the colour asked for.
//
// Image lists, addressed by index as the forms use them:
//
// ILExtra (Matchsmith's data module; window icons and file-list rows)
//    0 fa-magic                 match builder
//    1 fa-list-ul               match-list dialogs
//    2 fa-exclamation-triangle  YAML error viewer (orange-red)
//    3 fa-cog                   settings dialog
//    4 fa-info-circle           about box, file information, uses (first)
//    5 fa-check-square-o        YAML check (green)
//    6 fa-sort-amount-asc       match key re-orderer
//    7 fa-table                 CSV export
//    8 fa-clone                 duplicate-trigger check
//    9 fa-code                  hex and Unicode escapes
//   10 fa-bar-chart             statistics
//   11 fa-cubes                 uses (after a page change)
//   12 fa-file-text-o           a YML file row of the file list
//   13 fa-times                 close the error pane
//   14 fa-calendar              date format builder
//
// ILExtraDash (Matchdash's data module)
//    0 fa-info-circle           about box
//    1 fa-file-text-o           file information
//    2 fa-cubes                 uses
//    3 fa-bar-chart             statistics
//    4 fa-list-ul               lists
//    5 fa-sort-alpha-asc        sort
//    6 fa-cog                   settings dialog
//    7 fa-exclamation-circle    editor version check (orange-red)
//    8 fa-lightbulb-o           start-up advice (amber)
//    9 fa-question-circle       unsaved-changes options
//   10 fa-exclamation-triangle  YAML error viewer (orange-red)
//   11 fa-wpforms               form editor
//   12 fa-file-code-o           YML file from an external source
//   13 fa-calendar              date format builder
//   14 fa-table                 CSV export
//
// ILMain (Matchsmith's tool bars and menus, 16 or 24 pixels high)
//    0 fa-file-text-o   a find-in-files result row
//    1 fa-bar-chart     statistics
//    2 fa-file-o        new file
//    3 fa-folder-open   open file
//    4 fa-floppy-o      save
//    5 fa-clipboard     copy / "Build copied"
//    6 fa-scissors      cut
//    7 fa-undo          undo
//    8 fa-repeat        redo
//    9 fa-search        find
//   10 fa-exchange      replace
//   11 fa-print         print
//   12 fa-times         close
//   13 fa-cog           settings
//   14 fa-info-circle   about
//   15 fa-question-circle help
//   16 fa-cubes         uses
//   17 fa-paint-brush   theme
//   18 fa-search-plus   zoom
//   19 fa-paragraph     word wrap
//   20 fa-code          YAML tools
//   21 fa-arrow-up      move lines up
//   22 fa-arrow-down    move lines down
//   23 fa-compress      toggle folding
//   24 fa-list          browse matches
//   25 fa-plus-square   insert new match (green)
//   26 fa-magic         match builder
//   27 fa-terminal      Espanso log
//   28 fa-folder        folders
//   29 fa-star          favourites (amber)
//   30 fa-cube          packages
//   31 fa-link          imports
//   32 fa-archive       backup
//   33 fa-book          cookbook, documentation
//   34 fa-calendar      date format
//   35 fa-refresh       reload
//   36 fa-power-off     exit
//   37 fa-check-square-o YAML check (green)
//   38 fa-clone         duplicates
//   39 fa-sort          sort
//   40 fa-retweet       convert
//   41 fa-files-o       save all
//   42 fa-eye           preview
//   43 fa-tags          triggers
//
// ILSync (the sync-edit gutter)
//    0 fa-plus-square   create a sync-edit block (green)
//    1 fa-minus-square  remove a sync-edit block (red)
//
// ILBtn (Matchdash's button bar, 24 pixels high)
//    0 fa-paint-brush theme     1 fa-folder folder        2 fa-star favourites
//    3 fa-wrench tools          4 fa-sort sort            5 fa-retweet convert
//    6 fa-cog settings          7 fa-question-circle help 8 fa-info-circle about
//    9 fa-power-off exit       10 fa-file-o new          11 fa-pencil rename
//   12 fa-trash-o delete       13 fa-floppy-o save       14 fa-plus add
//   15 fa-minus remove         16 fa-search search       17 fa-share-square-o hand over
//
// ILSml (Matchdash's file list, 16 pixels high)
//    0 fa-file-o        a YML file not written by Matchdash
//    1 fa-folder        folder
//    2 fa-file-text-o   text file
//    3 fa-file-text     a YML file written by Matchdash (accent)
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Glyphs {

// Registers the embedded fonts and the font substitutions (Consolas, Tahoma,
// Segoe UI, Verdana, ...). Returns false when the icon font cannot be loaded.
bool load();
// The family of the icon font ("FontAwesome").
QString iconFamily();
// "DejaVu Sans Mono": the monospace default of the editors and lists.
QString monoFamily();
// "DejaVu Sans": the proportional default.
QString sansFamily();
// A font name the forms use mapped to an installed family: an installed family
// is kept; Consolas, Courier New, Lucida Console -> DejaVu Sans Mono; Tahoma,
// Segoe UI, Verdana, Arial, MS Sans Serif -> DejaVu Sans; any other unknown
// name -> DejaVu Sans Mono. Case is ignored.
QString mapFontName(const QString &name);
// mapFontName(name) at that size.
QFont font(const QString &name, int pointSize);
QFont monoFont(int pointSize = 11);

// The code point of a glyph by name, with or without "fa-" ("fa-folder-open",
// "folder-open"); 0 for an unknown name.
char32_t codePoint(const QString &name);
// Every glyph name the font offers, with "fa-", sorted.
QStringList names();

// The text colour of icons (Themes::iconColor) and the grey of disabled ones.
QColor textColor(bool dark);
QColor disabledColor(bool dark);

// An icon of one glyph in one colour, drawn sharp at every size requested;
// disabled mode is grey. An unknown name gives a null icon.
QIcon icon(const QString &name, const QColor &color);
// The glyph of the theme, tinted with the palette when painted (see above); an
// accent, when valid, is kept in normal mode. dark is what the caller's theme
// was; the palette decides.
QIcon icon(const QString &name, bool dark, const QColor &accent = QColor());
QIcon themedIcon(const QString &name, const QColor &accent = QColor());
// Whether the application's palette is a dark one (its window colour).
bool paletteDark();
// The glyph drawn centred in a square of size pixels (device pixel ratio dpr).
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal dpr = 1.0);

// One row of an image list.
struct Entry
{
    QString glyph;   // "fa-..." name
    QColor accent;   // invalid: the theme's text colour
    QString use;     // what the forms use it for (documentation, tests)
};

// A list of glyph images addressed by index, like the forms' image lists.
// Its colour follows its dark flag (set for every list by Themes::apply);
// changed() tells holders to fetch their icons again.
class ImageList : public QObject
{
    Q_OBJECT
public:
    ImageList(const QString &name, const QList<Entry> &entries, int height, QObject *parent = nullptr);

    QString name() const { return m_name; }
    int count() const { return int(m_entries.size()); }
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }
    // The row; an index outside the list gives an empty entry.
    Entry entry(int index) const;
    QString glyphName(int index) const { return entry(index).glyph; }
    // The index of a glyph name in this list, -1 when absent.
    int indexOf(const QString &glyph) const;

    // The image of a row in the current colours; a null icon outside the list.
    QIcon icon(int index) const;
    // The image at the list's height (or at size when > 0).
    QPixmap pixmap(int index, int size = 0, qreal dpr = 1.0) const;
    // The colour a row is drawn in now.
    QColor color(int index) const;

    // Glyph height in pixels (16 or 24 for ILMain); width equals height.
    int height() const { return m_height; }
    void setHeight(int h);
    QSize iconSize() const { return QSize(m_height, m_height); }

    bool dark() const { return m_dark; }
    void setDark(bool dark);

signals:
    void changed();

private:
    QString m_name;
    QList<Entry> m_entries;
    int m_height;
    bool m_dark = false;
};

// The lists of the programs (created on first use, owned by the application).
ImageList *ILExtra();
ImageList *ILExtraDash();
ImageList *ILMain();
ImageList *ILSync();
ImageList *ILBtn();
ImageList *ILSml();
// Sets the dark flag of every list above.
void setDark(bool dark);

} // namespace Glyphs
