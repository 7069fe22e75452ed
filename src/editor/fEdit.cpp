#include "fEdit.h"

#include "BackgroundTask.h"
#include "FileWriter.h"

#include "TextCodec.h"

#include "DM.h"
#include "Dialogs.h"
#include "FilePaths.h"
#include "SyntaxMemo.h"
#include "fMain.h"
#include "FindReplace.h"
#include "ReadableFile.h"
#include "WidgetText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString fileError(const QString &what, const QString &fileName, const QString &reason)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, FilePaths::displayPath(fileName), reason);
}

// Bytes that decode to themselves: no byte-order mark and valid UTF-8 (the text of most files).
bool isPlainUtf8(const QByteArray &bytes)
{
    const QByteArrayView v(bytes);
    return !v.startsWith("\xEF\xBB\xBF") && !v.startsWith("\xFF\xFE") && !v.startsWith("\xFE\xFF") && v.isValidUtf8();
}

// The line breaks new lines take: CR LF when the text has one, CR alone when it has no LF, else
// LF. (Most files hold no CR at all: one scan decides for them.)
template <typename Text, typename Char, typename Pair>
QsciScintilla::EolMode eolModeOf(const Text &text, Char cr, Char lf, const Pair &crlf)
{
    const qsizetype firstCr = text.indexOf(cr);
    return firstCr < 0                         ? QsciScintilla::EolUnix
           : text.indexOf(crlf, firstCr) >= 0 ? QsciScintilla::EolWindows
           : !text.contains(lf)                ? QsciScintilla::EolMac
                                               : QsciScintilla::EolUnix;
}

} // namespace

TfEdit::TfEdit(TfMain *owner, int untitledNumber)
    : QFrame(owner)
    , FMain(owner)
    , FUntitledNumber(untitledNumber)
{
    setObjectName(QString());
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new SyntaxMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1);

    // "$" and "#" belong to words (variables and comments in match files).
    Memo1->addWordCharacters(QStringLiteral("$#"));
    Memo1->setTokenHintHandler([this](const QString &token) { return Memo1GetTokenHint(token); });
    Memo1->setGutterObjectsHandler([this](int line) { return Memo1GetGutterImage(line); });

    if (FMain) {
        Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            // Over the gutter the fold commands, over the text the editor's menu.
            int gutter = 0;
            for (int m = 0; m < 3; ++m)
                gutter += Memo1->marginWidth(m);
            QMenu *menu = p.x() < gutter && FMain->PopGutter ? FMain->PopGutter : FMain->PopEdit;
            if (menu)
                menu->popup(Memo1->mapToGlobal(p));
        });
        // The caret before any event is hooked.
        if (FMain->StatusPanels[2])
            FMain->StatusPanels[2]->setText(QStringLiteral("Caret at %1:%2")
                                                .arg(Memo1->caretLine() + 1)
                                                .arg(Memo1->caretColumn() + 1));
    }
    connect(Memo1, &SyntaxMemo::caretPosChanged, this, [this](int, int) { Memo1CaretPosChanged(); });
    connect(Memo1, &SyntaxMemo::clicked, this, &TfEdit::Memo1Enter);
    // A large paste or drop is shown as a file of the size the text then has: unwrapped, and
    // plain when very large, set before the text goes in (wrapping and colouring it first
    // would hold the window up for as long as opening such a file wrapped would).
    Memo1->beforeInsertion = [this](qint64 bytesAfter) {
        if (bytesAfter <= WrapLimitBytes || bytesAfter <= FTextSize)
            return;
        const QString note = FitToSize(bytesAfter, Title());
        if (FMain && !note.isEmpty())
            FMain->StatusBar->showMessage(note);
    };
    connect(Memo1, &SyntaxMemo::insertionRefused, this, [](qint64 offset) {
        Dialogs::messageBox(QStringLiteral("Text not inserted"),
                            QStringLiteral("The text holds a NUL byte at offset %1, so it is not inserted").arg(offset),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
    });
    connect(Memo1, &QsciScintilla::textChanged, this, &TfEdit::Memo1Change);
    connect(Memo1, &SyntaxMemo::modifiedChanged, this, [this](bool) { Memo1ModifiedChanged(); });
    connect(Memo1, &SyntaxMemo::incSearchStarted, this, [this] { Memo1IncSearchChange(QString()); });
    connect(Memo1, &SyntaxMemo::incSearchChanged, this, &TfEdit::Memo1IncSearchChange);
    connect(Memo1, &SyntaxMemo::incSearchStopped, this, [this] {
        if (FMain && FMain->StatusBar)
            FMain->StatusBar->clearMessage();
    });

    if (DM)
        Memo1->setLinkHighlighter(FMain && FMain->SADYTag == 1 ? DM->LnkHlDark : DM->LnkHlLite);

    // The incremental search takes its direction and case from the find dialog.
    Memo1->setIncSearchOptionsProvider([this] {
        SyntaxMemo::IncSearchOptions o;
        if (FMain && FMain->ecFindDlg) {
            o.backward = FMain->ecFindDlg->backward();
            o.matchCase = FMain->ecFindDlg->matchCase();
        }
        return o;
    });
    if (FMain)
        FMain->BindSearchDialogs(Memo1);
}

