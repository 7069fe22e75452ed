// Documents and tabs of the main window: opening files into tabs, untitled
// tabs, saving, the save question, closing tabs and the command states.
#include "fMain.h"

#include "DM.h"
#include "Dialogs.h"
#include "ReadableFile.h"
#include "DirectoryWatch.h"
#include "FilePaths.h"
#include "IniFile.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "Glyphs.h"
#include "fEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include "SyntaxTreeView.h"
#include "WidgetText.h"
#include <QTreeWidget>

namespace {

const QString CP = QStringLiteral("ComponentProps");
const QString Filter = QStringLiteral("YML files (*.yml);;Markdown files (*.md *.mdx);;Batch files (*.bat *.cmd);;"
                                      "Powershell scripts (*.ps1);;Text files (*.txt);;All files (*)");

// Stops the folder watch for the life of a save and starts it again, also when the save failed;
// meanwhile the count of saves running says that no change on disk is to be asked about (the
// save's progress runs the event loop, and the file is ours until its new state is noted).
class WatchPause
{
public:
    WatchPause(DirectoryWatch *w, int &savesRunning)
        : m_watch(w)
        , m_saves(savesRunning)
    {
        ++m_saves;
        if (m_watch)
            m_watch->stop();
    }
    ~WatchPause()
    {
        if (m_watch)
            m_watch->start();
        --m_saves;
    }

private:
    DirectoryWatch *m_watch;
    int &m_saves;
};

void sortNatural(QStringList &list)
{
    QCollator c;
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(list.begin(), list.end(), [&c](const QString &a, const QString &b) { return c.compare(a, b) < 0; });
}

} // namespace

bool TfMain::UTF8FileBOM(const QString &fileName)
{
    QFile f;
    QString why;
    if (!ReadableFile::open(f, fileName, &why))
        throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(FilePaths::displayPath(fileName), why).toStdString());
    return f.read(3) == QByteArray("\xEF\xBB\xBF");
}

TfEdit *TfMain::AFrame() const
{
    return qobject_cast<TfEdit *>(PgCtrlEdit->currentWidget());
}

void TfMain::SetAFrame(TfEdit *frame)
{
    const int i = PgCtrlEdit->indexOf(frame);
    if (i >= 0)
        PgCtrlEdit->setCurrentIndex(i);
    UpdateTitle();
}

TfEdit *TfMain::Frames(int index) const
{
    return qobject_cast<TfEdit *>(PgCtrlEdit->widget(index));
}

int TfMain::FrameCount() const
{
    return PgCtrlEdit->count();
}

int TfMain::ModifiedFrameCount() const
{
    int n = 0;
    for (int i = 0; i < FrameCount(); ++i)
        if (Frames(i) && Frames(i)->Modified())
            ++n;
    return n;
}

void TfMain::SetCurrentEditor(SyntaxMemo *memo)
{
    if (memo == FCurrentEditor)
        return;
    FCurrentEditor = memo;
    BindSearchDialogs(memo ? memo : AFrame() ? AFrame()->Memo1 : nullptr);
    if (memo && !memo->hasFocus() && isVisible())
        memo->setFocus();
    if (memo)
        UpdateStatusBar(memo);
    EditActionsUpdate();
}

void TfMain::UpdateTitle()
{
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    SetCurrentEditor(frame->Memo1);
}

void TfMain::FrameTitleChanged(TfEdit *frame)
{
    if (frame == AFrame())
        UpdateCaption();
    EditActionsUpdate();
}

void TfMain::UpdateCaption()
{
    TfEdit *frame = AFrame();
    if (!frame || !ShowPath()) {
        setWindowTitle(QStringLiteral("Matchsmith"));
        return;
    }
    if (!frame->FileName().isEmpty())
        setWindowTitle(QStringLiteral("Matchsmith - ") + QDir::toNativeSeparators(FilePaths::displayName(frame->FileName())));
    else
        setWindowTitle(QStringLiteral("Matchsmith - ") + WidgetText::Name(PgCtrlEdit->tabText(PgCtrlEdit->indexOf(frame))));
}

