// "Check for duplicate triggers": a report of the triggers that occur more than once in the
// match files directly in the active folder.
#pragma once

#include "Checks.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QWidget;

class TfDupChk : public QDialog, public TCheckDialogFrame {
  Q_OBJECT
public:
  explicit TfDupChk(const QString &activeFolder, QWidget *parent = nullptr);

  // Creates the dialog centred on owner, shows it modally and frees it.
  static void Execute(QWidget *owner, const QString &activeFolder);

  // BtnChk, BtnClose, StatusBar, PnlError and PopError come from TCheckDialogFrame.
  QPlainTextEdit *MemoChk;

  // Fills Report with the duplicate report of the "*.yml" files directly in Directory and
  // reports load failures through the error viewer and PopError.
  void DupChk(const QString &Directory, QStringList &Report);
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
  bool FChecked = false;
};
