// Zipper: writes zip archives (libzip). An archive is opened (an existing one
// is added to, a missing one is created), files of a base folder are added by
// a mask, and close() writes it whole through the file writer (the old archive
// stays as it was when that fails). Every failure raises a ZipError whose message
// names the archive (or file) and says what went wrong; a file of the folder that
// cannot be stored is no failure of the archive: it is named in report().
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

struct zip;
struct zip_source;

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

    Zipper() = default;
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

    // Opens the archive named by setFileName(), creating it when it does not
    // exist. Throws ZipError (no name, not a zip archive, cannot be read).
    void open(OpenMode mode = OpenMode::Add);
    bool isOpen() const { return m_archive != nullptr; }

    // Adds the files of the base folder whose names match mask (wildcards
    // "*" and "?", letter case ignored), and with Recurse those of all its
    // subfolders; hidden files and folders (names starting with ".") are left
    // out. A member of the same name is replaced. Returns the number of members
    // added. Throws ZipError (the archive, the base folder), ZipCancelled.
    //
    // Each file is read here, once, by the rule of which files the programs
    // read (ReadableFile): a named pipe, socket or device (also one that took a
    // listed file's place), a file above the size limit, one that cannot be
    // read and one that kept changing while it was read (it is read again
    // twice) are passed over and named in report(). A link is never followed:
    // it is stored as a link (with Recurse, a linked folder too), so no text
    // from outside the folder goes in. A name that is not UTF-8 is stored by
    // its bytes, without the zip format's UTF-8 mark. The bytes read are held
    // until close() compresses them.
    int addFiles(const QString &mask);
    // What addFiles() passed over or stored otherwise since open().
    const TZipReport &report() const { return m_report; }

    // Told how far addFiles() and close() have come (0 to 100), on the thread
    // that runs them; false stops them with ZipCancelled.
    using TProgress = std::function<bool(int percent)>;
    void setProgress(TProgress progress) { m_progress = std::move(progress); }

    // Test seam: called on the reading thread with a file's path before each
    // time it is opened (bytesRead -1) and after each block read from it.
    using TReadHook = std::function<void(const QString &path, qint64 bytesRead)>;
    static void SetReadHookForTests(TReadHook hook);

    // The archive comment written by close().
    void setComment(const QString &comment);

    // Writes the archive and closes it. Throws ZipError; the archive is closed
    // (unwritten) afterwards either way. An archive without any member is not
    // written at all (libzip removes or never creates it).
    void close();
    // Closes without writing.
    void discard();

private:
    [[noreturn]] void fail(const QString &what) const;
    void tell(); // progress; throws ZipCancelled when told to stop
    void addMember(const QByteArray &name, QByteArray bytes, unsigned attributes, qint64 mtime, bool store);
    friend struct ZipperWalk;

    zip *m_archive = nullptr;
    zip_source *m_source = nullptr; // the archive's bytes in memory
    bool m_existed = false;
    QString m_fileName;
    QString m_baseDirectory;
    StoreOptions m_storeOptions = StoreOptions::None;
    TZipReport m_report;
    TProgress m_progress;
    std::vector<QByteArray> m_pending; // the bytes of members until close()
    qint64 m_total = 0;                // bytes listed to read
    qint64 m_read = 0;                 // bytes read
    double m_written = 0;              // how far close() has come, 0 to 1
    bool m_cancelled = false;
};
