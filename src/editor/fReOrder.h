// "Reorder keys": the user puts the listed top-level match keys into an order, and the matches of
// the active tab's file come out in a new untitled tab with their keys in that order.
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;
class TfMain;
class TPopError;

class TfReOrder : public QDialog {
  Q_OBJECT
public:
  explicit TfReOrder(TfMain *main, QWidget *parent = nullptr);

  // The full path of the file to re-order; set before showing.
  QString FileName() const { return FFileName; }
  void SetFileName(const QString &name) { FFileName = name; }

  // Creates the dialog centred on main, shows it modally for fileName and frees it.
  static void Execute(TfMain *main, const QString &fileName);

  QListWidget *ListBox;
  QPushButton *BtnUp, *BtnDwn, *BtnReOrder, *BtnClose;
  QStatusBar *StatusBar;
  QWidget *PnlError;
  TPopError *PopError;
  QPlainTextEdit *MemoReOrder;

  // The entry numbers in the list's order, top first.
  QList<int> Order() const;

public slots:
  void BtnUpClick();
  void BtnDwnClick();
  void BtnReOrderClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void Swap(int from, int to);
  void ReportError(const QString &entry);

  TfMain *FMain;
  QString FFileName;
};
