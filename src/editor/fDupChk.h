// "Check for duplicate triggers": a report of the triggers that occur more than once in the
// match files directly in the active folder.
#pragma once

#include "Checks.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class SyntaxMemo;
class QWidget;

class TfDupChk : public QDialog, public TCheckDialogFrame {
  Q_OBJECT
public:
  explicit TfDupChk(const QString &activeFolder, QWidget *parent = nullptr);

  // Creates the dialog centred on owner, shows it modally and frees it.
  static void Execute(QWidget *owner, const QString &activeFolder);

  // BtnChk, BtnClose, StatusBar, PnlError and PopError come from TCheckDialogFrame.
  // A plain read-only memo: a report of a million lines is shown at once.
  SyntaxMemo *MemoChk;

  // Fills Report with the duplicate report of the "*.yml" files directly in Directory and
  // reports load failures through the error viewer and PopError. The files are read on a thread
  // of their own under a progress dialog with Cancel; false (Report empty, the dialog as it was)
  // when the user cancelled.
  bool DupChk(const QString &Directory, QStringList &Report);
  // The report's text: every entry followed by CR LF.
  QString ReportText() const;
  bool Checked() const { return FChecked; }

public slots:
  void BtnChkClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QString FActiveFlr;
  QStringList FReport;
  QByteArray FShown; // the report as the memo shows it, made with the report
  bool FChecked = false;
  bool FRunning = false;
};
