// The icons and fonts of the main window's controls, drawn from the glyph
// font in the colours of the current theme.
#pragma once

#include "Glyphs.h"
#include "Themes.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// A glyph by name in the current theme's text colour.
inline QIcon MainIcon(const QString &glyph)
{
    return Glyphs::icon(glyph, Themes::currentIsDark());
}

// An image of the data module's image list.
inline QIcon ExtraIcon(int index)
{
    return Glyphs::ILExtra()->icon(index);
}

// The captions of the theme items, by index.
inline QStringList ThemeCaptions()
{
    QStringList out;
    for (const Themes::ThemeInfo &t : Themes::table())
        out << t.caption;
    return out;
}

inline QString MappedFontFamily(const QString &name)
{
    return Glyphs::mapFontName(name);
}

// Remembers which glyph a control shows so that a theme change can redraw it.
constexpr const char *GlyphProperty = "msGlyph";
inline void SetGlyph(QObject *o, const QString &glyph)
{
    o->setProperty(GlyphProperty, glyph);
}