TfEdit::~TfEdit()
{
    if (FMain && FMain->CurrentEditor() == Memo1)
        FMain->SetCurrentEditor(nullptr);
}

bool TfEdit::Modified() const
{
    return Memo1->isModified();
}

void TfEdit::SetModified(bool modified)
{
    Memo1->setModified(modified);
}

void TfEdit::SetFixedCaption(const QString &caption)
{
    FFixedCaption = caption;
    RefreshTitle();
}

QString TfEdit::Title() const
{
    if (!FFixedCaption.isEmpty())
        return FFixedCaption;
    QString title = FFileName.isEmpty()
                        ? QStringLiteral("Untitled") + QStringLiteral("%1").arg(FUntitledNumber, 2, 10, QLatin1Char('0'))
                        : FilePaths::displayName(QFileInfo(FFileName).fileName());
    if (Modified())
        title += QLatin1Char('*');
    return title;
}

void TfEdit::RefreshTitle()
{
    // The frame is the page of its tab.
    if (FMain && FMain->PgCtrlEdit) {
        const int tab = FMain->PgCtrlEdit->indexOf(this);
        if (tab >= 0)
            FMain->PgCtrlEdit->setTabText(tab, WidgetText::Literal(Title()));
    }
    emit OnTitleChanged(this);
}

QString TfEdit::DecodeFileText(const QByteArray &bytes)
{
    return DecodeText(bytes);
}

void TfEdit::LoadFile(const QString &AFileName)
{
    QFile file(AFileName);
    const QFileInfo info(AFileName);
    if (info.isDir())
        throw EFileError(fileError(tr("Cannot open file"), AFileName, tr("It is a folder, not a file")).toStdString());
    if (info.isSymLink() && !info.exists())
        throw EFileError(fileError(tr("Cannot open file"), AFileName, tr("It is a link to a file that does not exist"))
                             .toStdString());
    // A named pipe, a socket or a device would hold the window until it ends, a file above the
    // size limit for many seconds: refused before anything is read.
    if (const QString why = ReadableFile::refusal(AFileName); !why.isEmpty())
        throw EFileError(fileError(tr("Cannot open file"), AFileName, why).toStdString());
    if (!info.isFile() && !FilePaths::isRegularFile(AFileName)) // a name that is not UTF-8 is opened by its bytes
        throw EFileError(fileError(tr("Cannot open file"), AFileName, tr("File not found")).toStdString());
    QString why;
    if (!ReadableFile::open(file, AFileName, &why))
        throw EFileError(fileError(tr("Cannot open file"), AFileName, why).toStdString());
    // A file that is no text shows so in its first bytes: the rest is not read.
    if (ReadableFile::headIsBinary(file.read(ReadableFile::HeadBytes)))
        throw EFileError(fileError(tr("Cannot open file"), AFileName,
                                   tr("It holds a NUL byte, so it is not a text file"))
                             .toStdString());
    QByteArray bytes;
    if (file.error() == QFileDevice::NoError && file.seek(0))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(fileError(tr("Cannot read file"), AFileName, file.errorString()).toStdString());
    file.close();

    // A file in UTF-8 without a signature goes to the memo as its bytes; any other is decoded.
    const bool plainUtf8 = isPlainUtf8(bytes);
    TDecodedText decoded;
    if (!plainUtf8)
        decoded = DecodeTextFile(bytes);
    // The memo ends a text at a NUL byte: such a file (an executable, an
    // image) is refused whole rather than shown cut and saved cut.
    if (plainUtf8 ? bytes.contains('\0') : decoded.binary)
        throw EFileError(fileError(tr("Cannot open file"), AFileName,
                                   tr("It holds a NUL byte, so it is not a text file"))
                             .toStdString());
    FEncoding = plainUtf8 ? TTextEncoding::Utf8 : decoded.encoding;
    FDamage = plainUtf8 ? QString() : decoded.damage;
    const QString sizeNote = FitToSize(bytes.size(), QFileInfo(AFileName).fileName());
    // New lines typed into the text take the file's own line breaks.
    if (plainUtf8) {
        Memo1->setEolMode(eolModeOf(bytes, '\r', '\n', QByteArrayView("\r\n")));
        Memo1->setUtf8Text(bytes);
    } else {
        Memo1->setEolMode(eolModeOf(decoded.text, QLatin1Char('\r'), QLatin1Char('\n'), CRLF));
        Memo1->setText(decoded.text);
    }
    Memo1->setModified(false);
    FFileName = QFileInfo(AFileName).absoluteFilePath();
    RefreshTitle();
    if (FMain)
        FMain->AddMRUFileEntry(FFileName);
    UpdateMainCaption(AFileName);
    if (FMain) {
        QStringList notes;
        if (IsCp1252(FEncoding))
            notes << NotUtf8Notice(QFileInfo(AFileName).fileName());
        if (!sizeNote.isEmpty())
            notes << sizeNote;
        if (!notes.isEmpty())
            FMain->StatusBar->showMessage(notes.join(QStringLiteral("; ")));
    }
}

