// The "Hex and Unicode converter" dialog: plain text in the top box, escapes in the bottom box,
// converted in the direction of the selected radio button (routines of Escapes.h).
#pragma once

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

class TfHexUni : public QDialog {
  Q_OBJECT
public:
  explicit TfHexUni(QWidget *parent = nullptr);

  // Creates the dialog without owner, centred on mainWindow, shows it modally and frees it.
  static void Execute(QWidget *mainWindow);

  QPlainTextEdit *MemoHow;
  QGroupBox *GpBoxTxt;
  QPlainTextEdit *MemoTxt;
  QRadioButton *RadTxtToHex;
  QRadioButton *RadTxtToUni;
  QRadioButton *RadHexToTxt;
  QRadioButton *RadUniToTxt;
  QGroupBox *GpBoxCode;
  QPlainTextEdit *MemoCode;
  QPushButton *BtnCv;
  QPushButton *BtnCpy;
  QPushButton *BtnClr;
  QPushButton *BtnClose;
  QStatusBar *StatusBar;

public slots:
  void RadClick();
  void BtnCvClick();
  void BtnCpyClick();
  void BtnClrClick();

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool FShown = false;  // the first showing selects "Text to Hex"
};
