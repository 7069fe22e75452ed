// The match panel's editing, the field dialogs, saving a match and the match commands.
#include "fmMain.h"

#include "Clock.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "FilePaths.h"
#include "Metadata.h"
#include "OutsideChange.h"
#include "VersionInfo.h"
#include "fDate.h"
#include "fmChgOpts.h"
#include "fmFields.h"
#include "MatchPanel.h"
#include "TriggerSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace Orvane::YAML;

namespace {

// A memo's text as typed: toPlainText() would turn no-break spaces into blanks. A text too long
// for the memo (see SetMemoText) is the one kept aside.
QString memoText(const QPlainTextEdit *memo)
{
    const QVariant kept = memo->property(TfMain::KeptTextProperty);
    if (kept.isValid())
        return kept.toString();
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString trimmed(const QLineEdit *e)
{
    return e->text().trimmed();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// editing

void TfMain::AttachPanelHandlers()
{
    for (QLineEdit *e : {EditClip, EditCmt, EditDate, EditFmt, EditLbl, EditLoc, EditOff, EditST, EditTgr,
                         EditTz, EditChoice, EditRnd, EditNameEcho, EditParamsEcho, EditCmd, EditLang, EditPath})
        connect(e, &QLineEdit::textChanged, this, &TfMain::EditMtchChange);
    for (QPlainTextEdit *m : {MemoChoice, MemoForm, MemoRnd, MemoRepl})
        connect(m, &QPlainTextEdit::textChanged, this, &TfMain::EditMtchChange);
    connect(CboBoxShl, &QComboBox::currentIndexChanged, this, &TfMain::EditMtchChange);
    connect(ChkCaps, &QCheckBox::clicked, this, &TfMain::EditMtchChange);
    connect(ChkCaps, &QCheckBox::toggled, this, &TfMain::EditMtchChange);
    for (QRadioButton *r : {RadClip, RadKeys, RadWdAll, RadWdLt, RadWdRt})
        connect(r, &QRadioButton::toggled, this, &TfMain::EditMtchChange);
    // A group changed by the user writes what the panel shows; until then its keys stay as read.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{SldrWord, RadWdAll, RadWdLt, RadWdRt})
        connect(b, &QAbstractButton::toggled, this, [this] { FWordChanged = FWordChanged || !FPanelFilling; });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{SldrForce, RadClip, RadKeys})
        connect(b, &QAbstractButton::toggled, this, [this] { FForceChanged = FForceChanged || !FPanelFilling; });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{SldrCase, ChkCaps})
        connect(b, &QAbstractButton::toggled, this, [this] { FCaseChanged = FCaseChanged || !FPanelFilling; });
    connect(PgCtrlVar, &QTabWidget::currentChanged, this, &TfMain::PgCtrlVarChange);
    connect(PgCtrlMtch, &QTabWidget::currentChanged, this, [this](int index) {
        if (PgCtrlMtch->widget(index) == TabEdit)
            TabEditShow();
    });
    connect(BtnTgrs, &QPushButton::clicked, this, &TfMain::BtnTgrsClick);
    connect(BtnST, &QPushButton::clicked, this, &TfMain::BtnSTClick);
    connect(BtnChoice, &QPushButton::clicked, this, &TfMain::BtnChoiceClick);
    connect(BtnRnd, &QPushButton::clicked, this, &TfMain::BtnRndClick);
    connect(BtnForm, &QPushButton::clicked, this, &TfMain::BtnFormClick);
    connect(BtnFmt, &QPushButton::clicked, this, &TfMain::BtnFmtClick);
    connect(BBMtch3Save, &QAction::triggered, this, &TfMain::BBMtch3SaveClick);
    connect(BBMtch2Clone, &QAction::triggered, this, &TfMain::BBMtch2CloneClick);
    connect(BBMtch1Del, &QAction::triggered, this, &TfMain::BBMtch1DelClick);
    for (QWidget *w : {static_cast<QWidget *>(EditTgr), static_cast<QWidget *>(EditST), static_cast<QWidget *>(EditFmt),
                       static_cast<QWidget *>(MemoChoice), static_cast<QWidget *>(MemoRnd), static_cast<QWidget *>(MemoForm)})
        w->installEventFilter(this);
    BtnST->installEventFilter(this);
}

bool TfMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        QPushButton *to = nullptr;
        if (watched == EditTgr)
            to = BtnTgrs->isVisible() ? BtnTgrs : nullptr; // EditTgrEnter
        else if (watched == EditST)
            to = BtnST;
        else if (watched == EditFmt)
            to = BtnFmt;
        else if (watched == MemoChoice)
            to = BtnChoice;
        else if (watched == MemoRnd)
            to = BtnRnd;
        else if (watched == MemoForm)
            to = BtnForm;
        if (to && to->isEnabled())
            to->setFocus();
    } else if (event->type() == QEvent::KeyPress && watched == BtnST && BtnST->isEnabled()) {
        // The focus comes to the button from the search-terms box: a text typed there starts a
        // new term in the dialog instead of being lost (Space stays the button's own key).
        const auto *key = static_cast<const QKeyEvent *>(event);
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isSpace()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            EditTerms(typed);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfMain::SetEditMark(bool on)
{
    const int idx = PgCtrlMtch->indexOf(TabEdit);
    QString caption = PgCtrlMtch->tabText(idx);
    const bool marked = caption.endsWith(QLatin1Char('*'));
    if (on && !marked)
        caption += QLatin1Char('*');
    else if (!on && marked)
        caption.chop(1);
    PgCtrlMtch->setTabText(idx, caption);
}

void TfMain::EditMtchChange()
{
    if (FPanelFilling)
        return;
    if (FMtchNewMode) {
        BBMtch1Del->setEnabled(false);
        BBMtch2Clone->setEnabled(false);
    }
    QWidget *page = PgCtrlVar->currentWidget();
    const bool tgr = !EditTgr->text().trimmed().isEmpty();
    bool filled;
    if (page == TabForm)
        filled = tgr && !MemoForm->toPlainText().trimmed().isEmpty();
    else if (page == TabScript)
        filled = tgr && !trimmed(EditLang).isEmpty() && !trimmed(EditPath).isEmpty();
    else if (page == TabShl)
        filled = tgr && !trimmed(EditCmd).isEmpty();
    else
        filled = tgr && (!MemoRepl->toPlainText().trimmed().isEmpty() || (!FMtchNewMode && FStoredReplEmpty));
    if (!filled) {
        BBMtch3Save->setEnabled(false);
        return;
    }
    if (!FMtchChg)
        SetEditMark(true);
    FMtchChg = true;
    BBMtch3Save->setEnabled(true);
    FMtchNotSaved = true;
}

void TfMain::PgCtrlVarChange()
{
    // Looking at another tab is no edit: the switches' handlers only set the fields' state.
    const bool filling = FPanelFilling;
    FPanelFilling = true;
    SldrClipSliderChange();
    SldrDateSliderChange();
    SldrChoiceSliderChange();
    SldrRndSliderChange();
    SldrEchoSliderChange();
    FPanelFilling = filling;
}

void TfMain::TabEditShow()
{
    ScrollBox->verticalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------------------------------------
// field dialogs

void TfMain::BtnTgrsClick()
{
    auto *dlg = new TfTgrs(this);
    dlg->SetTgrs(EditTgr->text());
    const int generation = FPanelGeneration;
    if (dlg->exec() == TfTgrs::ResultOK && generation == FPanelGeneration)
        EditTgr->setText(dlg->GetTgrs());
    delete dlg;
}

void TfMain::BtnSTClick()
{
    EditTerms(QString());
}

void TfMain::EditTerms(const QString &typed)
{
    auto *dlg = new TfST(this);
    dlg->SetST(EditST->text());
    if (!typed.isEmpty()) {
        QTextCursor cursor = dlg->MemoST->textCursor();
        cursor.movePosition(QTextCursor::End);
        if (!dlg->MemoST->document()->isEmpty() && !dlg->MemoST->toPlainText().endsWith(QLatin1Char('\n')))
            cursor.insertText(QStringLiteral("\n"));
        cursor.insertText(typed);
        dlg->MemoST->setTextCursor(cursor);
    }
    const int generation = FPanelGeneration;
    if (dlg->exec() == TfST::ResultOK && generation == FPanelGeneration)
        EditST->setText(dlg->GetST());
    delete dlg;
}

void TfMain::BtnChoiceClick()
{
    auto *dlg = new TfChoice(this);
    dlg->SetValues(MemoChoice->toPlainText());
    const int generation = FPanelGeneration;
    if (dlg->exec() == TfChoice::ResultOK && generation == FPanelGeneration)
        MemoChoice->setPlainText(dlg->GetValues());
    delete dlg;
}

void TfMain::BtnRndClick()
{
    auto *dlg = new TfRnd(this);
    dlg->SetChoices(MemoRnd->toPlainText());
    const int generation = FPanelGeneration;
    if (dlg->exec() == TfRnd::ResultOK && generation == FPanelGeneration)
        MemoRnd->setPlainText(dlg->GetChoices());
    delete dlg;
}

void TfMain::BtnFormClick()
{
    auto *dlg = new TfForm(this);
    dlg->MemoForm->setPlainText(MemoForm->toPlainText());
    const int generation = FPanelGeneration;
    if (dlg->exec() == TfForm::ResultOK && generation == FPanelGeneration)
        MemoForm->setPlainText(dlg->MemoForm->toPlainText());
    delete dlg;
}

void TfMain::BtnFmtClick()
{
    // The builder starts from the field's format; only its Insert command changes the field
    // (closing it leaves the field and the match as they were).
    const int generation = FPanelGeneration;
    TfDate::Execute(this, TDateProgram::Matchdash, EditFmt->text(), [this, generation](const QString &format) {
        if (generation == FPanelGeneration && EditFmt->isEnabled() && EditFmt->text() != format.trimmed())
            EditFmt->setText(format.trimmed());
    });
}

// ---------------------------------------------------------------------------------------------
// the unsaved-changes step

int TfMain::ShownMatchIndex() const
{
    if (FShownNode < 0 || FShownNode >= TVTgr->topLevelItemCount())
        return -1;
    return TVTgr->topLevelItem(FShownNode)->data(0, Qt::UserRole).toInt();
}

bool TfMain::ConfirmLeaveMatch(int saveTarget)
{
    if (!FMtchNotSaved)
        return true;
    auto *dlg = new TfChgOpts(nullptr);
    const int result = ShowModalCentred(dlg, this);
    if (result == TfChgOpts::ResultNo) {
        DiscardPanelEdits();
        return true;
    }
    if (result != TfChgOpts::ResultYes)
        return false;
    // Nothing shown that could be saved (another file was clicked): nothing to save, go on.
    if (FLoadedFile.isEmpty() || !FLoaded.Doc || (!FMtchNewMode && ShownMatchIndex() < 0)) {
        FMtchNotSaved = false;
        FMtchChg = false;
        return true;
    }
    // Yes: save the shown match; a refused panel or failed write keeps the user on the match.
    if (!BBMtch3SaveClickToNode(nullptr, 0, true))
        return false;
    Q_UNUSED(saveTarget)
    // the tree, its find box and the Delete question name the triggers as saved
    ShowSavedMatch(FSavedMatch);
    return true;
}

void TfMain::DiscardPanelEdits()
{
    const bool wasNew = FMtchNewMode;
    FMtchNotSaved = false;
    FMtchChg = false;
    if (wasNew) {
        // a new or cloned match lives only in the panel: it goes, and the match shown before it
        // (else the first) is shown again
        const int count = TVTgr->topLevelItemCount();
        if (count > 0) {
            QTreeWidgetItem *item = TVTgr->topLevelItem(FNodeBeforeNew >= 0 && FNodeBeforeNew < count ? FNodeBeforeNew : 0);
            {
                const QSignalBlocker block(TVTgr);
                TVTgr->setCurrentItem(item);
            }
            TVTgr->scrollToItem(item);
        }
    }
    TVTgrClick(nullptr);
    SetEditMark(false);
    if (wasNew && !TVTgr->currentItem() && !FLoadedFile.isEmpty()) {
        // no match to go back to: the file's empty page again
        const bool anyMatch = FLoaded.Matches && FLoaded.Matches->GetCount() > 0;
        ResetPanel(true);
        BBMtch3Save->setEnabled(false);
        ShowPageAlone(TabNil, anyMatch ? FLoadedFile : QStringLiteral("Empty match file"));
    }
    FNodeBeforeNew = -1;
}

void TfMain::ShowSavedMatch(int matchIndex)
{
    if (FLoadedFile.isEmpty() || !FLoaded.Matches)
        return;
    const QString category = FTreeCategory.isEmpty() ? CboBoxFltr->currentText() : FTreeCategory;
    QList<TriggerNode> nodes;
    try {
        nodes = BuildTriggerNodes(FLoaded.Matches, category);
    } catch (...) {
        return; // the file as written is read again by the next load
    }
    ClearTree();
    FillTree(nodes, category);
    ShowMatchCount();
    if (nodes.isEmpty())
        return;
    QTreeWidgetItem *node = nullptr;
    for (int i = 0; i < TVTgr->topLevelItemCount() && !node; ++i) {
        if (TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt() == matchIndex)
            node = TVTgr->topLevelItem(i);
    }
    if (!node)
        return; // the saved match is not in the filter: the panel keeps showing it
    {
        const QSignalBlocker block(TVTgr);
        TVTgr->setCurrentItem(node);
    }
    TVTgr->scrollToItem(node);
    TVTgrClick(nullptr);
}

bool TfMain::RefreshWrittenMatch(int matchIndex)
{
    if (matchIndex < 0 || !FJustWritten || FJustWritten != FLoaded.Doc || !FLoaded.Matches || FLoadedFile.isEmpty()
        || SelectedCaption() != FLoadedFile || FJustWrittenPath != QDir(ActiveFlr).filePath(FLoadedFile)
        || CboBoxFltr->currentIndex() != 0 || FTreeCategory != CboBoxFltr->currentText()
        || PgCtrlMtch->currentWidget() != TabEdit)
        return false;
    // the match's items stand together, in match order
    const int count = TVTgr->topLevelItemCount();
    int from = -1, to = -1;
    for (int i = 0; i < count; ++i) {
        const int index = TVTgr->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        if (index == matchIndex) {
            if (from < 0)
                from = i;
            to = i + 1;
        } else if (from >= 0) {
            break;
        }
    }
    QList<TriggerNode> nodes;
    try {
        nodes = BuildTriggerNodes(FLoaded.Matches, FTreeCategory, matchIndex, matchIndex + 1);
    } catch (...) {
        return false;
    }
    if (from < 0 || nodes.isEmpty())
        return false;
    FJustWritten.reset();
    FJustWrittenPath.clear();
    const int old = to - from;
    {
        const QSignalBlocker block(TVTgr);
        for (int k = old - 1; k >= int(nodes.size()); --k)
            delete TVTgr->takeTopLevelItem(from + k);
        for (int k = 0; k < int(nodes.size()); ++k) {
            QTreeWidgetItem *item = k < old ? TVTgr->topLevelItem(from + k) : new QTreeWidgetItem;
            item->setText(0, nodes.at(k).text);
            item->setData(0, Qt::UserRole, nodes.at(k).index);
            if (k >= old)
                TVTgr->insertTopLevelItem(from + k, item);
        }
        TVTgr->setCurrentItem(TVTgr->topLevelItem(from));
    }
    TVTgr->scrollToItem(TVTgr->topLevelItem(from));
    TVTgrClick(nullptr);
    ShowMatchCount();
    TBError->hide();
    return true;
}

void TfMain::ReloadAndSelectMatch(int matchIndex)
{
    if (RefreshWrittenMatch(matchIndex))
        return;
    LVFileDblClickToNode(nullptr, matchIndex == -1 ? -1 : 0, false);
    if (matchIndex < 0)
        return;
    for (int i = 0; i < TVTgr->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = TVTgr->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == matchIndex) {
            {
                const QSignalBlocker block(TVTgr);
                TVTgr->setCurrentItem(item);
            }
            TVTgr->scrollToItem(item);
            TVTgrClick(nullptr);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// saving

TMatchPanelValues TfMain::PanelValues() const
{
    TMatchPanelValues v;
    v.TriggerKey = LblTgr->text();
    v.Trigger = EditTgr->text();
    v.ReplaceKey = LblRepl->text();
    v.Replace = memoText(MemoRepl);
    v.Label = EditLbl->text();
    v.SearchTerms = EditST->text();
    v.Comment = EditCmt->text();
    v.WordOn = SldrWord->isChecked();
    v.WordKey = RadWdAll->isChecked()  ? QStringLiteral("word")
                : RadWdLt->isChecked() ? QStringLiteral("left_word")
                : RadWdRt->isChecked() ? QStringLiteral("right_word")
                                       : QString();
    v.ForceOn = SldrForce->isChecked();
    v.ForceMode = RadClip->isChecked() ? QStringLiteral("clipboard") : RadKeys->isChecked() ? QStringLiteral("keys") : QString();
    v.CaseOn = SldrCase->isChecked();
    v.CapitalizeWords = ChkCaps->isChecked();
    v.WordChanged = FWordChanged;
    v.ForceChanged = FForceChanged;
    v.CaseChanged = FCaseChanged;
    v.ClipOn = SldrClip->isChecked();
    v.DateOn = SldrDate->isChecked();
    v.EchoOn = SldrEcho->isChecked();
    v.ClipName = EditClip->text();
    v.DateName = EditDate->text();
    v.DateFormat = EditFmt->text();
    v.DateOffset = EditOff->text();
    v.DateLocale = EditLoc->text();
    v.DateTz = EditTz->text();
    v.ChoiceOn = SldrChoice->isChecked();
    v.ChoiceName = EditChoice->text();
    v.ChoiceKept = FChoiceKept;
    v.ChoiceValues = FChoiceKept ? QString() : MemoChoice->toPlainText();
    v.RandomOn = SldrRnd->isChecked();
    v.RandomName = EditRnd->text();
    v.RandomKept = FRandomKept;
    v.RandomChoices = FRandomKept ? QString() : MemoRnd->toPlainText();
    v.EchoName = EditNameEcho->text();
    v.EchoValue = EditParamsEcho->text();
    v.ScriptLanguage = EditLang->text();
    v.ScriptPath = EditPath->text();
    v.ShellCmd = EditCmd->text();
    v.Shell = CboBoxShl->currentIndex() >= 0 ? CboBoxShl->currentText() : QString();
    v.Form = memoText(MemoForm);
    return v;
}

QString TfMain::PanelProblem() const
{
    return ::PanelProblem(PanelValues());
}

bool TfMain::ConfirmWriteLoaded(const QString &path)
{
    if (FLoaded.DiskPath.isEmpty() || !FilePaths::isSameFile(path, FLoaded.DiskPath))
        return true;
    if (!outsidechange::ConfirmWrite(path, &FLoaded.Disk))
        return false;
    // the user chose to write over what stands there now
    FLoaded.Disk = FileWriter::ReadDiskState(path);
    return true;
}

void TfMain::SaveYamlDocument(const QString &path, bool addToMetadata)
{
    // What the file was when it was read is compared with what it is now before every write,
    // however old the file (the watch's notice may not have come, or not for a young file).
    // The commands ask before they change the model; a change since then is asked about here.
    if (!ConfirmWriteLoaded(path))
        throw std::runtime_error(QStringLiteral("\"%1\" was not written: another program changed it")
                                     .arg(FilePaths::displayPath(path))
                                     .toStdString());
    // The watch is stopped during the write and drops everything that happened meanwhile, so no
    // report of this write will come: the path is not recorded in FModifiedFiles, where it would
    // swallow the next change another program makes to the file.
    StopWatch();
    try {
        const QByteArray bytes = FLoaded.SaveBytes(VersionInfo::self().productVersion(), Clock::now());
        matchfile::RunInAttempts([&] { WriteBytes(path, bytes); }, WriteSleep);
    } catch (...) {
        StartWatch();
        throw;
    }
    StartWatch();
    // the file as this window wrote it is what the next save compares with
    FLoaded.DiskPath = path;
    FLoaded.Disk = FileWriter::ReadDiskState(path);
    if (!addToMetadata)
        return;
    const QString metaPath = metadata::PathInFolder(ActiveFlr);
    try {
        metadata::AddName(QFileInfo(path).fileName(), metaPath);
    } catch (const metadata::WriteError &e) {
        ShowMetadataWriteError(e);
    } catch (...) {
        // an invalid metadata file is left as it is and reported once
        if (QFileInfo::exists(metaPath))
            ReportInvalidMetadata(metaPath);
    }
}

void TfMain::SetMemoText(QPlainTextEdit *memo, const QString &text)
{
    // A line of a million characters takes the memo a minute to lay out: such a text is kept
    // aside whole (the value a save writes), and the memo shows its start, read-only.
    if (text.size() <= LongMemoText) {
        memo->setProperty(KeptTextProperty, QVariant());
        memo->setReadOnly(false);
        memo->setToolTip(QString());
        memo->setPlainText(text);
        return;
    }
    memo->setProperty(KeptTextProperty, text);
    memo->setReadOnly(true);
    const QString note = QStringLiteral("This text holds %1 characters, too many to edit here; it is kept as it "
                                        "is when the match is saved. Edit it in Matchsmith.")
                             .arg(QLocale().toString(text.size()));
    memo->setToolTip(note);
    memo->setPlainText(text.left(LongMemoShown) + QStringLiteral("\n[...]\n") + note);
}

void TfMain::ShowList(QPlainTextEdit *memo, QPushButton *button, const IYAMLValuePtr &list, IYAMLValuePtr &kept)
{
    const TShownList shown = ShownList(list);
    kept = shown.Note.isEmpty() ? nullptr : list;
    memo->setToolTip(shown.Note);
    button->setToolTip(shown.Note);
    if (shown.Note.isEmpty()) {
        memo->setPlainText(shown.Lines);
        return;
    }
    memo->setPlainText(shown.Lines + QLatin1Char('\n') + shown.Note);
    button->setEnabled(false);
}

void TfMain::ShowMetadataWriteError(const std::exception &e)
{
    Dialogs::messageBox(QStringLiteral("File access error"), QString::fromUtf8(e.what()), Dialogs::Kind::Error,
                        Dialogs::Buttons::OK);
}

void TfMain::BBMtch3SaveClick()
{
    BBMtch3SaveClickToNode(BBMtch3Save, 0, false);
}

bool TfMain::BBMtch3SaveClickToNode(QObject *Sender, int TgtNode, bool SkipReload)
{
    Q_UNUSED(Sender)
    Q_UNUSED(TgtNode)
    const QString problem = PanelProblem();
    if (!problem.isEmpty()) {
        Dialogs::messageBox(QStringLiteral("Match not saved"), problem + QStringLiteral(" - the match is not saved"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return false;
    }
    const QString caption = FLoadedFile;
    if (caption.isEmpty() || !FLoaded.Doc) {
        Dialogs::messageBox(QStringLiteral("Match not saved"), QStringLiteral("No match file is loaded"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return false;
    }
    const QString path = QDir(ActiveFlr).filePath(caption);
    // Another program's change is asked about before the match goes into the model: No keeps
    // the panel's edits unsaved and the model as it was read.
    if (!ConfirmWriteLoaded(path))
        return false;
    const bool newMode = FMtchNewMode;
    int matchIndex = -1;
    try {
        if (!newMode) {
            matchIndex = ShownMatchIndex();
            if (matchIndex < 0)
                throw std::runtime_error("No match is selected");
        }
        matchIndex = FLoaded.PutMatch(PanelValues(), newMode ? -1 : matchIndex, newMode ? nullptr : &FShownValues);
        SaveYamlDocument(path);
        FSavedMatch = matchIndex;
    } catch (const std::exception &e) {
        // The model must not hold what the disk does not: read the file again, keep the panel.
        FLoaded.Reload(path);
        Dialogs::messageBox(QStringLiteral("Error saving"), QStringLiteral("Error saving: ") + QString::fromUtf8(e.what()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return false;
    }
    FMtchNotSaved = false;
    FMtchNewMode = false;
    FMtchChg = false;
    SetEditMark(false);
    if (!SkipReload) {
        {
            const QSignalBlocker block(CboBoxFltr);
            CboBoxFltr->setCurrentIndex(0);
            FFltrIndex = 0;
        }
        // the model holds what was written: the reload does not read it again
        FJustWritten = FLoaded.Doc;
        FJustWrittenPath = path;
        ReloadAndSelectMatch(newMode ? -1 : matchIndex);
        // the saved match is shown from its trigger row (the form and script tabs lie below)
        TabEditShow();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// new, clone, delete

void TfMain::ResetPanel(bool all)
{
    EditTgr->clear();
    SetMemoText(MemoRepl, QString());
    EditLbl->clear();
    EditST->clear();
    EditCmt->clear();
    SetSwitch(SldrWord, false);
    SetSwitch(SldrForce, false);
    SetSwitch(SldrCase, false);
    for (QRadioButton *r : {RadWdAll, RadWdLt, RadWdRt, RadClip, RadKeys})
        r->setChecked(false);
    ChkCaps->setChecked(false);
    for (QCheckBox *sw : {SldrClip, SldrDate, SldrChoice, SldrRnd, SldrEcho})
        SetSwitch(sw, false);
    for (QLineEdit *e : {EditClip, EditDate, EditFmt, EditOff, EditLoc, EditChoice, EditRnd, EditNameEcho,
                         EditParamsEcho, EditLang, EditPath, EditCmd})
        e->clear();
    ShowList(MemoChoice, BtnChoice, nullptr, FChoiceKept);
    ShowList(MemoRnd, BtnRnd, nullptr, FRandomKept);
    ShowShell(QString());
    FSwitchHeld.clear();
    if (all) {
        MemoForm->clear();
        EditTz->clear();
    }
    LblTgr->clear();
    LblRepl->clear();
}

void TfMain::BBMtch0NewClick(QObject *Sender)
{
    if (FMtchNotSaved && !ConfirmLeaveMatch())
        return;
    const auto *action = qobject_cast<QAction *>(Sender);
    CreateNewMatch(action ? action->data().toInt() : 0);
}

void TfMain::CreateNewMatch(int tag)
{
    if (FLoadedFile.isEmpty())
        return;
    if (!FMtchNewMode)
        FNodeBeforeNew = FShownNode;
    ShowPageAlone(TabEdit, FLoadedFile);
    // the new match is begun from its trigger row
    TabEditShow();
    ResetPanel(true);
    if (tag >= 1 && tag <= 15) {
        if (tag <= 12 && FTabOnlyMode)
            EnableAllExceptTabs(PnlMain, PgCtrlVar, TabForm, TabScript, TabShl);
        static const char *repl[4] = {"replace", "html", "image_path", "markdown"};
        if (tag <= 12) {
            LblTgr->setText(tag <= 4 ? QStringLiteral("trigger") : tag <= 8 ? QStringLiteral("regex") : QStringLiteral("triggers"));
            LblRepl->setText(QLatin1String(repl[(tag - 1) % 4]));
            const bool multi = tag >= 9;
            EditTgr->setFixedWidth(multi ? 310 : 390);
            EditTgr->setReadOnly(multi);
            BtnTgrs->setVisible(multi);
        } else {
            LblTgr->setText(QStringLiteral("trigger"));
            EditTgr->setFixedWidth(390);
            EditTgr->setReadOnly(false);
            BtnTgrs->hide();
            if (tag == 13)
                DisableAllExceptTab(PnlMain, PgCtrlVar, TabShl, TabForm, TabScript);
            else if (tag == 14)
                DisableAllExceptTab(PnlMain, PgCtrlVar, TabScript, TabForm, TabShl);
            else
                DisableAllExceptTab(PnlMain, PgCtrlVar, TabForm, TabScript, TabShl);
        }
    }
    if (!FTabOnlyMode)
        EditTgr->setFocus();
    BBMtch1Del->setEnabled(false);
    BBMtch2Clone->setEnabled(false);
    BBMtch3Save->setEnabled(false);
    {
        const QSignalBlocker block(TVTgr);
        TVTgr->setCurrentItem(nullptr);
        TVTgr->clearSelection();
    }
    FShownNode = -1;
    FMtchNotSaved = false;
    FMtchChg = false;
    FMtchNewMode = true;
    FStoredReplEmpty = false;
    FWordChanged = FForceChanged = FCaseChanged = false;
}

void TfMain::BBMtch2CloneClick()
{
    if (FMtchNotSaved && !ConfirmLeaveMatch())
        return;
    CloneMatch();
}

void TfMain::CloneMatch()
{
    FSkipChgOpts = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FSkipChgOpts};
    if (!FMtchNewMode)
        FNodeBeforeNew = FShownNode;
    const QString trigger = CloneTrigger();
    FMtchNewMode = true;
    EditTgr->setText(trigger);
    if (!FTabOnlyMode)
        EditTgr->setFocus();
    BBMtch1Del->setEnabled(false);
    BBMtch2Clone->setEnabled(false);
    {
        const QSignalBlocker block(TVTgr);
        TVTgr->setCurrentItem(nullptr);
        TVTgr->clearSelection();
    }
    FShownNode = -1;
    BBMtch3Save->setEnabled(true);
    // The clone lives only in the panel until it is saved: leaving it asks first.
    FMtchNotSaved = true;
    FMtchChg = true;
    SetEditMark(true);
    // the clone has no old keys to keep: its options are written as the panel shows them
    FWordChanged = FForceChanged = FCaseChanged = true;
}

QString TfMain::CloneTrigger() const
{
    const QString text = EditTgr->text();
    const bool multi = LblTgr->text() == QLatin1String("triggers");
    // the triggers of the file, of every kind
    QSet<QString> taken;
    if (FLoaded.Matches) {
        for (int i = 0; i < FLoaded.Matches->GetCount(); ++i) {
            const IYAMLValuePtr item = FLoaded.Matches->GetItem(i);
            if (item && item->IsMapping()) {
                for (const QString &t : triggersearch::MatchTriggers(item->AsMapping()))
                    taken.insert(t);
            }
        }
    }
    // the prefix goes before the whole text, so that only the first trigger of a list gets it
    auto firstTrigger = [multi](const QString &candidate) {
        return multi ? commatext::Split(candidate).value(0) : candidate;
    };
    QString candidate = QStringLiteral("CLONE_") + text;
    for (int n = 2; taken.contains(firstTrigger(candidate)); ++n)
        candidate = QStringLiteral("CLONE%1_").arg(n) + text;
    return candidate;
}

void TfMain::BBMtch1DelClick()
{
    QTreeWidgetItem *item = TVTgr->currentItem();
    if (!item || FMtchNewMode || !FLoaded.Matches || !FLoaded.Doc)
        return;
    const QString text = item->text(0);
    const qsizetype close = text.indexOf(QLatin1String("] "));
    const QString trigger = close >= 0 ? text.mid(close + 2) : text;
    if (Dialogs::messageBox(QStringLiteral("Confirm match deletion"),
                            QStringLiteral("The current match has the trigger:\r\n") + trigger
                                + QStringLiteral("\r\nDo you want to delete the match?"),
                            Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;
    if (!ConfirmWriteLoaded(QDir(ActiveFlr).filePath(FLoadedFile)))
        return;
    FIntMod = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FIntMod};
    const int position = TVTgr->indexOfTopLevelItem(item);
    const int matchIndex = item->data(0, Qt::UserRole).toInt();
    const QString path = QDir(ActiveFlr).filePath(FLoadedFile);
    try {
        // The item leaves the sequence in the model, and the file is written as a save writes it.
        FLoaded.RemoveMatch(matchIndex);
        // the metadata file is not touched by a deletion
        SaveYamlDocument(path, false);
    } catch (const std::exception &e) {
        Dialogs::messageBox(QStringLiteral("Error deleting"), QStringLiteral("Error deleting: ") + QString::fromUtf8(e.what()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        // the model goes back to what the disk holds
        ReloadAndSelectMatch(matchIndex);
        return;
    }
    FMtchNotSaved = false;
    FMtchChg = false;
    ShowPageAlone(TabEdit, FLoadedFile);
    ResetPanel(false);
    {
        const QSignalBlocker block(CboBoxFltr);
        CboBoxFltr->setCurrentIndex(0);
        FFltrIndex = 0;
    }
    // the file was open already: one not written by Matchdash is not asked about again
    LVFileDblClickToNode(nullptr, 0, true);
    const int count = TVTgr->topLevelItemCount();
    if (count > 0) {
        QTreeWidgetItem *target = TVTgr->topLevelItem(qMin(position, count - 1));
        {
            const QSignalBlocker block(TVTgr);
            TVTgr->setCurrentItem(target);
        }
        TVTgr->scrollToItem(target);
        TVTgrClick(nullptr);
    } else if (FLoaded.Doc) {
        PgCtrlFile->setCurrentWidget(TabTV);
        ShowPageAlone(TabNil, QStringLiteral("Empty match file"));
        SetStatusText(2, QStringLiteral("Matches in filter: 0"));
    }
}
