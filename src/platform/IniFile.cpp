#include "IniFile.h"

#include "Dialogs.h"
#include "FilePaths.h"
#include "FileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <SimpleIni.h>

#include <algorithm>
#include <string>

struct IniData : CSimpleIniA
{
};

namespace {

std::string u8(const QString &s)
{
    return s.toStdString();
}

QString fromU8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A value that is an integer in full, after surrounding blanks.
bool parseInt(const QString &text, int &out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName), m_ini(std::make_unique<IniData>())
{
    m_ini->SetUnicode(true);
    m_ini->SetMultiKey(false);
    m_ini->SetSpaces(false);
    // A value holding a line break (a folder name may) is written in the
    // multi-line form, so it cannot spill over into keys or sections.
    m_ini->SetMultiLine(true);

    QFile f(fileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_loadOk = false;
        m_error = f.errorString();
        return;
    }
    const QByteArray data = f.readAll();
    if (data.isEmpty())
        return;
    if (m_ini->LoadData(data.constData(), size_t(data.size())) < 0) {
        m_loadOk = false;
        m_error = QStringLiteral("The settings file could not be parsed");
        m_ini->Reset();
    }
}

IniFile::~IniFile() = default;

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const std::string s = u8(section), k = u8(key);
    const char *v = m_ini->GetValue(s.c_str(), k.c_str(), nullptr);
    return v ? QString::fromUtf8(v) : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    if (!parseInt(readString(section, key), v))
        return def;
    return v;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString v = readString(section, key).trimmed();
    if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &def) const
{
    const QDate d = QDate::fromString(readString(section, key).trimmed(), Qt::ISODate);
    return d.isValid() ? d : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const std::string s = u8(section), k = u8(key), v = u8(value);
    m_ini->SetValue(s.c_str(), k.c_str(), v.c_str());
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    writeString(section, key, value.toString(Qt::ISODate));
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const std::string s = u8(section), k = u8(key);
    return m_ini->GetValue(s.c_str(), k.c_str(), nullptr) != nullptr;
}

bool IniFile::sectionExists(const QString &section) const
{
    const std::string s = u8(section);
    return m_ini->GetSection(s.c_str()) != nullptr;
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    const std::string s = u8(section);
    CSimpleIniA::TNamesDepend keys;
    m_ini->GetAllKeys(s.c_str(), keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto &e : keys)
        out << fromU8(e.pItem);
    return out;
}

QStringList IniFile::sections() const
{
    CSimpleIniA::TNamesDepend names;
    m_ini->GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto &e : names)
        out << fromU8(e.pItem);
    return out;
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    const std::string s = u8(section), k = u8(key);
    return m_ini->Delete(s.c_str(), k.c_str(), false);
}

bool IniFile::eraseSection(const QString &section)
{
    const std::string s = u8(section);
    return m_ini->Delete(s.c_str(), nullptr);
}

QByteArray IniFile::toUtf8() const
{
    std::string out;
    m_ini->Save(out, false);
    return QByteArray::fromStdString(out);
}

bool IniFile::updateFile()
{
    m_error.clear();
    if (!m_loadOk) {
        // What is in memory lacks the file's content: writing would lose it.
        m_error = QStringLiteral("The settings file %1 could not be read, so it is not overwritten").arg(m_fileName);
        return false;
    }
    std::string out;
    if (m_ini->Save(out, true) < 0) {
        m_error = QStringLiteral("The settings could not be written out");
        return false;
    }
    const QFileInfo fi(m_fileName);
    if (!QDir().mkpath(fi.absolutePath())) {
        m_error = QStringLiteral("Cannot create the folder %1").arg(fi.absolutePath());
        return false;
    }
    const QString error = FileWriter::TryWriteFile(m_fileName, QByteArray(out.data(), qsizetype(out.size())));
    if (!error.isEmpty()) {
        m_error = error;
        return false;
    }
    return true;
}

