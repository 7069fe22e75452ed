// The dialog that ends Matchdash when Matchsmith is missing or too old.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfVerChk : public QDialog
{
    Q_OBJECT
public:
    explicit TfVerChk(QWidget *parent = nullptr);

    // Outcomes of the check: 1 missing, 2 no version information, 3 version too low.
    // version packs the present version as major<<24 | minor<<16 | release<<8 | build.
    void SetOutcome(int outcome, quint32 version);

    QPlainTextEdit *MemoChk = nullptr;
    QPushButton *BtnClose = nullptr;
    QLabel *UrlDwnLbl = nullptr;

    // Ends the application (the message loop, without the main window's close query).
    static void TerminateApplication();

protected:
    void reject() override;

private slots:
    void FormCreate();
    void BtnCloseClick();
    void UrlDwnLblClick(const QString &link);

private:
    bool FTerminating = false;
};

// Caption and text of the dialog for an outcome (exposed for the main window's tests).
QString VerChkCaption(int outcome);
QString VerChkText(int outcome, quint32 version);
