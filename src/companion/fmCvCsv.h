// Matchdash's "Convert to CSV": exports the matches of a Matchdash file as a CSV file in a folder
// the user picks.
#pragma once

#include "MatchFileDialog.h"

#include <QString>

class TfCvCsv : public TMatchFileDialog
{
    Q_OBJECT
public:
    explicit TfCvCsv(QWidget *parent = nullptr);

    // The full path of the match file to export; set before showing.
    QString FileName;

    QPushButton *BtnCvCsv = nullptr;
    QPlainTextEdit *MemoCvCsv = nullptr;

    // The CSV written by the last export ("" when none was written).
    QString WrittenPath;

public slots:
    void FormShow();
    void BtnCvCsvClick();
    void BtnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// The reason a file is refused for the export ("" when it is accepted), with its box caption:
// it must carry Matchdash's header and a "matches:" line.
QString CsvRefusal(const QString &path, QString *caption);
