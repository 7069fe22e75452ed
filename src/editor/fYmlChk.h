// "Check for YAML parser errors": loads every match file directly in the active folder and
// reports each one that fails.
#pragma once

#include "Checks.h"

#include <QDialog>
#include <QString>

class LinkHighlighter;
class QWidget;
class SyntaxMemo;

class TfYmlChk : public QDialog, public TCheckDialogFrame {
  Q_OBJECT
public:
  explicit TfYmlChk(const QString &activeFolder, QWidget *parent = nullptr);

  // Creates the dialog centred on owner, shows it modally and frees it.
  static void Execute(QWidget *owner, const QString &activeFolder);

  // BtnChk, BtnClose, StatusBar, PnlError and PopError come from TCheckDialogFrame.
  SyntaxMemo *MemoChk;
  LinkHighlighter *LnkHlYmlChk;

  // The address of the help page on parser errors (the error viewer's).
  static QString HelpAddress();

public slots:
  // The whole YAML check of the active folder.
  void YmlChk();
  void BtnChkClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QString FActiveFlr;
  bool FChecked = false;
};
