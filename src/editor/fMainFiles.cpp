// The tab pop-up, the file list's pop-up and the find panel of the main window.
#include "fMain.h"

#include "CaseFold.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "FilePaths.h"
#include "FindFile.h"
#include "FindReplace.h"
#include "SyntaxMemo.h"
#include "SysRoutines.h"
#include "fDupChk.h"
#include "fEdit.h"
#include "fYmlChk.h"
#include "WidgetText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <cerrno>
#include <cstring>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The first occurrence of phrase in text, -1 when there is none.
int firstOccurrence(const QString &text, const QString &phrase, bool caseSensitive, bool wholeWord)
{
    if (phrase.isEmpty())
        return -1;
    for (int at = int(CaseFold::indexOf(text, phrase, 0, caseSensitive)); at >= 0;
         at = int(CaseFold::indexOf(text, phrase, at + 1, caseSensitive))) {
        if (!wholeWord)
            return at;
        const int end = at + int(phrase.size());
        const bool before = at == 0 || !isWordChar(text.at(at - 1));
        const bool after = end >= text.size() || !isWordChar(text.at(end));
        if (before && after)
            return at;
    }
    return -1;
}

// The natural order of captions: letter case ignored, runs of digits compared
// by their value.
int naturalCompare(const QString &a, const QString &b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Compare the runs by value: without leading zeros, longer is larger.
            QStringView ra = QStringView(a).mid(i, ei - i), rb = QStringView(b).mid(j, ej - j);
            while (ra.size() > 1 && ra.front() == QLatin1Char('0'))
                ra = ra.mid(1);
            while (rb.size() > 1 && rb.front() == QLatin1Char('0'))
                rb = rb.mid(1);
            if (ra.size() != rb.size())
                return ra.size() < rb.size() ? -1 : 1;
            if (const int c = ra.compare(rb); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded(), cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// Stops the folder watch for the life of the object and starts it again.
class WatchStop
{
public:
    explicit WatchStop(DirectoryWatch *w)
        : m_watch(w)
    {
        if (m_watch)
            m_watch->stop();
    }
    ~WatchStop()
    {
        if (m_watch)
            m_watch->start();
    }

private:
    DirectoryWatch *m_watch;
};

} // namespace

void TfMain::ConnectDocCommands()
{
    // A note in the status bar (a large file shown plain, a file read as Windows-1252) is about
    // the tab in front when it appears; it goes when another tab comes to the front.
    connect(StatusBar, &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            FNoticeFrame = AFrame();
    });
    connect(PopTab, &QMenu::aboutToShow, this, &TfMain::PopTabPopup);
    connect(iTabCloseOther, &QAction::triggered, this, &TfMain::iTabCloseOtherClick);
    connect(iTabCloseLt, &QAction::triggered, this, &TfMain::iTabCloseLtClick);
    connect(iTabCloseRt, &QAction::triggered, this, &TfMain::iTabCloseRtClick);
    connect(iTabReload, &QAction::triggered, this, &TfMain::iTabReloadClick);
    connect(iTabPath, &QAction::triggered, this, &TfMain::iTabPathClick);
    connect(iTabFlr, &QAction::triggered, this, &TfMain::iTabFlrClick);
    connect(iTabSort, &QAction::triggered, this, &TfMain::iTabSortClick);

    connect(actUnTabSel, &QAction::triggered, this, &TfMain::actUnTabSelExecute);

    connect(PopFile, &QMenu::aboutToShow, this, &TfMain::PopFilePopup);
    connect(iFileTgl, &QAction::triggered, this, &TfMain::iFileTglClick);
    connect(iFileDel, &QAction::triggered, this, &TfMain::iFileDelClick);
    connect(iFileRen, &QAction::triggered, this, &TfMain::iFileRenClick);
    connect(iFilePath, &QAction::triggered, this, &TfMain::iFilePathClick);
    connect(iFileFlr, &QAction::triggered, this, &TfMain::iFileFlrClick);
    connect(iFileList, &QAction::triggered, this, &TfMain::iFileListClick);

    // The checks of the Tools menu.
    miDupChk->setEnabled(true);
    miYmlChk->setEnabled(true);
    connect(miDupChk, &QAction::triggered, this, [this] { TfDupChk::Execute(this, ActiveFlr); });
    connect(miYmlChk, &QAction::triggered, this, [this] { TfYmlChk::Execute(this, ActiveFlr); });
}

