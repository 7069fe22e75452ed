// The file list of the active folder: filling, metadata file, new, rename, delete, show.
#include "fmMain.h"

#include "FileWriter.h"

#include "Clock.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "FilePaths.h"
#include "Glyphs.h"
#include "Metadata.h"
#include "OutsideChange.h"
#include "SysRoutines.h"
#include "VersionInfo.h"
#include "splash.h"
#include "WidgetText.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Sorts by caption in the user's locale, as the list shows them.
class FileItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem &other) const override
    {
        return QString::localeAwareCompare(text(), other.text()) < 0;
    }
};

constexpr int ImageRole = Qt::UserRole + 1;

// The reports of many files changed at once arrive within moments: the list is filled once.
constexpr int ListBurstMs = 100;

// A name typed for a new or renamed file: no separators, no "..", not empty.
QString nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("The file name is empty");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("The file name must not contain a path separator");
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1String("..")))
        return QStringLiteral("The file name must not contain \"..\"");
    return QString();
}

} // namespace

void TfMain::LVInsFiles(const QString &strPath, QListWidget *LV)
{
    // 1. the listed names of the active folder's metadata file
    const QString metaPath = metadata::PathInFolder(ActiveFlr);
    bool invalid = false;
    const QStringList listed = metadata::ReadFilesLenient(metaPath, &invalid);
    const QSet<QString> listedKeys = metadata::ListedKeys(listed);

    // 2. - 4.
    Glyphs::ImageList *il = Glyphs::ILSml();
    LV->setIconSize(il->iconSize());
    LV->setUpdatesEnabled(false);
    // By the names' bytes: a name that is not UTF-8 is listed (shown with U+FFFD) and opened.
    QFileInfoList files;
    for (const QString &n : FilePaths::entryNames(strPath)) {
        const QString path = FilePaths::withTrailingSeparator(strPath) + n;
        if (FilePaths::isRegularFile(path))
            files << QFileInfo(path);
    }
    for (const QFileInfo &fi : files) {
        // Only names ending in ".yml" exactly as the mask says (the mask ignores case on Linux too).
        if (!fi.fileName().endsWith(QLatin1String(".yml"), Qt::CaseInsensitive))
            continue;
        // when the file came into being, as first seen: a file moved over it later is no new file
        if (!FFirstSeen.contains(fi.absoluteFilePath()))
            FFirstSeen.insert(fi.absoluteFilePath(), outsidechange::CreatedStamp(fi.absoluteFilePath()));
        auto *item = new FileItem(fi.fileName());
        const bool isListed = listedKeys.contains(metadata::ListedKey(fi.fileName()));
        const int image = isListed ? 3 : 0;
        item->setData(ImageRole, image);
        item->setIcon(il->icon(image));
        LV->addItem(item);
    }
    LV->sortItems();
    LV->setUpdatesEnabled(true);
    // Told once the list is whole: while the box is up the folder watch may refill the list, and a
    // fill that went on after the box would add its rows to that list a second time.
    if (invalid)
        ReportInvalidMetadata(metaPath);
}

void TfMain::ReportInvalidMetadata(const QString &metaPath)
{
    // Reported once per file and run; the list is filled as if the file listed nothing.
    if (FReportedMetadata.contains(metaPath))
        return;
    if (!FShown) {
        FMetadataToReport = metaPath;
        return;
    }
    FReportedMetadata.insert(metaPath);
    QString reason;
    try {
        metadata::ReadFiles(metaPath);
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    }
    Dialogs::messageBox(QStringLiteral("Metadata file error"),
                        QStringLiteral("The file ") + FilePaths::displayPath(metaPath)
                            + QStringLiteral(" cannot be read and is taken as an empty list.\r\n"
                                             "Files of this folder are shown as not written by Matchdash.\r\n\r\nError: ")
                            + reason,
                        Dialogs::Kind::Warning, Dialogs::Buttons::OK);
}

