/*
 * Builds zip archives of a folder's files with libzip through two function sources. TArchiveFile
 * reads the old archive and writes the new one into a temporary file that is synced and renamed
 * over it. TMemberFile reads each member file only when libzip opens it during zip_close. open()
 * creates a TSession holding the listing, the member sources and the progress counts; addFiles()
 * lists the base folder once and adds the entries matching each mask; close() writes it all. Files
 * that fail while being written leave empty members, and the kept archive is copied once more
 * without them; failures are thrown as ZipError or ZipCancelled.
 */
#include "Zipper.h"

#include "CaseFold.h"
#include "FilePaths.h"
#include "FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zip.h>

#include "ReadableFile.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shows a path with the platform's separators in messages.
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// A name matches a mask of "*" (any run) and "?" (any one byte), ASCII letter
// case ignored; the names are bytes, whatever their encoding.
bool matches(const char *mask, const char *name)
{
    // star is the last '*' seen and resume the name byte it now stands for. On a mismatch after a
    // star, the star swallows one more byte and matching restarts just past it. For "*.TXT"
    // against "a.txt", '.' first fails against 'a', then matching retries from "." and goes on
    // letter for letter.
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*mask == '?' || (*mask && *mask != '*' && CaseFold::foldedAscii(*mask) == CaseFold::foldedAscii(*name))) {
            ++mask;
            ++name;
        } else if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" matches "a"; any other mask byte left over means
    // the name ended too soon.
    while (*mask == '*')
        ++mask;
    return *mask == '\0';
}

