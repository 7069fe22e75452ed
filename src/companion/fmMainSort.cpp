// The Sort menu and the search panel: thin handlers over MatchSort and TriggerSearch.
#include "fmMain.h"

#include "Application.h"
#include "BackgroundTask.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "MatchSort.h"
#include "TriggerSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace Orvane::YAML;

namespace {

// EditSrch's keys: Enter runs the search, any other key empties the hit list.
class SearchKeys : public QObject
{
public:
    // The filter is parented to the window, so it is deleted with the window.
    SearchKeys(TfMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses are handled; all other events go on to the base filter unchanged.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter key run the search.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_w->BtnSrchClick();
            // Returning true consumes the key, so the line edit never sees Enter.
            return true;
        }
        // Every other key clears the hits, even keys that do not change the text, and is then
        // passed on so the edit still gets it.
        m_w->LVSrch->clear();
        return QObject::eventFilter(watched, event);
    }

private:
    TfMain *m_w;
};

} // namespace

void TfMain::ConnectSortAndSearch()
{
    iSortFile->setEnabled(true);
    connect(iSortFile, &QAction::triggered, this, &TfMain::iSortFileClick);
    PnlSrch->setEnabled(true);
    // Making BtnSrch the default button gives it the default-button look and behaviour.
    BtnSrch->setDefault(true);
    connect(BtnSrch, &QPushButton::clicked, this, &TfMain::BtnSrchClick);
    connect(BtnClr, &QPushButton::clicked, this, &TfMain::BtnClrClick);
    // The clicked item is ignored; LVSrchDblClick reads the list's current item instead.
    connect(LVSrch, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { LVSrchDblClick(); });
    EditSrch->installEventFilter(new SearchKeys(this));
}

// ---------------------------------------------------------------------------------------------
// sort

