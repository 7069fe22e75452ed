// A small tmpfs mounted on a folder for the length of a test, so that a test can unmount the file
// system under a program's feet. Mounting needs root (CI runs as root); mounted() says whether it
// worked, and the tests skip without it.
#pragma once

#include <QFile>
#include <QString>

#include <sys/mount.h>

class TmpfsMount
{
public:
    explicit TmpfsMount(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~TmpfsMount() { unmount(); }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    // Unmounts it (not lazily: the file system goes at once); true when it went.
    bool unmount()
    {
        if (m_mounted && ::umount2(m_folder.constData(), 0) == 0)
            m_mounted = false;
        return !m_mounted;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
