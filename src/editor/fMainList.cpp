// The left panel's List page: a list of the active folder's matches in a new editor tab.
#include "fMain.h"

#include "Dialogs.h"
#include "MatchList.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fError.h"

#include <QCheckBox>
#include <QRadioButton>

void TfMain::BtnListClick()
{
    HideErrorPane();
    TMatchListOptions options;
    options.Imports = ChkListImp->isChecked();
    options.Standard = ChkListStd->isChecked();
    options.Multi = ChkListMulti->isChecked();
    options.Regex = ChkListRegex->isChecked();
    options.ByFile = ChkListFile->isChecked();
    if (RadLblWith->isChecked())
        options.Labels = TMatchListLabels::With;
    else if (RadLblWo->isChecked())
        options.Labels = TMatchListLabels::Without;
    else
        options.Labels = TMatchListLabels::All;

    const TMatchList list = BuildMatchList(ActiveFlr, options);
    // Files that are not there or not readable are no parser errors: each kind has its message.
    const auto tellProblems = [&list] {
        if (!list.Problems.NotFound.isEmpty())
            Dialogs::messageBox(TMatchFileProblems::NotFoundCaption(), list.Problems.NotFoundText(),
                                Dialogs::Kind::Warning, Dialogs::Buttons::OK);
        if (!list.Problems.NotRead.isEmpty())
            Dialogs::messageBox(list.Problems.NotReadCaption(), list.Problems.NotReadText(), Dialogs::Kind::Error,
                                Dialogs::Buttons::OK);
    };
    switch (list.Outcome) {
    case TMatchListOutcome::NoKindSelected:
        Dialogs::messageBox(QStringLiteral("No triggers included"), QStringLiteral("Select at least one type of trigger"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    case TMatchListOutcome::NothingFound:
        // Files that failed to load are the reason nothing was found: the pane shows them.
        if (list.Errors.Publish())
            ShowErrorPane();
        tellProblems();
        Dialogs::messageBox(QStringLiteral("No matches found"), MatchListNothingFoundText(list.Errors.Count()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    case TMatchListOutcome::Listed:
        break;
    }

    // At the tab limit actNewFileExecute has said so; the failed files are still reported.
    if (TfEdit *frame = actNewFileExecute()) {
        frame->Memo1->setText(list.Text);
        frame->Memo1->setCaret(0, 0);
    }
    if (list.Errors.Publish())
        ShowErrorPane();
    tellProblems();
}
