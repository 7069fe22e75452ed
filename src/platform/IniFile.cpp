/*
 * Reads and writes INI-style settings files through SimpleIni, with changes that survive a failed
 * write. An IniFile loads and checks the file's bytes, keeps them in memory, and records each
 * write, key deletion and section erase as a Change. updateFile() writes the whole content back.
 * When that fails, the recorded changes go into a process-wide store keyed by absolute path, and
 * every IniFile later opened on that path applies them again until a write succeeds. The Ini
 * functions open, change and write a file in one call, and UpdateSettingsFile() tells the user
 * which keys were not kept.
 */
#include "IniFile.h"

#include "Dialogs.h"
#include "FilePaths.h"
#include "FileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <SimpleIni.h>

#include <algorithm>
#include <string>

// Adds nothing to CSimpleIniA; the object is held through m_ini.
struct IniData : CSimpleIniA
{
};

namespace {

// QString::toStdString yields UTF-8, which SimpleIni expects once setUp() has switched it to
// Unicode mode.
std::string u8(const QString &s)
{
    return s.toStdString();
}

// A null pointer, as SimpleIni returns for a missing item, gives a null QString.
QString fromU8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A value that is an integer in full, after surrounding blanks.
bool parseInt(const QString &text, int &out)
{
    // Base 10 only, and the whole trimmed text must be the number: " 42 " gives 42, while "42px",
    // "0x10" and "" fail and leave out unchanged.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

// Every SimpleIni object here, including the disk copy built by unsavedKeys(), gets the same setup
// so that it parses and writes alike. MultiKey off means a second SetValue replaces a key's value
// instead of adding another; spaces off writes "key=value" with nothing around the equals sign.
void setUp(CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetSpaces(false);
    // A value holding a line break (a folder name may) is written in the
    // multi-line form, so it cannot spill over into keys or sections.
    ini.SetMultiLine(true);
}

// The changes of each file whose write failed, by absolute path, in order.
QMutex g_pendingLock;
// Guarded by g_pendingLock. Each list holds the failed changes of one file, oldest first.
QHash<QString, QList<IniFile::Change>> g_pending;
// Incremented under the lock for each change put into g_pending, so a seq picks out one stored
// change across all IniFile objects.
quint64 g_pendingSeq = 0;

QString pendingKey(const QString &fileName)
{
    // Relative and absolute spellings of one file share one entry.
    return QFileInfo(fileName).absoluteFilePath();
}

QList<IniFile::Change> pendingOf(const QString &fileName)
{
    QMutexLocker lock(&g_pendingLock);
    return g_pending.value(pendingKey(fileName));
}

// Reads a settings file's bytes: "" when it was read (or does not exist), else
// what is wrong with it.
QString readSettingsBytes(const QString &fileName, QByteArray &data)
{
    // A missing file yields no problem and empty data, so it loads as empty settings and can still
    // be written.
    data.clear();
    const QFileInfo fi(fileName);
    if (!fi.exists())
        return QString();
    if (fi.isDir())
        return QStringLiteral("it is a folder, not a file");
    if (!fi.isFile())
        return QStringLiteral("it is not a regular file");
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(f.errorString());
    data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("it cannot be read (%1)").arg(f.errorString());
    return IniFile::textProblem(data);
}

QString shortLine(const QByteArray &line)
{
    // Lines longer than 60 characters are cut to 57 plus "...": an 80-character line shows as
    // exactly 60.
    QString t = QString::fromUtf8(line.trimmed());
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return t;
}

} // namespace

QString IniFile::textProblem(const QByteArray &data)
{
    QByteArray text = data;
    // A UTF-8 byte order mark is dropped before the check, so it is neither counted as binary nor
    // as a broken line.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QByteArray endOfValue; // the closing tag of a multi-line value being read
    const QList<QByteArray> lines = text.split('\n');
    // Stateless: each line is decoded on its own; the first error ends the check.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i + 1);
        // Lines are split on LF, and a trailing CR is removed, so CRLF files check the same as LF
        // files.
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        for (const char c : std::as_const(line)) {
            const unsigned char u = static_cast<unsigned char>(c);
            // Tab is the only control byte allowed; DEL also counts as binary. This check and the
            // UTF-8 one run on every line, including lines inside a multi-line value.
            if ((u < 0x20 && u != '\t') || u == 0x7F)
                return QStringLiteral("line %1 holds binary bytes, not text").arg(lineNo);
        }
        // The decoder decodes when its result is taken as a text.
        const QString decoded = utf8(line);
        Q_UNUSED(decoded)
        if (utf8.hasError())
            return QStringLiteral("line %1 holds bytes that are not UTF-8 text").arg(lineNo);
        // Inside a multi-line value, every line is content until one that, trimmed, equals the
        // closing tag. No section or key rules apply to those lines.
        const QByteArray trimmed = line.trimmed();
        if (!endOfValue.isEmpty()) {
            if (trimmed == endOfValue)
                endOfValue.clear();
            continue;
        }
        // "[abc" (no closing bracket) and "[ ]" (a blank name) are refused; anything after the
        // closing bracket is not looked at.
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            if (close < 0 || trimmed.mid(1, close - 1).trimmed().isEmpty())
                return QStringLiteral("line %1 is a broken section line: %2").arg(lineNo).arg(shortLine(trimmed));
            continue;
        }
        const qsizetype eq = trimmed.indexOf('=');
        // A line starting with '=' (eq == 0) or without '=' is passed over. "key=<<<END" makes the
        // following lines content up to a line "END"; a bare "<<<" starts nothing.
        if (eq > 0) {
            const QByteArray value = trimmed.mid(eq + 1).trimmed();
            if (value.startsWith("<<<") && value.size() > 3)
                endOfValue = value.mid(3);
        }
    }
    return QString();
}

