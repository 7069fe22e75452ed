// The search for files whose triggers contain a text, across a folder; no widgets.
//
// A file is read as text (a byte-order mark decides its encoding, else UTF-8) and its trigger
// texts are picked out line by line, without a YAML parse, so that a search over a folder stays
// about as fast as reading it: the values of the keys `trigger`, `regex` and `triggers` (each item)
// of a sequence item, in block style ("- trigger: x", a later key of the same item at the same
// column, "triggers:" followed by "- x" lines or "[x, y]") and as a one-line flow mapping
// ("- {trigger: 'x', replace: y}"). Quoted texts are unquoted (escapes decoded); the text of block
// scalars is skipped, so a trigger-like line inside a replacement is no trigger.
#pragma once

#include "YAML.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace triggersearch {

struct TSearchOptions
{
    bool CaseSensitive = false;
    bool WholeWord = false; // the phrase stands between non-word characters
};

// Whether text holds phrase under the options (an empty phrase is never found).
bool TextMatches(const QString &text, const QString &phrase, const TSearchOptions &options);

// The trigger texts of a match file's text, in file order.
QStringList TriggerTexts(const QString &fileText);

// Whether one of the file's trigger texts holds the phrase.
bool TextHasTrigger(const QString &fileText, const QString &phrase, const TSearchOptions &options);

// The same for a file's bytes (decoded as FileText does).
bool FileHasTrigger(const QByteArray &bytes, const QString &phrase, const TSearchOptions &options);

// The text of a file's bytes: a byte-order mark decides, else UTF-8.
QString FileText(const QByteArray &bytes);

// Searches the "*.yml" files of a folder (no subfolders; backup copies "*.*~*" skipped), in
// name order; calls onHit with each hit's file name as it is found and returns them all. Files
// that are not read (a named pipe, a file above the size limit) are passed over unopened and
// named in *skipped (FindFile::skippedNote(); "" when none). goOn, when given, is asked before
// each file; false ends the search there. Touches no widget: it may run on any thread.
QStringList SearchFolder(const QString &folder, const QString &phrase, const TSearchOptions &options,
                         const std::function<void(const QString &fileName)> &onHit = {},
                         QString *skipped = nullptr, const std::function<bool()> &goOn = {});

// The trigger texts of a loaded match: `trigger`, `regex` and the items of `triggers`.
QStringList MatchTriggers(const Orvane::YAML::IYAMLMappingPtr &match);

} // namespace triggersearch
