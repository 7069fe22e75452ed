#include "FindFile.h"

#include "BackgroundTask.h"
#include "CaseFold.h"
#include "FilePaths.h"
#include "ReadableFile.h"
#include "TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Wildcard match of the whole name: "*" any run, "?" any one character,
// letters compared without case.
bool globMatch(const QString &name, qsizetype ni, const QString &mask, qsizetype mi)
{
    while (mi < mask.size()) {
        const QChar m = mask.at(mi);
        if (m == QLatin1Char('*')) {
            while (mi < mask.size() && mask.at(mi) == QLatin1Char('*'))
                ++mi;
            if (mi == mask.size())
                return true;
            for (qsizetype k = ni; k <= name.size(); ++k)
                if (globMatch(name, k, mask, mi))
                    return true;
            return false;
        }
        if (ni >= name.size())
            return false;
        if (m != QLatin1Char('?') && !CaseFold::equal(QStringView(&m, 1), QStringView(name).mid(ni, 1)))
            return false;
        ++ni;
        ++mi;
    }
    return ni == name.size();
}

bool nameLess(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

FindFile::FindFile(QObject *parent) : QObject(parent) {}

bool FindFile::matchesMask(const QString &name, const QString &mask)
{
    const QStringList masks = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &m : masks) {
        const QString t = m.trimmed();
        // "*.*" stands for every name, with or without a dot.
        if (t == QLatin1String("*.*") || t == QLatin1String("*"))
            return true;
        if (globMatch(name, 0, t, 0))
            return true;
    }
    return false;
}

bool FindFile::containsPhrase(const QString &text, const QString &phrase, bool caseSensitive, bool wholeWord)
{
    if (phrase.isEmpty())
        return true;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = CaseFold::indexOf(text, phrase, from, caseSensitive);
        if (at < 0)
            return false;
        if (!wholeWord)
            return true;
        const qsizetype end = at + phrase.size();
        const bool leftOk = at == 0 || !isWordChar(text.at(at - 1)) || !isWordChar(phrase.at(0));
        const bool rightOk = end >= text.size() || !isWordChar(text.at(end)) || !isWordChar(phrase.back());
        if (leftOk && rightOk)
            return true;
        from = at + 1;
    }
}

QString FindFile::skippedNote() const
{
    if (m_skipped.isEmpty())
        return QString();
    QStringList parts;
    for (const Skipped &s : m_skipped)
        parts << FilePaths::displayName(QFileInfo(s.path).fileName()) + QStringLiteral(" (") + s.reason + QLatin1Char(')');
    return QStringLiteral("Not searched: ") + parts.join(QStringLiteral("; "));
}

