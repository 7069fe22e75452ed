// The match list of the left panel's List page, without widgets: every match of the active
// folder's "*.yml" files (optionally with the files they import) as the text of a new editor tab,
// listed by file or sorted by trigger.
//
// Lines of the text are joined by CR LF. A match entry is the kind prefix and the value, then
// " Replace = " and the replace text, then, for an entry with a label, "   Label = " and the label.
// Files that cannot be loaded add an entry to the error report (each file once) and are skipped.
// The process's current folder is never changed: relative import paths are resolved against the
// active folder.
#pragma once

#include "fError.h"

#include <QString>
#include <QStringList>

#include <exception>

// Which matches the label option lets through.
enum class TMatchListLabels {
  With,     // "Only matches with labels"
  Without,  // "Only matches without labels"
  All,      // "Include with or without labels"
};

struct TMatchListOptions {
  bool Imports = true;   // "Include imported matches"
  bool Standard = true;  // "Include standard triggers"
  bool Multi = true;     // "Include multi triggers"
  bool Regex = true;     // "Include regex triggers"
  bool ByFile = true;    // "List matches by file with filenames"; otherwise sorted by trigger
  TMatchListLabels Labels = TMatchListLabels::All;
};

enum class TMatchListOutcome {
  NoKindSelected,  // none of the three trigger kinds is checked: nothing was read
  Listed,          // Text holds the list
  NothingFound,    // no entry passed the options (Errors may still hold entries)
};

// Why a match file gave nothing: not YAML, not there (an import naming a file that does not
// exist), or there but not readable.
enum class TMatchFileFailure { ParserError, NotFound, NotRead };
// The kind of failure that loading path raised.
TMatchFileFailure MatchFileFailure(const QString &path, const std::exception &error);

// The files that were not there or not read, and what the user is told of them: captions and
// texts of the two messages (empty texts when the lists are empty).
struct TMatchFileProblems {
  QStringList NotFound;  // paths
  QStringList NotRead;   // the error of each, which names its file and the reason
  void Add(TMatchFileFailure failure, const QString &path, const QString &message);
  int Count() const { return int(NotFound.size() + NotRead.size()); }
  static QString NotFoundCaption() { return QStringLiteral("Imported file not found"); }
  QString NotFoundText() const;
  QString NotReadCaption() const;
  QString NotReadText() const;
};

struct TMatchList {
  TMatchListOutcome Outcome = TMatchListOutcome::NothingFound;
  QString Text;        // the tab's text; empty unless Listed
  int EntryCount = 0;  // match entries listed (file headers do not count)
  int FileCount = 0;   // active folder files plus collected imports, loaded or not
  TYamlErrorReport Errors{TYamlErrorScope::MatchListTab};  // files that are not YAML
  TMatchFileProblems Problems;                             // files not there or not read
};

TMatchList BuildMatchList(const QString &activeFolder, const TMatchListOptions &options);

enum class TMatchEntryKind { Trigger, Regex, Multi };

// One entry; an empty label gives the entry without label. value of a multi entry is the whole
// "[a, b]" text. sortedByTrigger selects the wider regex prefix of an entry without label.
QString MatchListEntry(TMatchEntryKind kind, const QString &value, const QString &replace, const QString &label,
                       bool sortedByTrigger);

// The file an import item names: doubled backslashes reduced to one, the remaining backslashes
// taken as separators, a relative path resolved against activeFolder. Empty for an empty item.
QString MatchListImportPath(const QString &activeFolder, const QString &importText);

// The message text when nothing was listed; failedFiles files could not be loaded.
QString MatchListNothingFoundText(int failedFiles);
