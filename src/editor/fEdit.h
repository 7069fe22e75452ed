// The frame on each editor tab: one syntax memo with the file behind it, the
// modified flag and the title that the tab shows.
#pragma once

#include "TextCodec.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <stdexcept>

#include "SyntaxMemo.h"
class TfMain;
struct GutterObject;

// A file that could not be read or written.
class EFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TfEdit : public QFrame
{
    Q_OBJECT
public:
    // owner: the main window (may be nullptr for a frame on its own);
    // untitledNumber: the number an untitled frame shows for its whole life.
    explicit TfEdit(TfMain *owner, int untitledNumber = 1);
    ~TfEdit() override;

    SyntaxMemo *Memo1 = nullptr;

    QString FileName() const { return FFileName; }
    // Only stores the name.
    void SetFileName(const QString &name) { FFileName = name; }
    bool Modified() const;
    void SetModified(bool modified);
    int UntitledNumber() const { return FUntitledNumber; }
    // A fixed tab caption that replaces the title (the log tab); empty: none.
    void SetFixedCaption(const QString &caption);
    QString FixedCaption() const { return FFixedCaption; }

    // The text of the frame's tab: the file name without folder, or "Untitled"
    // and the frame's own number (at least two digits); "*" after it while
    // the text is modified.
    QString Title() const;

    // Reads a file into the memo: UTF-8, or Windows-1252 when the bytes are
    // not valid UTF-8 and the file has no UTF-8 signature (the status bar
    // says so). Throws EFileError for a folder, a missing file or a link to
    // one, and for a file that is no text (a NUL byte): such a file is never
    // shown cut.
    void LoadFile(const QString &AFileName);
    // The encoding the file was read in; a save writes it back in it.
    TTextEncoding Encoding() const { return FEncoding; }
    // What the status bar says of a file that was not read as UTF-8.
    static QString NotUtf8Notice(const QString &fileName);
    // Files above this size are shown unwrapped and as plain text (wrapping
    // and colouring would pass over every line first); the status bar says so.
    static constexpr qint64 LargeFileBytes = 16 * 1024 * 1024;
    static QString LargeFileNotice(const QString &fileName, qint64 size);
    // Texts above this size are shown unwrapped, colours kept: word wrap lays
    // out every line before the text shows, about 2.5 s a megabyte on a
    // usual machine, so a larger text would hold the window up for more than
    // a second. The status bar says so.
    static constexpr qint64 WrapLimitBytes = 384 * 1024;
    static QString UnwrappedNotice(const QString &name, qint64 size);
    // The notice of a text shown unwrapped for its size (LargeFileNotice or UnwrappedNotice).
    static QString SizeNotice(const QString &name, qint64 size);
    // Sets the memo's wrap as the settings or the View menu ask, but a text
    // above WrapLimitBytes stays unwrapped (the status bar says so again):
    // wrapping it would hold the window up as long as opening it would.
    void ApplyWrap(SyntaxMemo::Wrap wrap);
    // Puts a text that a tool made into the memo, the caret at its start,
    // shown as LoadFile shows a file of that size.
    void SetToolText(const QString &text);
    // The same for the text's UTF-8 bytes (no NUL among them), taken as they are.
    void SetToolText(const QByteArray &utf8);
    // Writes the memo to a file (in the encoding it was read in, UTF-8
    // without signature for a new text; the text as it stands), asking first
    // before a read-only file or another existing file is overwritten, and
    // before a text that its encoding cannot hold is saved as UTF-8. Returns true when the file was written, false when the
    // user declined. Throws EFileError when the write fails (the old file is
    // then untouched, and so are the name, the title and the modified flag).
    // overwriteConfirmed: the caller already asked about overwriting an
    // existing file (no second question).
    bool SaveFile(const QString &FileName, bool overwriteConfirmed = false);
    // The file behind the frame was renamed: the frame follows the new name.
    void FileRenamed(const QString &newName);
    bool IsTheFile(const QString &AFileName) const;
    bool IsNewFile() const { return FFileName.isEmpty(); }

    // The hint of a token of the YAML analyzer (compared lower-cased); empty
    // for any other token.
    static QString TokenHint(const QString &token);
    // Decodes file bytes as LoadFile does.
    static QString DecodeFileText(const QByteArray &bytes);
    // True when the file's write permission for its owner is off.
    static bool IsReadOnlyFile(const QString &fileName);

    // Memo events.
    void Memo1Enter();
    void Memo1CaretPosChanged();
    void Memo1Change();
    void Memo1ModifiedChanged();
    QString Memo1GetTokenHint(const QString &token) const;
    void Memo1IncSearchChange(const QString &text);
    QList<GutterObject> Memo1GetGutterImage(int line);
    void SyncEditClick(int line);

signals:
    // After the frame's tab caption changed.
    void OnTitleChanged(TfEdit *frame);

private:
    qint64 FTextSize = 0; // bytes of the text last shown, for the wrap rule
    // A tool's text shown: the caret at its start, the size notice (if any) in the status bar.
    void ShowToolNote(const QString &note);
    void RefreshTitle();
    void UpdateMainCaption(const QString &fileName);
    // Unwraps the memo, or makes it plain text, for a text of that size;
    // the status note that says so, empty when it is shown as set.
    QString FitToSize(qint64 size, const QString &name);

    TfMain *FMain = nullptr;
    QString FFileName;
    QString FFixedCaption;
    int FUntitledNumber = 1;
    TTextEncoding FEncoding = TTextEncoding::Utf8;
    // The damage of the UTF-16 bytes the file was read from (TDecodedText::damage), until a save.
    QString FDamage;
};