void TfMain::actUnTabSelExecute()
{
    SyntaxMemo *m = FCurrentEditor;
    if (!m || m->isReadOnly())
        return;
    long start = 0;
    long end = m->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (m->hasSelectedText()) {
        start = m->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        end = m->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    }
    const char *doc = reinterpret_cast<const char *>(m->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (!doc || end <= start)
        return;
    const QByteArray bytes(doc + start, int(end - start));
    if (!bytes.contains('\t'))
        return;
    // Each tab becomes the spaces up to the next tab stop.
    const int width = qMax(1, m->tabWidth());
    int column = int(m->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, start));
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (const char ch : bytes) {
        if (ch == '\t') {
            const int n = width - column % width;
            out.append(n, ' ');
            column += n;
        } else {
            out.append(ch);
            if (ch == '\n' || ch == '\r')
                column = 0;
            else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
                ++column;
        }
    }
    m->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    m->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
    m->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, end);
    m->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, long(out.size()), out.constData());
    m->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
}

// ---- tab pop-up --------------------------------------------------------------

void TfMain::PopTabPopup()
{
    TfEdit *frame = AFrame();
    const int count = FrameCount();
    const int active = PgCtrlEdit->currentIndex();
    iTabCloseOther->setEnabled(count > 1);
    iTabSort->setEnabled(count > 1);
    iTabCloseLt->setEnabled(count > 1 && active > 0);
    iTabCloseRt->setEnabled(count > 1 && active < count - 1);
    const bool hasFile = frame && !frame->IsNewFile();
    // An untitled tab has no file to read again; the log tab reads the log again.
    const bool logTab = frame && frame->FixedCaption() == LogTabCaption();
    iTabReload->setEnabled(hasFile || logTab);
    iTabPath->setEnabled(hasFile);
    iTabFlr->setEnabled(hasFile);
    iTabFileInfo->setEnabled(frame && frame->FileName().endsWith(QLatin1String(".yml"), Qt::CaseInsensitive));
}

void TfMain::iTabCloseOtherClick()
{
    TfEdit *kept = AFrame();
    if (!kept)
        return;
    QList<TfEdit *> others;
    for (int i = 0; i < FrameCount(); ++i)
        if (Frames(i) != kept)
            others.append(Frames(i));
    CloseFrames(others);
    SetAFrame(kept);
    PgCtrlEditChange(PgCtrlEdit->currentIndex());
}

void TfMain::iTabCloseLtClick()
{
    TfEdit *kept = AFrame();
    if (!kept)
        return;
    QList<TfEdit *> left;
    for (int i = 0; i < PgCtrlEdit->indexOf(kept); ++i)
        left.append(Frames(i));
    CloseFrames(left);
    SetAFrame(kept);
    PgCtrlEditChange(PgCtrlEdit->currentIndex());
}

void TfMain::iTabCloseRtClick()
{
    TfEdit *kept = AFrame();
    if (!kept)
        return;
    QList<TfEdit *> right;
    for (int i = PgCtrlEdit->indexOf(kept) + 1; i < FrameCount(); ++i)
        right.append(Frames(i));
    CloseFrames(right);
    SetAFrame(kept);
    PgCtrlEditChange(PgCtrlEdit->currentIndex());
}

void TfMain::iTabReloadClick()
{
    TfEdit *frame = AFrame();
    if (frame && frame->FixedCaption() == LogTabCaption()) {
        TBtnLogClick();
        return;
    }
    if (!frame || frame->IsNewFile())
        return;
    // Unsaved changes go only when the user says so.
    if (frame->Modified()
        && !AskReloadTab(frame, QStringLiteral("Reload file"), QFileInfo(frame->FileName()).fileName() + CRLF))
        return;
    // A file that is gone raises its error; the memo keeps its text.
    frame->LoadFile(frame->FileName());
    NoteDiskState(frame->FileName());
    frame->SetModified(false);
    BindTriggerTree(frame->Memo1);
    EditActionsUpdate();
}

