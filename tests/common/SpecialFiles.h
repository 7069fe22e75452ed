// Files that are no plain text files, made in a test's temporary folder: a named pipe (FIFO), a
// socket, a sparse file of any size (it takes no disk), and the watch that tells whether the
// code under test opened a FIFO for reading (and frees it if it did, so that a fault shows as a
// failed check instead of a test that never ends).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace specialfiles {

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// A socket bound to path; the socket itself is closed again (its entry stays).
inline bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    if (size_t(name.size()) >= sizeof(addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// A file of size bytes that are all zero, with head written at its start; sparse, so that even
// gigabytes take no disk.
inline bool makeSparse(const QString &path, qint64 size, const QByteArray &head = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!head.isEmpty() && f.write(head) != head.size())
        return false;
    return f.resize(size);
}

// Watches a FIFO from a thread of its own: whenever a reader holds it open (a reader that opened
// it waits there for a writer), the watch opens it for writing and closes it at once, which ends
// the reader's wait with an empty read. readerSeen() says whether that ever happened.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_seen = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;
    bool readerSeen() const { return m_seen; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    std::thread m_thread;
};

// Whether this build's memory use is the program's own: the address sanitizer gives every
// allocation red zones and holds freed memory back, so a bound that is a few times the input
// measures the sanitizer there (a bound far above the input, as for a refused file, still holds).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MemoryAsBuilt = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool MemoryAsBuilt = false;
#else
inline constexpr bool MemoryAsBuilt = true;
#endif
#else
inline constexpr bool MemoryAsBuilt = true;
#endif

// The growth of this process's peak resident memory over a piece of work: the peak is set back
// to the present size first (Linux's clear_refs), so that an earlier peak hides nothing. -1 when
// the system does not tell.
class PeakGrowth
{
public:
    PeakGrowth()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_ok = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_start = field("VmRSS:");
    }
    // This process's resident memory now, in kilobytes (-1 when the system does not tell).
    static qint64 resident() { return field("VmRSS:"); }
    // Kilobytes over the resident size at the start.
    qint64 kilobytes() const
    {
        const qint64 peak = field("VmHWM:");
        return m_ok && peak >= 0 && m_start >= 0 ? peak - m_start : -1;
    }

private:
    static qint64 field(const char *name)
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    bool m_ok = false;
    qint64 m_start = -1;
};

} // namespace specialfiles
