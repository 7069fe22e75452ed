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

#include "MatchList.h"
#include "fError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class TYamlDocument;

enum class TMatchDialogKind { Imports, ActiveFolder, Packages };

// The nodes of a tree lie in one array in the order they were read; Kids lists the roots and
// every node's children in their sorted order.
struct TMatchNode {
  int TextAt = 0;    // its text: TMatchTree::Texts from TextAt, TextSize code units
  int TextSize = 0;
  int File = -1;     // the match file the node came from (index into TMatchTree::Files; -1: none)
  int Line = 0;      // the place of the match in it, counted from 1 (0: no place known)
  int Column = 0;
  int Parent = -1;   // index of the parent node (-1: a root)
  int Row = 0;       // place among its parent's children
  int FirstChild = -1;  // where its children start in TMatchTree::Kids
  int ChildCount = 0;
  // What a double click marks when it is not the node's text: a `triggers` list's first item
  // (in TMatchTree::Texts from ItemAt, ItemSize code units; the node's place is that item's).
  int ItemAt = -1;
  int ItemSize = 0;
};

struct TMatchTree {
  explicit TMatchTree(TMatchDialogKind kind);
  TMatchDialogKind Kind;
  std::vector<TMatchNode> Nodes;
  QString Texts;                   // the texts of all nodes, one after the other
  std::vector<int> Kids;           // the sorted roots (0 .. RootCount - 1), then children of nodes
  int RootCount = 0;
  QStringList Files;               // the files the nodes name
  int MatchCount = 0;              // trigger, regex and multi-trigger nodes (labels do not count)
  int FileCount = 0;               // the dialog's f of its status text
  QStringList LargeFiles;          // files not read for their size
  TYamlErrorReport Errors;         // files that are not YAML
  TMatchFileProblems Problems;     // files not there or not readable
  int FailedCount = 0;             // of the FileCount files, those that gave nothing (not YAML, not read)
  int NodeCount() const { return int(Nodes.size()); }
  QStringView TextOf(const TMatchNode &node) const { return QStringView(Texts).mid(node.TextAt, node.TextSize); }
  // The text a double click on the node looks for in its file.
  QStringView PhraseOf(const TMatchNode &node) const {
    return node.ItemAt < 0 ? TextOf(node) : QStringView(Texts).mid(node.ItemAt, node.ItemSize);
  }
  // Adds a node with this text; returns it.
  TMatchNode &AddNode(QStringView text);
  // The file of a node; empty when it has none.
  QString FileOf(const TMatchNode &node) const { return node.File < 0 ? QString() : Files.at(node.File); }
  // Index of the node row of parent's children (parent -1: the roots); -1 when there is none.
  int ChildIndex(int parent, int row) const;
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

// Adds the match nodes of a loaded document to tree.Nodes, not yet sorted: a node's Parent is
// parent or the index of its match's node; matchCount counts the match nodes. Raises EYamlError
// for a `triggers` item that is not a scalar (nothing is added then).
void AddMatchNodes(const TYamlDocument &doc, int file, int parent, TMatchTree &tree, int &matchCount);

// The status text of a dialog's tree.
QString MatchTreeStatus(const TMatchTree &tree);
// The node shown when the tree is empty.
QString MatchTreeEmptyText(TMatchDialogKind kind);
// The warning of the files not read for their size; empty when there are none.
QString LargeFilesMessage(const QStringList &files);