void TfMain::RefillFileList()
{
    // The refill keeps the selected file selected when it is still there.
    const QString selected = SelectedCaption();
    {
        const QSignalBlocker block(LVFile);
        LVFile->clear();
        LVInsFiles(ActiveFlr + QLatin1Char('/'), LVFile);
        if (!selected.isEmpty()) {
            for (int i = 0; i < LVFile->count(); ++i) {
                if (LVFile->item(i)->text() == selected) {
                    LVFile->setCurrentRow(i);
                    break;
                }
            }
        }
    }
    SetStatusText(1, QStringLiteral("YML file count: ") + QString::number(LVFile->count()));
    // A folder that held no YML files and holds some now (written into it, or a folder that
    // came back at its path): the page no longer says that it holds none.
    if (LVFile->count() > 0 && PgCtrlMtch->currentWidget() == TabSel
        && PgCtrlMtch->tabText(PgCtrlMtch->indexOf(TabSel)) == QLatin1String("Select a different folder"))
        ShowNoFilePage();
    emit FileListRefreshed();
}

void TfMain::RefillFileListSoon()
{
    CallOncePerBurst(this, FListTimer, ListBurstMs, [this] {
        if (FDestroyed)
            return;
        try {
            RefillFileList();
        } catch (...) {
            // A failed refresh is not reported: the next report refreshes again.
        }
    });
}