QString TfEdit::FitToSize(qint64 size, const QString &name)
{
    // Wrapping and colouring pass over every line before the end of the
    // text can be shown: a very large text is shown unwrapped, as plain
    // text; a large one unwrapped.
    FTextSize = size;
    const bool large = size > LargeFileBytes;
    const bool unwrap = large || (size > WrapLimitBytes && Memo1->wrap() != SyntaxMemo::Wrap::None);
    if (unwrap)
        Memo1->setWrap(SyntaxMemo::Wrap::None);
    Memo1->setPlainOnly(large);
    return unwrap ? SizeNotice(name, size) : QString();
}

QString TfEdit::SizeNotice(const QString &name, qint64 size)
{
    return size > LargeFileBytes ? LargeFileNotice(name, size) : UnwrappedNotice(name, size);
}

void TfEdit::ApplyWrap(SyntaxMemo::Wrap wrap)
{
    if (wrap != SyntaxMemo::Wrap::None && FTextSize > WrapLimitBytes) {
        Memo1->setWrap(SyntaxMemo::Wrap::None);
        if (FMain)
            FMain->StatusBar->showMessage(SizeNotice(Title(), FTextSize));
        return;
    }
    Memo1->setWrap(wrap);
}

void TfEdit::SetToolText(const QString &text)
{
    // The size in UTF-16 units stands for the bytes: close enough for the rule.
    const QString note = FitToSize(text.size(), Title());
    Memo1->setText(text);
    ShowToolNote(note);
}

void TfEdit::SetToolText(const QByteArray &utf8)
{
    const QString note = FitToSize(utf8.size(), Title());
    Memo1->setUtf8Text(utf8);
    ShowToolNote(note);
}

void TfEdit::ShowToolNote(const QString &note)
{
    Memo1->setCaret(0, 0);
    if (FMain && !note.isEmpty())
        FMain->StatusBar->showMessage(note);
}

QString TfEdit::UnwrappedNotice(const QString &name, qint64 size)
{
    return QStringLiteral("%1 is large (%2 MB): it is shown unwrapped")
        .arg(name, QString::number(double(size) / (1024 * 1024), 'f', 1));
}

QString TfEdit::LargeFileNotice(const QString &name, qint64 size)
{
    return QStringLiteral("%1 is large (%2 MB): it is shown unwrapped and without syntax colours")
        .arg(name, QString::number(double(size) / (1024 * 1024), 'f', 1));
}

QString TfEdit::NotUtf8Notice(const QString &name)
{
    return name + QStringLiteral(" is not valid UTF-8: it was read as Windows-1252 and is saved in it");
}

