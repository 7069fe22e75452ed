#include "Zipper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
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

void Zipper::open()
{
    discard();
    if (m_fileName.isEmpty())
        fail(QStringLiteral("No zip archive name given"));
    int code = 0;
    m_archive = zip_open(QFile::encodeName(m_fileName).constData(), ZIP_CREATE, &code);
    if (!m_archive)
        fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), zipErrorText(code)));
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
        zip_discard(m_archive);
        m_archive = nullptr;
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    m_archive = nullptr;
}

void Zipper::discard()
{
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
}