// A name is UTF-8 by the rule the file lists read names by.
bool isUtf8(const QByteArray &bytes)
{
    // Decodes the bytes as a name and asks whether the decoding had to keep any byte raw; only a
    // name decoded wholly counts as UTF-8.
    return !FilePaths::hasRawBytes(FilePaths::decodeName(bytes));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A descriptor closed when it goes out of scope.
struct Fd
{
    // -1 means no descriptor; copying is deleted so that one descriptor is closed by one Fd.
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    // Closes the descriptor held before taking f, so a reused Fd leaves nothing open.
    void reset(int f = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = f;
    }
};

// Function-local statics: one read hook and one write hook shared by every Zipper, empty until a
// test sets them.
Zipper::TReadHook &readHook()
{
    static Zipper::TReadHook hook;
    return hook;
}

Zipper::TWriteHook &writeHook()
{
    static Zipper::TWriteHook hook;
    return hook;
}

// Files are read in blocks of one MiB, each followed by a progress report; a file that changes
// under the reader is read at most three times.
constexpr qint64 BlockBytes = 1024 * 1024;
constexpr int ReadAttempts = 3;
// zlib's usual level, the one zip uses: the highest takes twice as long for an archive a few
// per cent smaller.
constexpr zip_uint32_t DeflateLevel = 6;

// What a listing found: a file to read, a link to store, or an entry refused by its kind.
struct TEntry
{
    enum class Kind { File, Link, Refused } kind = Kind::File;
    QByteArray folder; // relative to the base folder, "" for the base itself
    QByteArray name;
    qint64 size = 0;
    // -1 when no modification time is to be stored.
    qint64 mtime = -1;
    // Permission bits only (07777), set for plain files.
    unsigned mode = 0;
    QString reason;
    QByteArray target;
    bool linkedFolder = false; // a link to a folder, stored when recursing whatever the mask
    bool taken = false;        // added (or named) by an earlier addFiles() of this archive
    QByteArray path() const { return folder.isEmpty() ? name : folder + '/' + name; }
};

// Records the error in the source's own zip_error_t, which libzip fetches with ZIP_SOURCE_ERROR,
// and returns -1, libzip's failure value for a source command.
zip_int64_t failWith(zip_error_t &error, int code, int system)
{
    zip_error_set(&error, code, system);
    return -1;
}

// The archive's own file for libzip: the old archive is read from the descriptor opened by
// open() (none when the archive is new or replaced), and the new one is written into a
// temporary file beside it, synced and renamed over it when libzip commits. With keep set, the
// commit leaves the new archive in the temporary file (kept) for a pass that drops members.
struct TArchiveFile
{
    // target is the archive's path as bytes; readFd, readSize and readMtime describe the old
    // archive; readPos is kept here because reads go through pread.
    QByteArray target;
    int readFd = -1;
    zip_uint64_t readSize = 0;
    time_t readMtime = 0;
    zip_uint64_t readPos = 0;
    // writeFd and temp are the temporary file while libzip writes; written counts its bytes so
    // that the write hook can fail at a chosen offset.
    int writeFd = -1;
    QByteArray temp;
    qint64 written = 0;
    // 0644 unless open() or readFrom() sets it; commit() gives it to the new file with fchmod.
    mode_t mode = 0644;
    std::function<bool()> keep;
    QByteArray kept;
    zip_error_t error;

    explicit TArchiveFile(const QByteArray &path) : target(path) { zip_error_init(&error); }
    ~TArchiveFile()
    {
        // Destruction without a commit removes the temporary file, so a failed or discarded write
        // leaves the old archive as it was.
        rollback();
        if (readFd >= 0)
            ::close(readFd);
        zip_error_fini(&error);
    }
    TArchiveFile(const TArchiveFile &) = delete;
    TArchiveFile &operator=(const TArchiveFile &) = delete;

    // Reads the old archive from fd (taken over).
    void readFrom(int fd, const struct stat &st)
    {
        readFd = fd;
        readSize = zip_uint64_t(st.st_size);
        readMtime = st.st_mtime;
        // The new archive takes the old one's permission bits.
        mode = st.st_mode & 07777;
    }

    void rollback()
    {
        // Callable more than once: it clears writeFd and temp, so a second call does nothing.
        if (writeFd >= 0)
            ::close(writeFd);
        writeFd = -1;
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        temp.clear();
    }

    zip_int64_t commit()
    {
        // Data and mode reach the disk before the rename, so the target name points at a complete
        // file whenever it is switched.
        if (!FileWriter::SyncDescriptor(writeFd) || ::fchmod(writeFd, mode) != 0)
            return failWith(error, ZIP_ER_WRITE, errno);
        const int fd = writeFd;
        writeFd = -1;
        if (::close(fd) != 0)
            return failWith(error, ZIP_ER_WRITE, errno);
        // With members to drop, temp is handed over as kept and cleared so that rollback() in the
        // destructor leaves it; dropFailedMembers() reads it and unlinks it later.
        if (keep && keep()) {
            kept = temp;
            temp.clear();
            return 0;
        }
        // mkostemp put temp beside the target, on the same file system, so rename replaces the old
        // archive in one step.
        if (::rename(temp.constData(), target.constData()) != 0)
            return failWith(error, ZIP_ER_RENAME, errno);
        temp.clear();
        // The rename lives in the folder: sync it too, so that the new archive survives a power cut.
        Fd folder(::open(QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // A folder that does not open is not synced, and the commit still succeeds.
        if (folder.fd >= 0 && !FileWriter::SyncDescriptor(folder.fd))
            return failWith(error, ZIP_ER_WRITE, errno);
        return 0;
    }

    zip_int64_t run(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_STAT: {
            // Without an old archive, stat fails with ENOENT, which libzip under ZIP_CREATE takes
            // as an archive to create.
            if (readFd < 0)
                return failWith(error, ZIP_ER_READ, ENOENT); // a new archive
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = readSize;
            st->mtime = readMtime;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_OPEN:
            if (readFd < 0)
                return failWith(error, ZIP_ER_READ, ENOENT);
            readPos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            for (;;) {
                // pread at readPos leaves the descriptor's own offset alone; a short count is
                // returned as it is, and 0 at the end of the file.
                const ssize_t n = ::pread(readFd, data, size_t(len), off_t(readPos));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return failWith(error, ZIP_ER_READ, errno);
                readPos += zip_uint64_t(n);
                return n;
            }
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_SEEK: {
            // libzip's helper turns offset and whence into an absolute position checked against
            // readSize; a position outside it fails with the error set there.
            const zip_int64_t at = zip_source_seek_compute_offset(readPos, readSize, data, len, &error);
            if (at < 0)
                return -1;
            readPos = zip_uint64_t(at);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(readPos);
        case ZIP_SOURCE_BEGIN_WRITE: {
            // Removes a temporary file left by an earlier write before making a new one.
            rollback();
            // mkostemp replaces the six X's with a unique suffix and creates the file exclusively.
            QByteArray name = target + ".XXXXXX";
            const int fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0)
                return failWith(error, ZIP_ER_TMPOPEN, errno);
            writeFd = fd;
            temp = name;
            written = 0;
            return 0;
        }
        case ZIP_SOURCE_WRITE: {
            zip_uint64_t done = 0;
            while (done < len) {
                // The hook sees the offset reached so far and, by returning an errno value, makes
                // the write fail there.
                if (const Zipper::TWriteHook &hook = writeHook())
                    if (const int e = hook(written))
                        return failWith(error, ZIP_ER_WRITE, e);
                const ssize_t n = ::write(writeFd, static_cast<const char *>(data) + done, size_t(len - done));
                if (n < 0 && errno == EINTR)
                    continue;
                // A write of no bytes would repeat forever, so it is reported as ENOSPC.
                if (n <= 0)
                    return failWith(error, ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
                done += zip_uint64_t(n);
                written += n;
            }
            return zip_int64_t(done);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error);
            if (!args)
                return -1;
            if (::lseek(writeFd, off_t(args->offset), args->whence) < 0)
                return failWith(error, ZIP_ER_SEEK, errno);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t at = ::lseek(writeFd, 0, SEEK_CUR);
            if (at < 0)
                return failWith(error, ZIP_ER_TELL, errno);
            return zip_int64_t(at);
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            return commit();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            rollback();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // An archive left without members is no archive.
            if (::unlink(target.constData()) != 0 && errno != ENOENT)
                return failWith(error, ZIP_ER_REMOVE, errno);
            return 0;
        case ZIP_SOURCE_ERROR:
            // Copies the stored error out for libzip.
            return zip_error_to_data(&error, data, len);
        case ZIP_SOURCE_FREE:
            // The object lives in the session, or on the stack in dropFailedMembers(), so libzip's
            // free has nothing to release.
            return 0; // owned by the session
        default:
            return failWith(error, ZIP_ER_OPNOTSUPP, 0);
        }
    }

    // libzip's C callback carries the object as self.
    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<TArchiveFile *>(self)->run(data, len, cmd);
    }
};

// Opens a zip archive on file; nullptr with *why set when it does not open.
zip_t *openArchive(TArchiveFile &file, int flags, QString *why)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source only points at file, which must outlive the zip_t made from it.
    zip_source_t *src = zip_source_function_create(&TArchiveFile::callback, &file, &error);
    zip_t *archive = src ? zip_open_from_source(src, flags, &error) : nullptr;
    if (!archive) {
        *why = QString::fromUtf8(zip_error_strerror(&error));
        // When zip_open_from_source fails the source is freed here; on success the archive owns
        // it.
        if (src)
            zip_source_free(src);
    }
    zip_error_fini(&error);
    return archive;
}

} // namespace

// One member file: read whole when libzip opens it (the only time the file is read), handed to
// libzip from memory and let go when libzip closes it, so that one file at a time is held.
struct TMemberFile
{
    // The index into the session's entries of the file this member reads.
    Zipper::TSession *session = nullptr;
    size_t entry = 0;
    QByteArray bytes;
    qsizetype pos = 0;
    qint64 counted = 0; // its bytes in the session's total
    // Set once the file was read, so that STAT then gives the size read instead of the listed one.
    bool read = false;
    zip_error_t error;
    TMemberFile() { zip_error_init(&error); }
    ~TMemberFile() { zip_error_fini(&error); }
    TMemberFile(const TMemberFile &) = delete;
    TMemberFile &operator=(const TMemberFile &) = delete;
    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd);
};

