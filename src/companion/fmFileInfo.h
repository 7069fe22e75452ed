// Matchdash's "YML file information": text and match statistics of the file selected in the list.
#pragma once

#include "MatchFileDialog.h"

#include <QString>

class TfFileInfo : public TMatchFileDialog
{
    Q_OBJECT
public:
    explicit TfFileInfo(QWidget *parent = nullptr);

    // The file: its list caption and full path; an empty path means no file is selected.
    void SetFile(const QString &caption, const QString &path);

    QPlainTextEdit *MemoInfo = nullptr;
    QPushButton *BtnCopy = nullptr;

public slots:
    void FormShow();
    void BtnCopyClick();
    void BtnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString FName, FPath;
};
