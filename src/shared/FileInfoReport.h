// The report of "YML file information" (both programs), without widgets: the text facts of a
// file's bytes, the match facts of its match records and the report's lines.
#pragma once

#include "MatchRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace FileInfoReport {

// Counted in 64 bits: a text's counts may pass what an int holds.
struct TTextFacts {
  qint64 Characters = 0;  // the text's characters (a pair of UTF-16 surrogates counts once), every
                       // line's break counted as the file writes it (LF one, CR LF two); a last
                       // line without a break counts the file's break
  qint64 Lines = 0;       // lines, a break at the end of the text opening no further line
  qint64 BlankLines = 0;  // lines that are exactly empty (a line of blanks is not blank)
  qint64 FlowMatches = 0; // lines that contain "- {trigger: " (or "- { trigger: " with
                       // FlowSpelling::WithBlank; case counts)
};
// The text of a file's bytes as the file list reads them: UTF-8 or UTF-16 after a signature,
// else UTF-8.
QString DecodeText(const QByteArray &bytes);
enum class FlowSpelling { WithBlank, TightOnly };
// Decodes the bytes and counts.
TTextFacts TextFacts(const QByteArray &bytes, FlowSpelling flow = FlowSpelling::WithBlank);

struct TMatchFacts {
  int Matches = 0;  // items of `matches`, whatever their kind
  int Plain = 0;    // with `trigger`
  int Regex = 0;    // with `regex`
  int Multi = 0;    // with `triggers`
  int Forms = 0;    // records with `form`, plus every form variable
  int Scripts = 0;  // script variables
};
TMatchFacts MatchFacts(const TMatchRecords &records);
// The match facts read off the text's lines, without reading it as YAML, so a file of any
// dialect gets them: a line that (after its leading blanks) begins with "- {trigger: ",
// "- trigger: ", "- triggers:" or "- regex: " opens a match (each occurrence of that key text in
// the line opens one); "- {trigger: " and "- trigger: " count as plain, "- triggers:" as multi,
// "- regex: " as regex. Every line that begins with "type: form" or "form_fields:" counts a form,
// "type: script" a script, wherever it stands.
TMatchFacts LineMatchFacts(const QString &text);

// "1.5 KB", "512 bytes", " bytes" for an empty file: up to two decimals, no zero before the point.
QString FormatFileSize(qint64 size);
// " (25%)": part of total rounded to the nearest integer (halves to the even one); " (0%)" when
// total is zero or less.
QString FormatPercent(qint64 part, qint64 total);
// "2024-03-05 @ 02:07 pm" in local time; "unknown" for an invalid time (a file system that keeps
// no birth time).
QString FormatFileTime(const QDateTime &time);

struct TFileFacts {
  QString Name;  // the displayed name
  QString Path;  // the full path as shown
  QDateTime Created, Modified;
  qint64 Size = 0;
};
// The report: Filename, Path, Date created, Date last modified, File size, Characters, Lines,
// Blank lines, ---, Match count, Flow-style (single-line) matches, plain, regex, multi, Form
// count, Script count, ---.
QStringList ReportLines(const TFileFacts &file, const TTextFacts &text, const TMatchFacts &matches);

}  // namespace FileInfoReport
