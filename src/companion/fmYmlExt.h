// The question shown before opening a YML file that Matchdash did not write.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfYmlExt : public QDialog
{
    Q_OBJECT
public:
    enum { ResultCancel = 2, ResultOK = 6, ResultEdit = 7 };
    explicit TfYmlExt(QWidget *parent = nullptr);

    QPlainTextEdit *MemoFile = nullptr;
    QPushButton *BtnOK = nullptr, *BtnEdit = nullptr, *BtnCancel = nullptr;
    QLabel *UrlFile = nullptr;

    // The memo's text for a file (its list caption).
    static QString MessageFor(const QString &caption);

protected:
    void reject() override;

private slots:
    void FormCreate();
    void UrlFileClick(const QString &link);
};
