// Names as the text of a widget: menus, buttons and tab captions take a "&" for the mark of a
// shortcut key; a file, folder or match name is shown as it is written.
#pragma once

#include <QString>

namespace WidgetText {

// The widget text that shows name as written: each "&" doubled.
inline QString Literal(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

// The name that Literal made a widget text of.
inline QString Name(const QString &text)
{
    QString name = text;
    name.replace(QLatin1String("&&"), QLatin1String("&"));
    return name;
}

} // namespace WidgetText
