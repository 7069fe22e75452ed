// The metadata file "mt_metadata.json" that lists the YML files Matchdash wrote in a folder.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace metadata {

inline const QString FileName = QStringLiteral("mt_metadata.json");
inline const char *const WarningText = "This file is used by Matchdash - do not delete!";
inline const char *const ContentText = "List of Matchdash YML files";

// Raised by ReadFiles when the metadata file holds no valid JSON (message names the file).
class InvalidMetadata : public std::runtime_error {
public:
    explicit InvalidMetadata(const std::string &what) : std::runtime_error(what) {}
};

// Raised by WriteFiles when the file cannot be written; the old file stays whole then.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const std::string &what) : std::runtime_error(what) {}
};

// The largest metadata file read: a list of names, well above any folder's.
inline constexpr qint64 MaxBytes = 4LL * 1024 * 1024;

// Why the metadata file at metaPath is neither read nor written, "" when it may be (also when
// it does not exist): a link (never followed, so nothing outside the folder is read or written
// in its name), anything but a regular file (a named pipe, a device), or a file above MaxBytes.
QString Refusal(const QString &metaPath);

// The metadata file of a folder (folder given with or without trailing separator).
QString PathInFolder(const QString &folder);

// The names of the `files` array in order; a missing file or any other shape gives an empty
// list. A file that is not valid JSON, cannot be read or is refused (Refusal()) raises
// InvalidMetadata; the file is then left as it is.
QStringList ReadFiles(const QString &metaPath);

// Reads like ReadFiles but never raises: an unreadable or invalid file gives an empty list
// and sets *invalid (when given).
QStringList ReadFilesLenient(const QString &metaPath, bool *invalid = nullptr);

// Writes warning, content, path and files (existing files only, sorted ignoring case,
// repeats in other case dropped). Writes through a temporary file so that a failure leaves
// the old file whole; raises WriteError on failure.
void WriteFiles(const QStringList &names, const QString &metaPath);

// The text WriteFiles would write, without touching the disk (exists() decides which names stay).
QByteArray BuildText(const QStringList &names, const QString &folder);

// Removes every entry equal to the file-name part of name (case ignored); writes only when
// one was found. Returns whether the file was written.
bool RemoveName(const QString &name, const QString &metaPath);

// Replaces the first entry equal to the old name (case ignored) by the new name and writes;
// nothing is written when none is equal. Returns whether the file was written.
bool RenameName(const QString &oldName, const QString &newName, const QString &metaPath);

// Appends the name unless an equal one (case ignored) is listed; writes only then. An invalid
// metadata file counts as an empty list here.
bool AddName(const QString &name, const QString &metaPath);

// One rule for every test of a listed name: the file-name parts compared without letter case.
bool SameListedName(const QString &a, const QString &b);
// The same rule as a key: two names are the same listed name when their keys are equal.
QString ListedKey(const QString &name);
// The keys of a list, for lookups that must not compare every name with every other.
QSet<QString> ListedKeys(const QStringList &names);

// True when the file name of path is listed in the metadata file of its folder; any error gives false.
bool IsListed(const QString &path);

} // namespace metadata
