// The match file Matchdash has loaded: its document, its `matches`, the match and variable the
// panel shows, and the line end its saves write. No widgets: the window owns one, and the save's
// rules (comments, keys, header, line ends) are tested on it alone.
#pragma once

#include "FileWriter.h"
#include "MatchPanel.h"
#include "YAML.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TLoadedFile
{
public:
    Orvane::YAML::IYAMLDocumentPtr Doc;
    // The `matches` sequence of Doc; null when the file has none (yet).
    Orvane::YAML::IYAMLSequencePtr Matches;
    // The match the panel shows, and the variable it read last.
    Orvane::YAML::IYAMLMappingPtr Match;
    Orvane::YAML::IYAMLMappingPtr Var;
    // The line end a save writes: the file's own, LF for a file without one.
    QByteArray LineEnd = QByteArrayLiteral("\n");
    // The encoding a save writes: the file's own (a UTF-16 file is written back in UTF-16, with
    // its byte-order mark; a UTF-8 file with a signature keeps it), UTF-8 without signature for
    // every other file.
    enum class TEncoding { UTF8, UTF8BOM, UTF16LE, UTF16BE };
    TEncoding Encoding = TEncoding::UTF8;
    // The encoding of a file's first bytes: a byte-order mark decides, else UTF-8.
    static TEncoding EncodingOf(const QByteArray &head);

    // The file as it stood on disk when it was read (taken before its bytes are read, so that a
    // change made meanwhile counts as one) or last written, and its path: a save that finds
    // something else there asks first.
    QString DiskPath;
    FileWriter::TDiskState Disk;

    bool IsLoaded() const { return bool(Doc); }

    // Reads path: its line end, then its document (what LoadYAMLFile throws is passed on, with
    // nothing loaded). Matches is the `matches` value when that is a sequence.
    void Load(const QString &path);
    // Reads path's document again, keeping the line end (after a failed write the file on disk
    // is the one that was loaded); when it cannot be read, what is loaded stays.
    void Reload(const QString &path);
    // Takes a document already in memory (the one a save has just written), with its line end
    // and encoding.
    void Adopt(const Orvane::YAML::IYAMLDocumentPtr &doc, const QByteArray &lineEnd,
               TEncoding encoding = TEncoding::UTF8);
    // The same, with the file's state as it was written.
    void Adopt(const Orvane::YAML::IYAMLDocumentPtr &doc, const QByteArray &lineEnd, TEncoding encoding,
               const QString &diskPath, const FileWriter::TDiskState &disk);
    // Nothing loaded; the next save's line end is LF again.
    void Clear();

    // The `matches` value of a document's root when it is a sequence, else null.
    static Orvane::YAML::IYAMLSequencePtr MatchesOf(const Orvane::YAML::IYAMLDocumentPtr &doc);

    // Writes the panel's values into the model: into the match at index, or (index -1) into a new
    // match appended to `matches`, which is made when the file has none. Match becomes that
    // match. Returns its index. shown: the values as the panel showed the match at index (see
    // RebuildMatch). Throws std::runtime_error when there is no such match or the
    // root is no mapping; the model is unchanged then.
    int PutMatch(const TMatchPanelValues &values, int index, const TMatchPanelValues *shown = nullptr);
    // Takes the match at index out of `matches`; the sequence keeps its own comment lines.
    void RemoveMatch(int index);
    // The bytes a save writes: the document emitted as Matchdash writes it, the header in front
    // of its content, every line ended by LineEnd, in Encoding.
    QByteArray SaveBytes(const QString &productVersion, const QDateTime &localTime) const;
};
