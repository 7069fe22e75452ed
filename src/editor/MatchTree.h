// The trees of the three match-list dialogs (imported matches, the active folder's matches, the
// packages' matches), without widgets.
//
// A match node is made for a match's `trigger`, for its `regex` and for its `triggers` list (its
// items joined with the quote wrappers of their styles); the match's `label` becomes a child of
// the match's last node. Every node keeps the file and the place of its match, so that a double
// click can open the file at the match. A file that fails to load, or whose matches cannot be
// read (a `triggers` item that is not a scalar), adds one entry to the error report and adds no
// node; the other files go on.
#pragma once

#include "fError.h"

#include <QList>
#include <QString>
#include <QStringList>

class TYamlDocument;

enum class TMatchDialogKind { Imports, ActiveFolder, Packages };

struct TMatchNode {
  QString Text;
  QString File;    // the match file the node came from
  int Line = 0;    // the place of the match in it, counted from 1 (0: no place known)
  int Column = 0;
  QList<TMatchNode> Children;
};

struct TMatchTree {
  explicit TMatchTree(TMatchDialogKind kind);
  TMatchDialogKind Kind;
  QList<TMatchNode> Roots;   // sorted at every level
  int MatchCount = 0;        // trigger, regex and multi-trigger nodes (labels do not count)
  int FileCount = 0;         // the dialog's f of its status text
  QStringList LargeFiles;    // files not read for their size
  TYamlErrorReport Errors;
  int NodeCount() const;     // nodes at every level
};

// Files of this size or more are not read by the import and package dialogs.
constexpr qint64 MatchTreeSizeLimit = 128000;

// The imported matches: the distinct files named by the `imports` of the "*.yml" files directly
// in activeFolder (a relative name resolved against activeFolder), one root node per file read.
TMatchTree BuildImportTree(const QString &activeFolder);
// The matches of the "*.yml" files of activeFolder (with its subfolders when asked), leaving out
// every file below a folder "packages" inside activeFolder.
TMatchTree BuildFolderTree(const QString &activeFolder, bool subfolders);
// The matches of every "package.yml" in packagesFolder and its subfolders.
TMatchTree BuildPackageTree(const QString &packagesFolder);

// Adds the match nodes of a loaded document to nodes. Raises EYamlError for a `triggers` item
// that is not a scalar.
void AddMatchNodes(const TYamlDocument &doc, const QString &file, TMatchDialogKind kind, QList<TMatchNode> &nodes,
                   int &matchCount);

// The status text of a dialog's tree.
QString MatchTreeStatus(const TMatchTree &tree);
// The node shown when the tree is empty.
QString MatchTreeEmptyText(TMatchDialogKind kind);
// The warning of the files not read for their size; empty when there are none.
QString LargeFilesMessage(const QStringList &files);
