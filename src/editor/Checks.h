// The per-file work of the duplicate-trigger check and the YAML check, without widgets: the
// dialogs and the benchmark call these.
#pragma once

#include "fError.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TYamlNode;

// The "*.yml" files directly in folder (no subfolders), as full paths sorted by name.
QStringList YmlFilesIn(const QString &folder);

// The trigger texts of a loaded match file in document order: for every mapping item of the
// root's "matches" sequence, the scalar "trigger", the scalar "regex" and every scalar item of a
// "triggers" sequence. Anything else contributes nothing.
QStringList MatchTriggers(const TYamlNode *root);

// Trigger text (exact, case-sensitive) -> the file names it occurs in, one name per occurrence.
// Entries stay in the order their text first occurred.
class TDupTable {
public:
  void AddFile(const QString &fileName, const QStringList &triggers);
  int UniqueCount() const { return int(FEntries.size()); }
  int DuplicateCount() const;
  // The report lines (one string-list entry each; the folder entry holds a CR LF).
  QStringList Report(const QString &folder, int validFiles) const;

private:
  QHash<QString, int> FIndex;
  std::vector<std::pair<QString, QStringList>> FEntries;
};

// Loads each file and adds its triggers to table; a file that fails to load adds an entry to
// errors. Returns the number of files that loaded.
int DupChkFiles(const QStringList &paths, TDupTable &table, TYamlErrorReport &errors);
// The whole duplicate report of the "*.yml" files directly in folder.
QStringList DupChkReport(const QString &folder, TYamlErrorReport &errors);

// Loads each file; a failure adds an entry to errors. Returns the number of files that loaded.
int YmlChkFiles(const QStringList &paths, TYamlErrorReport &errors);
