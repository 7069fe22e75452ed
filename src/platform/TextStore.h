// TextStore: named texts compiled into the program.
//
// The items of a store are the files of one Qt resource folder (for example ":/cookbook"),
// compressed into the executable by rcc. An item is found by its title (its file name in that
// folder); its text is UTF-8, a leading UTF-8 byte-order mark is dropped, and it can be had as a
// list of lines.
#pragma once

#include <QString>
#include <QStringList>

class TextStore
{
public:
    // root: the resource folder that holds the items (":/name").
    explicit TextStore(const QString &root);

    QString root() const { return FRoot; }
    // The titles of all items, sorted by name.
    QStringList titles() const;
    // True when an item has that title. A title is a plain file name: one holding a path
    // separator or naming "." or ".." is never an item.
    bool contains(const QString &title) const;
    // The item's text without a byte-order mark; empty when there is no such item.
    QString text(const QString &title) const;
    // The item's text as lines, as a string list reads a text: split at CR LF, LF or CR; a line
    // break at the very end starts no further line. Empty when there is no such item.
    QStringList lines(const QString &title) const;
    // True when the item is kept compressed with zlib in the program.
    bool isCompressed(const QString &title) const;

    // A text as lines, by the rule of lines().
    static QStringList splitLines(const QString &text);

private:
    // The resource path of an item, empty for a title that is not a plain name.
    QString itemPath(const QString &title) const;

    QString FRoot;
};
