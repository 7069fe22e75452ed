// Zipper: writes zip archives (libzip). An archive is opened (an existing one
// is added to, a missing one is created), files of a base folder are added by
// a mask, and close() writes it as it goes: each file is read when libzip
// takes its bytes, one file at a time, and the archive goes into a temporary
// file beside its place, which takes the archive's name only once it is whole
// and on the disk (the old archive stays as it was when the write fails or is
// cancelled). Every failure raises a ZipError whose message names the archive
// (or file) and says what went wrong; a file of the folder that cannot be
// stored is no failure of the archive: it is named in report().
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

struct zip;

class ZipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The work was stopped by its progress function; nothing was written.
class ZipCancelled : public ZipError
{
public:
    using ZipError::ZipError;
};

// What addFiles() did not store as the folder holds it, in the words of the
// closing message. Names are paths relative to the base folder.
struct TZipReport
{
    struct TPassedOver
    {
        QString Name;
        QString Reason;
    };
    QList<TPassedOver> PassedOver; // not in the archive, each with its reason
    QStringList Links;             // stored as links, "name -> target"
    QStringList RawNames;          // stored by their bytes: names that are not UTF-8
    int Stored = 0;                // members added (files and links)
};

class Zipper
{
public:
    // Which files addFiles() takes from the base folder.
    enum class StoreOptions { None, Recurse };

    Zipper();
    ~Zipper(); // an archive still open is dropped unwritten
    Zipper(const Zipper &) = delete;
    Zipper &operator=(const Zipper &) = delete;

    void setFileName(const QString &archive);
    QString fileName() const { return m_fileName; }
    // Member names are the files' paths relative to this folder.
    void setBaseDirectory(const QString &folder);
    QString baseDirectory() const { return m_baseDirectory; }
    void setStoreOptions(StoreOptions options) { m_storeOptions = options; }
    StoreOptions storeOptions() const { return m_storeOptions; }

    // Add: the members of an archive already there are kept. Replace: the new
    // archive starts empty and takes the old one's place only when close()
    // has written it whole, so a failed write leaves the old archive as it was.
    enum class OpenMode { Add, Replace };

    // Hidden files and folders (names starting with ".") are left out unless
    // this is set before the first addFiles().
    void setIncludeHidden(bool include) { m_includeHidden = include; }

    // Opens the archive named by setFileName(), creating it when it does not
    // exist. Throws ZipError (no name, not a zip archive, cannot be read).
    void open(OpenMode mode = OpenMode::Add);
    bool isOpen() const { return m_archive != nullptr; }

    // Adds the files of the base folder whose names match mask (wildcards
    // "*" and "?", letter case ignored), and with Recurse those of all its
    // subfolders; hidden files and folders are left out unless asked for. A
    // member of the same name is replaced. Returns the number of members
    // added. The folder is listed once per open(): a later call takes what
    // that listing holds and an earlier call did not take, so that nothing is
    // stored or named twice. Throws ZipError (the archive, the base folder).
    //
    // close() reads each file, once, by the rule of which files the programs
    // read (ReadableFile): a named pipe, socket or device (also one that took a
    // listed file's place), a file above the size limit, one that cannot be
    // read and one that kept changing while it was read (it is read again
    // twice) are passed over and named in report(). A link is never followed:
    // it is stored as a link (with Recurse, a linked folder too), so no text
    // from outside the folder goes in. A name that is not UTF-8 is stored by
    // its bytes, without the zip format's UTF-8 mark.
    int addFiles(const QString &mask);
    // What addFiles() passed over or stored otherwise since open().
    const TZipReport &report() const { return m_report; }

    // Told how far close() has come (0 to 100: the share of the listed bytes
    // read and compressed), on the thread that runs it; false stops it with
    // ZipCancelled.
    using TProgress = std::function<bool(int percent)>;
    void setProgress(TProgress progress) { m_progress = std::move(progress); }

    // Test seam: called on the reading thread with a file's path before each
    // time it is opened (bytesRead -1) and after each block read from it.
    using TReadHook = std::function<void(const QString &path, qint64 bytesRead)>;
    static void SetReadHookForTests(TReadHook hook);

    // The archive comment written by close().
    void setComment(const QString &comment);

    // Test seam: called before each write into the archive's temporary file
    // with the bytes written to it so far; answering an errno (ENOSPC) fails
    // that write as the system would. nullptr restores plain writes.
    using TWriteHook = std::function<int(qint64 written)>;
    static void SetWriteHookForTests(TWriteHook hook);

    // Writes the archive and closes it. Throws ZipError; the archive is closed
    // (unwritten) afterwards either way. An archive without any member is not
    // written at all (libzip removes or never creates it). When a file is passed
    // over while the archive is written, the archive is copied once more without
    // its member (the compressed bytes as they are) before it takes its place.
    void close();
    // Closes without writing.
    void discard();

    // The state of one open archive; defined in Zipper.cpp.
    struct TSession;

private:
    [[noreturn]] void fail(const QString &what) const;
    bool addMember(const QByteArray &name, int file, unsigned attributes, qint64 mtime);
    void dropFailedMembers();

    zip *m_archive = nullptr;
    std::unique_ptr<TSession> m_session;
    QString m_fileName;
    QString m_baseDirectory;
    StoreOptions m_storeOptions = StoreOptions::None;
    bool m_includeHidden = false;
    TZipReport m_report;
    TProgress m_progress;
};
