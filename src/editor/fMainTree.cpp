// The left panel's Triggers and Cookbook pages: the trigger tree of the active memo with its
// search box and sorting, the cookbook groups, and the error pane above the editor tabs.
#include "fMain.h"

#include "CaseFold.h"
#include "FilePaths.h"
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "YamlNode.h"
#include "fError.h"
#include "frames.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QToolBar>

namespace {
const QString NoYmlFile = QStringLiteral("Open a YML file to see triggers");
const QString NoTriggers = QStringLiteral("No triggers in current file");
} // namespace

void TfMain::BindTriggerTree(SyntaxMemo *memo)
{
    if (!memo) {
        UnbindTriggerTree();
        return;
    }
    TVFile->bindMemo(memo);
    FTreePopup = true;
}

void TfMain::UnbindTriggerTree()
{
    TVFile->showPlaceholder(NoYmlFile);
}

int TfMain::TriggerNodeCount() const
{
    TVFile->ensureFilled();
    return TVFile->topLevelItemCount();
}

void TfMain::PgCtrlFileChange()
{
    if (FrameCount() == 0) {
        TVFile->showPlaceholder(NoYmlFile);
        FTreePopup = false;
        return;
    }
    if (PgCtrlFile->currentIndex() != 1)
        return;
    if (TVFile->memo())
        TVFile->refill(); // a pending refill would otherwise show the page out of date
    if (TriggerNodeCount() == 0) {
        // The tree stays bound: the first trigger typed into the memo brings the nodes back.
        TVFile->clear();
        TVFile->addPlaceholder(NoTriggers);
        FTreePopup = false;
    } else if (TVFile->topLevelItem(0)->text(0) == NoYmlFile) {
        TVFile->showPlaceholder(NoYmlFile);
        FTreePopup = false;
    } else if (TVFile->showsPlaceholder()) {
        FTreePopup = false;
    } else {
        FTreePopup = true;
    }
}

void TfMain::EditTVFindChange()
{
    const bool hadFocus = EditTVFind->hasFocus();
    const int selStart = EditTVFind->selectionStart();
    const int selLength = EditTVFind->selectionLength();
    const int cursor = EditTVFind->cursorPosition();

    const QString search = EditTVFind->text().trimmed();
    TVFile->ensureFilled();
    TVFile->clearSelection();
    if (!search.isEmpty()) {
        // The first eight characters of a node ("trigger:" and the like) are not searched.
        for (QTreeWidgetItemIterator it(TVFile); *it; ++it) {
            QTreeWidgetItem *item = *it;
            if (TVFile->isPlaceholder(item))
                continue;
            const QString text = item->text(0);
            if (text.size() > 8 && CaseFold::indexOf(text, search, 8) >= 0) {
                TVFile->setCurrentItem(item);
                item->setSelected(true);
                TVFile->scrollToItem(item);
                break;
            }
        }
    }
    if (hadFocus) {
        EditTVFind->setFocus();
        if (selLength > 0)
            EditTVFind->setSelection(selStart, selLength);
        else
            EditTVFind->setCursorPosition(cursor);
    }
}

void TfMain::iTVTextClick()
{
    iTVText->setChecked(true);
    iTVNone->setChecked(false);
    TVFile->setSortedByName(true);
}

void TfMain::iTVNoneClick()
{
    iTVNone->setChecked(true);
    iTVText->setChecked(false);
    TVFile->setSortedByName(false);
}

QWidget *TfMain::FrameBarItemsCreateFrame(int index)
{
    return CreateCookbookFrame(index);
}

void TfMain::ShowErrorPane()
{
    FErrorPaneText = fError ? fError->ErrorText() : QString();
    FErrorPaneStatus = fError ? fError->StatusMsg() : QString();
    FErrorPaneFolder = ActiveFlr;
    // A pane without entries would drop down an empty viewer.
    if (FErrorPaneText.trimmed().isEmpty()) {
        HideErrorPane();
        return;
    }
    TBError->show();
    PnlRt->update();
}

void TfMain::HideErrorPane()
{
    TBError->hide();
    FErrorPaneText.clear();
    FErrorPaneStatus.clear();
}

void TfMain::ErrorPaneFolderChanged()
{
    if (!TBError->isHidden() && ActiveFlr != FErrorPaneFolder)
        HideErrorPane();
}

void TfMain::ErrorPaneFileSaved(const QString &path)
{
    if (TBError->isHidden() || path.isEmpty())
        return;
    const QString named = FilePaths::displayPath(path);
    const QStringList entries = SplitYamlErrorText(FErrorPaneText);
    QStringList kept;
    for (const QString &entry : entries)
        if (YamlErrorEntryPath(entry) != named)
            kept << entry;
    if (kept.size() == entries.size())
        return;
    // The file leaves the pane once it loads as YAML.
    try {
        (void)TYamlDocument::LoadFromFile(path);
    } catch (const std::exception &) {
        return;
    }
    if (kept.isEmpty()) {
        HideErrorPane();
        return;
    }
    FErrorPaneStatus = YamlErrorStatusRecount(FErrorPaneStatus, int(entries.size()), int(kept.size()));
    FErrorPaneText = kept.join(QString());
    if (fError) {
        fError->SetErrorText(FErrorPaneText);
        fError->SetStatusMsg(FErrorPaneStatus);
    }
}

void TfMain::PopErrorAboutToDropDown()
{
    // The pane's own entries, whatever operation filled the viewer since.
    if (fError && !FErrorPaneText.isEmpty()) {
        fError->SetErrorText(FErrorPaneText);
        fError->SetStatusMsg(FErrorPaneStatus);
    }
}
