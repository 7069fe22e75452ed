// The CSV layout of a match file (both programs' "Convert to CSV"), without widgets.
//
// The file: UTF-8 with a signature, every line ending with CR LF. Line 1 is the header
// "Trigger","Replace","Label","Word","Case"; then one row per match record that has `trigger`,
// in file order (records with only `triggers` or `regex` give no row). A row holds the fields
// trigger, replace, label, word and propagate_case, separated by commas: a present key is
// written in double quotes with every double quote inside doubled, an absent key is an empty,
// unquoted field. A value of several lines is put on one line: each line of it that is empty or
// holds only blanks becomes the three characters \\n, and the lines are joined by one space each
// (so a line break at the end of a value becomes a space before the closing quote).
#pragma once

#include "MatchRecord.h"

#include <QByteArray>
#include <QString>

namespace CsvExport {

// The header row and one row per record with `trigger`, each ending with CR LF, without the
// signature.
QString CsvText(const TMatchRecords &records);
// The note on the matches that the layout cannot hold (mapping items without `trigger`: a
// regex, a list of triggers), for the report after the export: "2 matches without a single
// trigger were not exported:" and a line naming each (ten at most, then how many more); empty
// when every match was exported.
QString SkippedNote(const TMatchRecords &records);
// CsvText as the file's bytes: the UTF-8 signature, then the text in UTF-8.
QByteArray CsvBytes(const TMatchRecords &records);
// The CSV's path in folder: the match file's name without its extension + ".csv".
QString CsvPath(const QString &folder, const QString &matchFile);

}  // namespace CsvExport