void TfMain::EnableYamlCommands(bool on)
{
    BtnYaml->setEnabled(on);
    miCvCsv->setEnabled(on);
}

void TfMain::ApplyFrameSettings(TfEdit *frame)
{
    SyntaxMemo *m = frame->Memo1;
    const bool dark = SADYTag == 1;
    m->setColorScheme(Themes::memoColors(ThemeIndex));
    m->setAnalyzer(LexerKind::Yaml, dark);
    m->unfoldAllRanges();
    m->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);

    IniFile ini(FIniPath);
    bool ok = false;
    int size = ini.readString(CP, QStringLiteral("EditorFontSize"), QStringLiteral("11")).trimmed().toInt(&ok);
    if (!ok || size < 1)
        size = 11;
    m->setEditorFont(ini.readString(CP, QStringLiteral("EditorFontName"), QStringLiteral("Consolas")), size);
    m->setShowLineNumbers(ini.readBool(CP, QStringLiteral("ShowLineNum"), true));
    m->setLineNumbersEvery(ini.readBool(CP, QStringLiteral("LineNumEvery"), true));
    if (!ini.readBool(CP, QStringLiteral("WordWrapLines"), true))
        m->setWrap(SyntaxMemo::Wrap::None);
    else
        m->setWrap(ini.readBool(CP, QStringLiteral("WrapToWindow"), true) ? SyntaxMemo::Wrap::Window
                                                                          : SyntaxMemo::Wrap::RightMargin);
    m->setRightMargin(ini.readBool(CP, QStringLiteral("ShowRtMargin"), true),
                      ini.readInteger(CP, QStringLiteral("RtMarginPos"), 80));
    if (!m->setTabList(ini.readString(CP, QStringLiteral("TabSize"), QStringLiteral("4"))))
        m->setTabList(QStringLiteral("4"));
    int indent = ini.readInteger(CP, QStringLiteral("IndentSize"), 2);
    m->setIndentSize(indent > 0 ? indent : 2);
    m->setHighlightCurrentLine(ini.readBool(CP, QStringLiteral("HighlightLine"), true));
    m->setHintFont(Glyphs::font(QStringLiteral("Verdana"), 8));
    m->setHintsEnabled(ini.readBool(CP, QStringLiteral("ShowHints"), true));

    m->setText(QString());
    m->setModified(false);
    m->setZoomStep(PopZoomTag);
}

TfEdit *TfMain::CreateFrame()
{
    auto *frame = new TfEdit(this, NextUntitledNumber());
    connect(frame, &TfEdit::OnTitleChanged, this, &TfMain::FrameTitleChanged);
    {
        QSignalBlocker block(PgCtrlEdit);
        PgCtrlEdit->addTab(frame, WidgetText::Literal(frame->Title()));
    }
    frame->Memo1->setReadOnly(FReadOnly);
    ApplyFrameSettings(frame);
    connect(frame->Memo1, &QsciScintilla::selectionChanged, this, &TfMain::EditActionsUpdate);
    connect(frame->Memo1, &QsciScintilla::textChanged, this, &TfMain::EditActionsUpdate);
    AcceptFileDrops(frame->Memo1->viewport()); // a file dropped on the text opens in a tab
    SetAFrame(frame);
    TVFile->setAutoSync(true);
    TVFile->setSortedByName(false);
    iTVNone->setChecked(true);
    BindTriggerTree(frame->Memo1);
    return frame;
}

