// Find, replace and go to line on the active tab, and the print commands.
#include "fMain.h"

#include "Dialogs.h"
#include "FindReplace.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "fEdit.h"

#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTabWidget>

void TfMain::ConnectSearchCommands()
{
    ecReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    ecFindNext = new QAction(tr("Find ne&xt"), this);
    ecFindNext->setObjectName(QStringLiteral("ecFindNext"));
    ecFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    ecFindPrev = new QAction(tr("Find pre&vious"), this);
    ecFindPrev->setObjectName(QStringLiteral("ecFindPrev"));
    ecFindPrev->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    for (QAction *a : {ecFindNext, ecFindPrev})
        addAction(a);
    mEdit->insertAction(ecReplace, ecFindNext);
    mEdit->insertAction(ecReplace, ecFindPrev);

    connect(ecFind, &QAction::triggered, this, &TfMain::ecFindExecute);
    connect(ecReplace, &QAction::triggered, this, &TfMain::ecReplaceExecute);
    connect(ecFindNext, &QAction::triggered, this, [this] { ecFindNextExecute(false); });
    connect(ecFindPrev, &QAction::triggered, this, [this] { ecFindNextExecute(true); });
    connect(ecGoTo, &QAction::triggered, this, &TfMain::ecGoToExecute);
    connect(ecPrint, &QAction::triggered, this, &TfMain::ecPrintExecute);
    connect(ecPrnPre, &QAction::triggered, this, &TfMain::ecPrnPreExecute);
    connect(ecPrnSetup, &QAction::triggered, this, &TfMain::ecPrnSetupExecute);
}

TFindDialog *TfMain::FindDialog()
{
    if (!ecFindDlg) {
        ecFindDlg = new TFindDialog(this);
        ecFindDlg->setMemo(FSearchMemo);
    }
    return ecFindDlg;
}

TReplaceDialog *TfMain::ReplaceDialog()
{
    if (!ecReplDlg) {
        ecReplDlg = new TReplaceDialog(this);
        ecReplDlg->setMemo(FSearchMemo);
    }
    return ecReplDlg;
}

void TfMain::BindSearchDialogs(SyntaxMemo *memo)
{
    FSearchMemo = memo;
    if (ecFindDlg)
        ecFindDlg->setMemo(memo);
    if (ecReplDlg)
        ecReplDlg->setMemo(memo);
}

void TfMain::ecFindExecute()
{
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    BindSearchDialogs(frame->Memo1);
    if (ecReplDlg)
        ecReplDlg->hide();
    FindDialog()->execute();
}

void TfMain::ecReplaceExecute()
{
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    BindSearchDialogs(frame->Memo1);
    // The replace dialog starts from what was searched for last.
    TReplaceDialog *replace = ReplaceDialog();
    if (replace->searchText().isEmpty() && ecFindDlg)
        replace->setSearchText(ecFindDlg->searchText());
    if (ecFindDlg)
        ecFindDlg->hide();
    replace->execute();
}

void TfMain::ecFindNextExecute(bool reverse)
{
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    BindSearchDialogs(frame->Memo1);
    TFindDialog *dlg = ecReplDlg && ecReplDlg->isVisible() ? static_cast<TFindDialog *>(ecReplDlg) : FindDialog();
    if (dlg->searchText().isEmpty()) {
        dlg->execute();
        return;
    }
    dlg->findNext(reverse);
}

void TfMain::ecGoToExecute()
{
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    SyntaxMemo *m = frame->Memo1;
    QString value = QString::number(m->caretLine() + 1);
    int line = 0;
    // A number out of range is said, and the question comes back with it for correcting.
    for (;;) {
        if (!Dialogs::inputQuery(QStringLiteral("Go to line"),
                                 QStringLiteral("Line number (1-%1):").arg(m->lines()), value))
            return;
        bool ok = false;
        line = value.trimmed().toInt(&ok);
        if (ok && line >= 1 && line <= m->lines())
            break;
        Dialogs::messageBox(QStringLiteral("Go to line"),
                            QStringLiteral("Enter a line number from 1 to %1").arg(m->lines()),
                            Dialogs::Kind::Warning, Dialogs::Buttons::OK);
    }
    m->setCaret(line - 1, 0);
    m->ensureLineVisible(line - 1);
    m->setFocus();
}

// ---- printing -------------------------------------------------------------------------------

bool TfMain::PrintFrame(TfEdit *frame, QsciPrinter *printer)
{
    if (!frame || !printer)
        return false;
    // A copy of the text in the light colouring: the window, its theme and the
    // settings file stay as they are while a dark theme is active.
    SyntaxMemo copy;
    copy.setAttribute(Qt::WA_DontShowOnScreen);
    const QFont f = frame->Memo1->editorFont();
    copy.setEditorFont(f.family(), f.pointSize());
    Themes::MemoColors light = Themes::memoColors(false);
    light.paper = Qt::white;
    light.text = Qt::black;
    light.gutter = Qt::white;
    light.foldMargin = Qt::white;
    copy.setColorScheme(light);
    const LexerKind kind = frame->Memo1->analyzer();
    if (kind != LexerKind::None)
        copy.setAnalyzer(kind, false);
    copy.setShowLineNumbers(frame->Memo1->showLineNumbers());
    copy.setLineNumbersEvery(frame->Memo1->lineNumbersEvery());
    copy.setTabWidth(frame->Memo1->tabWidth());
    copy.setText(frame->Memo1->text());
    printer->setDocName(frame->Title());
    printer->setMagnification(0);
    printer->setWrapMode(QsciScintilla::WrapWord);
    copy.SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE, (unsigned long)QsciScintillaBase::SC_PRINT_COLOURONWHITE);
    return printer->printRange(&copy) >= 0;
}

void TfMain::ecPrintExecute()
{
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    if (!ecPrinter)
        ecPrinter = new QsciPrinter(QPrinter::HighResolution);
    QPrintDialog dlg(ecPrinter, this);
    dlg.setWindowTitle(QStringLiteral("Print"));
    if (dlg.exec() == QDialog::Accepted)
        PrintFrame(frame, ecPrinter);
}

void TfMain::ecPrnPreExecute()
{
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    if (!ecPrinter)
        ecPrinter = new QsciPrinter(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(ecPrinter, this);
    dlg.setObjectName(QStringLiteral("PrnPreDlg"));
    dlg.setWindowTitle(QStringLiteral("Print preview - ") + frame->Title());
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this, frame](QPrinter *p) {
        if (auto *qp = dynamic_cast<QsciPrinter *>(p))
            PrintFrame(frame, qp);
    });
    dlg.resize(900, 700);
    dlg.exec();
}

void TfMain::ecPrnSetupExecute()
{
    if (!ecPrinter)
        ecPrinter = new QsciPrinter(QPrinter::HighResolution);
    QPageSetupDialog dlg(ecPrinter, this);
    dlg.exec();
}