// One open archive's state, made by open() and destroyed by close() or discard(); it must outlive
// the zip_t, whose sources point into it.
struct Zipper::TSession
{
    Zipper &zipper;
    std::unique_ptr<TArchiveFile> file;
    // Lets addMember() replace a member with the same raw name instead of adding a second one.
    QHash<QByteArray, zip_uint64_t> members; // raw member names and their indices
    std::vector<TEntry> entries;
    bool listed = false;
    // The base folder, opened once by the first addFiles(); every read walks down from it.
    Fd base;
    struct stat skip; // the archive itself, when it is in the folder
    bool haveSkip = false;
    // Deques, not vectors: emplace_back keeps earlier elements in place, and libzip's sources
    // point at member files and link-target bytes until zip_close.
    std::deque<TMemberFile> files;
    std::deque<QByteArray> linkTargets;
    QSet<QByteArray> failed; // members whose files were not read after all
    Fd folder;               // the folder of the member read last
    // Which folder 'folder' holds; folderOpen is needed because "" names the base folder itself.
    QByteArray folderName;
    QString folderProblem;
    bool folderOpen = false;
    qint64 total = 0; // bytes listed to store
    qint64 done = 0;  // bytes handed to libzip
    bool cancelled = false;

    explicit TSession(Zipper &z) : zipper(z) {}

    void passOver(const QByteArray &path, const QString &reason)
    {
        zipper.m_report.PassedOver.append({QString::fromUtf8(path), reason});
    }

    // Tells the progress function how far the work has come; false once it says stop.
    bool tell()
    {
        if (cancelled)
            return false;
        if (!zipper.m_progress)
            return true;
        // Percent of bytes done, at most 100: 30 done of a total of 200 gives 15; no total gives
        // 0.
        const int now = total > 0 ? int(std::min(done, total) * 100 / total) : 0;
        // Once the function answers false, cancelled sticks and later calls fail without asking
        // again.
        if (!zipper.m_progress(now)) {
            cancelled = true;
            return false;
        }
        return true;
    }