TfEdit *TfMain::OpenFile(const QString &AFileName)
{
    // A named pipe or another file that is not read is no file to QFileInfo, yet it is there:
    // LoadFile refuses it with its reason.
    if (AFileName.isEmpty()
        || (!QFileInfo(AFileName).isFile() && !FilePaths::isRegularFile(AFileName) && ReadableFile::refusal(AFileName).isEmpty()))
        return nullptr;
    for (int i = 0; i < FrameCount(); ++i) {
        TfEdit *frame = Frames(i);
        if (frame && frame->IsTheFile(AFileName)) {
            SetAFrame(frame);
            if (AskReloadTab(frame, QStringLiteral("File already open"),
                             QFileInfo(AFileName).fileName() + QStringLiteral(" is already open \r\n"))) {
                frame->LoadFile(AFileName);
                NoteDiskState(AFileName);
                BindTriggerTree(frame->Memo1);
            }
            return frame;
        }
    }
    const QPointer<TfEdit> before(AFrame());
    TfEdit *frame = CreateFrame();
    try {
        frame->LoadFile(AFileName);
    } catch (...) {
        CloseFrame(frame);
        // The tab that was in front before comes back, and the window follows it.
        if (before) {
            SetAFrame(before);
            PgCtrlEditChange(PgCtrlEdit->currentIndex());
        }
        throw;
    }
    NoteDiskState(AFileName);
    UpdateTitle();
    UpdateCaption();
    const QString ext = QLatin1Char('.') + QFileInfo(AFileName).suffix();
    if (ext == QLatin1String(".yml")) {
        EnableYamlCommands(true);
        TVFile->refillWhenNeeded(); // the loaded text, without the refill delay, once the tree is shown
    } else {
        const LexerKind kind = lexerKindForExtension(ext);
        if (kind != LexerKind::None)
            frame->Memo1->setAnalyzer(kind, SADYTag == 1);
        UnbindTriggerTree();
    }
    return frame;
}

QString TfMain::ReloadDiscardsNote()
{
    return QStringLiteral("The tab holds unsaved changes, which a reload discards\r\n");
}

bool TfMain::AskReloadTab(TfEdit *frame, const QString &caption, const QString &lead)
{
    // With unsaved changes the question says that they go, and Enter keeps them.
    const bool modified = frame && frame->Modified();
    const QString text = lead + (modified ? ReloadDiscardsNote() : QString()) + QStringLiteral("Do you want to reload it?");
    const Dialogs::Answer a = modified ? Dialogs::messageBox(caption, text, Dialogs::Kind::Confirmation,
                                                             Dialogs::Buttons::YesNo, Dialogs::Answer::No)
                                       : Dialogs::messageBox(caption, text, Dialogs::Kind::Confirmation,
                                                             Dialogs::Buttons::YesNo);
    return a == Dialogs::Answer::Yes;
}

int TfMain::NextUntitledNumber() const
{
    QList<int> held;
    for (int i = 0; i < FrameCount(); ++i) {
        const TfEdit *f = Frames(i);
        if (f && f->IsNewFile() && f->FixedCaption().isEmpty())
            held.append(f->UntitledNumber());
    }
    int n = 1;
    while (held.contains(n))
        ++n;
    return n;
}

