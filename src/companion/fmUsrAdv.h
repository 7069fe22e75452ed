// The start-up advice dialog.
#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TfUsrAdv : public QDialog
{
    Q_OBJECT
public:
    explicit TfUsrAdv(QWidget *parent = nullptr);

    QPlainTextEdit *MemoUsrAdv = nullptr;
    QPushButton *BtnOK = nullptr;
    QCheckBox *ChkHide = nullptr;

    // Static, so the advice text can be read without building the dialog.
    static QString AdviceText();

private slots:
    void FormCreate();
    void BtnOKClick();
    // Runs on each user click of ChkHide and writes the setting each time.
    void ChkHideClick();
};
