// "Check for YAML parser errors": loads every match file directly in the active folder and
// reports each one that fails.
#pragma once

#include <QDialog>
#include <QString>

class LinkHighlighter;
class QPushButton;
class QStatusBar;
class QWidget;
class SyntaxMemo;
class TPopError;

class TfYmlChk : public QDialog {
  Q_OBJECT
public:
  explicit TfYmlChk(const QString &activeFolder, QWidget *parent = nullptr);

  // Creates the dialog centred on owner, shows it modally and frees it.
  static void Execute(QWidget *owner, const QString &activeFolder);

  QPushButton *BtnChk;
  QPushButton *BtnClose;
  QStatusBar *StatusBar;
  QWidget *PnlError;
  TPopError *PopError;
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
