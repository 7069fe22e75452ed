// FilePaths: file identity and the small path helpers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace FilePaths {

// The one test whether two paths name the same file: both made absolute and
// clean ("." and ".." resolved, doubled separators removed), then compared
// exactly (Linux file names are case sensitive). Empty paths are never the same.
bool isSameFile(const QString &a, const QString &b);

// The path with the platform's separators ("/" on Linux).
QString toNative(const QString &path);
// The path with exactly one trailing separator ("/" stays "/").
QString withTrailingSeparator(const QString &path);
// The path without trailing separators ("/" stays "/").
QString withoutTrailingSeparator(const QString &path);

// The folder of the running executable, without trailing separator.
QString executableFolder();

// True when a file can be created in folder: creates "chk.tmp" there only when
// it does not exist yet (an existing one is left alone and gives false), and
// removes it again.
bool isFolderWritable(const QString &folder);

// File names that are not UTF-8. Qt reads a name's bytes as UTF-8 and puts U+FFFD in place of
// bytes that are none, which leads back to no file. The programs keep such a name with each of
// those bytes b as the lone surrogate U+DC00 + b (Python's "surrogateescape"): encodeName() gives
// the bytes back, so that the file is opened by its own name, and displayName() shows U+FFFD in
// their place. A name that is UTF-8 is the same string either way.
QString decodeName(QByteArrayView bytes);
QByteArray encodeName(const QString &path);
// True when path holds bytes that are not UTF-8 (kept as above): Qt's own file classes do not
// reach such a file.
bool hasRawBytes(const QString &path);
// The path as the user is shown it: U+FFFD for each byte that is not UTF-8.
QString displayName(const QString &path);
// The path as every message names it: displayName() with the platform's separators.
QString displayPath(const QString &path);
// The names of the entries of folder ("." and ".." left out) as decodeName() gives them, in the
// order the system lists them; empty when the folder cannot be listed.
QStringList entryNames(const QString &folder);
// Whether path (its bytes, links followed) is a regular file / a folder.
bool isRegularFile(const QString &path);
bool isFolder(const QString &path);
// Whether an entry of that name is there (a link counts even when it leads nowhere).
bool entryExists(const QString &path);
// rename(2) / unlink(2) by the names' bytes; false with errno set when the system refuses.
bool renameEntry(const QString &from, const QString &to);
bool removeEntry(const QString &path);
// The regular files (links to one included) of folder whose names nameFits accepts, by the names'
// bytes as entryNames() gives them, each as folder + "/" + name; with subfolders, the folders
// below it too (links to folders not followed); names that start with "." only with hidden.
// In the order the system lists them.
QStringList filesIn(const QString &folder, const std::function<bool(const QString &name)> &nameFits, bool subfolders,
                    bool hidden);

} // namespace FilePaths
