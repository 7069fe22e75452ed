// Full disks for the tests of every writer: a small tmpfs filled to its last
// page (where this machine lets the test mount one), or an injected device
// whose writes fail the way a full disk's do. Both leave a folder to put the
// file in; fill() then takes the space that is left.
#pragma once

#include "FileWriter.h"
#include "Zipper.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <sys/mount.h>
#include <unistd.h>

namespace fulldisk {

enum class Kind { Tmpfs, Device };

// A QSaveFile that takes `room` bytes and then fails as a full disk does.
class FailingSaveFile : public QSaveFile
{
public:
    FailingSaveFile(const QString &path, qint64 room) : QSaveFile(path), m_room(room) {}

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = QSaveFile::writeData(data, qMin(len, m_room));
        if (n > 0)
            m_room -= n;
        return n;
    }

private:
    qint64 m_room;
};

// A folder on a full disk of the kind asked for. ok() is false (with why())
// when a tmpfs cannot be mounted here; the test then skips that row.
class FullDisk
{
public:
    explicit FullDisk(Kind kind, qint64 deviceRoom = 0) : m_kind(kind)
    {
        m_folder = m_tmp.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_folder);
        if (kind == Kind::Tmpfs) {
            if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=64k") != 0) {
                m_why = QStringLiteral("cannot mount a tmpfs here (%1): the injected device stands for it")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
                return;
            }
            m_mounted = true;
        }
        m_ok = true;
        m_room = deviceRoom;
    }
    ~FullDisk()
    {
        if (m_kind == Kind::Device) {
            FileWriter::SetDeviceFactoryForTests(nullptr);
            Zipper::SetWriteHookForTests(nullptr);
        }
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ok() const { return m_ok; }
    QString why() const { return m_why; }
    QString folder() const { return m_folder; }
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // From now on the disk is full: the tmpfs has no page left, or every
    // save goes through a device that fails after its room.
    void fill()
    {
        if (m_kind == Kind::Device) {
            const qint64 room = m_room;
            FileWriter::SetDeviceFactoryForTests([room](const QString &p) {
                return std::unique_ptr<QSaveFile>(new FailingSaveFile(p, room));
            });
            // A zip archive is written as it goes, by a writer of its own.
            Zipper::SetWriteHookForTests([room](qint64 written) { return written >= room ? ENOSPC : 0; });
            return;
        }
        const QByteArray filler = QFile::encodeName(path(QStringLiteral(".filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY2(fd >= 0, "the filler cannot be created");
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last partial page, byte by byte.
        while (::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }

    // Room again after fill(): the device writes as a disk with room does,
    // or the tmpfs's filler is gone. False when the filler cannot be removed.
    bool makeRoom()
    {
        if (m_kind == Kind::Device) {
            FileWriter::SetDeviceFactoryForTests(nullptr);
            Zipper::SetWriteHookForTests(nullptr);
            return true;
        }
        return QFile::remove(path(QStringLiteral(".filler")));
    }

private:
    Kind m_kind;
    QTemporaryDir m_tmp;
    QString m_folder;
    QString m_why;
    bool m_ok = false;
    bool m_mounted = false;
    qint64 m_room = 0;
};

// The rows of a full-disk table: each writer (a "writer" column, when given)
// on each kind of full disk.
inline void addRows(const QStringList &writers = {})
{
    QTest::addColumn<int>("kind");
    if (writers.isEmpty()) {
        QTest::newRow("tmpfs") << int(Kind::Tmpfs);
        QTest::newRow("injected device") << int(Kind::Device);
        return;
    }
    QTest::addColumn<QString>("writer");
    for (const QString &w : writers) {
        QTest::newRow(qPrintable(w + QStringLiteral(", tmpfs"))) << int(Kind::Tmpfs) << w;
        QTest::newRow(qPrintable(w + QStringLiteral(", injected device"))) << int(Kind::Device) << w;
    }
}

// The rows of a table over what a close finds after a failed write: the disk
// has room again, or is still full; each on each kind of full disk.
inline void addCloseRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fullAtClose");
    for (const auto &[name, kind] : {std::pair{"tmpfs", Kind::Tmpfs}, std::pair{"injected device", Kind::Device}}) {
        QTest::newRow(qPrintable(QStringLiteral("room again at close, %1").arg(QLatin1String(name)))) << int(kind) << false;
        QTest::newRow(qPrintable(QStringLiteral("still full at close, %1").arg(QLatin1String(name)))) << int(kind) << true;
    }
}

} // namespace fulldisk

// Opens the full disk of the current row, or skips a tmpfs row that this
// machine cannot mount.
#define FULLDISK_OPEN(var, ...)                                                                                        \
    QFETCH(int, kind);                                                                                                 \
    fulldisk::FullDisk var{fulldisk::Kind(kind), ##__VA_ARGS__};                                                       \
    if (!var.ok())                                                                                                     \
        QSKIP(qPrintable(var.why()));
