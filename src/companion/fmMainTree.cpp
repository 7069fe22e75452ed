// Loading a match file, the trigger tree and the match panel's fill.
#include "fmMain.h"

#include "BackgroundTask.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "EditorHandOver.h"
#include "EspansoShells.h"
#include "FilePaths.h"
#include "MdPaths.h"
#include "Metadata.h"
#include "SysRoutines.h"
#include "Themes.h"
#include "fDate.h"
#include "fError.h"
#include "fmChgOpts.h"
#include "fmFields.h"
#include "fmYmlExt.h"
#include "WidgetText.h"

#include <QApplication>
#include <utility>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace Orvane::YAML;

namespace {

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

bool has(const IYAMLMappingPtr &m, const char *key)
{
    return m && m->ContainsKey(key);
}

// The text of a scalar value of a mapping; empty when missing or not a scalar.
QString text(const IYAMLMappingPtr &m, const char *key)
{
    if (!has(m, key))
        return QString();
    const IYAMLValuePtr v = m->GetValue(key);
    return (v && v->IsScalar()) ? qs(v->AsString()) : QString();
}

// Whether an option's text is the boolean true as Espanso reads it: true, True or TRUE (a key
// merged in from an anchor holds "True").
bool isTrue(const QString &t)
{
    return t == QLatin1String("true") || t == QLatin1String("True") || t == QLatin1String("TRUE");
}

IYAMLMappingPtr mapping(const IYAMLMappingPtr &m, const char *key)
{
    if (!has(m, key))
        return nullptr;
    const IYAMLValuePtr v = m->GetValue(key);
    return (v && v->IsMapping()) ? v->AsMapping() : nullptr;
}

IYAMLSequencePtr sequence(const IYAMLMappingPtr &m, const char *key)
{
    if (!has(m, key))
        return nullptr;
    const IYAMLValuePtr v = m->GetValue(key);
    return (v && v->IsSequence()) ? v->AsSequence() : nullptr;
}

QStringList itemTexts(const IYAMLSequencePtr &seq)
{
    QStringList out;
    if (!seq)
        return out;
    for (int i = 0; i < seq->GetCount(); ++i) {
        const IYAMLValuePtr v = seq->GetItem(i);
        out << ((v && v->IsScalar()) ? qs(v->AsString()) : QString());
    }
    return out;
}

// The variables of a match that are mappings, in order.
QList<IYAMLMappingPtr> vars(const IYAMLMappingPtr &m)
{
    QList<IYAMLMappingPtr> out;
    const IYAMLSequencePtr seq = sequence(m, "vars");
    if (!seq)
        return out;
    for (int i = 0; i < seq->GetCount(); ++i) {
        const IYAMLValuePtr v = seq->GetItem(i);
        if (v && v->IsMapping())
            out << v->AsMapping();
    }
    return out;
}

} // namespace

QList<TriggerNode> BuildTriggerNodes(const IYAMLSequencePtr &matches, const QString &category)
{
    return BuildTriggerNodes(matches, category, 0, matches ? matches->GetCount() : 0);
}

QList<TriggerNode> BuildTriggerNodes(const IYAMLSequencePtr &matches, const QString &category, int first, int last)
{
    QList<TriggerNode> nodes;
    if (!matches)
        return nodes;
    const QStringList cats = FilterCategories();
    const bool all = category == cats.at(0);
    bool active[7];
    for (int c = 0; c < 7; ++c)
        active[c] = all || category == cats.at(c);
    first = std::max(first, 0);
    last = std::min(last, matches->GetCount());
    nodes.reserve(std::max(last - first, 0));
    for (int i = first; i < last; ++i) {
        const IYAMLMappingPtr m = matches->GetItem(i)->AsMapping();
        // One pass over the match's keys.
        IYAMLValuePtr trigger, regex, triggers, varsValue;
        bool form = false;
        for (int k = 0; k < m->GetCount(); ++k) {
            const std::string &key = m->GetKey(k);
            if (key == "trigger")
                trigger = m->GetValue(key);
            else if (key == "regex")
                regex = m->GetValue(key);
            else if (key == "triggers")
                triggers = m->GetValue(key);
            else if (key == "form")
                form = true;
            else if (key == "vars")
                varsValue = m->GetValue(key);
        }
        auto scalarText = [](const IYAMLValuePtr &v) {
            return (v && v->IsScalar()) ? qs(v->AsString()) : QString();
        };
        const QString triggerText = scalarText(trigger);
        // the types of the match's vars, in order
        QList<QString> types;
        if (varsValue && varsValue->IsSequence()) {
            const IYAMLSequencePtr seq = varsValue->AsSequence();
            for (int v = 0; v < seq->GetCount(); ++v) {
                const IYAMLValuePtr item = seq->GetItem(v);
                if (item && item->IsMapping())
                    types << text(item->AsMapping(), "type");
            }
        }
        auto firstOf = [&](QLatin1String a, QLatin1String b) {
            for (const QString &t : std::as_const(types)) {
                if (t == a || (b.size() && t == b))
                    return true;
            }
            return false;
        };
        // 1. plain: no form, no script or shell output, no regex, no multi trigger
        if (active[1] && !form && !firstOf(QLatin1String("script"), QLatin1String("shell")) && !triggers && !regex)
            nodes.append({nodeprefix::Plain + triggerText, i});
        // 2. form
        if (active[4] && form) {
            nodes.append({nodeprefix::Form + triggerText, i});
            if (!all)
                continue;
        }
        // 3. + 4. script and shell, by the first var of that type; a match without `trigger`
        // is named by its regex or its triggers, not by an empty text
        auto outputName = [&] {
            if (trigger || (!regex && !triggers))
                return triggerText;
            if (regex)
                return scalarText(regex);
            return commatext::Join(itemTexts(triggers->IsSequence() ? triggers->AsSequence() : nullptr));
        };
        if (varsValue && active[5] && firstOf(QLatin1String("script"), QLatin1String()))
            nodes.append({nodeprefix::Script + outputName(), i});
        if (varsValue && active[6] && firstOf(QLatin1String("shell"), QLatin1String()))
            nodes.append({nodeprefix::Shell + outputName(), i});
        // 5. regex
        if (regex && active[2])
            nodes.append({nodeprefix::Regex + scalarText(regex), i});
        // 6. multi
        if (triggers && active[3]) {
            const IYAMLSequencePtr seq = (triggers->IsSequence()) ? triggers->AsSequence() : nullptr;
            nodes.append({nodeprefix::Multi + commatext::Join(itemTexts(seq)), i});
        }
    }
    return nodes;
}

