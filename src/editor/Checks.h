// The per-file work of the duplicate-trigger check and the YAML check, without widgets: the
// dialogs and the benchmark call these.
#pragma once

#include "MatchList.h"
#include "fError.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QDialog;
class QPushButton;
class QStatusBar;
class QWidget;
class TPopError;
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
  // Adds the triggers of a loaded match file (as MatchTriggers finds them).
  void AddFile(const QString &fileName, const TYamlNode *root);
  int UniqueCount() const { return int(FTexts.size()); }
  int DuplicateCount() const;
  // The report lines (one string-list entry each; the folder entry holds a CR LF). The summary
  // names the files that could not be read (notRead: their names), when there are any.
  QStringList Report(const QString &folder, int validFiles, const QStringList &notRead = {}) const;

private:
  void Add(const QByteArray &trigger, int file);
  // Trigger texts as UTF-8 -> index into FTexts (order of first occurrence); every occurrence as
  // (text index, file index into FFiles); FCounts: occurrences per text.
  QHash<QByteArray, int> FIndex;
  std::vector<QByteArray> FTexts;
  std::vector<int> FCounts;
  std::vector<std::pair<int, int>> FOccurrences;
  QStringList FFiles;
};

// Loads each file and adds its triggers to table; a file that is not YAML adds an entry to
// errors, one that cannot be read (gone since it was listed, not readable) its error to
// notRead (when given) and its path to notReadPaths (when given). Returns the number of files
// that loaded.
int DupChkFiles(const QStringList &paths, TDupTable &table, TYamlErrorReport &errors,
                TMatchFileProblems *notRead = nullptr, QStringList *notReadPaths = nullptr);
// Told how far a check has come (0 to 100); answers false to stop it. May be called from the
// check's own thread.
using TCheckProgress = std::function<bool(int percent)>;

// The whole duplicate report of the "*.yml" files directly in folder. With progress, told after
// each file; a check it stops gives no report at all (an empty list).
QStringList DupChkReport(const QString &folder, TYamlErrorReport &errors, TMatchFileProblems *notRead = nullptr,
                         const TCheckProgress &progress = {});

// Loads each file; a file that is not YAML adds an entry to errors, one that cannot be read its
// error to notRead (when given). Returns the number of files that loaded.
int YmlChkFiles(const QStringList &paths, TYamlErrorReport &errors, TMatchFileProblems *notRead = nullptr);

// The frame both folder-check dialogs share: the report memo above a row of the error popup,
// "&Check" and "Cl&ose", and a status bar at the foot.
struct TCheckDialogFrame {
  QPushButton *BtnChk = nullptr;
  QPushButton *BtnClose = nullptr;
  QStatusBar *StatusBar = nullptr;
  QWidget *PnlError = nullptr;
  TPopError *PopError = nullptr;
};
// The window flags of a check dialog: a title bar with a close button only.
Qt::WindowFlags CheckDialogFlags();
// Builds the frame around memo (already a child of dialog) and fixes the dialog's size at
// least at width x height. Close rejects the dialog; the caller connects BtnChk.
TCheckDialogFrame BuildCheckDialogFrame(QDialog *dialog, QWidget *memo, int width, int height);
// Before the first check: no error popup and no status message.
void ResetCheckDialogFrame(const TCheckDialogFrame &frame);