QString TfMain::SelectedCaption() const
{
    const QList<QListWidgetItem *> sel = LVFile->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

QString TfMain::SelectedPath() const
{
    const QString caption = SelectedCaption();
    return caption.isEmpty() ? QString() : QDir(ActiveFlr).filePath(caption);
}

void TfMain::ShowPageAlone(QWidget *page, const QString &caption)
{
    const int target = PgCtrlMtch->indexOf(page);
    PgCtrlMtch->setTabVisible(target, true);
    PgCtrlMtch->setCurrentIndex(target);
    for (int i = 0; i < PgCtrlMtch->count(); ++i) {
        if (i != target)
            PgCtrlMtch->setTabVisible(i, false);
    }
    // A file name as the caption is shown as written (U+FFFD for bytes that are not UTF-8).
    PgCtrlMtch->setTabText(target, WidgetText::Literal(FilePaths::displayName(caption)));
    BtnTipEdit->hide();
    FRefusedPath.clear();
}

void TfMain::ShowNoFilePage()
{
    if (LVFile->count() == 0) {
        ShowPageAlone(TabSel, QStringLiteral("Select a different folder"));
        PnlTip->setText(QStringLiteral("The active folder does not contain any YML files - select a different folder from the Folder menu button"));
    } else if (LVFile->selectedItems().isEmpty()) {
        ShowPageAlone(TabSel, QStringLiteral("Select a file"));
        PnlTip->setText(QStringLiteral("< Double click a file from the YML files tab"));
    }
}

void TfMain::StopWatch()
{
    if (FDirectoryWatch)
        FDirectoryWatch->stop();
}

void TfMain::StartWatch()
{
    if (FDirectoryWatch)
        FDirectoryWatch->start();
}

// ---------------------------------------------------------------------------------------------
// New

void TfMain::BBFile0NewClick()
{
    // 1.
    QString text;
    if (!Dialogs::inputQuery(QStringLiteral("Create new match file"), QStringLiteral("Enter filename without extension:"), text))
        return;
    text = text.trimmed();
    if (text.isEmpty())
        return;
    // 2. the extension (whatever follows the last dot) is dropped
    QString name = text;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    name = name.trimmed();
    if (name.isEmpty())
        return;
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        Dialogs::messageBox(QStringLiteral("Invalid filename"), problem + QStringLiteral("\r\nPlease enter a file name without folder"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    const QString fileName = name + QStringLiteral(".yml");
    const QString path = QDir(ActiveFlr).filePath(fileName);
    // 3.
    if (QFileInfo::exists(path)) {
        if (Dialogs::messageBox(QStringLiteral("Confirm overwrite"),
                                QStringLiteral("File ") + fileName + QStringLiteral(" already exists") + QStringLiteral("\r\n")
                                    + QStringLiteral("Do you want to overwrite it?"),
                                Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
            != Dialogs::Answer::Yes)
            return;
    }
    // 4. + 5.
    StopWatch();
    const QByteArray bytes = matchfile::ToFileBytes(
        matchfile::NewFileLines(VersionInfo::self().productVersion(), Clock::now()));

    // 6. splash; the other windows of the program are disabled meanwhile
    SplashDlg = new TSplashDlg(this);
    WindowList.clear();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != SplashDlg && w->isVisible() && w->isEnabled()) {
            WindowList << w;
            w->setEnabled(false);
        }
    }
    SplashDlg->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    SplashDlg->StartAnimation();

    auto endSplash = [this] {
        if (SplashDlg)
            SplashDlg->StopAnimation();
        for (const QPointer<QWidget> &w : std::as_const(WindowList)) {
            if (w)
                w->setEnabled(true);
        }
        WindowList.clear();
        delete SplashDlg.data();
        SplashDlg = nullptr;
    };

    // 7. - 8.
    try {
        matchfile::RunInAttempts([&] { matchfile::WriteFileBytes(path, bytes); }, WriteSleep);
    } catch (const std::exception &e) {
        endSplash();
        // a failure that no later attempt mends was tried once: the box does not send the user
        // to wait for another process
        const auto *write = dynamic_cast<const TFileWriteError *>(&e);
        Dialogs::messageBox(QStringLiteral("File access error"),
                            (write && write->Lasting()
                                 ? QStringLiteral("Unable to create file\r\n\r\nError: ")
                                 : QStringLiteral("Unable to create file after 5 attempts\r\nThe file is in use by another process\r\n"
                                                  "Please wait a moment and then try again\r\n\r\nError: "))
                                + QString::fromUtf8(e.what()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        StartWatch();
        return;
    }
    // 9. The watch was stopped during the write, so no report of it will come: nothing is
    // recorded in FModifiedFiles that could swallow a later outside change.
    endSplash();

    // 10. the metadata entry, given up after five attempts; one that could
    // not be written (a full disk) is reported, the old metadata file stays
    const QString metaPath = metadata::PathInFolder(ActiveFlr);
    try {
        matchfile::RunInAttempts([&] { metadata::AddName(fileName, metaPath); }, WriteSleep);
    } catch (const metadata::WriteError &e) {
        ShowMetadataWriteError(e);
    } catch (...) {
    }

    // 11.
    StartWatch();
    {
        const QSignalBlocker block(LVFile);
        LVFile->clear();
        LVInsFiles(ActiveFlr + QLatin1Char('/'), LVFile);
    }
    SetStatusText(1, QStringLiteral("YML file count: ") + QString::number(LVFile->count()));

    // 12.
    QListWidgetItem *found = nullptr;
    for (int i = 0; i < LVFile->count() && !found; ++i) {
        if (LVFile->item(i)->text() == fileName)
            found = LVFile->item(i);
    }
    ClearTree();
    PgCtrlFile->setCurrentWidget(TabTV);
    if (found) {
        LVFile->setCurrentItem(found);
        found->setSelected(true);
    }
    {
        const QSignalBlocker block(CboBoxFltr);
        CboBoxFltr->setCurrentIndex(0);
    }
    // Matchdash has just made it: whatever the metadata file could record, it is not asked
    // about as a file from another source.
    LVFileDblClickToNode(nullptr, 0, true);

    // 13.
    ShowPageAlone(TabNil, QStringLiteral("Empty match file"));
    setWindowTitle(QStringLiteral("Matchdash - ") + FilePaths::displayName(fileName));
}

// ---------------------------------------------------------------------------------------------
// Rename

void TfMain::BBFile1RenClick()
{
    QListWidgetItem *item = LVFile->selectedItems().isEmpty() ? nullptr : LVFile->selectedItems().first();
    if (!item) {
        Dialogs::messageBox(QStringLiteral("No file selected"), QStringLiteral("Please select a file to rename"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    const QString oldName = item->text();
    const QFileInfo oldInfo(oldName);
    const QString ext = oldInfo.suffix().isEmpty() ? QString() : QLatin1Char('.') + oldInfo.suffix();
    const QDir folder(ActiveFlr);
    // The user is shown U+FFFD for bytes that are not UTF-8; the name as shown, kept, is the old one.
    const QString shown = FilePaths::displayName(oldName.left(oldName.size() - ext.size()));
    QString text = shown;
    if (!Dialogs::inputQuery(QStringLiteral("Rename File"), QStringLiteral("Enter new filename without extension:"), text))
        return;
    text = text.trimmed();
    if (text.isEmpty() || text == shown)
        return;
    if (const QString problem = nameProblem(text); !problem.isEmpty()) {
        Dialogs::messageBox(QStringLiteral("Invalid filename"), problem + QStringLiteral("\r\nPlease enter a file name without folder"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    const QString newName = text + ext;
    if (FilePaths::entryExists(folder.filePath(newName)) && newName != oldName) {
        Dialogs::messageBox(QStringLiteral("Duplicate filename"), QStringLiteral("A file with this name already exists"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    try {
        if (newName == oldName)
            return;
        // By the names' bytes: a name that is not UTF-8 is renamed too.
        if (!FilePaths::renameEntry(folder.filePath(oldName), folder.filePath(newName))) {
            Dialogs::messageBox(QStringLiteral("Rename error"), QStringLiteral("Failed to rename the file"),
                                Dialogs::Kind::Error, Dialogs::Buttons::OK);
            return;
        }
        item->setText(newName);
        if (FLoadedFile == oldName) {
            FLoadedFile = newName;
            // the shown page's caption names the file (with the change mark when there is one)
            const int page = PgCtrlMtch->currentIndex();
            const QString caption = WidgetText::Name(PgCtrlMtch->tabText(page));
            const QString oldShown = FilePaths::displayName(oldName);
            if (caption == oldShown || caption == oldShown + QLatin1Char('*'))
                PgCtrlMtch->setTabText(page, WidgetText::Literal(newName + caption.mid(oldShown.size())));
            // the title names the loaded file only
            setWindowTitle(QStringLiteral("Matchdash - ") + newName);
        }
        metadata::RenameName(oldName, newName, metadata::PathInFolder(ActiveFlr));
    } catch (const metadata::InvalidMetadata &) {
        // An invalid metadata file lists nothing: there is no entry to rename.
    } catch (const std::exception &) {
        Dialogs::messageBox(QStringLiteral("Rename error"), QStringLiteral("Error in renaming file"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
    }
}

// ---------------------------------------------------------------------------------------------
// Delete

void TfMain::BBFile2DelClick()
{
    QListWidgetItem *item = LVFile->selectedItems().isEmpty() ? nullptr : LVFile->selectedItems().first();
    if (!item) {
        Dialogs::messageBox(QStringLiteral("No file selected"), QStringLiteral("Please select a file to delete"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    const QString caption = item->text();
    if (Dialogs::messageBox(QStringLiteral("Confirm delete"), QStringLiteral("Do you want to delete ") + FilePaths::displayName(caption) + QStringLiteral("?"),
                            Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;

    const QString path = QDir(ActiveFlr).filePath(caption);
    StopWatch();
    bool removed = false;
    try {
        // By the name's bytes: a name that is not UTF-8 is deleted too.
        FilePaths::removeEntry(path);
        // The row and the entry go only with the file itself.
        removed = !FilePaths::entryExists(path);
        if (removed) {
            {
                // As the list had it: no row is selected after the selected one is gone.
                const QSignalBlocker block(LVFile);
                delete LVFile->takeItem(LVFile->row(item));
                LVFile->clearSelection();
                LVFile->setCurrentItem(nullptr);
            }
            if (FLoadedFile == caption) {
                FLoadedFile.clear();
                ClearTree();
                FLoaded.Clear();
            }
            try {
                metadata::RemoveName(caption, metadata::PathInFolder(ActiveFlr));
            } catch (const metadata::InvalidMetadata &) {
                // An invalid metadata file lists nothing: there is no entry to remove.
            }
        }
    } catch (...) {
        StartWatch();
        throw;
    }
    StartWatch();
    SetStatusText(1, QStringLiteral("YML file count: ") + QString::number(LVFile->count()));
    if (!removed) {
        Dialogs::messageBox(QStringLiteral("Delete error"),
                            QStringLiteral("The file ") + FilePaths::displayName(caption) + QStringLiteral(" could not be deleted"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    if (LVFile->selectedItems().isEmpty()) {
        setWindowTitle(QStringLiteral("Matchdash"));
        if (LVFile->count() > 0) {
            ShowPageAlone(TabSel, QStringLiteral("Select a file"));
            PnlTip->setText(QStringLiteral("< Double click a file from the YML files tab"));
        } else {
            ShowNoFilePage();
        }
        SetStatusText(2, QString());
    }
}

// ---------------------------------------------------------------------------------------------
// Show, Edit, Info

void TfMain::BBFile4ShowClick()
{
    const QString path = SelectedPath();
    if (path.isEmpty()) {
        Dialogs::messageBox(QStringLiteral("No file selected"), QStringLiteral("Please select a file to show in folder"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    ShowInFolder(path);
}

void TfMain::BBFile3EditClick()
{
    EditFile(true);
}