bool TfMain::MatchesFilter(const QString &category) const
{
    const QString current = CboBoxFltr->currentText();
    return current == FilterCategories().at(0) || current == category;
}

bool TfMain::IsListedInMetadata(const QString &path) const
{
    return metadata::IsListed(path);
}

QStringList TfMain::NodeTexts() const
{
    QStringList out;
    for (int i = 0; i < TVTgr->topLevelItemCount(); ++i)
        out << TVTgr->topLevelItem(i)->text(0);
    return out;
}

int TfMain::TreeMatchCount() const
{
    QSet<int> indexes;
    for (int i = 0; i < TVTgr->topLevelItemCount(); ++i)
        indexes.insert(TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return int(indexes.size());
}

void TfMain::ShowMatchCount()
{
    SetStatusText(2, QStringLiteral("Matches in filter: ") + QString::number(TreeMatchCount()));
}

void TfMain::ClearTree()
{
    // The panel's match goes with the tree: a field dialog still open for it is closed without
    // its text going into the next match shown.
    for (QDialog *dlg : findChildren<QDialog *>()) {
        if ((qobject_cast<TfLineList *>(dlg) || qobject_cast<TfForm *>(dlg) || qobject_cast<TfDate *>(dlg))
            && dlg->isVisible())
            dlg->reject();
    }
    ++FPanelGeneration;
    const QSignalBlocker block(TVTgr);
    TVTgr->clear();
    FTreeCategory.clear();
    FShownNode = -1;
    FNodeBeforeNew = -1;
    // the count names the tree's matches: it goes with them
    SetStatusText(2, QString());
}

// ---------------------------------------------------------------------------------------------
// loading

void TfMain::LVFileDblClick()
{
    // Opening a file leaves the shown match: its unsaved edits are asked about first, and
    // Cancel keeps the file, its edits and the list's selection of it.
    if (FMtchNotSaved && !ConfirmLeaveMatch()) {
        for (int i = 0; i < LVFile->count(); ++i) {
            if (LVFile->item(i)->text() == FLoadedFile) {
                const QSignalBlocker block(LVFile);
                LVFile->setCurrentItem(LVFile->item(i));
                LVFile->item(i)->setSelected(true);
                break;
            }
        }
        if (!FLoadedFile.isEmpty()) {
            const QSignalBlocker block(PgCtrlFile);
            PgCtrlFile->setCurrentWidget(TabTV);
            FFilePage = PgCtrlFile->currentIndex();
        }
        return;
    }
    {
        const QSignalBlocker block(CboBoxFltr);
        CboBoxFltr->setCurrentIndex(0);
    }
    LVFileDblClickToNode(LVFile, 0, false);
}

void TfMain::LVFileDblClickToNode(QObject *Sender, int TgtNode, bool SkipChkMetaData)
{
    Q_UNUSED(Sender)
    if (FLoadRunning) {
        FLoadAfter = [this, TgtNode, SkipChkMetaData] { LVFileDblClickToNode(nullptr, TgtNode, SkipChkMetaData); };
        return;
    }
    // 1. Every load starts from nothing, so that a failed or empty load shows nothing of the
    // previous file. Right after a save the model holds what was written: it is not read again.
    const IYAMLDocumentPtr written = std::exchange(FJustWritten, nullptr);
    const QString writtenPath = std::exchange(FJustWrittenPath, QString());
    const QByteArray writtenLineEnd = FLoaded.LineEnd;
    const TLoadedFile::TEncoding writtenEncoding = FLoaded.Encoding;
    const QString writtenDiskPath = FLoaded.DiskPath;
    const FileWriter::TDiskState writtenDisk = FLoaded.Disk;
    // what Cancel of a long read puts back
    const TLoadedFile shownBefore = FLoaded;
    const QString captionBefore = FLoadedFile;
    const int nodeBefore = TVTgr->currentItem() ? TVTgr->indexOfTopLevelItem(TVTgr->currentItem()) : 0;
    ClearTree();
    FLoaded.Clear();
    FLoadedFile.clear();
    const QString caption = SelectedCaption();
    if (caption.isEmpty())
        return;
    // 2.
    const QString path = QDir(ActiveFlr).filePath(caption);
    // 3. a file Matchdash did not write
    if (!SkipChkMetaData && !IsListedInMetadata(path)) {
        auto *dlg = new TfYmlExt(nullptr);
        dlg->MemoFile->setPlainText(TfYmlExt::MessageFor(caption).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        const int result = ShowModalCentred(dlg, this);
        if (result == TfYmlExt::ResultOK) {
            LVFileDblClickToNode(nullptr, 0, true);
            return;
        }
        if (result == TfYmlExt::ResultEdit)
            EditFile(false);
        else
            PgCtrlFile->setCurrentIndex(0);
        // Nothing is loaded: the match side shows no match of the file before, and no match
        // command is offered.
        if (PgCtrlMtch->currentWidget() != TabSel) {
            ShowSelectFilePage();
            setWindowTitle(QStringLiteral("Matchdash"));
        }
        FMtchNotSaved = false;
        FMtchChg = false;
        FMtchNewMode = false;
        BBMtch1Del->setEnabled(false);
        BBMtch2Clone->setEnabled(false);
        BBMtch3Save->setEnabled(false);
        return;
    }
    // 4.
    setWindowTitle(QStringLiteral("Matchdash - ") + FilePaths::displayName(QFileInfo(path).fileName()));
    FLoadedFile = caption;
    // what was typed to find a trigger of another file finds nothing here
    if (path != FFindFile) {
        ClearTreeFind();
        FFindFile = path;
    }
    // Right after a save the file holds the bytes the model gave, in the line ends it had: it
    // is neither checked nor read again.
    const bool reuse = written && writtenPath == path;
    // The file is checked, read and parsed on a thread of its own, the window answering
    // meanwhile; after a moment a dialog shows that the reading goes on, and its Cancel puts
    // back the file shown before, nothing of the new one loaded.
    struct TLoadWork {
        matchfile::TLoadCheck Check;
        TLoadedFile File;
        std::exception_ptr Error;
        // the tree's nodes under the filter shown, and their items, made there too
        QList<TriggerNode> Nodes;
        QList<QTreeWidgetItem *> Items;
        bool HasNodes = false;
        ~TLoadWork() { qDeleteAll(Items); }
    };
    auto work = std::make_shared<TLoadWork>();
    bool done = true;
    if (!reuse) {
        const BackgroundTask::TOptions run = BackgroundTask::CancellableWork(
            QStringLiteral("Open file"), QStringLiteral("Loading %1...").arg(FilePaths::displayName(caption)),
            QStringLiteral("LoadProgress"), true);
        FLoadRunning = true;
        struct TLoadEnds {
            TfMain *W;
            ~TLoadEnds()
            {
                W->FLoadRunning = false;
                // after this load has shown its file: the reports that came meanwhile, then a
                // load asked for meanwhile
                const auto reports = std::exchange(W->FReportsAfterLoad, {});
                TfMain *w = W;
                QTimer::singleShot(0, w, [w, reports] {
                    for (const auto &[action, name] : reports)
                        w->OnNotify(action, name);
                });
                if (auto after = std::exchange(W->FLoadAfter, nullptr))
                    QTimer::singleShot(0, W, after);
            }
        } ends{this};
        const QString category = CboBoxFltr->currentText();
        done = BackgroundTask::Run(this, run, [work, path, category](const BackgroundTask::TProgress &progress) {
            if (!progress(0))
                return;
            work->Check = matchfile::CheckLoadable(path);
            if (!work->Check.problem.isEmpty() || !progress(0))
                return;
            try {
                work->File.Load(path);
            } catch (...) {
                work->Error = std::current_exception();
                return;
            }
            if (!work->File.Matches || !progress(0))
                return;
            try {
                work->Nodes = BuildTriggerNodes(work->File.Matches, category);
                work->Items = TreeItems(work->Nodes);
                work->HasNodes = true;
            } catch (...) {
                // made again below, where the failure is shown
            }
        });
    }
    if (!done) {
        ShowAgain(shownBefore, captionBefore, nodeBefore);
        return;
    }
    // A file that cannot be read, or not without loss, is said to be so, not
    // taken for a parser error or loaded with its bytes replaced.
    if (const matchfile::TLoadCheck &check = work->Check; !check.problem.isEmpty()) {
        ShowLoadProblem(check.readable ? QStringLiteral("File not loaded") : QStringLiteral("Cannot read file"),
                        check.problem);
        return;
    }
    try {
        // 5. (a save writes the file's own line ends)
        if (reuse) {
            FLoaded.Adopt(written, writtenLineEnd, writtenEncoding, writtenDiskPath, writtenDisk);
        } else {
            if (work->Error)
                std::rethrow_exception(work->Error);
            FLoaded = work->File;
        }
        // 6. no `matches` key
        const IYAMLValuePtr root = FLoaded.Doc ? FLoaded.Doc->GetRoot() : nullptr;
        if (!root || !root->IsMapping() || !root->AsMapping()->ContainsKey("matches")) {
            ShowPageAlone(TabSel, QStringLiteral("No matches"));
            PnlTip->setText(QStringLiteral("No matches section found in current YML file - select another file or create a new file"));
            SetStatusText(2, QString());
            return;
        }
        // 7. `matches` without items
        const IYAMLValuePtr matches = root->GetValue("matches");
        if (!matches || matches->IsNull()) {
            PgCtrlFile->setCurrentWidget(TabTV);
            ShowPageAlone(TabNil, QStringLiteral("Empty match file"));
            SetStatusText(2, QStringLiteral("Matches in filter: 0"));
            TBError->hide();
            return;
        }
        // `matches` that is no list of matches: valid YAML, no parser error, so it is named as
        // what it is, and Matchsmith is offered to mend it
        if (!matches->IsSequence()) {
            const QString kind = matches->IsMapping() ? QStringLiteral("a mapping")
                                 : matches->IsSet()   ? QStringLiteral("a set")
                                                      : QStringLiteral("a single value");
            ShowPageAlone(TabSel, QStringLiteral("No match list"));
            PnlTip->setText(QStringLiteral("The matches section of the current YML file is %1, not a list of matches - "
                                           "edit the file in Matchsmith or select another file")
                                .arg(kind));
            FRefusedPath = path;
            BtnTipEdit->show();
            SetStatusText(2, QString());
            TBError->hide();
            return;
        }
        // 8.
        FTreeHandlerAttached = false;
        QList<TriggerNode> nodes;
        try {
            FLoaded.Matches = matches->AsSequence();
            if (work->HasNodes && FLoaded.Matches == work->File.Matches) {
                nodes = std::move(work->Nodes);
                FillTree(std::exchange(work->Items, {}), CboBoxFltr->currentText());
            } else {
                nodes = BuildTriggerNodes(FLoaded.Matches, CboBoxFltr->currentText());
                FillTree(nodes, CboBoxFltr->currentText());
            }
        } catch (...) {
            FTreeHandlerAttached = true;
            throw;
        }
        FTreeHandlerAttached = true;
        // 9.
        if (nodes.isEmpty()) {
            PgCtrlFile->setCurrentWidget(TabTV);
            ShowPageAlone(TabNil, caption);
            SetStatusText(2, QStringLiteral("Matches in filter: 0"));
            TBError->hide();
            return;
        }
        // 10.
        PgCtrlFile->setCurrentWidget(TabTV);
        const int count = TVTgr->topLevelItemCount();
        int index = 0;
        if (TgtNode == -1)
            index = count - 1;
        else if (TgtNode >= 0 && TgtNode < count)
            index = TgtNode;
        QTreeWidgetItem *target = TVTgr->topLevelItem(index);
        {
            const QSignalBlocker block(TVTgr);
            TVTgr->setCurrentItem(target);
        }
        TVTgr->scrollToItem(target);
        ShowPageAlone(TabEdit, caption);
        TVTgrClick(nullptr);
        TVTgr->horizontalScrollBar()->setValue(0);
        ShowMatchCount();
        TBError->hide();
    } catch (const EYAMLParseException &e) {
        // a file the dialect refuses is told in words the user can act on
        const QString advice = matchfile::RefusalAdvice(e.Text(), e.Line(), e.Column());
        ShowParseError(path, advice.isEmpty() ? QString::fromUtf8(e.what()) : advice);
        if (!advice.isEmpty()) {
            PnlTip->setText(QStringLiteral("Matchdash cannot read this file: ") + advice);
            FRefusedPath = path;
            BtnTipEdit->show();
        }
    } catch (const std::exception &e) {
        ShowParseError(path, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowParseError(path, QStringLiteral("Unknown error"));
    }
}

void TfMain::ShowAgain(const TLoadedFile &file, const QString &caption, int node)
{
    QListWidgetItem *item = nullptr;
    for (int i = 0; i < LVFile->count() && !caption.isEmpty(); ++i) {
        if (LVFile->item(i)->text() == caption)
            item = LVFile->item(i);
    }
    if (!file.Doc || !item) {
        FLoadedFile.clear();
        ShowSelectFilePage();
        setWindowTitle(QStringLiteral("Matchdash"));
        return;
    }
    {
        const QSignalBlocker block(LVFile);
        LVFile->setCurrentItem(item);
        item->setSelected(true);
    }
    // the document in memory is shown again as it was, not read anew
    FLoaded = file;
    FJustWritten = file.Doc;
    FJustWrittenPath = QDir(ActiveFlr).filePath(caption);
    LVFileDblClickToNode(nullptr, node, true);
}

QList<QTreeWidgetItem *> TreeItems(const QList<TriggerNode> &nodes)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    for (const TriggerNode &node : nodes) {
        auto *item = new QTreeWidgetItem(QStringList{node.text});
        item->setData(0, Qt::UserRole, node.index);
        items << item;
    }
    return items;
}

void TfMain::FillTree(const QList<TriggerNode> &nodes, const QString &category)
{
    FillTree(TreeItems(nodes), category);
}

void TfMain::FillTree(const QList<QTreeWidgetItem *> &items, const QString &category)
{
    const QSignalBlocker block(TVTgr);
    TVTgr->setUpdatesEnabled(false);
    TVTgr->addTopLevelItems(items);
    FTreeCategory = category;
    TVTgr->setUpdatesEnabled(true);
}

void TfMain::ClearTreeFind()
{
    // called with the tree already emptied: the find step that follows selects nothing (and the
    // box's clear button goes with the text)
    EditTVFind->clear();
}

void TfMain::ColourTree(bool dark)
{
    // A dark theme gives the tree the dark paper of the editor's trigger tree, with white text;
    // a light one leaves it the theme's list colours. (The theme's style sheet would take back
    // colours given by a palette.)
    if (!dark) {
        TVTgr->setStyleSheet(QString());
        return;
    }
    const Themes::ListColors lc = Themes::listColors(true);
    TVTgr->setStyleSheet(QStringLiteral("QTreeWidget#TVTgr { background-color: %1; color: %2; }")
                             .arg(lc.back.name(), lc.text.name()));
}

void TfMain::SelectCurrentNodeLater()
{
    QTimer::singleShot(0, this, [this] {
        QTreeWidgetItem *item = TVTgr->currentItem();
        const QList<QTreeWidgetItem *> selected = TVTgr->selectedItems();
        if (item ? selected == QList<QTreeWidgetItem *>{item} : selected.isEmpty())
            return;
        // no current node (a new or cloned match is shown): none is selected
        const QSignalBlocker block(TVTgr);
        TVTgr->clearSelection();
        if (item)
            item->setSelected(true);
    });
}

void TfMain::ShowLoadProblem(const QString &caption, const QString &problem)
{
    FLoaded.Clear();
    TBError->hide();
    ShowPageAlone(TabSel, caption);
    PnlTip->setText(problem);
    SetStatusText(2, QString());
    Dialogs::messageBox(caption, problem, Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

void TfMain::ShowParseError(const QString &path, const QString &message)
{
    TBError->show();
    PnlRt->repaint();
    TYamlErrorReport report(TYamlErrorScope::CurrentFile, false);
    report.Add(TYamlErrorHeading::Loading, QDir::toNativeSeparators(path), message);
    if (fError) {
        report.Publish(fError);
        PopError->SetPopupForm(fError);
    }
    ShowPageAlone(TabSel, QStringLiteral("YAML parser error"));
    PnlTip->setText(QStringLiteral("YAML parser error on loading file - review error details from the red panel below"));
    SetStatusText(2, QString());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfMain::LVFileClick()
{
    const QString caption = SelectedCaption();
    if (caption.isEmpty() || caption == FLoadedFile)
        return;
    ClearTree();
    FLoadedFile.clear();
    setWindowTitle(QStringLiteral("Matchdash"));
    TBError->hide();
    ShowPageAlone(TabSel, QStringLiteral("Select a file"));
    PnlTip->setText(QStringLiteral("< Double click a file from the YML files tab"));
}

void TfMain::CboBoxFltrChange()
{
    // Cancel returns to the shown match under the filter it was chosen from.
    if (FMtchNotSaved && !ConfirmLeaveMatch()) {
        const QSignalBlocker block(CboBoxFltr);
        CboBoxFltr->setCurrentIndex(FFltrIndex);
        return;
    }
    FFltrIndex = CboBoxFltr->currentIndex();
    if (!SelectedCaption().isEmpty())
        LVFileDblClickToNode(CboBoxFltr, 0, false);
}

void TfMain::TVTgrChange(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    Q_UNUSED(previous)
    if (!FTreeHandlerAttached || !current)
        return;
    const int node = TVTgr->indexOfTopLevelItem(current);
    if (node == FShownNode && !FMtchNewMode)
        return;
    // Leaving the shown match with unsaved edits asks first; Cancel keeps it selected.
    // A new or cloned match not yet saved is asked about as well: it exists only in the panel.
    if (FMtchNotSaved && !FSkipChgOpts && (FShownNode >= 0 || FMtchNewMode)) {
        const int chosenMatch = current->data(0, Qt::UserRole).toInt();
        const int shown = FShownNode;
        {
            // the question saves the shown match, not the chosen one
            const QSignalBlocker block(TVTgr);
            TVTgr->setCurrentItem(TVTgr->topLevelItem(shown));
        }
        auto *dlg = new TfChgOpts(nullptr);
        const int result = ShowModalCentred(dlg, this);
        // A click selects the node under the pointer once this handler is done: the node of
        // the match the panel shows is selected again then. It is asked for after the last box
        // this handler shows (a refused save says why), whose own event loop would run it early.
        if (result == TfChgOpts::ResultCancel) {
            SelectCurrentNodeLater();
            return;
        }
        if (result == TfChgOpts::ResultYes) {
            FSkipChgOpts = true;
            const bool saved = BBMtch3SaveClickToNode(nullptr, 0, true);
            if (saved)
                ReloadAndSelectMatch(chosenMatch);
            FSkipChgOpts = false;
            SelectCurrentNodeLater();
            return;
        }
        SelectCurrentNodeLater();
        // No: the edits are dropped and the chosen match is shown.
        FMtchNotSaved = false;
        FMtchChg = false;
        SetEditMark(false);
        {
            const QSignalBlocker block(TVTgr);
            TVTgr->setCurrentItem(TVTgr->topLevelItem(node));
        }
    }
    TVTgrClick(TVTgr);
}

void TfMain::PgCtrlFileChange(int index)
{
    // Showing "YML files" again leaves the shown match: unsaved edits are asked about first.
    if (index == PgCtrlFile->indexOf(TabFile) && FFilePage == PgCtrlFile->indexOf(TabTV) && FMtchNotSaved) {
        bool goOn;
        {
            const QSignalBlocker block(PgCtrlFile);
            PgCtrlFile->setCurrentIndex(FFilePage);
            goOn = ConfirmLeaveMatch();
            if (goOn)
                PgCtrlFile->setCurrentIndex(index);
        }
        if (!goOn)
            return;
    }
    FFilePage = index;
}

void TfMain::TBtnHideClick()
{
    TBError->hide();
}

// ---------------------------------------------------------------------------------------------
// the match panel

void TfMain::SetSwitch(QCheckBox *sw, bool on)
{
    if (sw->isChecked() != on)
        sw->setChecked(on); // toggled runs the switch's handler
}

void TfMain::SldrWordSliderChange()
{
    const bool on = SldrWord->isChecked();
    RadWdAll->setChecked(on);
    RadWdLt->setChecked(false);
    RadWdRt->setChecked(false);
    for (QRadioButton *r : {RadWdAll, RadWdLt, RadWdRt})
        r->setEnabled(on);
}

void TfMain::SldrForceSliderChange()
{
    const bool on = SldrForce->isChecked();
    RadClip->setChecked(on);
    RadKeys->setChecked(false);
    RadClip->setEnabled(on);
    RadKeys->setEnabled(on);
}

void TfMain::SldrCaseSliderChange()
{
    ChkCaps->setChecked(false);
    ChkCaps->setEnabled(SldrCase->isChecked());
}

void TfMain::HoldSwitch(QCheckBox *sw, const QList<QLineEdit *> &edits, QPlainTextEdit *memo, QPushButton *button,
                        IYAMLValuePtr *kept)
{
    TSwitchHeld held;
    bool any = false;
    for (QLineEdit *e : edits) {
        held.Texts << e->text();
        any = any || !e->text().isEmpty();
    }
    if (memo) {
        held.Kept = kept ? *kept : nullptr;
        held.Lines = held.Kept ? QString() : memo->toPlainText();
        any = any || !held.Lines.isEmpty() || held.Kept;
    }
    // (filling the panel for another match turns the switches off: nothing of the old match is held)
    if (!FPanelFilling && any)
        FSwitchHeld.insert(sw, held);
    for (QLineEdit *e : edits)
        e->clear();
    if (memo) {
        IYAMLValuePtr none;
        ShowList(memo, button, nullptr, kept ? *kept : none);
    }
}

void TfMain::RestoreSwitch(QCheckBox *sw, const QList<QLineEdit *> &edits, QPlainTextEdit *memo, QPushButton *button,
                           IYAMLValuePtr *kept)
{
    const auto it = FSwitchHeld.constFind(sw);
    if (it == FSwitchHeld.cend())
        return;
    const TSwitchHeld held = *it;
    FSwitchHeld.erase(it);
    for (QLineEdit *e : edits)
        if (!e->text().isEmpty())
            return; // the fields hold something new
    if (memo && (!memo->toPlainText().isEmpty() || (kept && *kept)))
        return;
    for (int i = 0; i < edits.size() && i < held.Texts.size(); ++i)
        edits[i]->setText(held.Texts[i]);
    if (!memo)
        return;
    if (held.Kept) {
        IYAMLValuePtr none;
        ShowList(memo, button, held.Kept, kept ? *kept : none);
    } else {
        memo->setPlainText(held.Lines);
    }
}

void TfMain::SldrClipSliderChange()
{
    const bool on = SldrClip->isChecked();
    if (on)
        RestoreSwitch(SldrClip, {EditClip});
    else
        HoldSwitch(SldrClip, {EditClip});
    EditClip->setEnabled(on);
}

void TfMain::SldrDateSliderChange()
{
    const bool on = SldrDate->isChecked();
    const QList<QLineEdit *> edits{EditDate, EditFmt, EditOff, EditLoc, EditTz};
    if (on)
        RestoreSwitch(SldrDate, edits);
    else
        HoldSwitch(SldrDate, edits);
    for (QLineEdit *e : edits)
        e->setEnabled(on);
    BtnFmt->setEnabled(on);
}

void TfMain::SldrChoiceSliderChange()
{
    const bool on = SldrChoice->isChecked();
    if (on)
        RestoreSwitch(SldrChoice, {EditChoice}, MemoChoice, BtnChoice, &FChoiceKept);
    else
        HoldSwitch(SldrChoice, {EditChoice}, MemoChoice, BtnChoice, &FChoiceKept);
    EditChoice->setEnabled(on);
    MemoChoice->setEnabled(on);
    BtnChoice->setEnabled(on && !FChoiceKept); // a list the panel cannot edit stays as it is
}

void TfMain::SldrRndSliderChange()
{
    const bool on = SldrRnd->isChecked();
    if (on)
        RestoreSwitch(SldrRnd, {EditRnd}, MemoRnd, BtnRnd, &FRandomKept);
    else
        HoldSwitch(SldrRnd, {EditRnd}, MemoRnd, BtnRnd, &FRandomKept);
    EditRnd->setEnabled(on);
    MemoRnd->setEnabled(on);
    BtnRnd->setEnabled(on && !FRandomKept);
}

void TfMain::SldrEchoSliderChange()
{
    const bool on = SldrEcho->isChecked();
    if (on)
        RestoreSwitch(SldrEcho, {EditNameEcho, EditParamsEcho});
    else
        HoldSwitch(SldrEcho, {EditNameEcho, EditParamsEcho});
    EditNameEcho->setEnabled(on);
    EditParamsEcho->setEnabled(on);
}

void TfMain::EnableAllExceptTabs(QWidget *APanel, QTabWidget *APageControl, QWidget *ATabSheet1,
                                 QWidget *ATabSheet2, QWidget *ATabSheet3)
{
    for (QWidget *w : APanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(true);
    for (int i = 0; i < APageControl->count(); ++i) {
        QWidget *page = APageControl->widget(i);
        if (page == ATabSheet1 || page == ATabSheet2 || page == ATabSheet3) {
            APageControl->setTabVisible(i, false);
        } else {
            APageControl->setTabVisible(i, true);
            page->setEnabled(true);
        }
    }
    APageControl->setCurrentIndex(0);
    FTabOnlyMode = false;
}

void TfMain::DisableAllExceptTab(QWidget *APanel, QTabWidget *APageControl, QWidget *ATabSheet,
                                 QWidget *AHideTabSheet1, QWidget *AHideTabSheet2)
{
    for (QWidget *w : APanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w != APageControl && w != LblTgr && w != EditTgr)
            w->setEnabled(false);
    }
    for (int i = 0; i < APageControl->count(); ++i) {
        QWidget *page = APageControl->widget(i);
        if (page == AHideTabSheet1 || page == AHideTabSheet2)
            APageControl->setTabVisible(i, false);
        if (page != ATabSheet)
            page->setEnabled(false);
        else
            APageControl->setTabVisible(i, true);
    }
    APageControl->setEnabled(true);
    ATabSheet->setEnabled(true);
    APageControl->setCurrentWidget(ATabSheet);
    FTabOnlyMode = true;
}

void TfMain::TVTgrClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    // 1.
    if (FTabOnlyMode)
        EnableAllExceptTabs(PnlMain, PgCtrlVar, TabForm, TabScript, TabShl);
    FMtchNewMode = false;
    // 3.
    QTreeWidgetItem *item = TVTgr->currentItem();
    if (!item || !FLoaded.Matches)
        return;
    // 4.
    const int index = item->data(0, Qt::UserRole).toInt();
    FLoaded.Match = FLoaded.Matches->GetItem(index)->AsMapping();
    FShownNode = TVTgr->indexOfTopLevelItem(item);
    const int editPage = PgCtrlMtch->indexOf(TabEdit);
    ShowPageAlone(TabEdit, WidgetText::Name(PgCtrlMtch->tabText(editPage)));
    FMtchChg = true;
    FPanelFilling = true;
    try {
        FillPanel();
    } catch (...) {
        FPanelFilling = false;
        throw;
    }
    FPanelFilling = false;
    FWordChanged = FForceChanged = FCaseChanged = false;
    FStoredReplEmpty = MemoRepl->toPlainText().trimmed().isEmpty();
    if (!FTabOnlyMode) {
        // the tab of the match's first variable the tabs show, else the clipboard tab
        QWidget *tab = TabClip;
        for (const IYAMLMappingPtr &var : vars(FLoaded.Match)) {
            const QString type = text(var, "type");
            tab = type == QLatin1String("clipboard") ? TabClip
                : type == QLatin1String("date")      ? TabDate
                : type == QLatin1String("choice")    ? TabChoice
                : type == QLatin1String("random")    ? TabRnd
                : type == QLatin1String("echo")      ? TabEcho
                                                     : nullptr;
            if (tab)
                break;
        }
        const QSignalBlocker block(PgCtrlVar);
        PgCtrlVar->setCurrentWidget(tab ? tab : TabClip);
    }
    // what a save compares the fields with
    FShownValues = PanelValues();
    // 7.
    FMtchChg = false;
    FMtchNotSaved = false;
    SetEditMark(false);
    if (!FTabOnlyMode)
        EditTgr->setFocus();
    // 8.
    BBMtch3Save->setEnabled(false);
    BBMtch1Del->setEnabled(true);
    BBMtch2Clone->setEnabled(true);
}

void TfMain::FillPanel()
{
    FSwitchHeld.clear(); // what the switches held belongs to the match shown before
    const IYAMLMappingPtr m = FLoaded.Match;
    // 5. the trigger key: the last present of trigger, regex, triggers wins
    bool anyTrigger = false;
    for (const char *key : {"trigger", "regex"}) {
        if (has(m, key)) {
            LblTgr->setText(QLatin1String(key));
            EditTgr->setText(text(m, key));
            EditTgr->setReadOnly(false);
            EditTgr->setFixedWidth(390);
            BtnTgrs->hide();
            anyTrigger = true;
        }
    }
    if (has(m, "triggers")) {
        LblTgr->setText(QStringLiteral("triggers"));
        EditTgr->setText(commatext::Join(itemTexts(sequence(m, "triggers"))));
        EditTgr->setReadOnly(true);
        EditTgr->setFixedWidth(310);
        BtnTgrs->show();
        anyTrigger = true;
    }
    if (!anyTrigger) {
        // A match without any trigger key shows an empty plain trigger, not the previous one's.
        LblTgr->setText(QStringLiteral("trigger"));
        EditTgr->clear();
        EditTgr->setReadOnly(false);
        EditTgr->setFixedWidth(390);
        BtnTgrs->hide();
    }

    bool anyRepl = false;
    for (const char *key : {"html", "image_path", "markdown", "replace"}) {
        if (has(m, key)) {
            LblRepl->setText(QLatin1String(key));
            SetMemoText(MemoRepl, text(m, key));
            anyRepl = true;
            break;
        }
    }
    if (!anyRepl) {
        LblRepl->clear();
        SetMemoText(MemoRepl, QString());
    }
    EditLbl->setText(text(m, "label"));
    EditST->setText(has(m, "search_terms") ? commatext::Join(itemTexts(sequence(m, "search_terms"))) : QString());
    EditCmt->setText(text(m, "comment"));

    // word boundaries: the first of the three keys that is on decides (a key turned off, as a
    // save writes one that a merge key would turn on, decides nothing)
    QRadioButton *wordRadio = nullptr;
    const std::pair<const char *, QRadioButton *> words[] = {
        {"word", RadWdAll}, {"left_word", RadWdLt}, {"right_word", RadWdRt}};
    for (const auto &[key, radio] : words) {
        if (has(m, key) && isTrue(text(m, key))) {
            wordRadio = radio;
            break;
        }
    }
    SetSwitch(SldrWord, wordRadio != nullptr);
    if (wordRadio) {
        for (QRadioButton *r : {RadWdAll, RadWdLt, RadWdRt})
            r->setChecked(r == wordRadio);
    }

    const QString force = text(m, "force_mode");
    QRadioButton *forceRadio = force == QLatin1String("clipboard") ? RadClip
                             : force == QLatin1String("keys")      ? RadKeys
                                                                   : nullptr;
    SetSwitch(SldrForce, forceRadio != nullptr);
    if (forceRadio) {
        RadClip->setChecked(forceRadio == RadClip);
        RadKeys->setChecked(forceRadio == RadKeys);
    }

    SetSwitch(SldrCase, isTrue(text(m, "propagate_case")));
    ChkCaps->setChecked(text(m, "uppercase_style") == QLatin1String("capitalize_words"));

    // 6. the variable tabs
    for (QCheckBox *sw : {SldrClip, SldrDate, SldrChoice, SldrRnd, SldrEcho})
        SetSwitch(sw, false);
    for (QLineEdit *e : {EditClip, EditDate, EditChoice, EditRnd, EditNameEcho, EditParamsEcho, EditLang, EditPath, EditCmd})
        e->clear();
    for (QPlainTextEdit *e : {MemoChoice, MemoRnd, MemoForm})
        e->clear();
    ShowList(MemoChoice, BtnChoice, nullptr, FChoiceKept);
    ShowList(MemoRnd, BtnRnd, nullptr, FRandomKept);
    ShowShell(QString());

    if (has(m, "form")) {
        MemoForm->setPlainText(text(m, "form"));
        DisableAllExceptTab(PnlMain, PgCtrlVar, TabForm, TabScript, TabShl);
    }
    // Reading a var changes nothing in the document: missing params and args are read as empty.
    for (const IYAMLMappingPtr &var : vars(m)) {
        FLoaded.Var = var;
        const QString type = text(var, "type");
        const IYAMLMappingPtr params = mapping(var, "params");
        if (type == QLatin1String("clipboard")) {
            SetSwitch(SldrClip, true);
            EditClip->setText(text(var, "name"));
        } else if (type == QLatin1String("date")) {
            SetSwitch(SldrDate, true);
            EditDate->setText(text(var, "name"));
            EditFmt->setText(text(params, "format"));
            EditOff->setText(text(params, "offset"));
            EditLoc->setText(text(params, "locale"));
            EditTz->setText(text(params, "tz"));
        } else if (type == QLatin1String("choice")) {
            SetSwitch(SldrChoice, true);
            EditChoice->setText(text(var, "name"));
            ShowList(MemoChoice, BtnChoice, has(params, "values") ? params->GetValue("values") : nullptr, FChoiceKept);
        } else if (type == QLatin1String("random")) {
            SetSwitch(SldrRnd, true);
            EditRnd->setText(text(var, "name"));
            ShowList(MemoRnd, BtnRnd, has(params, "choices") ? params->GetValue("choices") : nullptr, FRandomKept);
        } else if (type == QLatin1String("echo")) {
            SetSwitch(SldrEcho, true);
            EditNameEcho->setText(text(var, "name"));
            if (has(params, "echo"))
                EditParamsEcho->setText(text(params, "echo"));
        } else if (type == QLatin1String("script")) {
            const QStringList args = itemTexts(sequence(params, "args"));
            EditLang->setText(args.value(0));
            EditPath->setText(args.value(1));
            DisableAllExceptTab(PnlMain, PgCtrlVar, TabScript, TabForm, TabShl);
        } else if (type == QLatin1String("shell")) {
            if (has(params, "cmd"))
                EditCmd->setText(text(params, "cmd"));
            ShowShell(has(params, "shell") ? text(params, "shell") : QString());
            DisableAllExceptTab(PnlMain, PgCtrlVar, TabShl, TabForm, TabScript);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// hand-over

void TfMain::ShowShell(const QString &shell)
{
    // A shell the file names that Espanso does not run on Linux is offered for this match
    // alone, so that it stays as written.
    const QSignalBlocker block(CboBoxShl);
    const int offered = int(EspansoLinuxShells().size());
    while (CboBoxShl->count() > offered)
        CboBoxShl->removeItem(CboBoxShl->count() - 1);
    int index = shell.isEmpty() ? -1 : CboBoxShl->findText(shell);
    if (!shell.isEmpty() && index < 0) {
        CboBoxShl->addItem(shell);
        index = CboBoxShl->count() - 1;
    }
    CboBoxShl->setCurrentIndex(index);
}

TEditorHandOver *TfMain::HandOver()
{
    if (!FHandOver) {
        FHandOver = new TEditorHandOver(this);
        FHandOver->setObjectName(QStringLiteral("FHandOver"));
        connect(FHandOver, &TEditorHandOver::finished, this,
                [this](TEditorHandOver::Outcome o) { EditFileDone(int(o)); });
    }
    return FHandOver;
}

void TfMain::EditFile(bool CheckSelected)
{
    // 1.
    const QString path = SelectedPath();
    if (path.isEmpty()) {
        if (CheckSelected)
            Dialogs::messageBox(QStringLiteral("No file selected"), QStringLiteral("Please select a file to edit"),
                                Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    HandOverFile(path);
}

void TfMain::BtnTipEditClick()
{
    if (!FRefusedPath.isEmpty())
        HandOverFile(FRefusedPath);
}

void TfMain::HandOverFile(const QString &path)
{
    if (HandOver()->IsBusy())
        return;
    // 2. to 8.: the hand-over runs on, the window stays usable; Edit waits for its outcome.
    BBFile3Edit->setEnabled(false);
    BtnTipEdit->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    HandOver()->Start(path);
}

void TfMain::EditFileDone(int outcome)
{
    QApplication::restoreOverrideCursor();
    BBFile3Edit->setEnabled(true);
    BtnTipEdit->setEnabled(true);
    const QString editor = FHandOver && !FHandOver->Executable.isEmpty() ? FHandOver->Executable
                                                                         : mdpaths::EditorExecutable();
    auto error = [](const QString &caption, const QString &text) {
        Dialogs::messageBox(caption, text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    };
    switch (TEditorHandOver::Outcome(outcome)) {
    case TEditorHandOver::Outcome::Accepted:
        return;
    case TEditorHandOver::Outcome::NotOpened:
        error(QStringLiteral("File not opened"),
              QStringLiteral("Matchsmith did not open the file:\r\n") + FilePaths::displayPath(FHandOver->Path()));
        return;
    case TEditorHandOver::Outcome::NotFound:
        error(QStringLiteral("Matchsmith not found"),
              QStringLiteral("Matchsmith not found at: ") + QDir::toNativeSeparators(editor));
        return;
    case TEditorHandOver::Outcome::NotStarted:
        error(QStringLiteral("Matchsmith not started"),
              QStringLiteral("Matchsmith could not be started:\r\n") + QDir::toNativeSeparators(editor));
        return;
    case TEditorHandOver::Outcome::NotReady:
        error(QStringLiteral("Matchsmith not available"),
              QStringLiteral("Matchsmith window not found or not ready after 6 seconds"));
        return;
    case TEditorHandOver::Outcome::DialogOpen:
        error(QStringLiteral("Matchsmith not available"),
              QStringLiteral("Matchsmith is running but its window is not ready\r\n"
                             "Close the dialog open in Matchsmith and try again"));
        return;
    case TEditorHandOver::Outcome::Busy:
        error(QStringLiteral("Matchsmith is busy"),
              QStringLiteral("Matchsmith is running but busy and did not take the file:\r\n")
                  + FilePaths::displayPath(FHandOver->Path())
                  + QStringLiteral("\r\nTry again when Matchsmith has finished its work"));
        return;
    case TEditorHandOver::Outcome::NoAnswer:
        error(QStringLiteral("Matchsmith not available"),
              QStringLiteral("Matchsmith did not answer the hand-over of the file:\r\n")
                  + FilePaths::displayPath(FHandOver->Path()));
        return;
    }
}