// Construction never fails. A problem is kept in m_loadError, and m_loadOk stays false so that
// writeOut() refuses to overwrite the file.
IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName), m_ini(std::make_unique<IniData>())
{
    setUp(*m_ini);
    QByteArray data;
    const QString problem = readSettingsBytes(fileName, data);
    if (!problem.isEmpty()) {
        m_loadOk = false;
        m_loadError = problem;
    } else if (!data.isEmpty() && m_ini->LoadData(data.constData(), size_t(data.size())) < 0) {
        m_loadOk = false;
        m_loadError = QStringLiteral("it cannot be read as settings");
        m_ini->Reset();
    }
    m_error = m_loadError;
    // Changes whose write failed are still the user's latest word.
    for (const Change &c : pendingOf(fileName)) {
        // The changes are applied in memory but not added to m_changes, so this object does not
        // queue them again. Their seqs in m_overlaid let a successful updateFile() take them out
        // of the store.
        apply(c);
        m_overlaid << c.seq;
    }
}

void IniFile::apply(const Change &c)
{
    const std::string s = u8(c.section), k = u8(c.key);
    switch (c.kind) {
    case Change::Set: {
        const std::string v = u8(c.value);
        m_ini->SetValue(s.c_str(), k.c_str(), v.c_str());
        break;
    }
    // The false keeps the section even when its last key goes.
    case Change::DeleteKey: m_ini->Delete(s.c_str(), k.c_str(), false); break;
    // A null key makes SimpleIni delete the whole section with all its keys.
    case Change::EraseSection: m_ini->Delete(s.c_str(), nullptr); break;
    }
}

bool IniFile::hasPendingChanges(const QString &fileName)
{
    return !pendingOf(fileName).isEmpty();
}

void IniFile::clearPendingChangesForTests()
{
    QMutexLocker lock(&g_pendingLock);
    g_pending.clear();
}

QStringList IniFile::unsavedKeys() const
{
    // A fresh copy of the file as it is on disk now, to compare with what this object holds; an
    // unreadable or unparsable file counts as empty.
    CSimpleIniA disk;
    setUp(disk);
    QByteArray data;
    if (readSettingsBytes(m_fileName, data).isEmpty() && !data.isEmpty())
        disk.LoadData(data.constData(), size_t(data.size()));

    QList<QPair<QString, QString>> keys;
    auto addSection = [&](const QString &section) {
        const std::string sec = u8(section);
        // For an erased section, keys from both copies are candidates: those the erase removed,
        // and any written into the section afterwards.
        for (const CSimpleIniA *ini : {static_cast<const CSimpleIniA *>(&disk), static_cast<const CSimpleIniA *>(m_ini.get())}) {
            CSimpleIniA::TNamesDepend names;
            ini->GetAllKeys(sec.c_str(), names);
            names.sort(CSimpleIniA::Entry::LoadOrder());
            for (const auto &e : names)
                keys.append({section, fromU8(e.pItem)});
        }
    };
    QList<Change> changes = pendingOf(m_fileName);
    changes += m_changes;
    for (const Change &c : std::as_const(changes)) {
        if (c.kind == Change::EraseSection)
            addSection(c.section);
        else
            keys.append({c.section, c.key});
    }
    QStringList out;
    QStringList seen;
    // Duplicates are skipped ignoring case. A key is reported only when its value in memory
    // differs from the disk copy, with absent on both sides counting as equal. Writing
    // Main/Width=800 when the disk already holds 800 reports nothing.
    for (const auto &[section, key] : std::as_const(keys)) {
        const QString name = section + QLatin1Char('/') + key;
        if (seen.contains(name, Qt::CaseInsensitive))
            continue;
        seen << name;
        const std::string s = u8(section), k = u8(key);
        const char *mine = m_ini->GetValue(s.c_str(), k.c_str(), nullptr);
        const char *theirs = disk.GetValue(s.c_str(), k.c_str(), nullptr);
        const bool same = (!mine && !theirs) || (mine && theirs && std::string(mine) == theirs);
        if (!same)
            out << name;
    }
    return out;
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
    // readString() without a default gives a null string, which parseInt() refuses, so a missing
    // key also returns def.
    if (!parseInt(readString(section, key), v))
        return def;
    return v;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString v = readString(section, key).trimmed();
    // Only "1", "0", "true" and "false" (any case, blanks trimmed) are recognised; "yes" or a
    // missing key gives def.
    if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &def) const
{
    // Only ISO form (yyyy-MM-dd) parses; anything else, or a missing key, gives def.
    const QDate d = QDate::fromString(readString(section, key).trimmed(), Qt::ISODate);
    return d.isValid() ? d : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Each write is applied at once, so reads on this object see it, and is recorded for the store
    // in case updateFile() fails.
    const Change c{Change::Set, section, key, value};
    apply(c);
    m_changes.append(c);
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
    // Removing an absent key records nothing and returns false; eraseSection() below follows the
    // same rule.
    if (!valueExists(section, key))
        return false;
    const Change c{Change::DeleteKey, section, key, QString()};
    apply(c);
    m_changes.append(c);
    return true;
}