namespace {

// ---- the search in a UTF-8 text's bytes ----------------------------------------------------

// The character that starts at p (a valid UTF-8 text), or the one that ends before p.
char32_t utf8At(const uchar *p)
{
    if (p[0] < 0x80)
        return p[0];
    if (p[0] < 0xE0)
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    if (p[0] < 0xF0)
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
}

char32_t utf8Before(const uchar *begin, const uchar *p)
{
    const uchar *q = p - 1;
    while (q > begin && (*q & 0xC0) == 0x80)
        --q;
    return utf8At(q);
}

// As isWordChar on the UTF-16 text: a character beyond the BMP stands there as two surrogates,
// which are no word characters.
bool isWordCodePoint(char32_t c)
{
    return c <= 0xFFFF && isWordChar(QChar(char16_t(c)));
}

// Whether text (valid UTF-8) contains the phrase whose UTF-8 bytes are needle; folded: needle
// holds ASCII letters in lower case and the text is compared without ASCII letter case.
// wordStart / wordEnd: the phrase starts / ends with a word character, so that a whole word
// needs a non-word character (or the text's edge) on that side.
bool utf8Contains(QByteArrayView text, const QByteArray &needle, bool folded, bool wholeWord, bool wordStart,
                  bool wordEnd)
{
    const auto *begin = reinterpret_cast<const uchar *>(text.data());
    const auto *end = begin + text.size();
    const size_t len = size_t(needle.size());
    const auto fits = [&](const uchar *at) {
        if (!wholeWord)
            return true;
        if (wordStart && at > begin && isWordCodePoint(utf8Before(begin, at)))
            return false;
        if (wordEnd && at + len < end && isWordCodePoint(utf8At(at + len)))
            return false;
        return true;
    };
    for (qsizetype from = 0;;) {
        const qsizetype at = CaseFold::indexOfBytes(text, needle, from, !folded);
        if (at < 0)
            return false;
        if (len == 0 || fits(begin + at))
            return true;
        from = at + 1;
    }
}

// The search's own read of a file: its entry checked by the rule first (a FIFO is not opened),
// then the file opened and checked again, read whole. False with *why set when the file is not
// searched, with *why empty when it is none to search (a folder, gone meanwhile).
bool readFound(const QString &path, QByteArray &bytes, QString *why)
{
    why->clear();
    bytes.resize(0); // the room stays for the next file
    const QByteArray name = FilePaths::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (*why = ReadableFile::refusal(st); !why->isEmpty())
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISDIR(st.st_mode))
        *why = ReadableFile::refusal(st);
    if (!why->isEmpty() || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size the rule allowed, and a little room to see the end (a file that grows is read on).
    qsizetype have = 0;
    bytes.resize(qsizetype(st.st_size) + 1);
    for (;;) {
        if (have == bytes.size())
            bytes.resize(bytes.size() + 64 * 1024);
        const ssize_t got = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        if (got == 0)
            break;
        have += qsizetype(got);
        if (have > ReadableFile::limit()) {
            *why = QStringLiteral("It grew above the limit of %1 while it was read")
                       .arg(ReadableFile::sizeText(ReadableFile::limit()));
            break;
        }
    }
    ::close(fd);
    if (!why->isEmpty()) {
        bytes.clear();
        return false;
    }
    bytes.resize(have);
    return true;
}

} // namespace

bool FindFile::fileContainsPhrase(const QByteArray &bytes, const QString &phrase, bool caseSensitive, bool wholeWord)
{
    if (phrase.isEmpty())
        return true;
    QByteArrayView v(bytes);
    const bool utf16 = v.startsWith("\xFF\xFE") || v.startsWith("\xFE\xFF");
    if (!utf16 && v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    // UTF-8, as most files are: searched in its own bytes. Any other text as the editor decodes it.
    if (!utf16 && v.isValidUtf8()) {
        const bool wordStart = isWordChar(phrase.front()), wordEnd = isWordChar(phrase.back());
        if (caseSensitive)
            return utf8Contains(v, phrase.toUtf8(), false, wholeWord, wordStart, wordEnd);
        const QString folded = phrase.toCaseFolded();
        bool ascii = folded.size() == phrase.size();
        for (qsizetype i = 0; i < folded.size() && ascii; ++i)
            ascii = folded.at(i).unicode() < 0x80;
        if (ascii && !(CaseFold::mayMatchFoldingToAscii(folded) && CaseFold::holdsFoldingToAscii(v)))
            return utf8Contains(v, folded.toLatin1(), true, wholeWord, wordStart, wordEnd);
        return containsPhrase(QString::fromUtf8(v), phrase, caseSensitive, wholeWord);
    }
    return containsPhrase(DecodeTextFile(bytes).text, phrase, caseSensitive, wholeWord);
}

bool FindFile::execute()
{
    if (m_busy)
        return false;
    m_busy = true;
    m_abort = false;
    m_cancelled = false;
    m_results.clear();
    m_skipped.clear();
    m_sinceEvents.invalidate();
    emit searchBegin();
    std::vector<Candidate> candidates;
    if (!m_location.isEmpty() && QFileInfo(m_location).isDir())
        collect(FilePaths::withTrailingSeparator(m_location), candidates);
    if (m_window) {
        // A thread of its own, the window answering; the hits are told once the search is over.
        std::vector<size_t> hits;
        BackgroundTask::TOptions options;
        options.Title = QStringLiteral("Find in files");
        options.Label = QStringLiteral("Searching the files for \"%1\"...").arg(m_phrase);
        options.ObjectName = QStringLiteral("FindFileProgress");
        options.Cancellable = true;
        bool done = false;
        try {
            done = BackgroundTask::Run(m_window, options, [&](const BackgroundTask::TProgress &progress) {
                searchCandidates(candidates, progress, [&hits](size_t index) { hits.push_back(index); });
            });
        } catch (...) {
            m_busy = false;
            emit searchFinish();
            throw;
        }
        if (!done || m_abort) {
            m_cancelled = true;
            m_results.clear();
            m_skipped.clear();
        } else {
            for (const size_t i : hits) {
                m_results << candidates[i].first + candidates[i].second;
                emit fileMatch(candidates[i].first, candidates[i].second);
            }
        }
    } else {
        searchCandidates(candidates, {}, [this, &candidates](size_t index) {
            m_results << candidates[index].first + candidates[index].second;
            emit fileMatch(candidates[index].first, candidates[index].second);
            // Let the window paint while the search goes on, a few times a second.
            if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= 50) {
                QCoreApplication::processEvents();
                m_sinceEvents.start();
            }
        });
    }
    m_busy = false;
    emit searchFinish();
    return true;
}