    void list(int dirFd, const QByteArray &folderPath, bool recurse, bool hidden)
    {
        // The stream gets a duplicate because closedir closes its descriptor, and dirFd is still
        // needed for fstatat and openat below.
        DIR *dir = ::fdopendir(::dup(dirFd));
        if (!dir) {
            passOver(folderPath + '/', systemReason(errno));
            return;
        }
        std::vector<QByteArray> names;
        while (const dirent *e = ::readdir(dir)) {
            const char *n = e->d_name;
            // Names starting with a dot count as hidden; "." and ".." are never listed.
            if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0 || (n[0] == '.' && !hidden))
                continue;
            names.emplace_back(n);
        }
        ::closedir(dir);
        // A byte-wise sort, so the archive's order does not depend on the order in which the
        // folder returns names.
        std::sort(names.begin(), names.end());
        std::vector<QByteArray> subfolders;
        for (const QByteArray &name : names) {
            struct stat st;
            // AT_SYMLINK_NOFOLLOW: a link is seen as a link, not as what it points to.
            if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            TEntry entry;
            entry.folder = folderPath;
            entry.name = name;
            entry.mtime = qint64(st.st_mtime);
            // Folders get no entry of their own; their contents are listed after this folder's
            // files, depth first.
            if (S_ISDIR(st.st_mode)) {
                if (recurse)
                    subfolders.push_back(name);
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                struct stat target;
                // A link to a folder is flagged only when recursing; the link is stored and its
                // target never entered.
                entry.linkedFolder = recurse && ::fstatat(dirFd, name.constData(), &target, 0) == 0
                                     && S_ISDIR(target.st_mode);
                // Targets are read into 4096 bytes; readlinkat adds no terminator, so the count
                // read sets the length.
                QByteArray to(4096, '\0');
                const ssize_t n = ::readlinkat(dirFd, name.constData(), to.data(), size_t(to.size()));
                if (n < 0) {
                    entry.kind = TEntry::Kind::Refused;
                    entry.reason = systemReason(errno);
                } else {
                    to.truncate(n);
                    entry.kind = TEntry::Kind::Link;
                    entry.target = to;
                }
                entries.push_back(entry);
                continue;
            }
            // The archive itself may lie in the base folder; it is recognised by device and inode
            // so that it is not stored into itself.
            if (haveSkip && st.st_dev == skip.st_dev && st.st_ino == skip.st_ino)
                continue;
            // An empty reason means the file can be read; a refused file is still listed so that
            // addFiles() can report it.
            entry.reason = ReadableFile::refusal(st);
            entry.kind = entry.reason.isEmpty() ? TEntry::Kind::File : TEntry::Kind::Refused;
            entry.size = qint64(st.st_size);
            entry.mode = unsigned(st.st_mode) & 07777u;
            entries.push_back(entry);
        }
        for (const QByteArray &name : subfolders) {
            const QByteArray path = folderPath.isEmpty() ? name : folderPath + '/' + name;
            // Opened without following links: a folder replaced by a link since fstatat was called
            // fails with ELOOP or ENOTDIR.
            Fd sub(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.fd < 0) {
                passOver(path + '/', errno == ELOOP || errno == ENOTDIR ? QStringLiteral("It changed while it was read")
                                                                         : systemReason(errno));
                continue;
            }
            list(sub.fd, path, recurse, hidden);
        }
    }

    // Opens a folder below the base one by one step at a time, never through a link.
    int openFolder(const QByteArray &path, QString *problem) const
    {
        // A duplicate, so the caller can close what it gets without losing base; an empty path
        // returns the base itself.
        int fd = ::dup(base.fd);
        if (path.isEmpty() || fd < 0)
            return fd;
        for (const QByteArray &step : path.split('/')) {
            const int next = ::openat(fd, step.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // errno is saved before close can change it.
            const int error = errno;
            ::close(fd);
            if (next < 0) {
                *problem = error == ELOOP || error == ENOTDIR ? QStringLiteral("Its folder was replaced by a link")
                                                              : systemReason(error);
                return -1;
            }
            // Each step's descriptor is closed once the next is open, so on failure nothing is
            // left open.
            fd = next;
        }
        return fd;
    }

    // Reads one listed file whole; false with *why when it is passed over (why empty: cancelled).
    // counted is the file's share of the total, brought to the size read.
    bool read(const TEntry &entry, QByteArray &bytes, qint64 &counted, QString *why)
    {
        // The folder descriptor is cached: members of one folder read one after another share a
        // single open.
        if (!folderOpen || folderName != entry.folder) {
            folderProblem.clear();
            folder.reset(openFolder(entry.folder, &folderProblem));
            folderName = entry.folder;
            folderOpen = true;
        }
        // A failed open is cached as well, so later files of that folder fail with the same reason
        // without a retry.
        if (folder.fd < 0) {
            *why = folderProblem.isEmpty() ? QStringLiteral("Its folder cannot be opened") : folderProblem;
            return false;
        }
        const QString shown = QString::fromUtf8(entry.path());
        const qint64 limit = ReadableFile::limit();
        // Each attempt opens the file afresh and reads it whole; the result is accepted only when
        // size, mtime and ctime did not change during the read and the bytes read match the size.
        for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
            if (const Zipper::TReadHook &hook = readHook())
                hook(shown, -1);
            struct stat st;
            Fd fd(ReadableFile::openEntry(folder.fd, entry.name.constData(), &st, why));
            if (fd.fd < 0)
                return false;
            bytes.clear();
            // Reserves room for the whole file, capped at the limit plus the one byte that detects
            // growth.
            bytes.reserve(qsizetype(std::min<qint64>(qint64(st.st_size), limit) + 1));
            bool over = false;
            for (;;) {
                // One byte past the limit tells a file that grew above it.
                const qint64 room = limit + 1 - bytes.size();
                // With a limit of 100 bytes, a 100-byte file reads 100 bytes and then a read of 0
                // ends the loop; a 101-byte file brings room to 0 and is over.
                if (room <= 0) {
                    over = true;
                    break;
                }
                const qsizetype at = bytes.size();
                // The buffer grows by at most one block before each read and is cut back to what
                // was read.
                bytes.resize(at + qsizetype(std::min(room, BlockBytes)));
                const ssize_t n = ::read(fd.fd, bytes.data() + at, size_t(bytes.size() - at));
                if (n < 0 && errno == EINTR) {
                    bytes.resize(at);
                    continue;
                }
                if (n < 0) {
                    *why = systemReason(errno);
                    return false;
                }
                bytes.resize(at + n);
                if (n == 0)
                    break;
                // Progress is reported after each block; a stop clears why so that the caller can
                // tell cancellation from refusal.
                if (!tell()) {
                    why->clear();
                    return false;
                }
                if (const Zipper::TReadHook &hook = readHook())
                    hook(shown, bytes.size());
            }
            struct stat after;
            if (::fstat(fd.fd, &after) != 0) {
                *why = systemReason(errno);
                return false;
            }
            // The refusal check runs again on the new stat, so a file that changed kind gets that
            // reason; otherwise the reason is growth.
            if (over || qint64(after.st_size) > limit) {
                *why = ReadableFile::refusal(after);
                if (why->isEmpty())
                    *why = QStringLiteral("It grew above the limit of %1 while it was read").arg(ReadableFile::sizeText(limit));
                return false;
            }
            const bool same = qint64(bytes.size()) == qint64(st.st_size) && after.st_size == st.st_size
                              && after.st_mtim.tv_sec == st.st_mtim.tv_sec && after.st_mtim.tv_nsec == st.st_mtim.tv_nsec
                              && after.st_ctim.tv_sec == st.st_ctim.tv_sec && after.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
            total += qint64(bytes.size()) - counted; // its share follows the size read
            // Listed at 100 bytes and read at 120, total grows by 20 and counted becomes 120; a
            // second attempt adjusts from 120.
            counted = bytes.size();
            if (same)
                return true;
        }
        *why = QStringLiteral("It changed each time it was read");
        return false;
    }

    // A member whose file is not read after all: named, and dropped from the archive once it is written.
    void drop(TMemberFile &member, const QString &why)
    {
        const QByteArray path = entries[member.entry].path();
        passOver(path, why);
        failed.insert(path);
        // The dropped name no longer counts among the raw names or in Stored, since its member
        // leaves the archive.
        zipper.m_report.RawNames.removeOne(QString::fromUtf8(path));
        --zipper.m_report.Stored;
        // Its bytes leave the total so that the percentage can still reach 100.
        total -= member.counted;
        member.counted = 0;
    }
};