void TfMain::UpdateUntitledState()
{
    // The counter follows the highest number in use; the freed numbers are
    // the ones below it that no open untitled tab holds.
    QList<int> held;
    int highest = 0;
    for (int i = 0; i < FrameCount(); ++i) {
        const TfEdit *f = Frames(i);
        if (f && f->IsNewFile() && f->FixedCaption().isEmpty()) {
            held.append(f->UntitledNumber());
            highest = qMax(highest, f->UntitledNumber());
        }
    }
    miNewTag = highest + 1;
    UntitledNumbers.clear();
    for (int n = 1; n < highest; ++n)
        if (!held.contains(n))
            UntitledNumbers.append(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    sortNatural(UntitledNumbers);
}

TfEdit *TfMain::actNewFileExecute()
{
    if (FrameCount() >= 99) {
        Dialogs::messageBox(QStringLiteral("Maximum frame count"),
                            QStringLiteral("You have 99 open editor frames\r\nMore frames cannot be added"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return nullptr;
    }
    TfEdit *frame = CreateFrame();
    UpdateUntitledState();
    setWindowTitle(ShowPath() ? QStringLiteral("Matchsmith - ") + frame->Title() : QStringLiteral("Matchsmith"));
    UnbindTriggerTree();
    EnableYamlCommands(false);
    return frame;
}

void TfMain::actOpenExecute()
{
    const QString name = Dialogs::openFile(QStringLiteral("Open file in editor"), ActiveFlr, Filter);
    if (name.isEmpty())
        return;
    if (!QFileInfo(name).isFile() && ReadableFile::refusal(name).isEmpty())
        throw EFileError("File does not exist");
    OpenFile(name);
}

TfMain::SaveAnswer TfMain::ConfirmSave(TfEdit *frame, bool several)
{
    QString caption, name;
    if (!frame->FileName().isEmpty()) {
        caption = QStringLiteral("Confirm save");
        name = QFileInfo(frame->FileName()).fileName();
    } else {
        caption = QStringLiteral("Save changes?");
        name = WidgetText::Name(PgCtrlEdit->tabText(PgCtrlEdit->indexOf(frame)));
        name.chop(1);
    }
    const Dialogs::Answer a = Dialogs::messageBox(caption, QStringLiteral("Do you want to save changes to ") + name + QLatin1Char('?'),
                                                  Dialogs::Kind::Confirmation,
                                                  several ? Dialogs::Buttons::YesNoCancelAll : Dialogs::Buttons::YesNoCancel);
    switch (a) {
    case Dialogs::Answer::Yes:
        return SaveAnswer::Yes;
    case Dialogs::Answer::No:
        return SaveAnswer::No;
    case Dialogs::Answer::All:
        return SaveAnswer::All;
    default:
        return SaveAnswer::Cancel;
    }
}

bool TfMain::SaveFrame(TfEdit *frame, bool asNew)
{
    if (!frame)
        return false;
    bool written = false;
    // The view as it is: the work after a save (analyzer, trigger tree, file list) must not move it.
    struct View
    {
        long anchor, caret, firstLine, wrapOffset, xOffset;
    };
    SyntaxMemo *m = frame->Memo1;
    // The first visible line as a line of the text and the wrapped part of it shown first.
    const long firstShown = m->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long firstLine = m->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, firstShown);
    const View view{m->SendScintilla(QsciScintillaBase::SCI_GETANCHOR),
                    m->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), firstLine,
                    firstShown - m->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, firstLine),
                    m->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET)};
    struct Finally
    {
        TfMain *w;
        TfEdit *f;
        View v;
        ~Finally()
        {
            // The analyzer by the saved file's kind, then the file list.
            const QString name = f->FileName();
            if (!name.isEmpty()) {
                const QString ext = QLatin1Char('.') + QFileInfo(name).suffix();
                // Set again only when it changes: a new analyzer styles and wraps the whole
                // text afresh, which moves what the view shows.
                const LexerKind kind = lexerKindForExtension(ext);
                const bool dark = w->SADYTag == 1;
                if (f->Memo1->analyzer() != kind || f->Memo1->analyzerIsDark() != dark)
                    f->Memo1->setAnalyzer(kind, dark);
                if (ext == QLatin1String(".yml") && f->Memo1->containsUtf8("matches:"))
                    w->EnableYamlCommands(true);
            }
            w->BindTriggerTree(f->Memo1);
            w->RefreshFileList();
            w->ErrorPaneFileSaved(name);
            SyntaxMemo *memo = f->Memo1;
            memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, v.anchor, v.caret);
            memo->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                                memo->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, v.firstLine) + v.wrapOffset);
            memo->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, v.xOffset);
        }
    } finally{this, frame, view};

    if (asNew || frame->IsNewFile()) {
        const QString name = Dialogs::saveFile(QStringLiteral("Save file as"), ActiveFlr, frame->FileName(), Filter,
                                               QStringLiteral("yml"));
        if (name.isEmpty())
            return false;
        // Another tab holding the chosen file is closed only once the user
        // has agreed to overwrite it, and its own changes are asked about.
        QList<TfEdit *> holders;
        for (int i = FrameCount() - 1; i >= 0; --i) {
            TfEdit *other = Frames(i);
            if (other && other != frame && other->IsTheFile(name))
                holders.append(other);
        }
        bool confirmed = false;
        if (!holders.isEmpty() && !frame->IsTheFile(name)) {
            if (QFileInfo::exists(name)) {
                const QString shortName = FilePaths::displayName(QFileInfo(name).fileName());
                const QString text = TfEdit::IsReadOnlyFile(name)
                                         ? QStringLiteral("Do you want to overwrite read only file ") + shortName
                                               + QLatin1Char('?')
                                         : QStringLiteral("Do you want to overwrite ") + shortName + QLatin1Char('?');
                if (Dialogs::messageBox(QStringLiteral("Confirm overwrite"), text, Dialogs::Kind::Warning,
                                        Dialogs::Buttons::YesNo)
                    != Dialogs::Answer::Yes) {
                    AddMRUFileEntry(name);
                    return false;
                }
                confirmed = true;
            }
            for (TfEdit *other : holders) {
                if (other->Modified()) {
                    const SaveAnswer a = ConfirmSave(other, false);
                    if (a == SaveAnswer::Cancel)
                        return false;
                    if (a == SaveAnswer::Yes && !SaveFrame(other, false))
                        return false;
                }
                CloseFrame(other);
            }
            SetAFrame(frame);
        }
        {
            WatchPause pause(FDirectoryWatch, FSavesRunning);
            written = frame->SaveFile(name, confirmed);
            NoteDiskState(name); // our own save asks nothing when the watch reports it
        }
        if (!frame->IsTheFile(name))
            AddMRUFileEntry(name);
        UpdateUntitledState();
        UpdateCaption();
    } else {
        // No watch covers a file outside the active folder, and a report may not have been
        // answered yet: the file's own state says whether another program wrote it meanwhile.
        if (!ConfirmOverwriteChanged(frame->FileName()))
            return false;
        WatchPause pause(FDirectoryWatch, FSavesRunning);
        written = frame->SaveFile(frame->FileName());
        NoteDiskState(frame->FileName());
    }
    return written;
}