void FindFile::collect(const QString &folder, std::vector<Candidate> &out) const
{
    // By the names' bytes: a name that is not UTF-8 is searched too (Qt's listing leads to no file).
    QStringList files = FilePaths::entryNames(folder);
    std::sort(files.begin(), files.end(), nameLess);
    for (const QString &name : std::as_const(files)) {
        if (!matchesMask(name, m_mask))
            continue;
        bool skipped = false;
        for (const QString &f : std::as_const(m_filters))
            if (!f.isEmpty() && globMatch(name, 0, f.trimmed(), 0)) {
                skipped = true;
                break;
            }
        if (!skipped)
            out.emplace_back(folder, name); // a folder of such a name is passed over when it is read
    }
    if (!m_subfolders)
        return;
    QStringList dirs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    std::sort(dirs.begin(), dirs.end(), nameLess);
    for (const QString &d : std::as_const(dirs)) {
        const QFileInfo fi(folder + d);
        if (fi.isSymLink())
            continue; // no loops through links
        collect(folder + d + QLatin1Char('/'), out);
    }
}

void FindFile::searchCandidates(const std::vector<Candidate> &candidates, const std::function<bool(int percent)> &progress,
                                const std::function<void(size_t index)> &hit)
{
    // The files are read and tested on a few threads side by side (reading and testing one
    // file takes about as long as waiting for the next); what each found is told afterwards in
    // the files' order, as a search of one file after the other would tell it.
    const size_t count = candidates.size();
    enum : char { Miss, Hit, Skipped };
    std::vector<char> found(count, Miss);
    std::vector<QString> reasons(count);
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    const auto searchSome = [&] {
        QByteArray bytes;
        QString why;
        for (size_t i = next++; i < count && !m_abort; i = next++) {
            const QString full = candidates[i].first + candidates[i].second;
            // Callers read what is reported: a file the programs do not read is named instead,
            // and so is one that holds a NUL anywhere (the editor refuses it).
            if (!readFound(full, bytes, &why)) {
                if (!why.isEmpty()) {
                    found[i] = Skipped;
                    reasons[i] = why;
                }
            } else if (ReadableFile::holdsNul(bytes)) {
                found[i] = Skipped;
                reasons[i] = ReadableFile::notTextReason();
            } else if (m_contentTest ? m_contentTest(bytes) : fileContainsPhrase(bytes, m_phrase, m_caseSensitive, m_wholeWord)) {
                found[i] = Hit;
            }
            ++done;
        }
    };
    const size_t helpers = count < 16 ? 0 : size_t(std::clamp(QThread::idealThreadCount(), 1, 4) - 1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(searchSome);
    if (progress) {
        // This thread tells the progress while the others search.
        std::thread last(searchSome);
        while (done < count && !m_abort) {
            if (!progress(int(done * 100 / std::max<size_t>(1, count))))
                m_abort = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (next >= count && done >= count)
                break;
        }
        last.join();
    } else {
        searchSome();
    }
    for (std::thread &t : threads)
        t.join();
    if (m_abort)
        return;
    for (size_t i = 0; i < count; ++i) {
        if (found[i] == Skipped)
            m_skipped.append({candidates[i].first + candidates[i].second, reasons[i]});
        else if (found[i] == Hit)
            hit(i);
    }
}
