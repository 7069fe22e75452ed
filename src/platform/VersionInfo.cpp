/*
 * Reads and writes a small binary version record: an 8-byte signature, a layout number, four
 * 16-bit version parts and a table of name/value string pairs, all little-endian. buildRecord
 * produces the bytes and parseRecord checks them, returning a Record with a status and an error
 * text. readFile opens an ELF file with libelf, finds the section named by SectionName and passes
 * its bytes to parseRecord. self() reads the running executable through /proc/self/exe once and
 * keeps the result. FileVersion parses, prints and orders dotted versions.
 */
#include "VersionInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstring>

namespace VersionInfo {

namespace {

constexpr char Magic[8] = {'M', 'S', 'V', 'E', 'R', 'R', 'E', 'C'};
// Signature 8, layout 2, four parts 2 each and table length 4 make 22 bytes, so the string table
// starts at offset 22.
constexpr int HeaderSize = 8 + 2 + 4 * 2 + 4;
// Upper bound on the table length in bytes, checked before any of the table is read.
constexpr quint32 MaxStrings = 64 * 1024;
const char *const SectionName = ".ms_version";

// Low byte first: the bytes 0x34 0x12 read as 0x1234.
quint16 rd16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 rd32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Writes low byte first, matching rd16 and rd32.
void wr16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void wr32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Only status and error are set; the other fields keep their defaults.
Record malformed(const QString &why)
{
    Record r;
    r.status = Status::Malformed;
    r.error = why;
    return r;
}

} // namespace

QString FileVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

// Accepts one to four decimal parts, each 0..65535, and leaves missing parts at 0, so "2.5" gives
// 2.5.0.0. Empty text and "1..2" fail on an empty part. A part starting with a sign or a space
// fails the first-character check. On failure out is left unchanged.
bool FileVersion::parse(const QString &text, FileVersion &out)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts[i].toUInt(&ok, 10);
        if (!ok || n > 65535 || parts[i].isEmpty() || !parts[i].at(0).isDigit())
            return false;
        v[i] = int(n);
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

int FileVersion::compare(const FileVersion &o) const
{
    const int a[4] = {major, minor, release, build};
    const int b[4] = {o.major, o.minor, o.release, o.build};
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Linear, case-insensitive search: with duplicate names the first pair wins, and an absent name
// gives an empty string.
QString Record::string(const QString &name) const
{
    for (const auto &p : strings)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return QString();
}

// Each pair becomes name NUL value NUL. The casts keep only the low 16 bits of each version part.
// The layout number is always 1.
QByteArray buildRecord(const FileVersion &v, const QList<QPair<QString, QString>> &strings)
{
    QByteArray table;
    for (const auto &p : strings) {
        table.append(p.first.toUtf8());
        table.append('\0');
        table.append(p.second.toUtf8());
        table.append('\0');
    }
    QByteArray b(Magic, 8);
    wr16(b, 1);
    wr16(b, quint16(v.major));
    wr16(b, quint16(v.minor));
    wr16(b, quint16(v.release));
    wr16(b, quint16(v.build));
    wr32(b, quint32(table.size()));
    b.append(table);
    return b;
}

Record parseRecord(const QByteArray &section)
{
    if (section.size() < HeaderSize)
        return malformed(QStringLiteral("The version record is too short"));
    const auto *p = reinterpret_cast<const uchar *>(section.constData());
    if (std::memcmp(p, Magic, 8) != 0)
        return malformed(QStringLiteral("The version record has no valid signature"));
    if (rd16(p + 8) != 1)
        return malformed(QStringLiteral("The version record has an unknown layout"));
    Record r;
    r.fileVersion = {rd16(p + 10), rd16(p + 12), rd16(p + 14), rd16(p + 16)};
    const quint32 n = rd32(p + 18);
    // Length first, before anything of the table is read.
    if (n > MaxStrings || n > quint32(section.size() - HeaderSize))
        return malformed(QStringLiteral("The version record's string table exceeds the record"));
    // n has been checked against the bytes after the header, so end never goes past the section.
    const char *t = section.constData() + HeaderSize;
    const char *end = t + n;
    // The table holds complete pairs of NUL-terminated UTF-8 strings.
    while (t < end) {
        const char *z1 = static_cast<const char *>(std::memchr(t, 0, size_t(end - t)));
        if (!z1)
            return malformed(QStringLiteral("The version record has an unterminated name"));
        const char *v = z1 + 1;
        // When the name's NUL is the table's last byte, v equals end, there is no value to search,
        // and the record is malformed.
        const char *z2 = v < end ? static_cast<const char *>(std::memchr(v, 0, size_t(end - v))) : nullptr;
        if (!z2)
            return malformed(QStringLiteral("The version record has an unterminated value"));
        const QByteArray name(t, int(z1 - t));
        if (name.isEmpty())
            return malformed(QStringLiteral("The version record has an empty name"));
        const QString qn = QString::fromUtf8(name);
        const QString qv = QString::fromUtf8(v, int(z2 - v));
        // fromUtf8 turns invalid byte sequences into U+FFFD, and this check turns that into a
        // Malformed record.
        if (qn.contains(QChar::ReplacementCharacter) || qv.contains(QChar::ReplacementCharacter))
            return malformed(QStringLiteral("The version record holds text that is not UTF-8"));
        r.strings.append({qn, qv});
        t = z2 + 1;
    }
    // Bytes after the table may only be zeros.
    for (qsizetype i = HeaderSize + n; i < section.size(); ++i)
        if (section.at(i) != '\0')
            return malformed(QStringLiteral("The version record has data after its strings"));
    r.status = Status::Ok;
    return r;
}

Record readFile(const QString &path)
{
    Record r;
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isFile()) {
        r.status = Status::NoFile;
        r.error = QStringLiteral("The file does not exist");
        return r;
    }
    // libelf must be given its version before any other libelf call.
    if (elf_version(EV_CURRENT) == EV_NONE) {
        r.status = Status::NoRecord;
        r.error = QStringLiteral("ELF library unavailable");
        return r;
    }
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.status = Status::NoRecord;
        r.error = QStringLiteral("The file cannot be read");
        return r;
    }
    Elf *elf = elf_begin(fd, ELF_C_READ, nullptr);
    // This result stands when the file is not ELF or has no section with that name.
    r.status = Status::NoRecord;
    r.error = QStringLiteral("No version information");
    if (elf && elf_kind(elf) == ELF_K_ELF) {
        size_t shstrndx = 0;
        if (elf_getshdrstrndx(elf, &shstrndx) == 0) {
            Elf_Scn *scn = nullptr;
            while ((scn = elf_nextscn(elf, scn)) != nullptr) {
                GElf_Shdr shdr;
                if (!gelf_getshdr(scn, &shdr))
                    continue;
                const char *name = elf_strptr(elf, shstrndx, shdr.sh_name);
                if (!name || std::strcmp(name, SectionName) != 0)
                    continue;
                // A SHT_NOBITS section has no bytes in the file.
                if (shdr.sh_type == SHT_NOBITS) {
                    r = malformed(QStringLiteral("The version record section holds no data"));
                    break;
                }
                Elf_Data *data = elf_getdata(scn, nullptr);
                if (!data || !data->d_buf || data->d_size == 0) {
                    r = malformed(QStringLiteral("The version record section cannot be read"));
                    break;
                }
                // Only the first section with the name is parsed; the loop stops there.
                r = parseRecord(QByteArray(static_cast<const char *>(data->d_buf), qsizetype(data->d_size)));
                break;
            }
        } else {
            r = malformed(QStringLiteral("The file's section table cannot be read"));
        }
    }
    // The Elf handle reads through fd, so it is ended before fd is closed.
    if (elf)
        elf_end(elf);
    ::close(fd);
    return r;
}

const Record &self()
{
    // The function-local static is initialized once. Every later call returns that Record, even if
    // the file changes.
    static const Record r = readFile(QStringLiteral("/proc/self/exe"));
    return r;
}

} // namespace VersionInfo