zip_int64_t TMemberFile::callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto &m = *static_cast<TMemberFile *>(self);
    Zipper::TSession &s = *m.session;
    const TEntry &entry = s.entries[m.entry];
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        // Reading commands only: libzip reads from a member and never writes to it.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &m.error);
        if (!st)
            return -1;
        zip_stat_init(st);
        // Before OPEN libzip sees the listed size; after it, the size read.
        st->size = zip_uint64_t(m.read ? m.bytes.size() : entry.size);
        st->valid |= ZIP_STAT_SIZE;
        if (entry.mtime >= 0) {
            st->mtime = time_t(entry.mtime);
            st->valid |= ZIP_STAT_MTIME;
        }
        return sizeof(*st);
    }
    case ZIP_SOURCE_OPEN: {
        // Cancelled before the read: fail at once.
        if (!s.tell())
            return failWith(m.error, ZIP_ER_CANCELLED, 0);
        QString why;
        try {
            if (!s.read(entry, m.bytes, m.counted, &why)) {
                m.bytes = QByteArray();
                if (why.isEmpty())
                    return failWith(m.error, ZIP_ER_CANCELLED, 0);
                // A file that cannot be read is still opened, with no bytes: its member is written
                // empty and removed afterwards by dropFailedMembers().
                s.drop(m, why);
            }
        } catch (const std::bad_alloc &) {
            m.bytes = QByteArray();
            return failWith(m.error, ZIP_ER_MEMORY, 0);
        }
        m.read = true;
        m.pos = 0;
        return 0;
    }
    case ZIP_SOURCE_READ: {
        // Copies at most what is left after pos; 0 once everything is copied marks the end.
        const qsizetype n = qsizetype(std::min<zip_uint64_t>(len, zip_uint64_t(m.bytes.size() - m.pos)));
        if (n > 0)
            std::memcpy(data, m.bytes.constData() + m.pos, size_t(n));
        m.pos += n;
        // done counts the bytes handed to libzip, which tell() measures against total.
        s.done += n;
        if (!s.tell())
            return failWith(m.error, ZIP_ER_CANCELLED, 0);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        m.bytes = QByteArray(); // let the file go before the next one is read
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m.error, data, len);
    case ZIP_SOURCE_FREE:
        return 0; // owned by the session
    default:
        return failWith(m.error, ZIP_ER_OPNOTSUPP, 0);
    }
}

