// "Convert to CSV": exports the matches of a match file as a CSV file in a folder the user picks.
#pragma once

#include "MatchFileDialog.h"

#include <QString>

class TfCvCsv : public TMatchFileDialog {
  Q_OBJECT
public:
  explicit TfCvCsv(QWidget *parent = nullptr);

  // The full path of the match file to export; set before showing.
  QString FileName() const { return FFileName; }
  void SetFileName(const QString &name) { FFileName = name; }

  QPushButton *BtnCvCsv;
  QPlainTextEdit *MemoCvCsv;

  // The CSV written by the last export ("" when none was written).
  QString WrittenPath() const { return FWritten; }
  // True when the last export showed the CSV in the file manager.
  bool ShownInExplorer() const { return FShown; }

public slots:
  void BtnCvCsvClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QString FFileName;
  QString FWritten;
  bool FShown = false;
};