void TfMain::CloseFrame(TfEdit *frame)
{
    if (!frame)
        return;
    SetCurrentEditor(nullptr);
    {
        QSignalBlocker block(PgCtrlEdit);
        const int i = PgCtrlEdit->indexOf(frame);
        if (i >= 0)
            PgCtrlEdit->removeTab(i);
    }
    delete frame;
    if ((!FNoticeFrame || FNoticeFrame != AFrame()) && !StatusBar->currentMessage().isEmpty())
        StatusBar->clearMessage();
    if (FrameCount() == 0) {
        UnbindTriggerTree();
        setWindowTitle(QStringLiteral("Matchsmith"));
        StatusPanels[2]->setText(QStringLiteral("Version ") + ProductVersion());
        EnableYamlCommands(false);
    } else {
        {
            QSignalBlocker block(PgCtrlEdit);
            PgCtrlEdit->setCurrentIndex(FrameCount() - 1);
        }
        TfEdit *last = AFrame();
        last->Memo1->unfoldAllRanges();
        iGutUnfold->setChecked(true);
        iGutFold->setChecked(false);
        SetCurrentEditor(last->Memo1);
        BindTriggerTree(last->Memo1);
        UpdateStatusBar(last->Memo1);
        const QString caption = WidgetText::Name(PgCtrlEdit->tabText(PgCtrlEdit->currentIndex()));
        EnableYamlCommands(caption.endsWith(QLatin1String(".yml")) || caption.endsWith(QLatin1String(".yml*")));
    }
    EditActionsUpdate();
}