bool IniFile::eraseSection(const QString &section)
{
    if (!sectionExists(section))
        return false;
    const Change c{Change::EraseSection, section, QString(), QString()};
    apply(c);
    m_changes.append(c);
    return true;
}

QByteArray IniFile::toUtf8() const
{
    std::string out;
    // Without the UTF-8 signature; writeOut() saves with it.
    m_ini->Save(out, false);
    return QByteArray::fromStdString(out);
}

bool IniFile::updateFile()
{
    // The store is locked only after the write, so it is not held during file I/O.
    const bool ok = writeOut();
    QMutexLocker lock(&g_pendingLock);
    const QString key = pendingKey(m_fileName);
    if (ok) {
        // What this object was loaded with is on the disk now; a change that
        // failed meanwhile elsewhere still waits.
        auto it = g_pending.find(key);
        if (it != g_pending.end()) {
            it->removeIf([this](const Change &c) { return m_overlaid.contains(c.seq); });
            if (it->isEmpty())
                g_pending.erase(it);
        }
        m_overlaid.clear();
    } else {
        // g_pending[key] creates an empty list when none exists; the check below removes it again,
        // so hasPendingChanges() stays false when there was nothing to keep.
        QList<Change> &list = g_pending[key];
        for (Change c : std::as_const(m_changes)) {
            // The new seqs go into m_overlaid, so a later successful updateFile() on this same
            // object clears them from the store. m_changes is emptied because those changes now
            // live in the store.
            c.seq = ++g_pendingSeq;
            m_overlaid << c.seq;
            list.append(c);
        }
        if (list.isEmpty())
            g_pending.remove(key);
        m_changes.clear();
    }
    return ok;
}

bool IniFile::writeOut()
{
    if (!m_loadOk) {
        // What is in memory lacks the file's content: writing would lose it.
        m_error = QStringLiteral("The settings file %1 could not be read (%2), so it is not overwritten")
                      .arg(QDir::toNativeSeparators(m_fileName), m_loadError);
        return false;
    }
    m_error.clear();
    std::string out;
    // The whole content is rewritten from memory, not just the changed keys.
    if (m_ini->Save(out, true) < 0) {
        m_error = QStringLiteral("The settings could not be written out");
        return false;
    }
    const QFileInfo fi(m_fileName);
    if (!QDir().mkpath(fi.absolutePath())) {
        m_error = QStringLiteral("Cannot create the folder %1").arg(fi.absolutePath());
        return false;
    }
    // The helper reports failure as text; an empty result means the file was written.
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
        // QTemporaryFile deletes the probe when it goes out of scope, so nothing is left behind in
        // the folder.
        QTemporaryFile probe(QDir(exeFolder).filePath(QStringLiteral(".settings-probe-XXXXXX")));
        writable = probe.open();
    }
    if (writable)
        return QDir(exeFolder).filePath(name);
    // A relative XDG_CONFIG_HOME is ignored. A program "app" with no writable executable folder
    // gets ~/.config/app/app.ini.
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
        // completeBaseName drops only the last suffix: "tool.bin.exe" gives "tool.bin".
        name = QFileInfo(exe.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()
                                       : exe)
                   .completeBaseName();
    }
    return settingsFilePathFor(FilePaths::executableFolder(), name);
}

namespace Ini {

QString readString(const QString &file, const QString &section, const QString &key, const QString &def)
{
    // Each of these functions builds an IniFile, so each call reads and checks the whole file
    // again, including any pending changes for it.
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
    // Pending changes are applied on opening, so the write below also carries earlier failed
    // changes to this file.
    IniFile ini(file);
    f(ini);
    // A file that could not be read is refused here, never overwritten; the
    // change waits for a write that succeeds.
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
    // unsavedKeys() runs after updateFile() has moved the changes into the store; it reads them
    // from there.
    TellSettingsUnwritten(caption, ini.fileName(), ini.errorString(), ini.unsavedKeys());
    return false;
}

void TellSettingsUnwritten(const QString &caption, const QString &fileName, const QString &reason,
                           const QStringList &notKept)
{
    // The reason comes on its own line, followed by the unsaved key names, if any, as
    // "section/key" joined by commas.
    QString text = QStringLiteral("The settings could not be written to ") + QDir::toNativeSeparators(fileName)
                   + QStringLiteral("\r\n") + reason;
    if (!notKept.isEmpty())
        text += QStringLiteral("\r\nNot kept: ") + notKept.join(QStringLiteral(", "));
    Dialogs::messageBox(caption, text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
}
