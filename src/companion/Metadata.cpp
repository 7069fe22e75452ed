#include "Metadata.h"
#include "FilePaths.h"

#include "FileWriter.h"
#include "ReadableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace metadata {

namespace {

QString namePart(const QString &name)
{
    return QFileInfo(name).fileName();
}

QString folderWithoutSeparator(const QString &folder)
{
    QString f = QDir::cleanPath(folder);
    return f;
}

} // namespace

QString PathInFolder(const QString &folder)
{
    return QDir(folder).filePath(FileName);
}

bool SameListedName(const QString &a, const QString &b)
{
    return QString::compare(namePart(a), namePart(b), Qt::CaseInsensitive) == 0;
}

QString ListedKey(const QString &name)
{
    return namePart(name).toCaseFolded();
}

QSet<QString> ListedKeys(const QStringList &names)
{
    QSet<QString> keys;
    keys.reserve(names.size());
    for (const QString &n : names)
        keys.insert(ListedKey(n));
    return keys;
}

QString Refusal(const QString &metaPath)
{
    return ReadableFile::ownFileRefusal(metaPath, MaxBytes);
}

QStringList ReadFiles(const QString &metaPath)
{
    QStringList result;
    QFile file;
    QString why;
    if (!ReadableFile::openOwnFile(file, metaPath, MaxBytes, &why)) {
        if (why.isEmpty())
            return result; // no metadata file
        throw InvalidMetadata(QStringLiteral("Cannot read %1: %2").arg(FilePaths::displayPath(metaPath), why).toStdString());
    }
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw InvalidMetadata(QStringLiteral("Cannot read %1: %2")
                                  .arg(FilePaths::displayPath(metaPath), file.errorString())
                                  .toStdString());
    if (bytes.size() > MaxBytes) // grown since it was looked at
        throw InvalidMetadata(QStringLiteral("Cannot read %1: It is above the limit of %2")
                                  .arg(FilePaths::displayPath(metaPath), ReadableFile::sizeText(MaxBytes))
                                  .toStdString());
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception &e) {
        throw InvalidMetadata(QStringLiteral("%1 is not valid JSON: %2")
                                  .arg(FilePaths::displayPath(metaPath), QString::fromUtf8(e.what()))
                                  .toStdString());
    }
    if (!doc.is_object())
        return result;
    const auto it = doc.find("files");
    if (it == doc.end() || !it->is_array())
        return result;
    for (const auto &element : *it) {
        if (element.is_string())
            result << QString::fromStdString(element.get<std::string>());
    }
    return result;
}

QStringList ReadFilesLenient(const QString &metaPath, bool *invalid)
{
    if (invalid)
        *invalid = false;
    try {
        return ReadFiles(metaPath);
    } catch (const InvalidMetadata &) {
        if (invalid)
            *invalid = true;
        return {};
    }
}

QByteArray BuildText(const QStringList &names, const QString &folder)
{
    const QString dir = folderWithoutSeparator(folder);
    QStringList kept;
    QSet<QString> seen;
    const QDir d(dir);
    for (const QString &name : names) {
        const QString part = namePart(name);
        if (part.isEmpty() || seen.contains(part.toCaseFolded()) || !QFileInfo::exists(d.filePath(part)))
            continue;
        seen.insert(part.toCaseFolded());
        kept << part;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });

    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["warning"] = WarningText;
    doc["content"] = ContentText;
    doc["path"] = QDir::toNativeSeparators(dir).toStdString();
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const QString &k : kept)
        files.push_back(k.toStdString());
    doc["files"] = files;
    return QByteArray::fromStdString(doc.dump(2));
}

void WriteFiles(const QStringList &names, const QString &metaPath)
{
    const QString folder = QFileInfo(metaPath).absolutePath();
    // Written only as a plain file of its folder: a link of its name is not written through.
    if (const QString why = Refusal(metaPath); !why.isEmpty())
        throw WriteError(TFileWriteError(metaPath, why).what());
    const QByteArray text = BuildText(names, folder);
    try {
        FileWriter::WriteFile(metaPath, text);
    } catch (const TFileWriteError &e) {
        throw WriteError(e.what());
    }
}

bool RemoveName(const QString &name, const QString &metaPath)
{
    const QStringList names = ReadFiles(metaPath);
    QStringList rest;
    for (const QString &n : names) {
        if (!SameListedName(n, name))
            rest << n;
    }
    if (rest.size() == names.size())
        return false;
    WriteFiles(rest, metaPath);
    return true;
}

bool RenameName(const QString &oldName, const QString &newName, const QString &metaPath)
{
    QStringList names = ReadFiles(metaPath);
    for (QString &n : names) {
        if (SameListedName(n, oldName)) {
            n = namePart(newName);
            WriteFiles(names, metaPath);
            return true;
        }
    }
    return false;
}

bool AddName(const QString &name, const QString &metaPath)
{
    // A metadata file that is not valid JSON raises and stays as it is: replacing it by a list
    // of only this name would turn every other Matchdash file of the folder into a foreign one.
    QStringList names = ReadFiles(metaPath);
    for (const QString &n : names) {
        if (SameListedName(n, name))
            return false;
    }
    names << namePart(name);
    WriteFiles(names, metaPath);
    return true;
}

bool IsListed(const QString &path)
{
    try {
        const QFileInfo info(path);
        const QStringList names = ReadFiles(PathInFolder(info.absolutePath()));
        const QString key = ListedKey(info.fileName());
        return std::any_of(names.cbegin(), names.cend(), [&](const QString &n) { return ListedKey(n) == key; });
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace metadata