bool TfMain::CloseOneFrame(TfEdit *frame)
{
    if (!frame)
        return false;
    const bool untitled = frame->IsNewFile() && frame->FixedCaption().isEmpty();
    if (frame->Modified()) {
        const SaveAnswer a = ConfirmSave(frame, false);
        if (a == SaveAnswer::Cancel)
            return false;
        // A save that wrote nothing keeps the tab and its text.
        if (a == SaveAnswer::Yes && !SaveFrame(frame, false))
            return false;
    }
    CloseFrame(frame);
    if (untitled)
        UpdateUntitledState();
    UpdateCaption();
    if (FrameCount() == 0)
        miNewTag = 1;
    return true;
}

void TfMain::actCloseExecute()
{
    CloseOneFrame(AFrame());
}

bool TfMain::CloseFrames(const QList<TfEdit *> &frames)
{
    int n = 0;
    for (TfEdit *f : frames)
        if (f && f->Modified())
            ++n;
    bool all = false;
    bool result = true;
    for (int i = frames.size() - 1; i >= 0; --i) {
        TfEdit *frame = frames.at(i);
        if (!frame || PgCtrlEdit->indexOf(frame) < 0)
            continue;
        if (frame->Modified()) {
            SaveAnswer a = SaveAnswer::All;
            if (!all) {
                a = ConfirmSave(frame, n > 1);
                --n;
            }
            if (a == SaveAnswer::Cancel) {
                result = false;
                break;
            }
            if (a == SaveAnswer::All)
                all = true;
            if ((a == SaveAnswer::Yes || a == SaveAnswer::All) && !SaveFrame(frame, false)) {
                result = false; // nothing written: the tab stays with its text
                break;
            }
        }
        CloseFrame(frame);
    }
    UpdateUntitledState();
    UpdateCaption();
    return result;
}

void TfMain::actCloseAllExecute()
{
    QList<TfEdit *> frames;
    for (int i = 0; i < FrameCount(); ++i)
        frames.append(Frames(i));
    CloseFrames(frames);
    if (FrameCount() == 0) {
        UntitledNumbers.clear();
        miNewTag = 1;
    }
}

void TfMain::actSaveExecute()
{
    if (TfEdit *f = AFrame())
        SaveFrame(f, false);
}

void TfMain::actSaveAsExecute()
{
    if (TfEdit *f = AFrame())
        SaveFrame(f, true);
}