bool TfEdit::IsReadOnlyFile(const QString &fileName)
{
    // The owner's write bit, not whether this process may write: a process
    // with every right would otherwise never see a read-only file.
    return !(QFileInfo(fileName).permissions() & QFileDevice::WriteOwner);
}

bool TfEdit::SaveFile(const QString &FileName, bool overwriteConfirmed)
{
    const QFileInfo info(FileName);
    const QString name = FilePaths::displayName(info.fileName());
    bool overwriteReadOnly = false;
    if (info.exists()) {
        if (IsReadOnlyFile(FileName)) {
            if (!overwriteConfirmed
                && Dialogs::messageBox(QStringLiteral("Confirm overwrite"),
                                    QStringLiteral("Do you want to overwrite read only file ") + name + QLatin1Char('?'),
                                    Dialogs::Kind::Warning, Dialogs::Buttons::YesNo)
                != Dialogs::Answer::Yes)
                return false;
            // the writer lets the owner write it only while it writes, and keeps its mode
            overwriteReadOnly = true;
        } else if (!overwriteConfirmed && !FilePaths::isSameFile(FileName, FFileName)) {
            if (Dialogs::messageBox(QStringLiteral("Confirm overwrite"),
                                    QStringLiteral("Do you want to overwrite ") + name + QLatin1Char('?'),
                                    Dialogs::Kind::Warning, Dialogs::Buttons::YesNo)
                != Dialogs::Answer::Yes)
                return false;
        }
    }

    // A failed write leaves the old file whole.
    // In the encoding the file was read in, so that unchanged bytes stay as
    // they were; a text that encoding cannot hold is saved as UTF-8 only
    // when the user agrees.
    bool encodable = true;
    TTextEncoding encoding = FEncoding;
    // The editor holds its text as UTF-8: a UTF-8 file takes those bytes as they are, without
    // a decoded copy of the whole text and its encoding back.
    QByteArray bytes;
    if (encoding == TTextEncoding::Utf8)
        bytes = Memo1->utf8Text();
    else if (encoding == TTextEncoding::Utf8Signature)
        bytes = QByteArray("\xEF\xBB\xBF") + Memo1->utf8Text();
    else
        bytes = EncodeText(Memo1->text(), encoding, &encodable);
    // Damaged UTF-16 bytes were not read as they are and cannot be written back so: asked first.
    if (encodable && !FDamage.isEmpty() && (encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE)
        && Dialogs::messageBox(QStringLiteral("Confirm save"),
                               name + QStringLiteral(" was read as ") + EncodingName(encoding)
                                   + QStringLiteral(" with damaged bytes (") + FDamage
                                   + QStringLiteral("), which cannot be kept as they were.\r\n"
                                                    "Do you want to save it with the damaged bytes replaced?"),
                               Dialogs::Kind::Warning, Dialogs::Buttons::YesNo)
               != Dialogs::Answer::Yes)
        return false;
    if (!encodable) {
        if (Dialogs::messageBox(QStringLiteral("Confirm save"),
                                name + QStringLiteral(" was read as ") + EncodingName(encoding)
                                    + QStringLiteral(", which cannot hold every character of the text.\r\n"
                                                     "Do you want to save it as UTF-8?"),
                                Dialogs::Kind::Warning, Dialogs::Buttons::YesNo)
            != Dialogs::Answer::Yes)
            return false;
        // A signature the file had stays.
        encoding = encoding == TTextEncoding::Cp1252Signature ? TTextEncoding::Utf8Signature : TTextEncoding::Utf8;
        bytes = EncodeText(Memo1->text(), encoding);
    }
    try {
        // The write and its sync to disk run off the GUI thread, the tab
        // locked meanwhile; a long one shows its progress.
        const bool wasReadOnly = Memo1->isReadOnly();
        Memo1->setReadOnly(true);
        struct Unlock
        {
            SyntaxMemo *memo;
            bool readOnly;
            ~Unlock() { memo->setReadOnly(readOnly); }
        } unlock{Memo1, wasReadOnly};
        BackgroundTask::Run(FMain, {QStringLiteral("Save file"), QStringLiteral("Saving ") + name + QStringLiteral("..."),
                                    QStringLiteral("SaveProgress"), false, 300},
                            [&](const BackgroundTask::TProgress &progress) {
                                FileWriter::TWriteOptions options;
                                options.overwriteReadOnly = overwriteReadOnly;
                                options.progress = [&](int percent) { progress(percent); };
                                FileWriter::WriteFile(FileName, bytes, options);
                            });
    } catch (const TFileWriteError &e) {
        throw EFileError(fileError(tr("Cannot write file"), FileName, e.Reason()).toStdString());
    }

    FEncoding = encoding;
    FDamage.clear();
    FFileName = info.absoluteFilePath();
    Memo1->setModified(false);
    RefreshTitle();
    if (FMain)
        FMain->AddMRUFileEntry(FFileName);
    UpdateMainCaption(FileName);
    return true;
}

