// Matchdash's "YML file information": text and match statistics of the file selected in the list.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;
class TPopError;

class TfFileInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfFileInfo(QWidget *parent = nullptr);

    // The file: its list caption and full path; an empty path means no file is selected.
    void SetFile(const QString &caption, const QString &path);

    QPlainTextEdit *MemoInfo = nullptr;
    QPushButton *BtnCopy = nullptr, *BtnClose = nullptr;
    QStatusBar *StatusBar = nullptr;
    QWidget *PnlError = nullptr;
    TPopError *PopError = nullptr;

public slots:
    void FormShow();
    void BtnCopyClick();
    void BtnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString FName, FPath;
};
