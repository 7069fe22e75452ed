// VersionInfo: the version record that each executable carries.
//
// The build (cmake/VersionRecord.cmake, ms_add_version_record) puts the record
// into the ELF section ".ms_version" of the executable. It is read back from
// the file with libelf, without running it.
//
// Record layout (all integers little-endian):
//   8 bytes  magic "MSVERREC"
//   u16      layout version (1)
//   u16 x 4  file version: major, minor, release, build
//   u32      length n of the string table that follows
//   n bytes  pairs "Name" NUL "Value" NUL ..., UTF-8
// Anything after the string table (section padding) must be zero bytes.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace VersionInfo {

struct FileVersion
{
    int major = 0, minor = 0, release = 0, build = 0;

    // "a.b.c.d"
    QString toString() const;
    // Parses "a.b.c.d" (missing trailing parts count 0; every part 0..65535).
    static bool parse(const QString &text, FileVersion &out);
    // <0, 0, >0: compared part by part, major first.
    int compare(const FileVersion &o) const;
    bool operator<(const FileVersion &o) const { return compare(o) < 0; }
    bool operator>=(const FileVersion &o) const { return compare(o) >= 0; }
    bool operator==(const FileVersion &o) const { return compare(o) == 0; }
};

enum class Status {
    Ok,        // record read
    NoFile,    // the file does not exist (or is no regular file)
    NoRecord,  // no version information: not an ELF file, or no record section
    Malformed, // a record section is present but cannot be read
};

struct Record
{
    Status status = Status::NoRecord;
    FileVersion fileVersion;
    // The strings in record order: ProductName, FileVersion, ProductVersion,
    // LegalCopyright, CompanyName, FileDescription, InternalName,
    // OriginalFilename and any further ones.
    QList<QPair<QString, QString>> strings;
    QString error; // what was wrong, for NoFile / NoRecord / Malformed

    bool ok() const { return status == Status::Ok; }
    // The value of a string by name (names compared without case), or "".
    QString string(const QString &name) const;
    // The product version text ("ProductVersion").
    QString productVersion() const { return string(QStringLiteral("ProductVersion")); }
    QString productName() const { return string(QStringLiteral("ProductName")); }
};

// Reads the record of an executable file.
Record readFile(const QString &path);
// Reads the record of the running program (/proc/self/exe), cached after the
// first call.
const Record &self();

// Parses the bytes of a record section (exposed for tests and fuzzing).
Record parseRecord(const QByteArray &section);
// Builds the bytes of a record (the inverse of parseRecord).
QByteArray buildRecord(const FileVersion &v, const QList<QPair<QString, QString>> &strings);

} // namespace VersionInfo
