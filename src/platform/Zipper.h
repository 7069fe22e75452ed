// Zipper: writes zip archives (libzip). An archive is opened (an existing one
// is added to, a missing one is created), files of a base folder are added by
// a mask, and close() writes it whole through the file writer (the old archive
// stays as it was when that fails). Every failure raises a ZipError whose message
// names the archive (or file) and says what went wrong.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

struct zip;
struct zip_source;

class ZipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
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
    // subfolders; hidden files and folders (names starting with ".") and
    // anything but regular files are left out. A member of the same name is
    // replaced. Returns the number of files added. Throws ZipError.
    int addFiles(const QString &mask);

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

    zip *m_archive = nullptr;
    zip_source *m_source = nullptr; // the archive's bytes in memory
    bool m_existed = false;
    QString m_fileName;
    QString m_baseDirectory;
    StoreOptions m_storeOptions = StoreOptions::None;
};
