// The transformations behind the Yaml button's tools, without widgets.
//
// The sort works on the editor's text: it moves the text of each match (comments and layout
// survive). The other
// tools change a loaded YAML document, emit it and tidy the emitted text. Every result is a whole
// new text (header comments first) with LF line breaks, every line followed by one.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TYamlDocument;

namespace YamlTools {

// The lines of a text, split at CR LF, CR or LF.
QStringList SplitLines(const QString &text);
// True when a line of the text holds the key "matches:", plain or quoted ("\"matches\":").
bool HasMatchesLine(const QString &text);
// The same for a file as saved. A file that cannot be opened or read passes: its load reports
// why; readError (when given) gets the reason, naming the file, and is left empty otherwise.
bool FileHasMatchesLine(const QString &fileName, QString *readError = nullptr);
// Lines joined, every line followed by LF.
QString JoinLines(const QStringList &lines);

// True when the lines end in the text of a block scalar that keeps its trailing lines ("|+",
// ">2+", with an anchor or a tag or both before it): the empty lines after its text are its
// value's own.
bool EndsInKeptBlock(const QStringList &lines);
// How lines that end in a block scalar end once EndBlockScalar has readied them for more text.
enum class TBlockEnd {
  None,  // they do not end in a block scalar ("|" or ">", any indicators and properties)
  Open,  // the block's value is complete: any line may follow, empty lines included
  Kept,  // they end in line breaks that are the value's own ("|+"): what follows must follow at
         // once, as an empty line between would join the value
};
// Readies lines that end a text (lastBreak: the last of them is followed by a line break) to be
// followed by more lines, each of them then followed by a line break, so that the value of a
// block scalar they end in stays as it is: the lines after the value's last line of text go,
// unless they are its own (a block that keeps them); a block whose value has no final line
// break (the text ends on its last line of text) takes the strip indicator "-". A line of
// blanks is text of the value when it holds more blanks than the value's indentation.
TBlockEnd EndBlockScalar(QStringList &lines, bool lastBreak);

// Section Yaml of the settings file: sort all matches together, or by category in the order of
// the places (0 to 3; another place leaves that category unsplit).
struct TSortSettings {
  bool ByType = false;   // SortTypes
  int Single = 0;        // SortSingle: "- {trigger: "
  int Basic = 1;         // SortBasic:  "- trigger: "
  int Multi = 2;         // SortMulti:  "- triggers: "
  int Regex = 3;         // SortRegex:  "- regex: "
  static TSortSettings FromIni(const QString &iniPath);
};

enum class TSortOutcome { Sorted, NoMatchesSection, NoEntries, Cancelled };
struct TSortResult {
  TSortOutcome Outcome = TSortOutcome::NoMatchesSection;
  QString Text;  // the result tab's text when Sorted
};
// Told how far a sort has come (0 to 100) now and then; answers false to stop it (the outcome is
// then Cancelled). It is called on the thread that sorts.
using TSortProgress = std::function<bool(int percent)>;
// Sorts the entries of the matches section of text; fileLabel is the file line of the header.
// The entries are the items of the root `matches` as the YAML reader finds them (any key order,
// any quoting of the keys): each whole item, with the comments below it, sorts by its trigger
// (`trigger`, else `triggers`, else `regex`); the text of the items stays as it is. A list in
// flow style keeps its layout, its items changing places. A text that does not read as YAML is
// cut at the lines that start an entry with "- trigger: ", "- {trigger: ", "- triggers: " or
// "- regex: ". NoEntries when there is nothing to sort.
// Touches nothing but its arguments, so it may run on a thread of its own.
TSortResult SortMatches(const QString &text, const TSortSettings &settings, const QString &fileLabel,
                        const TSortProgress &progress = {});

enum class TMatchKey { Word, PropagateCase };
// Adds `word: true` or `propagate_case: true` at the end of every match that lacks it (regex
// matches excepted), then moves `replace`, `label` and `search_terms` after it, in this order;
// every value stays as it is (replace and label written double-quoted unless literal or a null;
// anchors and aliases as they are). Written with an indentation of 4, each match's dash at
// column 2 after an empty line. Raises EYamlError when the document cannot be changed
// (search_terms that is not a sequence, ...).
QString AddKeyToAllMatches(TYamlDocument &doc, TMatchKey key, const QString &fileName);
// The same over every document of a file, in their order: one header, then each document.
QString AddKeyToAllMatches(const std::vector<TYamlDocument *> &docs, TMatchKey key, const QString &fileName);

// Writes the document again with two spaces before every sequence item under a root key
// (standard) or with the items at their key's column (flattened).
QString IndentDocument(TYamlDocument &doc, bool standard, const QString &fileName);
// The same over every document of a file, in their order: one header, then each document.
QString IndentDocuments(const std::vector<TYamlDocument *> &docs, bool standard, const QString &fileName);

// The documents of a loaded stream (TYamlDocument::LoadStreamFromFile), for the tools above.
std::vector<TYamlDocument *> Documents(const std::vector<std::unique_ptr<TYamlDocument>> &stream);

}  // namespace YamlTools
