// IniFile: the programs' settings files, on SimpleIni.
//
// An IniFile object reads the whole file into memory when it is made (a missing
// or empty file gives an empty object), is changed in memory and written back
// with updateFile(). Section and key names are matched without regard to ASCII
// case ("Yaml" and "YAML" are one section); keys are written as "Key=Value";
// the file is read as UTF-8 (a signature is accepted) and written as UTF-8 with
// signature. updateFile() goes through QSaveFile, so a failed write leaves the
// old file whole.
//
// No object is meant to stay open between operations: either make one object,
// do several changes and call updateFile() once (as a settings save does), or
// use the one-shot functions in namespace Ini, which open the file afresh for
// every read or write and write every change back at once.
//
// Typed reads never throw: a number or date whose text does not parse gives
// the caller's default, as does a missing key.
//
// A file that cannot be read as settings (not a regular file, unreadable,
// binary bytes, a broken section line) loads as empty with loadOk() false and
// is never overwritten. A change whose write failed is not forgotten: until
// a later write of the same file succeeds, every IniFile of that file is
// loaded with the failed changes laid over it, so that the programs go on
// with the user's choice and the next successful write (at the latest the
// one at close) keeps it.
#pragma once

#include <QDate>
#include <QString>
#include <QList>
#include <QStringList>

#include <memory>

struct IniData; // the SimpleIni object

class IniFile
{
public:
    // Loads fileName (when it exists). Check loadOk() to tell a file that could
    // not be read from a missing one (both give an empty object).
    explicit IniFile(const QString &fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const { return m_fileName; }
    // False when the file exists but could not be read as settings; then
    // loadError() says why ("line 3 is a broken section line: [Yaml").
    bool loadOk() const { return m_loadOk; }
    QString loadError() const { return m_loadError; }

    // Typed reads. Booleans are stored as "1" / "0" ("true" / "false" are
    // accepted when reading); dates as ISO text yyyy-mm-dd.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    QDate readDate(const QString &section, const QString &key, const QDate &def) const;

    // Typed writes (in memory; call updateFile() to write the file).
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeDate(const QString &section, const QString &key, const QDate &value);

    // True when the key exists in the section (whatever its value).
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    // Keys of a section in file order (as first written), empty when none.
    QStringList sectionKeys(const QString &section) const;
    QStringList sections() const;

    // Returns true when something was removed.
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    // The whole text as it would be written (UTF-8, without signature).
    QByteArray toUtf8() const;

    // Writes the whole file (UTF-8 with signature), creating its folder when
    // missing. False when the write failed, or when the file could not be read
    // at load (it is never overwritten then); the old file is then untouched.
    bool updateFile();
    QString errorString() const { return m_error; }

    // The keys ("Section/Key") whose value here differs from the file on the
    // disk: what a failed updateFile() did not keep.
    QStringList unsavedKeys() const;

    // What makes a file's bytes unreadable as settings ("" when they read):
    // binary bytes, a broken section line.
    static QString textProblem(const QByteArray &data);
    // The failed changes of a file that are still waiting for a write.
    static bool hasPendingChanges(const QString &fileName);
    // Forgets the failed changes of every file (tests).
    static void clearPendingChangesForTests();

    // The settings file of a program: "<program>.ini" beside the executable
    // when that folder is writable, else in $XDG_CONFIG_HOME/<program>/ (or
    // ~/.config/<program>/). program defaults to the executable's file name.
    static QString settingsFilePath(const QString &program = QString());
    // The same rule for a given executable folder (used by the one above).
    static QString settingsFilePathFor(const QString &exeFolder, const QString &program);

    // One change made to the object, kept so that a failed write can be laid
    // over the file again.
    struct Change
    {
        enum Kind { Set, DeleteKey, EraseSection } kind = Set;
        QString section, key, value;
        quint64 seq = 0; // its place among the failed changes of all files
    };

private:
    void apply(const Change &c);
    bool writeOut();
    QString m_fileName;
    std::unique_ptr<IniData> m_ini;
    bool m_loadOk = true;
    QString m_loadError;
    QString m_error;
    QList<Change> m_changes;
    QList<quint64> m_overlaid; // the failed changes this object was loaded with
};

// Writes ini back (updateFile()); when that fails the user is told in an error
// box under caption: "The settings could not be written to <file>", the
// system's reason and the settings that were not kept. For the writes a
// user's action makes.
bool UpdateSettingsFile(IniFile &ini, const QString &caption);
// The same box for a write that failed elsewhere.
void TellSettingsUnwritten(const QString &caption, const QString &fileName, const QString &reason,
                           const QStringList &notKept = {});

// One-shot access: each call opens the file afresh; each write is written back
// at once (the write functions return false when the file could not be written,
// with the reason in *error when given).
namespace Ini {
QString readString(const QString &file, const QString &section, const QString &key, const QString &def = QString());
int readInteger(const QString &file, const QString &section, const QString &key, int def);
bool readBool(const QString &file, const QString &section, const QString &key, bool def);
QDate readDate(const QString &file, const QString &section, const QString &key, const QDate &def);
bool valueExists(const QString &file, const QString &section, const QString &key);
bool sectionExists(const QString &file, const QString &section);
QStringList sectionKeys(const QString &file, const QString &section);

bool writeString(const QString &file, const QString &section, const QString &key, const QString &value,
                 QString *error = nullptr);
bool writeInteger(const QString &file, const QString &section, const QString &key, int value,
                  QString *error = nullptr);
bool writeBool(const QString &file, const QString &section, const QString &key, bool value,
               QString *error = nullptr);
bool writeDate(const QString &file, const QString &section, const QString &key, const QDate &value,
               QString *error = nullptr);
bool deleteKey(const QString &file, const QString &section, const QString &key, QString *error = nullptr);
bool eraseSection(const QString &file, const QString &section, QString *error = nullptr);
} // namespace Ini