void TfMain::iTabPathClick()
{
    TfEdit *frame = AFrame();
    if (frame && !frame->IsNewFile())
        QApplication::clipboard()->setText(QDir::toNativeSeparators(frame->FileName()));
}

void TfMain::iTabFlrClick()
{
    TfEdit *frame = AFrame();
    if (frame && !frame->IsNewFile() && ShowInFolder(frame->FileName()))
        SetCurrentEditor(nullptr);
}

void TfMain::iTabSortClick()
{
    TfEdit *active = AFrame();
    QSignalBlocker block(PgCtrlEdit);
    // A selection sort by moving tabs; the tab row is short.
    for (int i = 0; i < FrameCount(); ++i) {
        int best = i;
        for (int j = i + 1; j < FrameCount(); ++j)
            if (naturalCompare(WidgetText::Name(PgCtrlEdit->tabText(j)), WidgetText::Name(PgCtrlEdit->tabText(best))) < 0)
                best = j;
        if (best != i)
            PgCtrlEdit->tabBar()->moveTab(best, i);
    }
    if (active)
        PgCtrlEdit->setCurrentWidget(active);
    PgCtrlEdit->tabBar()->update();
}

// ---- file list pop-up --------------------------------------------------------

void TfMain::SelectedFileRow(QString &caption, QString &path) const
{
    caption.clear();
    path.clear();
    // The commands act on the selected row only.
    QListWidgetItem *row = SelectedFileItem();
    if (!row || row->data(Qt::UserRole).toBool())
        return; // a placeholder row is no file
    caption = row->text();
    path = ActiveFlr + QLatin1Char('/') + caption;
}

void TfMain::FollowRenamedFile(const QString &oldPath, const QString &newPath, const DiskState &before)
{
    for (int i = 0; i < FrameCount(); ++i)
        if (TfEdit *f = Frames(i); f && f->FileName() == QFileInfo(oldPath).absoluteFilePath())
            f->FileRenamed(newPath);
    // A rename changes the file's change time only: the state seen under the old name is the
    // renamed file's now.
    const QString oldKey = QDir::cleanPath(QFileInfo(oldPath).absoluteFilePath());
    const QString newKey = QDir::cleanPath(QFileInfo(newPath).absoluteFilePath());
    const DiskState after = ReadDiskState(newPath);
    for (QHash<QString, DiskState> *states : {&FKnownStates, &FDeclinedStates}) {
        const auto seen = states->constFind(oldKey);
        if (seen == states->constEnd()) {
            states->remove(newKey);
            continue;
        }
        const DiskState state = *seen == before ? after : *seen;
        states->remove(oldKey);
        states->insert(newKey, state);
    }
    UpdateCaption();
}

void TfMain::PopFilePopup()
{
    QString caption, path;
    SelectedFileRow(caption, path);
    const bool file = !caption.isEmpty();
    iFileTgl->setText(caption.startsWith(QLatin1Char('_')) ? QStringLiteral("Enable file by removing _ prefix")
                                                           : QStringLiteral("Disable file by adding _ prefix"));
    for (QAction *a : {iFileTgl, iFileDel, iFileRen, iFilePath, iFileFlr})
        a->setEnabled(file);
    iFileList->setEnabled(true);
    iFileInfo->setEnabled(true); // a placeholder row tells that it names no file
}