void TfMain::iSortFileClick()
{
    // 1. Only the file the tree shows is sorted, and only when it is the one selected.
    const QString selected = SelectedCaption();
    // Sorting needs a selected caption equal to the loaded file and a parsed document. A file that
    // was only single-clicked fails this test because FLoadedFile is then empty.
    if (selected.isEmpty() || FLoadedFile.isEmpty() || selected != FLoadedFile || !FLoaded.Doc) {
        Dialogs::messageBox(QStringLiteral("No file selected"), QStringLiteral("Please load a file for match sorting"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    // 2.
    if (FMtchNotSaved) {
        const Dialogs::Answer a = Dialogs::messageBox(
            QStringLiteral("Unsaved changes"),
            QStringLiteral("You have unsaved changes to the current match. Do you want to save before sorting?"),
            Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNoCancel);
        if (a == Dialogs::Answer::Cancel)
            return;
        if (a == Dialogs::Answer::Yes) {
            // If the save is refused or fails, FMtchNotSaved stays set, and the sort is abandoned
            // without touching the file.
            BBMtch3SaveClickToNode(nullptr, 0, true);
            if (FMtchNotSaved)
                return;
        } else {
            // No drops the unsaved flag, so the panel's edits are not written and the reload after
            // the sort replaces them.
            FMtchNotSaved = false;
        }
    }
    if (!FLoaded.Doc)
        return; // a failed save above read the file again and left nothing to sort
    const QString path = QDir(ActiveFlr).filePath(FLoadedFile);
    // If the write is not confirmed, nothing is sorted.
    if (!ConfirmWriteLoaded(path))
        return;
    try {
        // 3. - 7.
        const matchsort::TSortSettings settings = matchsort::ReadSortSettings(SettingsPath());
        const IYAMLValuePtr root = FLoaded.Doc->GetRoot();
        if (!root || !root->IsMapping())
            throw std::runtime_error("Value is not a mapping : ");
        const IYAMLValuePtr matches = root->GetValue("matches");
        if (!matches)
            throw std::runtime_error("Value is not a sequence");
        // The match list is taken again from the document root, so the list sorted is the one held
        // by the document that step 8 writes.
        FLoaded.Matches = matches->AsSequence();
        matchsort::SortMatches(FLoaded.Matches, settings);
    } catch (...) {
        // A failure before saving leaves the file on disk as it was.
        Application::showException(std::current_exception());
        return;
    }
    try {
        // 8.
        SaveYamlDocument(path);
    } catch (const std::exception &e) {
        Dialogs::messageBox(QStringLiteral("Error saving"), QStringLiteral("Error saving: ") + QString::fromUtf8(e.what()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        // The tree shows the file as it is on disk, not the sorted document that was not written.
        LVFileDblClickToNode(nullptr, 0, true);
        return;
    }
    // 9.
    FMtchNotSaved = false;
    // The flags are reset only after the save succeeds, since the panel is about to show the
    // sorted file.
    FMtchNewMode = false;
    FMtchChg = false;
    SetEditMark(false);
    {
        // The blocker keeps CboBoxFltrChange from starting its own reload. FFltrIndex is kept in
        // step so that a later Cancel in that handler goes back to the "all" filter.
        const QSignalBlocker block(CboBoxFltr);
        CboBoxFltr->setCurrentIndex(0);
        FFltrIndex = 0;
    }
    // The sorted file is shown again from node 0, with the metadata check turned on.
    LVFileDblClickToNode(nullptr, 0, false);
    TVTgr->horizontalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------------------------------------
// search

void TfMain::BtnSrchClick()
{
    // Searching leaves the shown match, so its unsaved edits are asked about first.
    if (!ConfirmLeaveMatch())
        return;
    const QString text = EditSrch->text();
    QString phrase = text;
    // A text that differs from its trimmed form has leading or trailing whitespace. For example, "
    // foo" asks the question, and No searches for "foo".
    if (text != text.trimmed()) {
        const Dialogs::Answer a = Dialogs::messageBox(
            QStringLiteral("Leading or trailing space detected"),
            QStringLiteral("Search text includes leading or trailing space\r\nDo you want to include space in the search?"),
            Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo);
        if (a != Dialogs::Answer::Yes)
            phrase = text.trimmed();
    }
    // An empty box, or whitespace only with No, does nothing.
    if (phrase.isEmpty())
        return;
    // The phrase, folder and options are stored so that OpenSearchHit can later pick the matching
    // node with the same settings.
    FSrchPhrase = phrase;
    FSrchFolder = ActiveFlr;
    FSrchCase = ChkBoxCase->isChecked();
    FSrchWord = ChkBoxWord->isChecked();
    const triggersearch::TSearchOptions options{FSrchCase, FSrchWord};

    // begin
    {
        // The blocker keeps clearing the list from sending its signals.
        const QSignalBlocker block(LVSrch);
        LVSrch->clear();
    }
    // The button stays disabled while the search runs, so a second click cannot start another
    // search over it.
    BtnSrch->setEnabled(false);
    // The files are read on a thread of their own, the window answering meanwhile; after a
    // moment a dialog shows that the search goes on, and its Cancel ends it with no hits listed.
    struct TSearchWork {
        QStringList Hits;
        QString Skipped;
    };
    // The results are shared between the worker lambda and this function; the lambda captures only
    // copies and this pointer.
    auto work = std::make_shared<TSearchWork>();
    const QString folder = ActiveFlr;
    const BackgroundTask::TOptions run =
        BackgroundTask::CancellableWork(QStringLiteral("Search"), QStringLiteral("Searching the triggers of the YML files..."),
                                        QStringLiteral("SearchProgress"), true);
    bool done = false;
    try {
        // A false result from progress means Cancel was pressed. It is checked before any file is
        // read and passed to SearchFolder so the search can stop between files.
        done = BackgroundTask::Run(this, run, [work, folder, phrase, options](const BackgroundTask::TProgress &progress) {
            if (!progress(0))
                return;
            work->Hits = triggersearch::SearchFolder(folder, phrase, options, {}, &work->Skipped,
                                                     [&progress] { return progress(0); });
        });
    } catch (...) {
        // The button is re-enabled before the exception is rethrown, so a failed search does not
        // leave it disabled.
        BtnSrch->setEnabled(true);
        throw;
    }
    // finish
    BtnSrch->setEnabled(true);
    // When the run is cancelled, no hits are listed and the skipped-files warning is not shown.
    if (!done)
        return;
    const QIcon icon = Glyphs::ILSml()->icon(0);
    for (const QString &name : std::as_const(work->Hits))
        LVSrch->addItem(new QListWidgetItem(icon, name));
    const QString skipped = work->Skipped;
    // Files left unread (a named pipe, a file above the size limit) are named, not passed over.
    if (!skipped.isEmpty())
        Dialogs::messageBox(QStringLiteral("Files not searched"), skipped, Dialogs::Kind::Warning, Dialogs::Buttons::OK);
}

void TfMain::BtnClrClick()
{
    // Clearing FSrchPhrase as well means later hit handling uses no stale phrase.
    ChkBoxCase->setChecked(false);
    ChkBoxWord->setChecked(false);
    EditSrch->clear();
    LVSrch->clear();
    FSrchPhrase.clear();
}

void TfMain::LVSrchDblClick()
{
    // No current row, for example after the list was cleared by a key press, does nothing.
    QListWidgetItem *row = LVSrch->currentItem();
    if (!row)
        return;
    OpenSearchHit(row->text());
}

void TfMain::OpenSearchHit(const QString &caption)
{
    try {
        // The first row of the file list whose text equals the hit's caption is taken.
        QListWidgetItem *fileItem = nullptr;
        for (int i = 0; i < LVFile->count(); ++i) {
            if (LVFile->item(i)->text() == caption) {
                fileItem = LVFile->item(i);
                break;
            }
        }
        if (!fileItem)
            return; // the file is gone from the list
        // Leaving the shown match asks about its unsaved edits first.
        if (!ConfirmLeaveMatch())
            return;
        // The lambda selects the file row again, because loading or clicking a node can change the
        // list's selection.
        auto reselect = [&] {
            LVFile->setCurrentItem(fileItem);
            fileItem->setSelected(true);
        };
        // 1.
        reselect();
        {
            // The filter is reset to "all", without signals, so every node of the file can be
            // searched for the hit.
            const QSignalBlocker block(CboBoxFltr);
            CboBoxFltr->setCurrentIndex(0);
            FFltrIndex = 0;
        }
        // The file is loaded with the metadata check on, so a file not listed there brings up its
        // dialog first.
        LVFileDblClickToNode(nullptr, 0, false);
        // A load that failed or was turned down shows no nodes: nothing more to pick.
        if (FLoadedFile != caption || !FLoaded.Matches || TVTgr->topLevelItemCount() == 0) {
            reselect();
            return;
        }
        // 2. + 3. the first node whose match has a trigger holding the phrase, else node 0
        const triggersearch::TSearchOptions options{FSrchCase, FSrchWord};
        // If no node matches, for example because the file changed since the search, node 0 is
        // shown.
        int target = 0;
        for (int i = 0; i < TVTgr->topLevelItemCount(); ++i) {
            // A node's UserRole holds the index of its match in FLoaded.Matches; an index out of
            // range is skipped rather than read.
            const int index = TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt();
            if (index < 0 || index >= FLoaded.Matches->GetCount())
                continue;
            const IYAMLValuePtr item = FLoaded.Matches->GetItem(index);
            if (!item || !item->IsMapping())
                continue;
            const QStringList triggers = triggersearch::MatchTriggers(item->AsMapping());
            // A node is chosen when any of its match's triggers matches the phrase under the
            // stored case and whole-word options.
            if (std::any_of(triggers.cbegin(), triggers.cend(),
                            [&](const QString &t) { return triggersearch::TextMatches(t, FSrchPhrase, options); })) {
                target = i;
                break;
            }
        }
        // 4.
        QTreeWidgetItem *node = TVTgr->topLevelItem(target);
        {
            // Blocking the tree keeps TVTgrChange from running; TVTgrClick is then called directly
            // to fill the panel for the chosen node.
            const QSignalBlocker block(TVTgr);
            TVTgr->setCurrentItem(node);
        }
        TVTgr->scrollToItem(node);
        TVTgr->viewport()->update();
        TVTgrClick(nullptr);
        // Errors are only written to the debug log, so a failed jump leaves the window as the
        // steps above left it.
        reselect();
    } catch (const std::exception &e) {
        // 5.
        qDebug().noquote() << QStringLiteral("OnNotify error: ") + QString::fromUtf8(e.what());
    }
}
