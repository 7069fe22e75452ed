// How files reach the main window besides its own menus: the hand-over from Matchdash (a file
// and a text to find in it), a second start's command line, files dropped on the window, and the
// recent-files and recent-folders lists.
#include "fMain.h"

#include "BackgroundTask.h"
#include "CaseFold.h"
#include "CopyDataChannel.h"
#include "Dialogs.h"
#include "ReadableFile.h"
#include "FilePaths.h"
#include "SingleInstance.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

void showError(const QString &caption, const QString &text)
{
    Dialogs::messageBox(caption, text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

// Files dragged onto a widget that takes drops of its own (the editor takes dropped text) open
// in tabs; a drag without a local file goes on to the widget.
class TFileDropFilter : public QObject
{
public:
    TFileDropFilter(TfMain *main, QObject *parent)
        : QObject(parent)
        , FMain(main)
    {
    }

    static QStringList localFiles(const QMimeData *data)
    {
        QStringList paths;
        if (data && data->hasUrls())
            for (const QUrl &url : data->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
        return paths;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(event);
            if (localFiles(e->mimeData()).isEmpty())
                break;
            e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            const QStringList paths = localFiles(e->mimeData());
            if (paths.isEmpty() || !FMain)
                break;
            e->acceptProposedAction();
            FMain->DropFiles(paths);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TfMain> FMain;
};

bool isFemSwitch(const QString &a)
{
    return (a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/')))
           && a.mid(1).compare(QLatin1String("fem"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TfMain::ConnectHandOverCommands()
{
    connect(miFileMRUFileClr, &QAction::triggered, this, &TfMain::miFileMRUFileClrClick);
    connect(miFlrMRUFlrClr, &QAction::triggered, this, &TfMain::miFlrMRUFlrClrClick);
    for (int i = 0; i < 9; ++i) {
        connect(fMRUFileItems[i], &QAction::triggered, this, [this, i] { OnOpenMRUFile(i); });
        connect(fMRUFlrItems[i], &QAction::triggered, this, [this, i] { OnOpenMRUFlr(i); });
        fMRUFlrItems[i]->setEnabled(true);
    }
}

// ---- the hand-over ------------------------------------------------------------------------------

void TfMain::AttachHandOver(SingleInstance *guard)
{
    if (!guard)
        return;
    const QPointer<TfMain> self(this);
    guard->setHandler(CopyData::KindCopyData, [self](const QByteArray &payload) -> qint32 {
        quint32 dwData = 0;
        QByteArray bytes;
        if (!self || !CopyData::decodeRecord(payload, dwData, bytes))
            return 0;
        return self->WMCopyData(dwData, bytes);
    });
    guard->setHandler(CopyData::KindReady, [self](const QByteArray &) -> qint32 {
        return self ? self->ReadyForHandOver() : 0;
    });
    guard->setHandler(CopyData::KindCommandLine, [self](const QByteArray &payload) -> qint32 {
        QStringList args;
        if (!self || !CopyData::decodeArguments(payload, args))
            return 0;
        return self->SecondStart(args);
    });
}

qint32 TfMain::ReadyForHandOver() const
{
    if (BackgroundTask::IsRunning())
        return BusyReply; // no dialog of the user's to close: the window is busy
    return isVisible() && isEnabled() && !QApplication::activeModalWidget() ? 1 : 0;
}

void TfMain::WhenFree(const std::function<void()> &step)
{
    const QPointer<TfMain> self(this);
    QTimer::singleShot(BackgroundTask::IsRunning() ? 100 : 0, this, [self, step] {
        if (!self)
            return;
        if (BackgroundTask::IsRunning())
            self->WhenFree(step);
        else
            step();
    });
}

qint32 TfMain::WMCopyData(quint32 dwData, const QByteArray &data)
{
    // 1. only the hand-over record is ours
    if (dwData != CopyData::OpenFileRecord)
        return 0;
    // 2. the text, checked: a bad record opens nothing
    QString text;
    const CopyData::TextError e = CopyData::readText(data, text);
    if (e != CopyData::TextError::None) {
        qWarning("Hand-over refused: %s", qPrintable(CopyData::textErrorString(e)));
        return 0;
    }
    // Work of the window runs (a save, a check, a tool under its progress dialog): nothing
    // opens in the middle of it.
    if (BackgroundTask::IsRunning())
        return BusyReply;
    // 3.
    return OpenFileAndFindTerm(text) ? 1 : 0;
}

bool TfMain::OpenFileAndFindTerm(const QString &Text)
{
    // 1.
    CopyData::HandOver h;
    if (!CopyData::parseHandOverText(Text, h)) {
        qWarning("Hand-over refused: its text is not a list of name=value pairs");
        return false;
    }
    // 2. nothing to open: the reply says so
    if (h.fileName.isEmpty())
        return false;
    // A name that is not a full path would be read from this program's own working folder,
    // which the sender knows nothing of: refused.
    if (!QDir::isAbsolutePath(h.fileName)) {
        qWarning("Hand-over refused: the file name is not a full path");
        return false;
    }
    // A file that is not read (a named pipe, a file above the size limit) is refused at once, and
    // said so here: the sender only learns that nothing opened.
    if (!ReadableFile::textRefusal(h.fileName).isEmpty()) {
        const QString problem = CommandLineFileProblem(h.fileName);
        QMetaObject::invokeMethod(
            this, [problem] { showError(QStringLiteral("Matchsmith"), problem); }, Qt::QueuedConnection);
        return false;
    }
    if (!FilePaths::isRegularFile(h.fileName))
        return false;
    // 3. up to three attempts
    TfEdit *frame = nullptr;
    for (int attempt = 1;; ++attempt) {
        try {
            frame = OpenFile(h.fileName);
            break;
        } catch (const std::exception &e) {
            if (attempt >= 3) {
                qWarning("Hand-over of %s failed: %s", qPrintable(h.fileName), e.what());
                return false;
            }
            QThread::msleep(100);
        }
    }
    if (!frame)
        return false;
    // 4.
    if (!h.searchTerm.isEmpty() && AFrame()) {
        QCoreApplication::processEvents();
        FindInActiveMemo(h.searchTerm);
    }
    return true;
}

void TfMain::FindInActiveMemo(const QString &term)
{
    TfEdit *frame = AFrame();
    if (!frame || term.isEmpty())
        return;
    SyntaxMemo *m = frame->Memo1;
    const QString text = m->text();
    // The first occurrence without regard to case (each letter folded by Unicode's rules).
    const qsizetype at = CaseFold::indexOf(text, term);
    if (at < 0)
        return;
    // The memo counts in bytes of UTF-8.
    const long start = long(text.left(at).toUtf8().size());
    const long end = start + long(text.mid(at, term.size()).toUtf8().size());
    // The search mark over the occurrence with the caret at its start, its line in the middle.
    m->SendScintilla(QsciScintillaBase::SCI_SETSEL, (unsigned long)end, start);
    const int line = int(m->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)start));
    const int shown = int(m->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, (unsigned long)line));
    const int visible = int(m->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    m->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, (unsigned long)qMax(0, shown - visible / 2));
    UpdateStatusBar(m);
}

qint32 TfMain::SecondStart(const QStringList &args)
{
    if (args.isEmpty())
        return 1;
    bool fem = false;
    for (const QString &a : args)
        fem = fem || isFemSwitch(a);
    const QPointer<TfMain> self(this);
    if (fem) {
        // The phrase is argument 2 of the command line, the second one here.
        const QString phrase = args.value(1);
        WhenFree([self, phrase] {
            if (!self)
                return;
            SingleInstance::restoreAndRaise(self);
            self->RunFemSearch(phrase);
        });
        return 1;
    }
    const QString file = args.at(0);
    // The second start names its file by its full path, resolved in its own working folder.
    if (!QDir::isAbsolutePath(file)) {
        qWarning("Second start refused: the file name is not a full path");
        return 0;
    }
    if (!FilePaths::isRegularFile(file) || !ReadableFile::textRefusal(file).isEmpty()) {
        // The other process has ended by the time the user reads this: the message is ours.
        // A folder, a dangling link or a file that is not read (a named pipe, a file above the
        // size limit) is there but no file to open: say which, as a first start does.
        const QString problem = CommandLineFileProblem(file);
        QMetaObject::invokeMethod(this, [file, problem] {
            if (!problem.isEmpty())
                showError(QStringLiteral("Matchsmith"), problem);
            else
                showError(QStringLiteral("File not found"),
                          QStringLiteral("The file to open was not found:\r\n") + FilePaths::displayPath(file));
        }, Qt::QueuedConnection);
        return 0;
    }
    WhenFree([self, file] {
        if (!self)
            return;
        SingleInstance::restoreAndRaise(self);
        try {
            if (TfEdit *frame = self->OpenFile(file))
                frame->Memo1->setFocus();
        } catch (const std::exception &e) {
            showError(QStringLiteral("Matchsmith"), QString::fromUtf8(e.what()));
        }
    });
    return 1;
}

// ---- dropped files ------------------------------------------------------------------------------

void TfMain::AcceptFileDrops(QWidget *target)
{
    if (target)
        target->installEventFilter(new TFileDropFilter(this, target));
}

void TfMain::DropFiles(const QStringList &paths)
{
    for (const QString &p : paths) {
        if (p.isEmpty())
            continue;
        // A file that is not read (a named pipe, a file above the size limit, one that holds a
        // NUL byte) is said so.
        if (!ReadableFile::textRefusal(p).isEmpty()) {
            showError(QStringLiteral("Matchsmith"), CommandLineFileProblem(p));
            continue;
        }
        if (!QFileInfo(p).isFile())
            continue; // folders and missing files open nothing
        try {
            OpenFile(p);
        } catch (...) {
            // a file that cannot be read is skipped; the next one follows
        }
    }
}

// ---- recent lists ---------------------------------------------------------------------------------

void TfMain::OnOpenMRUFile(int index)
{
    const QString f = GetMRUFileEntry(index);
    if (f.isEmpty())
        return;
    if (FilePaths::isRegularFile(f)) {
        OpenFile(f);
        return;
    }
    if (index >= 0 && index < MRUFileList.size())
        MRUFileList.removeAt(index);
    showError(QStringLiteral("Recent file not found"),
              QStringLiteral("File not found at saved location\r\nFile has been moved or deleted\r\n"
                             "File removed from MRU files list"));
}

void TfMain::OnOpenMRUFlr(int index)
{
    const QString f = GetMRUFlrEntry(index);
    if (f.isEmpty())
        return;
    if (QFileInfo(f).isDir()) {
        FHandedFolder = f;
        miMRUFlrTag = 1;
        miFlrSelClick();
        LayoutChecked(FCheckedLayout);
        return;
    }
    if (index >= 0 && index < MRUFlrList.size())
        MRUFlrList.removeAt(index);
    showError(QStringLiteral("Recent folder not found"),
              QStringLiteral("Folder not found at saved location\r\nFolder has been moved or deleted\r\n"
                             "Folder removed from MRU folders list"));
}

void TfMain::miFileMRUFileClrClick()
{
    MRUFileList.clear();
}

void TfMain::miFlrMRUFlrClrClick()
{
    MRUFlrList.clear();
}
