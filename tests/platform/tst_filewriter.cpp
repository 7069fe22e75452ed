// The one file writer and the platform's writers built on it (settings file,
// zip archive): whole or not at all, on a full disk the old file stays.
#include "FileWriter.h"
#include "FilePaths.h"
#include "../common/FullDisk.h"
#include "../common/RawFiles.h"
#include "IniFile.h"
#include "Zipper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using rawfiles::readAll;
using rawfiles::writeRaw;

// Names in the folder other than the filler of a full tmpfs.
QStringList leftOver(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

QByteArray NameBytes(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray pattern(int size)
{
    QByteArray b;
    b.reserve(size);
    for (int i = 0; b.size() < size; ++i)
        b += "key" + QByteArray::number(i) + ": caf\xC3\xA9\n";
    b.truncate(size);
    return b;
}

// The member names of a zip archive, and the text of one member.
QStringList zipMembers(const QString &archive, const QString &member = QString(), QByteArray *text = nullptr)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        return {QStringLiteral("<not a zip archive>")};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    if (text && !member.isEmpty()) {
        zip_stat_t st;
        if (zip_stat(z, member.toUtf8().constData(), 0, &st) == 0) {
            zip_file_t *f = zip_fopen(z, member.toUtf8().constData(), 0);
            text->resize(qsizetype(st.size));
            if (f) {
                zip_fread(f, text->data(), st.size);
                zip_fclose(f);
            }
        }
    }
    zip_close(z);
    names.sort();
    return names;
}

} // namespace

class TestFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeFile_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("new file") << QByteArray() << pattern(12000);
        QTest::newRow("replaces a longer file") << pattern(5000) << QByteArray("a: b\n");
        QTest::newRow("empty content") << pattern(100) << QByteArray();
    }
    void writesWholeFile()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.yml"));
        if (!old.isEmpty())
            writeRaw(path, old);
        FileWriter::WriteFile(path, bytes);
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(leftOver(dir.path()), QStringList{QStringLiteral("m.yml")});
    }

    // Every name up to the longest one the folder allows is written: the temporary file's name
    // fits, whatever the file's own length; nothing is left beside the file.
    void longestNames_data()
    {
        QTest::addColumn<int>("length");
        for (int length : {200, 247, 248, 249, 250, 254, 255})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(length))) << length;
    }
    void longestNames()
    {
        QFETCH(int, length);
        QTemporaryDir dir;
        const QString name = QString(length - 4, QLatin1Char('m')) + QStringLiteral(".yml");
        const QString path = dir.filePath(name);
        writeRaw(path, "old\n");
        const QString error = FileWriter::TryWriteFile(path, "new\n");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readAll(path), QByteArray("new\n"));
        QCOMPARE(leftOver(dir.path()), QStringList{name});
    }

    // The new file has the mode of the one it replaces; a read-only one the user lets be
    // replaced is writable only while the write runs, and a failed write leaves its mode.
    void keepsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("longName");
        QTest::addColumn<bool>("fails");
        for (bool longName : {false, true}) {
            const QString n = longName ? QStringLiteral(", longest name") : QString();
            QTest::newRow(qPrintable(QStringLiteral("0644") + n)) << 0644 << longName << false;
            QTest::newRow(qPrintable(QStringLiteral("0600") + n)) << 0600 << longName << false;
            QTest::newRow(qPrintable(QStringLiteral("0444") + n)) << 0444 << longName << false;
            QTest::newRow(qPrintable(QStringLiteral("0000") + n)) << 0000 << longName << false;
            QTest::newRow(qPrintable(QStringLiteral("0400, the write fails") + n)) << 0400 << longName << true;
        }
    }
    void keepsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, longName);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        const QString path = dir.filePath(longName ? QString(251, QLatin1Char('m')) + QStringLiteral(".yml")
                                                   : QStringLiteral("m.yml"));
        writeRaw(path, "old\n");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        FileWriter::TWriteOptions options;
        options.overwriteReadOnly = true;
        if (fails)
            FileWriter::SetDeviceFactoryForTests(
                [](const QString &p) { return std::unique_ptr<QSaveFile>(new fulldisk::FailingSaveFile(p, 0)); });
        bool thrown = false;
        try {
            FileWriter::WriteFile(path, "new\n", options);
        } catch (const TFileWriteError &) {
            thrown = true;
        }
        FileWriter::SetDeviceFactoryForTests(nullptr);
        QCOMPARE(thrown, fails);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(readAll(path), fails ? QByteArray("old\n") : QByteArray("new\n"));
    }

    // A new file takes the process's file mode mask, which the writer reads without changing it.
    void newFileTakesTheMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 022;
        QTest::newRow("027") << 027;
        QTest::newRow("077") << 077;
        QTest::newRow("000") << 000;
    }
    void newFileTakesTheMask()
    {
        QFETCH(int, mask);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.yml"));
        const mode_t before = ::umask(mode_t(mask));
        QCOMPARE(int(FileWriter::ProcessUmask()), mask);
        FileWriter::WriteFile(path, "new\n");
        const mode_t after = ::umask(before);
        QCOMPARE(int(after), mask);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0666 & ~mask);
        QCOMPARE(readAll(path), QByteArray("new\n"));
    }

    // A write that fails for good says so (another attempt would fail as well); one that may
    // pass when tried again does not.
    void lastingFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("lasting");
        QTest::newRow("full tmpfs") << "full" << true;
        QTest::newRow("read-only tmpfs") << "readonly" << true;
        QTest::newRow("missing folder") << "nofolder" << true;
        QTest::newRow("a folder in the file's place") << "folder" << true;
    }
    void lastingFailures()
    {
        QFETCH(QString, how);
        QFETCH(bool, lasting);
        QTemporaryDir dir;
        const QString mount = dir.filePath(QStringLiteral("disk"));
        QDir().mkpath(mount);
        QString path = mount + QStringLiteral("/m.yml");
        bool mounted = false;
        if (how == QLatin1String("full") || how == QLatin1String("readonly")) {
            const bool ro = how == QLatin1String("readonly");
            if (::mount("tmpfs", QFile::encodeName(mount).constData(), "tmpfs", ro ? MS_RDONLY : 0, "size=64k") != 0)
                QSKIP("cannot mount a tmpfs here");
            mounted = true;
            if (!ro) {
                const QByteArray filler = QFile::encodeName(mount + QStringLiteral("/.filler"));
                const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                QVERIFY(fd >= 0);
                const QByteArray block(4096, 'x');
                while (::write(fd, block.constData(), size_t(block.size())) > 0) {
                }
                while (::write(fd, "x", 1) > 0) {
                }
                ::close(fd);
            }
        } else if (how == QLatin1String("nofolder")) {
            path = dir.filePath(QStringLiteral("gone/m.yml"));
        } else {
            QDir().mkpath(path);
        }
        int err = 0;
        bool isLasting = false;
        try {
            FileWriter::WriteFile(path, pattern(200000));
        } catch (const TFileWriteError &e) {
            err = e.ErrorNumber();
            isLasting = e.Lasting();
        }
        if (mounted)
            ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
        QVERIFY2(err != 0, "the write did not fail, or failed without its system error");
        QCOMPARE(isLasting, lasting);
        // what another attempt may mend is not taken for lasting
        QVERIFY(!TFileWriteError(path, QStringLiteral("busy"), EBUSY).Lasting());
        QVERIFY(!TFileWriteError(path, QStringLiteral("unknown")).Lasting());
    }

    // After the rename the folder holding the file is synced too: the rename
    // is part of the folder, and a power cut before the folder reached the
    // disk would bring back the old file although the save said done.
    void syncsFileThenFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << QStringLiteral("m.yml") << false;
        QTest::newRow("replaces a file") << QStringLiteral("m.yml") << true;
        QTest::newRow("file in a subfolder") << QStringLiteral("sub/Matchsmith.ini") << true;
    }
    void syncsFileThenFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (existing)
            writeRaw(path, "old: text\n");
        QStringList synced; // what each synced descriptor stands for, in order
        FileWriter::SetSyncHookForTests([&synced](int fd) {
            synced << QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
            return ::fsync(fd);
        });
        const QString error = FileWriter::TryWriteFile(path, "a: b\n");
        FileWriter::SetSyncHookForTests(nullptr);
        QCOMPARE(error, QString());
        QCOMPARE(readAll(path), QByteArray("a: b\n"));
        const QString folder = QFileInfo(path).canonicalPath();
        QCOMPARE(synced.size(), 2);
        // First the data (the temporary file beside the target), then the folder.
        QCOMPARE(QFileInfo(synced.at(0)).absolutePath(), folder);
        QVERIFY2(synced.at(0) != folder, qPrintable(synced.join(QLatin1Char(','))));
        QCOMPARE(synced.at(1), folder);
    }

    // A folder that cannot be synced is a failed save, named as such; the
    // new content is in place (the rename was done), nothing else is left.
    void folderSyncFailureIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.yml"));
        writeRaw(path, "old: text\n");
        int calls = 0;
        FileWriter::SetSyncHookForTests([&calls](int fd) {
            if (++calls == 2) {
                errno = EIO;
                return -1;
            }
            return ::fsync(fd);
        });
        const QString error = FileWriter::TryWriteFile(path, "a: b\n");
        FileWriter::SetSyncHookForTests(nullptr);
        QCOMPARE(calls, 2);
        QVERIFY2(error.startsWith(QStringLiteral("Cannot write \"") + path + QStringLiteral("\": its folder could not be synced")),
                 qPrintable(error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(error));
        QCOMPARE(leftOver(dir.path()), QStringList{QStringLiteral("m.yml")});
    }

    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("missing parent folder") << "parent";
        QTest::newRow("below a file") << "underfile";
    }
    void refusesWhatIsNoFile()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("x.yml"));
        if (what == QLatin1String("folder"))
            QDir().mkpath(path);
        else if (what == QLatin1String("parent"))
            path = dir.filePath(QStringLiteral("none/x.yml"));
        else {
            writeRaw(dir.filePath(QStringLiteral("f")), "x");
            path = dir.filePath(QStringLiteral("f/x.yml"));
        }
        const QString error = FileWriter::TryWriteFile(path, "a: b\n");
        QVERIFY(error.startsWith(QStringLiteral("Cannot write \"") + QDir::toNativeSeparators(path) + QStringLiteral("\": ")));
        QVERIFY(error.size() > QStringLiteral("Cannot write \"\": ").size() + path.size());
        if (what == QLatin1String("folder"))
            QVERIFY(QFileInfo(path).isDir());
    }

    // A full disk: the error names the file and the reason, the old bytes stay,
    // and no temporary file is left behind.
    void fullDiskKeepsOldFile_data()
    {
        fulldisk::addRows();
    }
    void fullDiskKeepsOldFile()
    {
        FULLDISK_OPEN(disk, 8192);
        const QString path = disk.path(QStringLiteral("m.yml"));
        const QByteArray old = pattern(1363);
        writeRaw(path, old);
        disk.fill();
        bool thrown = false;
        try {
            FileWriter::WriteFile(path, pattern(12000));
        } catch (const TFileWriteError &e) {
            thrown = true;
            QCOMPARE(e.Path(), path);
            QVERIFY2(e.Reason().contains(QStringLiteral("No space left on device")), qPrintable(e.Reason()));
            QCOMPARE(e.Message(), QStringLiteral("Cannot write \"%1\": %2").arg(path, e.Reason()));
        }
        QVERIFY(thrown);
        QCOMPARE(readAll(path), old);
        QCOMPARE(leftOver(disk.folder()), QStringList{QStringLiteral("m.yml")});
        QVERIFY(!FileWriter::TryWriteFile(path, pattern(12000)).isEmpty());
        QCOMPARE(readAll(path), old);
    }

    // A file of several names (hard links): every name sees the new text, the file stays the
    // one file (same inode, same count of names, same mode), and nothing is left beside it.
    void keepsHardLinks_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::newRow("grows") << 2 << 1363 << 40000;
        QTest::newRow("shrinks") << 2 << 40000 << 1363;
        QTest::newRow("same size") << 2 << 5000 << 5000;
        QTest::newRow("emptied") << 2 << 5000 << 0;
        QTest::newRow("three names") << 3 << 700 << 9000;
    }
    void keepsHardLinks()
    {
        QFETCH(int, names);
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.yml"));
        writeRaw(a, pattern(oldSize));
        QVERIFY(::chmod(QFile::encodeName(a).constData(), 0640) == 0);
        QStringList all{a};
        for (int i = 1; i < names; ++i) {
            all << dir.filePath(QStringLiteral("link%1.yml").arg(i));
            QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(all.last()).constData()) == 0);
        }
        struct stat before {};
        QVERIFY(::stat(QFile::encodeName(a).constData(), &before) == 0);
        // written through each name in turn, a text of its own each time
        for (const QString &through : all) {
            const QByteArray text = (QFileInfo(through).fileName().toLatin1() + pattern(newSize)).left(newSize);
            QCOMPARE(FileWriter::TryWriteFile(through, text), QString());
            for (const QString &name : all)
                QCOMPARE(readAll(name), text);
        }
        struct stat after {};
        QVERIFY(::stat(QFile::encodeName(a).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, before.st_nlink);
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QStringList expected;
        for (const QString &name : all)
            expected << QFileInfo(name).fileName();
        expected.sort();
        QCOMPARE(leftOver(dir.path()), expected);
    }

    // A linked file whose owner may not write it, replaced as the user agreed: every name sees
    // the new text, and the file keeps its mode (the write bit only while it is written).
    void readOnlyLinkedFile()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.yml")), b = dir.filePath(QStringLiteral("b.yml"));
        writeRaw(a, "old: text\n");
        QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0);
        QVERIFY(::chmod(QFile::encodeName(a).constData(), 0444) == 0);
        FileWriter::TWriteOptions options;
        options.overwriteReadOnly = true;
        FileWriter::WriteFile(b, "new: text\n", options);
        QCOMPARE(readAll(a), QByteArray("new: text\n"));
        QCOMPARE(readAll(b), QByteArray("new: text\n"));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(a).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0444));
        QCOMPARE(st.st_nlink, nlink_t(2));
        QCOMPARE(leftOver(dir.path()), (QStringList{QStringLiteral("a.yml"), QStringLiteral("b.yml")}));
    }

    // The write in place of a linked file fails (its sync to the disk): the old text is written
    // back, every name sees it, the error says why, and no temporary file is left.
    void hardLinkFailureRestoresOldText()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.yml")), b = dir.filePath(QStringLiteral("b.yml"));
        const QByteArray old = pattern(3000);
        writeRaw(a, old);
        QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0);
        const QString canonical = QFileInfo(b).canonicalFilePath(); // the name the write opens
        int failed = 0;
        FileWriter::SetSyncHookForTests([&](int fd) {
            // the file's own descriptor, once its new text is in place
            if (failed == 0 && QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget() == canonical) {
                ++failed;
                errno = EIO;
                return -1;
            }
            return ::fsync(fd);
        });
        const QString error = FileWriter::TryWriteFile(b, pattern(9000).right(8000));
        FileWriter::SetSyncHookForTests(nullptr);
        QCOMPARE(failed, 1);
        QCOMPARE(error, QStringLiteral("Cannot write \"%1\": %2").arg(b, QString::fromLocal8Bit(std::strerror(EIO))));
        QCOMPARE(readAll(a), old);
        QCOMPARE(readAll(b), old);
        QCOMPARE(leftOver(dir.path()), (QStringList{QStringLiteral("a.yml"), QStringLiteral("b.yml")}));
    }

    // A linked file on a full disk: the old text stays under every name, nothing is left.
    void hardLinkOnFullDisk_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::newRow("grows") << 1363 << 12000;
        QTest::newRow("same size") << 6000 << 6000;
    }
    void hardLinkOnFullDisk()
    {
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        fulldisk::FullDisk disk(fulldisk::Kind::Tmpfs);
        if (!disk.ok())
            QSKIP(qPrintable(disk.why()));
        const QString a = disk.path(QStringLiteral("a.yml")), b = disk.path(QStringLiteral("b.yml"));
        const QByteArray old = pattern(oldSize);
        writeRaw(a, old);
        QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0);
        disk.fill();
        const QString error = FileWriter::TryWriteFile(a, pattern(newSize + 1).right(newSize));
        QVERIFY2(error.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(a)), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
        QCOMPARE(readAll(a), old);
        QCOMPARE(readAll(b), old);
        QCOMPARE(leftOver(disk.folder()), (QStringList{QStringLiteral("a.yml"), QStringLiteral("b.yml")}));
    }

    // A name that is not UTF-8 (in the file's name or its folder's) is written by its bytes: the
    // file itself gets the text, with its mode, and no file of another name is made.
    void writesNamesByTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("relative");
        QTest::addColumn<bool>("existing");
        QTest::newRow("Latin-1 name") << QByteArray("caf\xE9.yml") << true;
        QTest::newRow("new file") << QByteArray("new\xFF\xFE.yml") << false;
        QTest::newRow("folder not UTF-8") << QByteArray("d\xE9/x.yml") << true;
        QTest::newRow("cut sequence") << QByteArray("a\xC3.yml") << true;
    }
    void writesNamesByTheirBytes()
    {
        QFETCH(QByteArray, relative);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        const QByteArray native = root + '/' + relative;
        const QByteArray folder = native.left(native.lastIndexOf('/'));
        QVERIFY(::mkdir(folder.constData(), 0755) == 0 || errno == EEXIST);
        if (existing) {
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0604);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, "old\n", 4) == 4);
            ::close(fd);
            QVERIFY(::chmod(native.constData(), 0604) == 0);
        }
        const QString path = FilePaths::decodeName(native);
        QVERIFY(FilePaths::hasRawBytes(path));
        QCOMPARE(FileWriter::TryWriteFile(path, "matches: []\n"), QString());
        const int fd = ::open(native.constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        char buf[64] = {};
        const ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        QCOMPARE(QByteArray(buf, int(n)), QByteArray("matches: []\n"));
        struct stat st {};
        QVERIFY(::stat(native.constData(), &st) == 0);
        if (existing)
            QCOMPARE(st.st_mode & 07777, mode_t(0604));
        QCOMPARE(FilePaths::entryNames(FilePaths::decodeName(folder)), QStringList{FilePaths::decodeName(NameBytes(native))});
    }

    void settingsFileOnFullDisk_data()
    {
        fulldisk::addRows();
    }
    void settingsFileOnFullDisk()
    {
        FULLDISK_OPEN(disk);
        const QString path = disk.path(QStringLiteral("Matchsmith.ini"));
        const QByteArray old = "[ComponentProps]\nActiveFolder=/home/u/match\n";
        writeRaw(path, old);
        disk.fill();
        IniFile ini(path);
        ini.writeString(QStringLiteral("ComponentProps"), QStringLiteral("Big"), QString(20000, QLatin1Char('x')));
        QVERIFY(!ini.updateFile());
        QVERIFY2(ini.errorString().contains(QStringLiteral("No space left on device")), qPrintable(ini.errorString()));
        QCOMPARE(readAll(path), old);
        QCOMPARE(leftOver(disk.folder()), QStringList{QStringLiteral("Matchsmith.ini")});
    }

    void zipRoundTrip()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("match"));
        QDir().mkpath(base + QStringLiteral("/sub"));
        writeRaw(base + QStringLiteral("/a.yml"), "matches:\n  - trigger: a\n");
        writeRaw(base + QStringLiteral("/sub/b.yml"), pattern(3000));
        writeRaw(base + QStringLiteral("/c.txt"), "not taken");
        const QString archive = dir.filePath(QStringLiteral("backup.zip"));
        {
            Zipper z;
            z.setFileName(archive);
            z.setBaseDirectory(base);
            z.setStoreOptions(Zipper::StoreOptions::Recurse);
            z.open();
            QCOMPARE(z.addFiles(QStringLiteral("*.yml")), 2);
            z.setComment(QStringLiteral("backup"));
            z.close();
        }
        QByteArray text;
        QCOMPARE(zipMembers(archive, QStringLiteral("sub/b.yml"), &text),
                 (QStringList{QStringLiteral("a.yml"), QStringLiteral("sub/b.yml")}));
        QCOMPARE(text, pattern(3000));
        // An existing archive is added to.
        writeRaw(base + QStringLiteral("/d.yml"), "d: 1\n");
        {
            Zipper z;
            z.setFileName(archive);
            z.setBaseDirectory(base);
            z.open();
            QCOMPARE(z.addFiles(QStringLiteral("d.yml")), 1);
            z.close();
        }
        QCOMPARE(zipMembers(archive),
                 (QStringList{QStringLiteral("a.yml"), QStringLiteral("d.yml"), QStringLiteral("sub/b.yml")}));
        // Nothing added to a new archive: no file at all.
        const QString none = dir.filePath(QStringLiteral("none.zip"));
        {
            Zipper z;
            z.setFileName(none);
            z.setBaseDirectory(base);
            z.open();
            QCOMPARE(z.addFiles(QStringLiteral("*.none")), 0);
            z.close();
        }
        QVERIFY(!QFileInfo::exists(none));
        // Not a zip archive: refused, left as it is.
        const QString bad = dir.filePath(QStringLiteral("bad.zip"));
        writeRaw(bad, "plain text");
        Zipper z;
        z.setFileName(bad);
        QVERIFY_THROWS_EXCEPTION(ZipError, z.open());
        QCOMPARE(readAll(bad), QByteArray("plain text"));
    }

    void zipOnFullDisk_data()
    {
        fulldisk::addRows();
    }
    void zipOnFullDisk()
    {
        FULLDISK_OPEN(disk, 100);
        QTemporaryDir src;
        writeRaw(src.filePath(QStringLiteral("a.yml")), "a: 1\n");
        writeRaw(src.filePath(QStringLiteral("b.yml")), pattern(30000));
        const QString archive = disk.path(QStringLiteral("backup.zip"));
        {
            Zipper z;
            z.setFileName(archive);
            z.setBaseDirectory(src.path());
            z.open();
            QCOMPARE(z.addFiles(QStringLiteral("a.yml")), 1);
            z.close();
        }
        const QByteArray old = readAll(archive);
        QCOMPARE(zipMembers(archive), QStringList{QStringLiteral("a.yml")});
        disk.fill();
        Zipper z;
        z.setFileName(archive);
        z.setBaseDirectory(src.path());
        z.open();
        QCOMPARE(z.addFiles(QStringLiteral("b.yml")), 1);
        try {
            z.close();
            QFAIL("a zip archive written on a full disk was reported as written");
        } catch (const ZipError &e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.startsWith(QStringLiteral("Cannot write zip archive")), qPrintable(what));
            QVERIFY2(what.contains(QStringLiteral("No space left on device")), qPrintable(what));
        }
        QCOMPARE(readAll(archive), old);
        QCOMPARE(leftOver(disk.folder()), QStringList{QStringLiteral("backup.zip")});
    }
};

QTEST_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
