// "YML file information": text and match facts of one YML file, with Copy.
#pragma once

#include "MatchFileDialog.h"

#include <QString>

class TfFileInfo : public TMatchFileDialog {
  Q_OBJECT
public:
  explicit TfFileInfo(QWidget *parent = nullptr);

  // The menu item that opened the dialog: "iTabFileInfo" or "iFileInfo".
  QString SenderName;
  // The file to report on: its displayed name and full path; both empty when the opener found no
  // file (no selected row, a placeholder row).
  void SetFile(const QString &displayName, const QString &path);

  QPushButton *BtnCopy;
  QPlainTextEdit *MemoInfo;

public slots:
  void FormShow();
  void BtnCopyClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QString FName;
  QString FPath;
};