void TfMain::actSaveAllExecute()
{
    // Every modified tab is tried; the ones that could not be written are named together at
    // the end, each with its reason.
    QList<QPointer<TfEdit>> modified;
    for (int i = 0; i < FrameCount(); ++i)
        if (Frames(i) && Frames(i)->Modified())
            modified.append(Frames(i));
    QStringList failed;
    for (const QPointer<TfEdit> &frame : modified) {
        if (!frame || PgCtrlEdit->indexOf(frame) < 0 || !frame->Modified())
            continue; // closed or saved on the way (Save as onto another tab's file)
        try {
            SaveFrame(frame, false);
        } catch (const std::exception &e) {
            failed << QString::fromUtf8(e.what()); // names the file and the reason
        }
    }
    if (failed.isEmpty())
        return;
    Dialogs::messageBox(failed.size() == 1 ? QStringLiteral("File not saved") : QStringLiteral("Files not saved"),
                        (failed.size() == 1 ? QStringLiteral("Save All could not save this file:\r\n")
                                            : QStringLiteral("Save All could not save these %1 files:\r\n")
                                                  .arg(failed.size()))
                            + failed.join(QStringLiteral("\r\n")),
                        Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

void TfMain::actExitExecute()
{
    close();
}

void TfMain::PgCtrlEditChange(int index)
{
    Q_UNUSED(index);
    TfEdit *frame = AFrame();
    if (!frame)
        return;
    UpdateTitle();
    if (FNoticeFrame != frame && !StatusBar->currentMessage().isEmpty())
        StatusBar->clearMessage();
    BindTriggerTree(frame->Memo1);
    frame->Memo1->unfoldAllRanges();
    iGutUnfold->setChecked(true);
    iGutFold->setChecked(false);
    PgCtrlFileChange();
    // The YAML tools follow the active tab both ways.
    const QString caption = WidgetText::Name(PgCtrlEdit->tabText(PgCtrlEdit->currentIndex()));
    EnableYamlCommands(caption.endsWith(QLatin1String(".yml")) || caption.endsWith(QLatin1String(".yml*")));
    UpdateCaption();
    EditActionsUpdate();
    // The watch asks only about the active tab's file: a tab whose file another program changed
    // while the tab was in the background (or that lies outside the watched folder) asks when
    // it comes to the front, before its stale text can be saved over the other program's edit.
    if (!frame->FileName().isEmpty()) {
        const QPointer<TfMain> self(this);
        const QString path = frame->FileName();
        QTimer::singleShot(0, this, [self, path] {
            if (self && !self->FDestroyed && self->AFrame() && self->AFrame()->FileName() == path)
                self->AskReload(path, true);
        });
    }
}

void TfMain::PgCtrlEditCloseBtnClick(int index)
{
    CloseOneFrame(Frames(index));
}

void TfMain::ConnectEditActions()
{
    auto onEditor = [this](void (QsciScintilla::*op)()) {
        return [this, op] {
            if (SyntaxMemo *m = FCurrentEditor)
                (m->*op)();
            EditActionsUpdate();
        };
    };
    connect(ecUndo, &QAction::triggered, this, onEditor(&QsciScintilla::undo));
    connect(ecRedo, &QAction::triggered, this, onEditor(&QsciScintilla::redo));
    connect(ecCut, &QAction::triggered, this, onEditor(&QsciScintilla::cut));
    connect(ecCopy, &QAction::triggered, this, onEditor(&QsciScintilla::copy));
    connect(ecPaste, &QAction::triggered, this, onEditor(&QsciScintilla::paste));
    connect(ecClear, &QAction::triggered, this, onEditor(&QsciScintilla::removeSelectedText));
    connect(ecSelAll, &QAction::triggered, this, [this] {
        if (FCurrentEditor)
            FCurrentEditor->selectAll(true);
    });
}

void TfMain::EditActionsUpdate()
{
    if (FDestroyed || !PgCtrlEdit)
        return;
    TfEdit *frame = AFrame();
    SyntaxMemo *m = frame ? frame->Memo1 : nullptr;
    const bool open = frame != nullptr;
    const bool sel = m && m->hasSelectedText();
    const bool writable = m && !m->isReadOnly();
    ecUndo->setEnabled(open && writable && m->isUndoAvailable());
    ecRedo->setEnabled(open && writable && m->isRedoAvailable());
    ecCut->setEnabled(sel && writable);
    ecCopy->setEnabled(sel);
    ecPaste->setEnabled(open && writable && !QApplication::clipboard()->text().isEmpty());
    ecClear->setEnabled(sel && writable);
    ecSelAll->setEnabled(open);
    actSave->setEnabled(open && frame->Modified());
    actSaveAs->setEnabled(open);
    actClose->setEnabled(open);
    actSaveAll->setEnabled(ModifiedFrameCount() > 0);
    // Close All closes the one open tab too: greyed out with a file open it looked broken.
    actCloseAll->setEnabled(FrameCount() > 0);
    actUnTabSel->setEnabled(FCurrentEditor && !FCurrentEditor->isReadOnly());
    for (QAction *a : {ecFind, ecFindNext, ecFindPrev, ecGoTo, ecPrint, ecPrnPre})
        if (a)
            a->setEnabled(open);
    ecReplace->setEnabled(open && writable);
    ecPrnSetup->setEnabled(true);
    TBtnUp->setEnabled(open && writable);
    TBtnDn->setEnabled(open && writable);
    TBtnFold->setEnabled(open);
    NewMatchUpdate();
}
