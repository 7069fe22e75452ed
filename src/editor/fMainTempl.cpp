// Match skeletons and templates inserted into the current editor.
#include "fMain.h"

#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "Templates.h"
#include "fEdit.h"

#include "fDate.h"

#include <QAction>
#include <QPointer>
#include <QMenu>
#include <QToolButton>

using Templates::TSkeletonKind;

void TfMain::ConnectTemplateCommands()
{
    ecTempl = new TTemplatePopup(this);
    ecTempl->setObjectName(QStringLiteral("ecTempl"));
    ecTempl->setMinimumHeight(160);
    connect(NewMatch, &QAction::triggered, this, &TfMain::NewMatchExecute);
    // The editor's context menu closes the list when it pops up.
    connect(PopEdit, &QMenu::aboutToShow, ecTempl, &QWidget::hide);

    for (int i = 0; i < Templates::SkeletonCount; ++i) {
        connect(iIns[i], &QAction::triggered, this, [this, i] { iInsClick(i); });
        connect(iAdd[i], &QAction::triggered, this, [this, i] { iAddClick(i); });
    }
    // The menu checks again as it opens: a tab can turn read-only in between.
    connect(smNewMatch, &QMenu::aboutToShow, this, &TfMain::NewMatchUpdate);
    connect(PopEdit, &QMenu::aboutToShow, this, &TfMain::NewMatchUpdate);
    NewMatchUpdate();

    connect(TBtnDate, &QToolButton::clicked, this, &TfMain::TBtnDateClick);
    TBtnDate->setEnabled(true);
}

void TfMain::TBtnDateClick()
{
    // Closing the builder puts nothing into the file: only its Insert command writes the string
    // at the caret of the active tab (offered while that tab can take it), Copy puts it on the
    // clipboard.
    TfEdit *frame = AFrame();
    TfDate::TInsert insert;
    if (frame && !frame->Memo1->isReadOnly()) {
        QPointer<TfEdit> target(frame);
        insert = [target](const QString &format) {
            if (!target || target->Memo1->isReadOnly() || format.isEmpty())
                return;
            SyntaxMemo *memo = target->Memo1;
            const long caret = memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
            memo->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
            memo->replaceSelectedText(format);
            target->SetModified(true);
            memo->setFocus();
        };
    }
    TfDate::Execute(this, TDateProgram::Matchsmith, QString(), insert);
}

void TfMain::NewMatchUpdate()
{
    if (NewMatch)
        NewMatch->setEnabled(CurrentEditor() != nullptr);
    // The skeletons are offered while the active tab can take them.
    TfEdit *frame = AFrame();
    const bool writable = frame && !frame->Memo1->isReadOnly();
    for (int i = 0; i < Templates::SkeletonCount; ++i) {
        if (iIns[i])
            iIns[i]->setEnabled(writable);
        if (iAdd[i])
            iAdd[i]->setEnabled(writable);
    }
}

void TfMain::NewMatchExecute()
{
    SyntaxMemo *memo = CurrentEditor();
    if (!memo || !ecTempl)
        return;
    // Colours of the theme in use: grey with white text in the dark themes, light
    // yellow with black text in the others.
    if (SADYTag == 1)
        ecTempl->SetColors(QColor(0x80, 0x80, 0x80), Qt::white);
    else
        ecTempl->SetColors(QColor(0xFF, 0xFF, 0xE0), Qt::black);
    ecTempl->SetMemo(memo);
    ecTempl->Popup();
}

void TfMain::iInsClick(int index)
{
    TfEdit *frame = AFrame();
    if (!frame || index < 0 || index >= Templates::SkeletonCount)
        return;
    // A read-only tab (the log) takes nothing and so is not marked modified.
    if (!Templates::InsertAtCaret(frame->Memo1, Templates::SkeletonInsertText(TSkeletonKind(index))))
        return;
    frame->SetModified(true);
}

void TfMain::iAddClick(int index)
{
    TfEdit *frame = AFrame();
    if (!frame || index < 0 || index >= Templates::SkeletonCount || frame->Memo1->isReadOnly())
        return;
    SyntaxMemo *memo = frame->Memo1;
    const Templates::TAddedMatch added =
        Templates::SkeletonAddedAtEnd(memo->text(), TSkeletonKind(index), Templates::MemoLineBreak(memo));
    if (!added.Refusal.isEmpty()) {
        Dialogs::messageBox(QStringLiteral("New Espanso match"), added.Refusal, Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    // One undo step for the whole change.
    memo->beginUndoAction();
    const QByteArray bytes = added.Text.toUtf8();
    memo->SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
    memo->endUndoAction();
    frame->SetModified(true);
    memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(added.Text.left(added.Caret).toUtf8().size()));
}