Zipper::Zipper() = default;

Zipper::~Zipper()
{
    // Destroying a Zipper that is still open discards the archive: nothing is written and the old
    // archive stays.
    discard();
}

void Zipper::setFileName(const QString &archive)
{
    m_fileName = archive;
}

void Zipper::setBaseDirectory(const QString &folder)
{
    m_baseDirectory = folder;
}

void Zipper::fail(const QString &what) const
{
    // Failures are reported by throwing ZipError with the message.
    throw ZipError(what.toStdString());
}

void Zipper::open(OpenMode mode)
{
    // Reopening drops any earlier archive unwritten and starts a fresh report.
    discard();
    m_report = TZipReport();
    if (m_fileName.isEmpty())
        fail(QStringLiteral("No zip archive name given"));
    const QFileInfo fi(m_fileName);
    const QFileInfo parent(fi.absolutePath());
    if (parent.exists() && !parent.isDir())
        fail(QStringLiteral("Cannot open zip archive \"%1\": \"%2\" is not a folder")
                 .arg(native(m_fileName), native(parent.filePath())));
    auto session = std::make_unique<TSession>(*this);
    session->file = std::make_unique<TArchiveFile>(QFile::encodeName(fi.absoluteFilePath()));
    // Replace reads nothing: the old archive stays on disk until close() has written the new one
    // whole.
    if (fi.exists() && (mode == OpenMode::Add || !fi.isFile())) {
        // Add opens the old archive for reading. A path that exists but is no file is opened as
        // well, so that it fails below with "it is not a file" or the open error. O_NONBLOCK keeps
        // a FIFO from blocking the open.
        const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const QString why = fd < 0 ? systemReason(errno) : QStringLiteral("it is not a file");
            if (fd >= 0)
                ::close(fd);
            fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), why));
        }
        // The descriptor passes to TArchiveFile, which closes it.
        session->file->readFrom(fd, st);
    } else if (fi.isFile()) {
        // The new archive takes the mode of the one it replaces.
        struct stat st;
        // A failed stat leaves the default 0644.
        if (::stat(QFile::encodeName(m_fileName).constData(), &st) == 0)
            session->file->mode = st.st_mode & 07777;
    } else {
        // A new archive gets what a newly created file would: 0666 less the umask, for example
        // 0644 under umask 022.
        session->file->mode = 0666 & ~FileWriter::ProcessUmask();
    }
    QString why;
    // ZIP_CREATE: when no old archive was read, libzip starts an empty one.
    m_archive = openArchive(*session->file, ZIP_CREATE, &why);
    if (!m_archive)
        fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), why));
    const zip_int64_t n = zip_get_num_entries(m_archive, 0);
    // Raw names, so that the look-ups in addMember() compare bytes.
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char *name = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_RAW))
            session->members.insert(QByteArray(name), zip_uint64_t(i));
    TSession *s = session.get();
    // The commit consults this when it runs, so members dropped during zip_close keep the archive
    // in its temporary file.
    session->file->keep = [s] { return !s->failed.isEmpty(); };
    // The session now belongs to the Zipper; the pointer s in the lambda stays valid until the
    // session is reset.
    m_session = std::move(session);
}

