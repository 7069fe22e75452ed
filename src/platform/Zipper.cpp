#include "Zipper.h"

#include "FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// The files under folder that match the mask, as paths relative to base.
void collect(const QDir &base, const QString &folder, const QString &mask, bool recurse, const QString &skip,
             QStringList &out)
{
    const QDir dir(folder);
    // Without QDir::Hidden, names starting with "." are left out; without
    // QDir::System, so are sockets, pipes and devices.
    const QFileInfoList files = dir.entryInfoList({mask}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files)
        if (fi.isFile() && fi.absoluteFilePath() != skip)
            out.append(base.relativeFilePath(fi.absoluteFilePath()));
    if (!recurse)
        return;
    // Linked folders are not followed: a link back up would never end.
    const QFileInfoList dirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : dirs)
        collect(base, fi.absoluteFilePath(), mask, recurse, skip, out);
}

} // namespace

Zipper::~Zipper()
{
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
    throw ZipError(what.toStdString());
}

void Zipper::open(OpenMode mode)
{
    discard();
    if (m_fileName.isEmpty())
        fail(QStringLiteral("No zip archive name given"));
    // libzip works on a copy in memory; close() writes the whole archive
    // through the one file writer, so a full disk never leaves a cut archive.
    QByteArray existing;
    const QFileInfo fi(m_fileName);
    const QFileInfo parent(fi.absolutePath());
    if (parent.exists() && !parent.isDir())
        fail(QStringLiteral("Cannot open zip archive \"%1\": \"%2\" is not a folder")
                 .arg(native(m_fileName), native(parent.filePath())));
    // Replace reads nothing: the old archive stays on disk until close() has
    // written the new one whole.
    if (fi.exists() && (mode == OpenMode::Add || !fi.isFile())) {
        QFile f(m_fileName);
        if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Cannot open zip archive \"%1\": %2")
                     .arg(native(m_fileName), fi.isFile() ? f.errorString() : QStringLiteral("it is not a file")));
        existing = f.readAll();
        if (f.error() != QFileDevice::NoError)
            fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), f.errorString()));
    }
    m_existed = fi.exists();
    zip_error_t error;
    zip_error_init(&error);
    // libzip copies nothing: the buffer must outlive the source, so hand it
    // a copy it frees itself.
    void *data = nullptr;
    if (!existing.isEmpty()) {
        data = std::malloc(size_t(existing.size()));
        if (!data)
            fail(QStringLiteral("Cannot open zip archive \"%1\": out of memory").arg(native(m_fileName)));
        std::memcpy(data, existing.constData(), size_t(existing.size()));
    }
    m_source = zip_source_buffer_create(data, zip_uint64_t(existing.size()), 1, &error);
    if (!m_source) {
        std::free(data);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    m_archive = zip_open_from_source(m_source, ZIP_CREATE, &error);
    if (!m_archive) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(m_source);
        m_source = nullptr;
        fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    zip_error_fini(&error);
    // The source outlives the archive: close() reads the result from it.
    zip_source_keep(m_source);
}

int Zipper::addFiles(const QString &mask)
{
    if (!m_archive)
        fail(QStringLiteral("The zip archive is not open"));
    const QFileInfo baseInfo(m_baseDirectory);
    if (m_baseDirectory.isEmpty() || !baseInfo.isDir())
        fail(QStringLiteral("Cannot add files to zip archive \"%1\": folder \"%2\" does not exist")
                 .arg(native(m_fileName), native(m_baseDirectory)));
    const QDir base(baseInfo.absoluteFilePath());
    QStringList names;
    collect(base, base.absolutePath(), mask, m_storeOptions == StoreOptions::Recurse,
            QFileInfo(m_fileName).absoluteFilePath(), names);
    for (const QString &name : names) {
        const QString path = base.absoluteFilePath(name);
        zip_source_t *src = zip_source_file(m_archive, QFile::encodeName(path).constData(), 0, 0);
        if (!src)
            fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3")
                     .arg(native(path), native(m_fileName), QString::fromUtf8(zip_strerror(m_archive))));
        const QByteArray member = name.toUtf8();
        if (zip_file_add(m_archive, member.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            const QString why = QString::fromUtf8(zip_strerror(m_archive));
            zip_source_free(src);
            fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3").arg(native(path), native(m_fileName), why));
        }
    }
    return int(names.size());
}

void Zipper::setComment(const QString &comment)
{
    if (!m_archive)
        fail(QStringLiteral("The zip archive is not open"));
    const QByteArray bytes = comment.toUtf8();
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
    if (zip_close(m_archive) < 0) {
        const QString why = QString::fromUtf8(zip_strerror(m_archive));
        discard();
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    m_archive = nullptr;
    QByteArray bytes;
    QString why;
    // The new archive, read back from memory (none when libzip removed an
    // archive without members).
    if (!zip_source_is_deleted(m_source)) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(m_source, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(m_source) < 0) {
            why = QString::fromUtf8(zip_error_strerror(zip_source_error(m_source)));
        } else {
            bytes.resize(qsizetype(st.size));
            zip_uint64_t done = 0;
            while (done < st.size) {
                const zip_int64_t n = zip_source_read(m_source, bytes.data() + done, st.size - done);
                if (n <= 0)
                    break;
                done += zip_uint64_t(n);
            }
            if (done != st.size)
                why = QStringLiteral("the archive could not be read back");
            zip_source_close(m_source);
        }
    }
    zip_source_free(m_source);
    m_source = nullptr;
    if (!why.isEmpty())
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    // An archive without members is not written (and one that is there is
    // removed), as libzip does with a file of its own.
    if (bytes.isEmpty()) {
        if (m_existed && !QFile::remove(m_fileName))
            fail(QStringLiteral("Cannot remove empty zip archive \"%1\"").arg(native(m_fileName)));
        return;
    }
    try {
        FileWriter::WriteFile(m_fileName, bytes);
    } catch (const TFileWriteError &e) {
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), e.Reason()));
    }
}

void Zipper::discard()
{
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
    if (m_source) {
        zip_source_free(m_source);
        m_source = nullptr;
    }
}
