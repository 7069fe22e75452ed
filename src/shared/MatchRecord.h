// What the CSV export and the file information read of one match, filled by either program's
// YAML layer; no YAML and no widgets here.
#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

// One key of a match as the CSV writes it: absent, or present with the text of its value (a value
// that is not a scalar is present with an empty text).
struct TMatchField {
  bool Present = false;
  QString Text;

  static TMatchField Of(const QString &text) { return {true, text}; }
};

// One item of the sequence under the root key `matches`, in file order. An item that is not a
// mapping is recorded with IsMapping false and nothing else.
struct TMatchRecord {
  bool IsMapping = true;
  QString ItemText;          // an item that is not a mapping: its text when it is a scalar
  // The values of these keys, for the CSV rows; Trigger.Present tells whether the item has `trigger`.
  TMatchField Trigger, Replace, Label, Word, PropagateCase;
  bool HasTriggers = false;  // the item has the key `triggers`
  bool HasRegex = false;     // the item has the key `regex`
  // What names the item in a report when it has no `trigger`: "regex: " + its regex, or
  // "triggers: " + its triggers joined by ", "; empty for neither.
  QString Name;
  bool HasForm = false;      // the item has the key `form`
  int FormVars = 0;          // items of its `vars` sequence that are mappings whose `type` is "form"
  int ScriptVars = 0;        // ... whose `type` is "script"
  int ShellVars = 0;         // ... whose `type` is "shell" (not part of the report's counts)
};

using TMatchRecords = QList<TMatchRecord>;

// A match file whose matches cannot be read in the shape a reader requires (Matchdash's CSV
// export: an item of `matches` that is not a mapping). Not a load error: the file is YAML.
class EMatchShapeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