int Zipper::addFiles(const QString &mask)
{
    if (!m_archive)
        fail(QStringLiteral("The zip archive is not open"));
    TSession &s = *m_session;
    // The base folder is listed once per session, at the first addFiles(); later calls with other
    // masks pick from that same listing.
    if (!s.listed) {
        const QFileInfo baseInfo(m_baseDirectory);
        if (m_baseDirectory.isEmpty() || !baseInfo.isDir())
            fail(QStringLiteral("Cannot add files to zip archive \"%1\": folder \"%2\" does not exist")
                     .arg(native(m_fileName), native(m_baseDirectory)));
        s.base.reset(::open(QFile::encodeName(baseInfo.absoluteFilePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (s.base.fd < 0)
            fail(QStringLiteral("Cannot add files to zip archive \"%1\": folder \"%2\": %3")
                     .arg(native(m_fileName), native(m_baseDirectory), systemReason(errno)));
        // If the archive does not exist yet, nothing is skipped.
        s.haveSkip = ::stat(QFile::encodeName(QFileInfo(m_fileName).absoluteFilePath()).constData(), &s.skip) == 0;
        s.list(s.base.fd, QByteArray(), m_storeOptions == StoreOptions::Recurse, m_includeHidden);
        s.listed = true;
    }
    const QByteArray pattern = mask.toUtf8();
    int added = 0;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        TEntry &entry = s.entries[i];
        // Masks match the name alone, not its folder; links to folders are taken whatever the
        // mask; taken stops a later call from adding an entry twice.
        if (entry.taken || !(matches(pattern.constData(), entry.name.constData()) || entry.linkedFolder))
            continue;
        // Set before the switch so that a refused or clashing entry is not reported again under a
        // later mask.
        entry.taken = true;
        const QByteArray path = entry.path();
        switch (entry.kind) {
        case TEntry::Kind::Refused:
            s.passOver(path, entry.reason);
            continue;
        case TEntry::Kind::Link:
            // The target must stay alive until zip_close, because the buffer source reads it in
            // place; addMember() takes it from back().
            s.linkTargets.push_back(entry.target);
            // The Unix mode goes in the upper half of the external attributes; S_IFLNK marks the
            // member as a link.
            if (!addMember(path, -1, (S_IFLNK | 0777u) << 16, entry.mtime))
                continue;
            m_report.Links.append(QString::fromUtf8(path) + QStringLiteral(" -> ") + QString::fromUtf8(entry.target));
            break;
        case TEntry::Kind::File:
            s.files.emplace_back();
            s.files.back().session = &s;
            s.files.back().entry = i;
            // Until it is read, the file counts in the total at its listed size.
            s.files.back().counted = entry.size;
            // An index into files tells addMember() this is a file; -1 above means a link.
            if (!addMember(path, int(s.files.size() - 1), (S_IFREG | entry.mode) << 16, entry.mtime))
                continue;
            // The total grows only once the member is added; a name clash leaves it unchanged.
            s.total += entry.size;
            break;
        }
        // Names that do not decode as UTF-8 are reported, since they are stored as raw bytes.
        if (!isUtf8(path))
            m_report.RawNames.append(QString::fromUtf8(path));
        ++added;
        ++m_report.Stored;
    }
    return added;
}

bool Zipper::addMember(const QByteArray &name, int file, unsigned attributes, qint64 mtime)
{
    // A one-byte buffer gives an empty link target something to point at.
    static const char empty[1] = {0};
    TSession &s = *m_session;
    zip_source_t *src = nullptr;
    if (file < 0) {
        const QByteArray &target = s.linkTargets.back();
        src = zip_source_buffer(m_archive, target.isEmpty() ? empty : target.constData(), zip_uint64_t(target.size()), 0);
    } else {
        // The source points into files, whose element stays in place until the session ends.
        src = zip_source_function(m_archive, &TMemberFile::callback, &s.files[size_t(file)]);
    }
    const QString shown = QString::fromUtf8(name);
    if (!src)
        fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3")
                 .arg(shown, native(m_fileName), QString::fromUtf8(zip_strerror(m_archive))));
    // A member of the same name is found by its bytes: libzip's own look-up reads a name that is
    // not UTF-8 otherwise than it stores it.
    zip_int64_t index = -1;
    if (const auto at = s.members.constFind(name); at != s.members.constEnd()) {
        // A member already in the archive under these bytes is replaced in place and keeps its
        // index.
        index = zip_file_replace(m_archive, at.value(), src, 0) == 0 ? zip_int64_t(at.value()) : -1;
    } else {
        const bool utf8 = isUtf8(name);
        // With the CP437 flag libzip stores the bytes as they are, without its UTF-8 mark.
        index = zip_file_add(m_archive, name.constData(), src, utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
        // libzip refuses to store as CP437 a name whose bytes have the shape of UTF-8 (an overlong
        // form, a surrogate): it stores those bytes as they are under its UTF-8 mark.
        if (index < 0 && !utf8 && zip_error_code_zip(zip_get_error(m_archive)) == ZIP_ER_INVAL) {
            zip_error_clear(m_archive);
            index = zip_file_add(m_archive, name.constData(), src, ZIP_FL_ENC_GUESS);
        }
    }
    if (index < 0) {
        const zip_error_t *error = zip_get_error(m_archive);
        const bool taken = zip_error_code_zip(error) == ZIP_ER_EXISTS;
        const QString why = QString::fromUtf8(zip_strerror(m_archive));
        // The archive did not take the source, so it is freed here.
        zip_source_free(src);
        if (taken) {
            // Another name that reads alike (one not UTF-8 beside its UTF-8 look-alike).
            s.passOver(name, QStringLiteral("Its name reads as that of another file in the archive"));
            zip_error_clear(m_archive);
            // false tells addFiles() not to count the entry; the error is cleared so it does not
            // show up on later calls.
            return false;
        }
        fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3").arg(shown, native(m_fileName), why));
    }
    const auto i = zip_uint64_t(index);
    // Recorded so that a later addFiles() in this session replaces this member instead of adding
    // it again.
    s.members.insert(name, i);
    // Links are stored uncompressed and files deflated at DeflateLevel; any failure here throws.
    if (zip_file_set_external_attributes(m_archive, i, 0, ZIP_OPSYS_UNIX, attributes) < 0
        || (mtime >= 0 && zip_file_set_mtime(m_archive, i, time_t(mtime), 0) < 0)
        || zip_set_file_compression(m_archive, i, file < 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, file < 0 ? 0 : DeflateLevel)
               < 0)
        fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3")
                 .arg(shown, native(m_fileName), QString::fromUtf8(zip_strerror(m_archive))));
    return true;
}

void Zipper::SetReadHookForTests(TReadHook hook)
{
    // Static hooks: they affect every Zipper until they are set again.
    readHook() = std::move(hook);
}

void Zipper::SetWriteHookForTests(TWriteHook hook)
{
    writeHook() = std::move(hook);
}

void Zipper::setComment(const QString &comment)
{
    if (!m_archive)
        fail(QStringLiteral("The zip archive is not open"));
    const QByteArray bytes = comment.toUtf8();
    // The zip end record holds the comment length in 16 bits, so 65535 bytes at most.
    if (bytes.size() > 0xFFFF)
        fail(QStringLiteral("The comment of zip archive \"%1\" is too long").arg(native(m_fileName)));
    if (zip_set_archive_comment(m_archive, bytes.constData(), zip_uint16_t(bytes.size())) < 0)
        fail(QStringLiteral("Cannot set the comment of zip archive \"%1\": %2")
                 .arg(native(m_fileName), QString::fromUtf8(zip_strerror(m_archive))));
}

void Zipper::close()
{
    if (!m_archive)
        return;
    TSession &s = *m_session;
    // One progress call before writing, so a stop asked for during the adds makes every member
    // open fail at once.
    s.tell();
    // zip_close does the work: it opens, reads and closes each member source in turn and then
    // commits the temporary file.
    if (zip_close(m_archive) < 0) {
        const QString why = QString::fromUtf8(zip_strerror(m_archive));
        const bool cancelled = s.cancelled;
        // discard() frees the session, whose TArchiveFile removes the temporary file.
        discard();
        if (cancelled)
            throw ZipCancelled(QStringLiteral("The backup was cancelled").toStdString());
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    m_archive = nullptr; // freed by zip_close
    // A kept file means some member was dropped; the archive then sits in the temporary file until
    // dropFailedMembers() moves it into place.
    if (!s.file->kept.isEmpty())
        dropFailedMembers();
    m_session.reset();
}

// A file passed over while the archive was written left its member empty in the archive, which
// was kept aside: copy the archive once more without those members (their compressed bytes as
// they are; no file is read again) into the archive's place.
void Zipper::dropFailedMembers()
{
    TSession &s = *m_session;
    const QByteArray kept = s.file->kept;
    struct Unlink
    {
        QByteArray path;
        ~Unlink() { ::unlink(path.constData()); }
    } removeKept{kept};
    // The copy writes to the same target with no keep set, so its commit renames the result onto
    // the archive.
    TArchiveFile copy(s.file->target);
    copy.mode = s.file->mode;
    const int fd = ::open(kept.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const QString why = systemReason(errno);
        if (fd >= 0)
            ::close(fd);
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    copy.readFrom(fd, st);
    copy.mode = s.file->mode;
    QString why;
    // Flags 0, without ZIP_CREATE: the kept file must already be an archive.
    zip_t *archive = openArchive(copy, 0, &why);
    if (!archive)
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        // Names are compared as raw bytes, the form failed holds them in.
        if (name && s.failed.contains(QByteArray(name)))
            zip_delete(archive, zip_uint64_t(i));
    }
    // If every member was dropped, libzip removes the target through ZIP_SOURCE_REMOVE instead of
    // writing it.
    if (zip_close(archive) < 0) {
        why = QString::fromUtf8(zip_strerror(archive));
        // An archive whose close failed stays open; zip_discard frees it.
        zip_discard(archive);
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
}

void Zipper::discard()
{
    if (m_archive) {
        // zip_discard frees the archive without writing, leaving the old archive file untouched.
        zip_discard(m_archive);
        m_archive = nullptr;
    }
    // Destroys the TArchiveFile, removing any temporary file, along with the data of every member
    // source.
    m_session.reset();
}
