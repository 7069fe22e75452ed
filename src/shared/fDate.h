// "Date and time string builder": composes a format string for Espanso's date extension from
// the strftime specifiers of the chrono library and previews what Espanso prints for it now.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

enum class TDateProgram { Matchsmith, Matchdash };

// One specifier of the lists: item text, the specifier inserted.
struct TDateSpecifier {
  QString Text;
  QString Specifier;
};

class TfDate : public QDialog {
  Q_OBJECT
public:
  explicit TfDate(TDateProgram program = TDateProgram::Matchsmith, QWidget *parent = nullptr);

  // Puts a format string where the caller wants it (the caller's format field, the caret).
  using TInsert = std::function<void(const QString &format)>;

  // Creates the dialog centred on owner and shows it modally, starting with format. Closing it
  // gives nothing back: only Copy (the clipboard) and, when insert is given, Insert (which hands
  // the string to insert and closes the dialog) take the string anywhere.
  static void Execute(QWidget *owner, TDateProgram program, const QString &format = QString(),
                      const TInsert &insert = TInsert());

  QPlainTextEdit *MemoStr;
  QPlainTextEdit *MemoRepl;
  QListWidget *LBDate;
  QListWidget *LBTime;
  QPushButton *BtnCpy;
  QPushButton *BtnClr;
  QPushButton *BtnClose;
  QPushButton *BtnIns;  // shown while Insert is set
  QLabel *UrlChrono;
  QLabel *UrlDate;
  QPlainTextEdit *MemoChgOpts = nullptr;  // Matchdash only

  // The format string composed so far.
  QString FormatString() const;
  // Where Insert puts the string; no Insert button without it.
  void SetInsert(const TInsert &insert);

  static QList<TDateSpecifier> DateSpecifiers(TDateProgram program);
  static QList<TDateSpecifier> TimeSpecifiers();
  // The text with every specifier replaced by its value at moment, in one pass from left to right
  // (as chrono's strftime prints it, English names); text that is no specifier stays.
  static QString Preview(const QString &format, const QDateTime &moment);

  static QString ChronoHelpUrl();
  static QString DateHelpUrl();

public slots:
  void LBDateClick(QListWidgetItem *item);
  void LBTimeClick(QListWidgetItem *item);
  void MemoStrChange();
  void BtnCpyClick();
  void BtnClrClick();
  void BtnCloseClick();
  void BtnInsClick();
  void FormShow();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void InsertSpecifier(QListWidget *list, const QList<TDateSpecifier> &specifiers, QListWidgetItem *item);
  TDateProgram FProgram;
  TInsert FInsert;
  QList<TDateSpecifier> FDate;
  QList<TDateSpecifier> FTime;
};
