#include "FindFile.h"

#include "CaseFold.h"
#include "FilePaths.h"
#include "ReadableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

bool FindFile::execute()
{
    if (m_busy)
        return false;
    m_busy = true;
    m_abort = false;
    m_results.clear();
    m_skipped.clear();
    m_sinceEvents.invalidate();
    emit searchBegin();
    if (!m_location.isEmpty() && QFileInfo(m_location).isDir())
        searchFolder(FilePaths::withTrailingSeparator(m_location));
    m_busy = false;
    emit searchFinish();
    return true;
}

void FindFile::searchFolder(const QString &folder)
{
    QDir dir(folder);
    // By the names' bytes: a name that is not UTF-8 is searched too (Qt's listing leads to no file).
    QStringList files;
    for (const QString &n : FilePaths::entryNames(folder)) {
        if (!FilePaths::isFolder(folder + n))
            files << n;
    }
    std::sort(files.begin(), files.end(), nameLess);
    for (const QString &name : std::as_const(files)) {
        if (m_abort)
            return;
        if (!matchesMask(name, m_mask))
            continue;
        bool skipped = false;
        for (const QString &f : std::as_const(m_filters))
            if (!f.isEmpty() && globMatch(name, 0, f.trimmed(), 0)) {
                skipped = true;
                break;
            }
        if (skipped)
            continue;
        const QString full = folder + name;
        // Callers read what is reported: a file the programs do not read is named instead.
        if (const QString why = ReadableFile::textRefusal(full); !why.isEmpty()) {
            m_skipped.append({full, why});
            continue;
        }
        if (!m_phrase.isEmpty()) {
            QFile f;
            if (!ReadableFile::open(f, full))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            if (!containsPhrase(text, m_phrase, m_caseSensitive, m_wholeWord))
                continue;
        }
        m_results << full;
        emit fileMatch(folder, name);
        // Let the window paint while the search goes on, a few times a second.
        if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= 50) {
            QCoreApplication::processEvents();
            m_sinceEvents.start();
        }
    }
    if (!m_subfolders)
        return;
    QStringList dirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    std::sort(dirs.begin(), dirs.end(), nameLess);
    for (const QString &d : std::as_const(dirs)) {
        if (m_abort)
            return;
        const QFileInfo fi(folder + d);
        if (fi.isSymLink())
            continue; // no loops through links
        searchFolder(folder + d + QLatin1Char('/'));
    }
}
