// The modal dialogs that edit the match panel's list-valued fields one entry a line.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// One memo, OK (result 1) and Cancel (result 2).
class TfLineList : public QDialog
{
    Q_OBJECT
public:
    enum { ResultOK = 1, ResultCancel = 2 };
    TfLineList(QWidget *parent, const char *name, const QString &caption, const QString &label,
               const char *memoName);

    QLabel *LblInfo = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;

    // Comma list <-> one entry a line (triggers, search terms).
    void SetCommaList(const QString &text);
    QString GetCommaList() const;
    // Lines <-> one value a line (choice values, random choices).
    void SetLines(const QString &text);
    QString GetLines() const;
    // Trimmed non-empty lines, each ended by a line break.
    static QString GetLinesOf(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QStringList FShownEntries; // the entries SetCommaList showed, as the list held them
};

class TfTgrs : public TfLineList
{
    Q_OBJECT
public:
    explicit TfTgrs(QWidget *parent = nullptr);
    QPlainTextEdit *MemoTgrs = nullptr;
    void SetTgrs(const QString &itms) { SetCommaList(itms); }
    QString GetTgrs() const { return GetCommaList(); }
};

class TfST : public TfLineList
{
    Q_OBJECT
public:
    explicit TfST(QWidget *parent = nullptr);
    QPlainTextEdit *MemoST = nullptr;
    void SetST(const QString &itms) { SetCommaList(itms); }
    QString GetST() const { return GetCommaList(); }
};

class TfChoice : public TfLineList
{
    Q_OBJECT
public:
    explicit TfChoice(QWidget *parent = nullptr);
    QPlainTextEdit *MemoChoice = nullptr;
    void SetValues(const QString &itms) { SetLines(itms); }
    QString GetValues() const { return GetLines(); }
};

class TfRnd : public TfLineList
{
    Q_OBJECT
public:
    explicit TfRnd(QWidget *parent = nullptr);
    QPlainTextEdit *MemoRnd = nullptr;
    void SetChoices(const QString &itms) { SetLines(itms); }
    QString GetChoices() const { return GetLines(); }
};

// The form layout editor: OK (result 1) keeps the layout, Cancel (2) drops the changes.
class TfForm : public QDialog
{
    Q_OBJECT
public:
    enum { ResultOK = 1, ResultCancel = 2 };
    explicit TfForm(QWidget *parent = nullptr);

    QPlainTextEdit *MemoForm = nullptr, *MemoTipForm = nullptr;
    QLabel *UrlForm = nullptr;
    QPushButton *BtnSave = nullptr, *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
};