void TfMain::iFileTglClick()
{
    QString caption, path;
    SelectedFileRow(caption, path);
    if (caption.isEmpty())
        return;
    const QString newPath = caption.startsWith(QLatin1Char('_')) ? ActiveFlr + QLatin1Char('/') + caption.mid(1)
                                                                : ActiveFlr + QStringLiteral("/_") + caption;
    const DiskState before = ReadDiskState(path);
    // By the names' bytes: a name that is not UTF-8 is renamed too. A file that already stands
    // under the new name is never replaced, and the message names it.
    if (caption != QLatin1String("_") && FilePaths::entryExists(newPath)) {
        Dialogs::messageBox(QStringLiteral("Rename error"),
                            QStringLiteral("Failed to rename the file") + CRLF + QStringLiteral("A file named ")
                                + FilePaths::displayName(QFileInfo(newPath).fileName())
                                + QStringLiteral(" already exists in the folder"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    if (caption == QLatin1String("_") || !FilePaths::renameEntry(path, newPath)) {
        Dialogs::messageBox(QStringLiteral("Rename error"), QStringLiteral("Failed to rename the file"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    FollowRenamedFile(path, newPath, before);
    RefreshFileList();
    SelectFileRow(QFileInfo(newPath).fileName());
}

void TfMain::iFileDelClick()
{
    QString caption, path;
    SelectedFileRow(caption, path);
    if (caption.isEmpty())
        return;
    if (Dialogs::messageBox(QStringLiteral("Confirm delete"), QStringLiteral("Do you want to delete ") + FilePaths::displayName(caption) + QLatin1Char('?'),
                            Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;
    TfEdit *holder = nullptr;
    for (int i = 0; i < FrameCount() && !holder; ++i)
        if (Frames(i)->IsTheFile(path))
            holder = Frames(i);
    if (holder && holder->Modified()
        && Dialogs::messageBox(QStringLiteral("Unsaved file"),
                               QStringLiteral("File ") + FilePaths::displayName(caption) + QStringLiteral(" is open with unsaved changes") + CRLF
                                   + QStringLiteral("Do you still want to delete it and lose changes?"),
                               Dialogs::Kind::Warning, Dialogs::Buttons::YesNo)
               != Dialogs::Answer::Yes)
        return;
    if (holder)
        CloseFrame(holder);
    {
        WatchStop stop(FDirectoryWatch);
        // By the name's bytes: a name that is not UTF-8 is deleted too.
        if (FilePaths::entryExists(path) && !FilePaths::removeEntry(path))
            throw EFileError(QStringLiteral("Cannot delete file \"%1\": %2")
                                 .arg(FilePaths::displayName(QDir::toNativeSeparators(path)),
                                      QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
    }
    // The row goes with the file, and the count follows.
    RefreshFileList();
    UpdateCaption();
}

void TfMain::iFileRenClick()
{
    QString caption, path;
    SelectedFileRow(caption, path);
    if (caption.isEmpty()) {
        Dialogs::showMessage(QStringLiteral("Please select a file to rename."));
        return;
    }
    const QFileInfo old(path);
    const QString ext = old.suffix().isEmpty() ? QString() : QLatin1Char('.') + old.suffix();
    // The user is shown U+FFFD for bytes that are not UTF-8; the name as shown, kept, is the old one.
    const QString shown = FilePaths::displayName(old.completeBaseName());
    QString answer = shown;
    if (!Dialogs::inputQuery(QStringLiteral("Rename File"), QStringLiteral("Enter new filename without extension:"), answer))
        return;
    answer = answer.trimmed();
    if (answer.isEmpty() || answer == shown)
        return; // nothing to rename to
    // Only a separator or a whole ".." could take the file out of the folder; dots inside a name
    // ("a..b") are a name like any other.
    if (answer.contains(QLatin1Char('/')) || answer.contains(QLatin1Char('\\'))
        || answer == QLatin1String("..")) {
        Dialogs::messageBox(QStringLiteral("Rename error"),
                            QStringLiteral("The new name must not hold \"/\" or \"\\\", nor be \"..\""),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    const QString newName = answer + ext;
    const QString newPath = ActiveFlr + QLatin1Char('/') + newName;
    if (newName == caption)
        return; // nothing to do
    if (FilePaths::entryExists(newPath) && !FilePaths::isSameFile(newPath, path)) {
        Dialogs::messageBox(QStringLiteral("Duplicate filename"), QStringLiteral("A file with this name already exists"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    const DiskState before = ReadDiskState(path);
    if (!FilePaths::renameEntry(path, newPath)) {
        Dialogs::messageBox(QStringLiteral("Rename error"), QStringLiteral("Failed to rename the file"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    // The row keeps its selection under the new name.
    if (QListWidgetItem *row = SelectedFileItem())
        row->setText(newName);
    FollowRenamedFile(path, newPath, before);
}

void TfMain::iFilePathClick()
{
    QString caption, path;
    SelectedFileRow(caption, path);
    if (!caption.isEmpty())
        QApplication::clipboard()->setText(QDir::toNativeSeparators(path));
}

void TfMain::iFileFlrClick()
{
    QString caption, path;
    SelectedFileRow(caption, path);
    if (!caption.isEmpty() && ShowInFolder(path))
        SetCurrentEditor(nullptr);
}

void TfMain::iFileListClick()
{
    // The Tools menu's list, but an empty folder lists no placeholder rows as file names.
    const bool subfolders = Dialogs::messageBox(QStringLiteral("Confirm folder level"),
                                                QStringLiteral("Do you want to include subfolders?"),
                                                Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
                            == Dialogs::Answer::Yes;
    QApplication::clipboard()->setText(ActiveFolderFileList(subfolders, false).trimmed());
    Dialogs::messageBox(QStringLiteral("Clipboard updated"), QStringLiteral("File list copied to clipboard"),
                        Dialogs::Kind::Information, Dialogs::Buttons::OK);
}

// ---- find in files -----------------------------------------------------------

void TfMain::SetUpFileSearch(const QString &phrase, bool caseSensitive, bool wholeWord)
{
    FFindFile->setFileMask(QStringLiteral("*.yml"));
    FFindFile->setFilters({QStringLiteral("*.*~*")});
    FFindFile->setLocation(ActiveFlr);
    FFindFile->setSubfolders(false);
    FFindFile->setPhrase(phrase);
    FFindFile->setCaseSensitive(caseSensitive);
    FFindFile->setWholeWord(wholeWord);
}

void TfMain::BtnFindClick()
{
    // One search at a time: the button and Enter do nothing while one runs.
    if (FFindFile->isBusy())
        return;
    QString phrase = EditFind->text();
    if (phrase != phrase.trimmed()) {
        if (Dialogs::messageBox(QStringLiteral("Leading or trailing space detected"),
                                QStringLiteral("Find text includes leading or trailing space") + CRLF
                                    + QStringLiteral("Do you want to include space in the search?"),
                                Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
            == Dialogs::Answer::No)
            phrase = phrase.trimmed();
    }
    if (phrase.isEmpty())
        return;
    LVFindTag = 0;
    SetUpFileSearch(phrase, ChkBoxCase->isChecked(), ChkBoxWord->isChecked());
    FFindFile->execute();
}

void TfMain::BtnClrClick()
{
    ChkBoxCase->setChecked(false);
    ChkBoxWord->setChecked(false);
    EditFind->clear();
    LVFind->clear();
}

void TfMain::LVFindDblClick()
{
    QListWidgetItem *row = LVFind->currentItem();
    if (!row)
        return;
    const QString path = LVFindTag == 1 ? row->text() : ActiveFlr + QLatin1Char('/') + row->text();
    TfEdit *frame = OpenFile(path);
    if (!frame)
        return;
    // The caret at the start of the first occurrence, the occurrence marked
    // and its line centred; text that is not there leaves the caret alone.
    SyntaxMemo *m = frame->Memo1;
    const QString phrase = FFindFile->phrase().isEmpty() ? EditFind->text() : FFindFile->phrase();
    // F3 goes on to the next occurrence: the find dialog takes the memo, the find text and the
    // search's options.
    BindSearchDialogs(m);
    TFindDialog *find = FindDialog();
    find->setSearchText(phrase);
    find->ChkCase->setChecked(ChkBoxCase->isChecked());
    find->ChkWord->setChecked(ChkBoxWord->isChecked());
    const QString body = m->text();
    const int at = firstOccurrence(body, phrase, ChkBoxCase->isChecked(), ChkBoxWord->isChecked());
    if (at < 0)
        return;
    const int start = int(QStringView(body).left(at).toUtf8().size());
    const int end = start + int(phrase.toUtf8().size());
    m->SendScintilla(QsciScintillaBase::SCI_SETSEL, end, start);
    const long line = m->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    const long onScreen = m->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    m->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, qMax(0L, line - onScreen / 2));
    UpdateStatusBar(m);
}
