// Matchsmith's about box: the program and its version, the match statistics of the active
// folder, its subfolders, its imports or the packages folder, and the acknowledgement of the
// libraries and fonts the program is built with, with their licence texts.
#pragma once

#include "Stats.h"

#include <QDialog>

class LinkHighlighter;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class SyntaxMemo;
class TPopError;
class TfMain;

class TfAbt : public QDialog
{
    Q_OBJECT
public:
    explicit TfAbt(TfMain *main, QWidget *parent = nullptr);

    // The text of the Uses page: the acknowledgements, then the licence texts.
    static QString UsesText();

    QTabWidget *PgCtrlAbt = nullptr;
    QWidget *TabAbt = nullptr, *TabStats = nullptr, *TabUses = nullptr;
    QPushButton *BtnOKAbt = nullptr, *BtnOK = nullptr, *BtnOKUses = nullptr;
    QLabel *ProgramIcon = nullptr, *ProductName = nullptr, *Version = nullptr, *Copyright = nullptr,
           *Comments = nullptr, *LblURL = nullptr;
    QPlainTextEdit *MemoStats = nullptr;
    QToolButton *BtnReChk = nullptr;
    QMenu *PopStats = nullptr;
    QAction *iReChkActive = nullptr, *iReChkActivePlus = nullptr, *iReChkImp = nullptr, *iReChkPkg = nullptr;
    TPopError *PopError = nullptr;
    SyntaxMemo *MemoUses = nullptr;
    LinkHighlighter *LnkHlAbt = nullptr;

    void GetStats(TStatsMode mode);
    void PageShown(int index, bool onShow);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TfMain *FMain = nullptr;
    bool FShown = false;
};