void TfEdit::FileRenamed(const QString &newName)
{
    FFileName = QFileInfo(newName).absoluteFilePath();
    RefreshTitle();
}

bool TfEdit::IsTheFile(const QString &AFileName) const
{
    if (FFileName.isEmpty())
        return false;
    return FilePaths::isSameFile(FFileName, AFileName);
}

void TfEdit::UpdateMainCaption(const QString &fileName)
{
    if (!FMain)
        return;
    FMain->setWindowTitle(FMain->ShowPath()
                              ? QStringLiteral("Matchsmith - ") + QDir::toNativeSeparators(FilePaths::displayName(fileName))
                              : QStringLiteral("Matchsmith"));
}

QString TfEdit::TokenHint(const QString &token)
{
    const QString t = token.toLower();
    QStringList lines;
    if (t == QLatin1String("global_vars:"))
        lines = {QStringLiteral("Define global variables above matches:"),
                 QStringLiteral("They are then available to all matches"),
                 QStringLiteral("contained in the file and its children")};
    else if (t == QLatin1String("matches:"))
        lines = {QStringLiteral("Matches must be preceded by a matches: statement"),
                 QStringLiteral("Comments and global_vars can go above matches:")};
    else if (t == QLatin1String("- regex"))
        lines = {QStringLiteral("The maximum length of a Regex match is 30"),
                 QStringLiteral("characters including captured name groups")};
    else if (t == QLatin1String("replace:"))
        lines = {QStringLiteral("For multi-line expansions use | to"),
                 QStringLiteral("include newlines and trailing spaces"),
                 QStringLiteral("and > to fold newlines to spaces")};
    else if (t == QLatin1String("- trigger"))
        lines = {QStringLiteral("To preserve casing of trigger on match"),
                 QStringLiteral("expansion add propagate_case: true")};
    else if (t == QLatin1String("word:"))
        lines = {QStringLiteral("Use left_word: true or right_word: true"),
                 QStringLiteral("to limit match to start or end of word")};
    return lines.join(CRLF);
}

void TfEdit::Memo1Enter()
{
    if (FMain)
        FMain->SetCurrentEditor(Memo1);
}

void TfEdit::Memo1CaretPosChanged()
{
    if (FMain)
        FMain->UpdateStatusBar(Memo1);
}

void TfEdit::Memo1Change()
{
    if (FMain)
        FMain->UpdateStatusBar(Memo1);
}

void TfEdit::Memo1ModifiedChanged()
{
    RefreshTitle();
    if (FMain)
        FMain->UpdateStatusBar(Memo1);
}

QString TfEdit::Memo1GetTokenHint(const QString &token) const
{
    return TokenHint(token);
}

void TfEdit::Memo1IncSearchChange(const QString &text)
{
    if (FMain && FMain->StatusBar)
        FMain->StatusBar->showMessage(QStringLiteral("Incremental search: ") + text);
    if (FMain && !text.isEmpty())
        FMain->FindDialog()->setSearchText(text);
}

QList<GutterObject> TfEdit::Memo1GetGutterImage(int line)
{
    QList<GutterObject> objects;
    auto click = [this](int l) { SyncEditClick(l); };
    if (Memo1->hasSelectedText() && Memo1->selectionEndLine() == line) {
        objects.append(GutterObject{0, QStringLiteral("Create SyncEdit block"), click});
        return objects;
    }
    if (Memo1->syncRangeEndingOnLine(line) >= 0)
        objects.append(GutterObject{1, QStringLiteral("Remove SyncEdit block"), click});
    return objects;
}

void TfEdit::SyncEditClick(int line)
{
    if (Memo1->hasSelectedText())
        Memo1->addSelectionAsSyncRange();
    else
        Memo1->removeSyncRangeEndingOnLine(line);
    Memo1->refreshGutter();
}