QString IniFile::settingsFilePathFor(const QString &exeFolder, const QString &program)
{
    const QString name = program + QStringLiteral(".ini");
    // A probe of a unique name: two programs starting side by side in one
    // folder must not take each other's probe for a sign of a locked folder.
    bool writable = false;
    if (!exeFolder.isEmpty() && QFileInfo(exeFolder).isDir()) {
        QTemporaryFile probe(QDir(exeFolder).filePath(QStringLiteral(".settings-probe-XXXXXX")));
        writable = probe.open();
    }
    if (writable)
        return QDir(exeFolder).filePath(name);
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(program + QLatin1Char('/') + name);
}

QString IniFile::settingsFilePath(const QString &program)
{
    QString name = program;
    if (name.isEmpty()) {
        const QString exe = QCoreApplication::applicationFilePath();
        name = QFileInfo(exe.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()
                                       : exe)
                   .completeBaseName();
    }
    return settingsFilePathFor(FilePaths::executableFolder(), name);
}

namespace Ini {

QString readString(const QString &file, const QString &section, const QString &key, const QString &def)
{
    return IniFile(file).readString(section, key, def);
}

int readInteger(const QString &file, const QString &section, const QString &key, int def)
{
    return IniFile(file).readInteger(section, key, def);
}

bool readBool(const QString &file, const QString &section, const QString &key, bool def)
{
    return IniFile(file).readBool(section, key, def);
}

QDate readDate(const QString &file, const QString &section, const QString &key, const QDate &def)
{
    return IniFile(file).readDate(section, key, def);
}

bool valueExists(const QString &file, const QString &section, const QString &key)
{
    return IniFile(file).valueExists(section, key);
}

bool sectionExists(const QString &file, const QString &section)
{
    return IniFile(file).sectionExists(section);
}

QStringList sectionKeys(const QString &file, const QString &section)
{
    return IniFile(file).sectionKeys(section);
}

namespace {
template <typename F>
bool change(const QString &file, F f, QString *error)
{
    IniFile ini(file);
    if (ini.loadOk())
        f(ini);
    // A file that could not be read is refused here, never overwritten.
    const bool ok = ini.updateFile();
    if (error)
        *error = ini.errorString();
    return ok;
}
} // namespace

bool writeString(const QString &file, const QString &section, const QString &key, const QString &value, QString *error)
{
    return change(file, [&](IniFile &i) { i.writeString(section, key, value); }, error);
}

bool writeInteger(const QString &file, const QString &section, const QString &key, int value, QString *error)
{
    return change(file, [&](IniFile &i) { i.writeInteger(section, key, value); }, error);
}

bool writeBool(const QString &file, const QString &section, const QString &key, bool value, QString *error)
{
    return change(file, [&](IniFile &i) { i.writeBool(section, key, value); }, error);
}

bool writeDate(const QString &file, const QString &section, const QString &key, const QDate &value, QString *error)
{
    return change(file, [&](IniFile &i) { i.writeDate(section, key, value); }, error);
}

bool deleteKey(const QString &file, const QString &section, const QString &key, QString *error)
{
    return change(file, [&](IniFile &i) { i.deleteKey(section, key); }, error);
}

bool eraseSection(const QString &file, const QString &section, QString *error)
{
    return change(file, [&](IniFile &i) { i.eraseSection(section); }, error);
}

} // namespace Ini

bool UpdateSettingsFile(IniFile &ini, const QString &caption)
{
    if (ini.updateFile())
        return true;
    TellSettingsUnwritten(caption, ini.fileName(), ini.errorString());
    return false;
}

void TellSettingsUnwritten(const QString &caption, const QString &fileName, const QString &reason)
{
    Dialogs::messageBox(caption,
                        QStringLiteral("The settings could not be written to ") + QDir::toNativeSeparators(fileName)
                            + QStringLiteral("\r\n") + reason,
                        Dialogs::Kind::Error, Dialogs::Buttons::OK);
}
