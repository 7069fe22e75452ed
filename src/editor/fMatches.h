// The match-list dialogs: the triggers of many match files as a tree with an incremental search;
// a double click opens the match in the editor. TfImpMatches shows the imported files' matches,
// TfMatches the active folder's, TfPkgMatches the installed packages'.
#pragma once

#include "MatchTree.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QModelIndex;
class QTreeView;
class QWidget;
class TfMain;
class TPopError;

// The tree of a dialog for its view: built in one go, read only. An empty tree shows one node,
// the dialog's "No matches found" text.
class TMatchTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TMatchTreeModel(QObject *parent = nullptr);
  // Shows tree (its nodes are taken over).
  void SetTree(TMatchTree &&tree);
  const TMatchTree &Tree() const { return FTree; }
  // The node of an index; nullptr for the root.
  const TMatchNode *NodeOf(const QModelIndex &index) const;
  // The index of node number n of the tree.
  QModelIndex IndexOf(int n) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
  TMatchTree FTree;
};

class TMatchListDialog : public QDialog {
  Q_OBJECT
public:
  QLabel *LblInc;
  QLineEdit *EditFind;
  QTreeView *Tree;     // TVImp or TVFlr, over a TMatchTreeModel
  QLabel *LblTip;
  QLabel *UrlLbl;      // UrlImpLbl or UrlMatchLbl
  QPushButton *BtnClose;
  QStatusBar *StatusBar;
  QWidget *PnlError;
  TPopError *PopError;

  TMatchDialogKind Kind() const { return FKind; }
  // The address of the help link.
  QString HelpUrl() const;
  TMatchTreeModel *Model() const { return FModel; }
  // True while a double click can open a match (the tree holds matches).
  bool DoubleClickEnabled() const { return FDblClick; }

public slots:
  void EditFindChange();
  void TreeDblClick(const QModelIndex &index);

protected:
  TMatchListDialog(TfMain *main, TMatchDialogKind kind, const QString &treeName, const QString &urlName,
                   const QString &urlText, const QString &helpPath, QWidget *parent);
  // Fills the tree from a built tree: errors to the viewer, sorted nodes expanded, status text.
  void ShowTree(TMatchTree &tree);
  void showEvent(QShowEvent *event) override;

  TfMain *FMain;

private:
  TMatchTreeModel *FModel;
  TMatchDialogKind FKind;
  QString FHelpPath;
  bool FDblClick = false;
};

// The folder the packages dialog reads: the packages folder of main's directory menu.
QString PackagesFolder(const TfMain &main);

class TfImpMatches : public TMatchListDialog {
  Q_OBJECT
public:
  explicit TfImpMatches(TfMain *main, const QString &activeFolder, QWidget *parent = nullptr);
  // Shows the dialog of main's active folder modally and frees it.
  static void Execute(TfMain *main);
  QTreeView *TVImp;
};

class TfMatches : public TMatchListDialog {
  Q_OBJECT
public:
  // Asks whether to include subfolders, then reads the active folder.
  explicit TfMatches(TfMain *main, const QString &activeFolder, QWidget *parent = nullptr);
  // Shows the dialog of main's active folder modally and frees it.
  static void Execute(TfMain *main);
  QTreeView *TVFlr;
  bool Subfolders() const { return FSubfolders; }

private:
  bool FSubfolders = false;
};

class TfPkgMatches : public TMatchListDialog {
  Q_OBJECT
public:
  // packagesFolder: the folder of the installed packages (empty when none is known).
  explicit TfPkgMatches(TfMain *main, const QString &packagesFolder, QWidget *parent = nullptr);
  // Shows the dialog of main's packages folder modally and frees it.
  static void Execute(TfMain *main);
  QTreeView *TVFlr;
};
