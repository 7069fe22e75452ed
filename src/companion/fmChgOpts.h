// The unsaved-changes question: Yes saves, No discards, Cancel returns to the match.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfChgOpts : public QDialog
{
    Q_OBJECT
public:
    enum { ResultCancel = 2, ResultYes = 6, ResultNo = 7 };
    explicit TfChgOpts(QWidget *parent = nullptr);

    QPlainTextEdit *MemoChgOpts = nullptr;
    QPushButton *BtnYes = nullptr, *BtnNo = nullptr, *BtnCancel = nullptr;

protected:
    void reject() override; // closing by the title bar or Escape answers Cancel
};
