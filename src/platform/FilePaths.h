// FilePaths: file identity and the small path helpers.
#pragma once

#include <QString>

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

} // namespace FilePaths
