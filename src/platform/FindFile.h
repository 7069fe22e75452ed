// FindFile: finds the files of a folder (optionally its subfolders) whose name
// fits a mask and, when a phrase is set, whose text contains it.
//
// execute() emits searchBegin(), then fileMatch(folder, fileName) for each
// hit, in a stable order (the folder's files sorted by name, then each
// subfolder in name order), and searchFinish() at the end. Without a window it
// searches in the calling thread, letting pending events run after hits; with
// a window (setWindow) it searches on a thread of its own while the window
// keeps answering, under a progress dialog with Cancel, and reports the hits
// once the search is over. One search runs at a time: execute() while busy
// does nothing and returns false.
//
// Each file is searched in the encoding the editor opens it in (TextCodec:
// a byte-order mark, else UTF-8 when valid, else Windows-1252).
//
// A file of the mask that the programs do not read (ReadableFile: a FIFO, a
// socket, a device, a file above the size limit, a file that holds a NUL
// anywhere, one that cannot be opened) is never reported: it is named in
// skipped() with the reason.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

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
    void setPhrase(const QString &phrase) { m_phrase = phrase; }
    QString phrase() const { return m_phrase; }
    void setCaseSensitive(bool on) { m_caseSensitive = on; }
    bool caseSensitive() const { return m_caseSensitive; }
    // The phrase must stand between non-word characters (letters, digits and
    // "_" are word characters).
    void setWholeWord(bool on) { m_wholeWord = on; }
    bool wholeWord() const { return m_wholeWord; }

    // A test of a file's bytes that takes the place of the phrase: a file is a hit when it says
    // so (the bytes as the rule read them, with no NUL). Called on the search's thread.
    void setContentTest(std::function<bool(const QByteArray &bytes)> test) { m_contentTest = std::move(test); }

    // The window a search keeps answering for (nullptr: the search runs in the calling thread).
    void setWindow(QWidget *window) { m_window = window; }

    bool isBusy() const { return m_busy; }
    // Runs the search; false when one is already running.
    bool execute();
    // Asks a running search to end after the current file.
    void abort() { m_abort = true; }
    // True when the last search was cancelled: it reported no hits.
    bool cancelled() const { return m_cancelled; }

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
    // Whether a file of these bytes contains the phrase, read as the editor reads it.
    static bool fileContainsPhrase(const QByteArray &bytes, const QString &phrase, bool caseSensitive,
                                   bool wholeWord);

signals:
    void searchBegin();
    // folder ends with a separator: folder + fileName is the full path.
    void fileMatch(const QString &folder, const QString &fileName);
    void searchFinish();

private:
    using Candidate = std::pair<QString, QString>; // folder (with separator), name
    void collect(const QString &folder, std::vector<Candidate> &out) const;
    // Searches the candidates in order; hit is called with each hit's index. Safe on any thread.
    void searchCandidates(const std::vector<Candidate> &candidates, const std::function<bool(int percent)> &progress,
                          const std::function<void(size_t index)> &hit);

    QString m_mask = QStringLiteral("*");
    QStringList m_filters;
    QString m_location;
    bool m_subfolders = false;
    QString m_phrase;
    bool m_caseSensitive = false;
    bool m_wholeWord = false;
    std::function<bool(const QByteArray &bytes)> m_contentTest;
    bool m_busy = false;
    bool m_cancelled = false;
    QPointer<QWidget> m_window;
    QElapsedTimer m_sinceEvents; // since events were last let through during a search
    std::atomic<bool> m_abort{false};
    QStringList m_results;
    QList<Skipped> m_skipped;
};
