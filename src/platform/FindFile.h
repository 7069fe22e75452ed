// FindFile: finds the files of a folder (optionally its subfolders) whose name
// fits a mask and, when a phrase is set, whose text contains it.
//
// execute() runs in the calling thread: it emits searchBegin(), then
// fileMatch(folder, fileName) for each hit, in a stable order (the folder's
// files sorted by name, then each subfolder in name order), letting pending
// events run after every hit, and searchFinish() at the end. One search runs
// at a time: execute() while busy does nothing and returns false.
//
// A file of the mask that the programs do not read (ReadableFile: a FIFO, a
// socket, a device, a file above the size limit) is never opened nor
// reported: it is named in skipped() with the reason.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class FindFile : public QObject
{
    Q_OBJECT
public:
    explicit FindFile(QObject *parent = nullptr);

    // Mask of the file names ("*.yml"; "*" and "?" wildcards; several masks
    // separated by ";"), compared without letter case.
    void setFileMask(const QString &mask) { m_mask = mask; }
    QString fileMask() const { return m_mask; }
    // Masks of files to skip ("*.*~*" skips backup copies such as a.yml~),
    // compared with the file name without letter case.
    void setFilters(const QStringList &masks) { m_filters = masks; }
    QStringList filters() const { return m_filters; }
    void setLocation(const QString &folder) { m_location = folder; }
    QString location() const { return m_location; }
    void setSubfolders(bool on) { m_subfolders = on; }
    bool subfolders() const { return m_subfolders; }
    // The text a file must contain (empty: every file that fits the mask).
    // Files are read as UTF-8.
    void setPhrase(const QString &phrase) { m_phrase = phrase; }
    QString phrase() const { return m_phrase; }
    void setCaseSensitive(bool on) { m_caseSensitive = on; }
    bool caseSensitive() const { return m_caseSensitive; }
    // The phrase must stand between non-word characters (letters, digits and
    // "_" are word characters).
    void setWholeWord(bool on) { m_wholeWord = on; }
    bool wholeWord() const { return m_wholeWord; }

    bool isBusy() const { return m_busy; }
    // Runs the search; false when one is already running.
    bool execute();
    // Asks a running search to end after the current file.
    void abort() { m_abort = true; }

    // The hits of the last search as full paths, in report order.
    QStringList results() const { return m_results; }
    // The files of the last search left out unread, in search order.
    struct Skipped
    {
        QString path;   // full path
        QString reason; // ReadableFile::refusal()
    };
    QList<Skipped> skipped() const { return m_skipped; }
    // "Not searched: " and each skipped file's name and reason, "; " between
    // them; "" when none was skipped.
    QString skippedNote() const;

    // Helpers (exposed for tests).
    static bool matchesMask(const QString &name, const QString &mask);
    static bool containsPhrase(const QString &text, const QString &phrase, bool caseSensitive,
                               bool wholeWord);

signals:
    void searchBegin();
    // folder ends with a separator: folder + fileName is the full path.
    void fileMatch(const QString &folder, const QString &fileName);
    void searchFinish();

private:
    void searchFolder(const QString &folder);

    QString m_mask = QStringLiteral("*");
    QStringList m_filters;
    QString m_location;
    bool m_subfolders = false;
    QString m_phrase;
    bool m_caseSensitive = false;
    bool m_wholeWord = false;
    bool m_busy = false;
    QElapsedTimer m_sinceEvents; // since events were last let through during a search
    bool m_abort = false;
    QStringList m_results;
    QList<Skipped> m_skipped;
};
