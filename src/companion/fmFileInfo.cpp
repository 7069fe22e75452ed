#include "fmFileInfo.h"
#include "DialogFrame.h"

#include "Glyphs.h"

#include <QPlainTextEdit>
#include <QPushButton>


namespace {
TMatchFileDialog::TFrame Frame()
{
    TMatchFileDialog::TFrame f;
    f.ObjectName = QStringLiteral("fFileInfo");
    f.Title = QStringLiteral("YML file information");
    f.Icon = Glyphs::ILExtraDash()->icon(1);
    f.Flags = DialogFrame::KeptFlags(Qt::MSWindowsFixedSizeDialogHint);
    f.Modal = true;
    f.MemoName = QStringLiteral("MemoInfo");
    f.ActionName = QStringLiteral("BtnCopy");
    f.ActionCaption = QStringLiteral("&Copy");
    f.ActionTip = QStringLiteral("Copy information to clipboard");
    f.Size = QSize(460, 420);
    f.EntryEndsWithBreak = true;
    return f;
}
} // namespace

TfFileInfo::TfFileInfo(QWidget *parent) : TMatchFileDialog(parent, Frame())
{
    MemoInfo = Memo;
    BtnCopy = BtnAction;
    MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(BtnCopy, &QPushButton::clicked, this, &TfFileInfo::BtnCopyClick);
    connect(BtnClose, &QPushButton::clicked, this, &TfFileInfo::BtnCloseClick);
}

void TfFileInfo::SetFile(const QString &caption, const QString &path)
{
    FName = caption;
    FPath = path;
}

void TfFileInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfFileInfo::FormShow()
{
    // The match counts come from the file's lines, so a file that the YAML library refuses (or
    // reads otherwise than a hand-written file means) still gets its report.
    ShowFileInfo(
        FName, FPath,
        [](const QString &, const QByteArray &bytes) {
            return FileInfoReport::LineMatchFacts(FileInfoReport::DecodeText(bytes));
        },
        QStringLiteral("Error - no file selected"), true, FileInfoReport::FlowSpelling::TightOnly);
}

void TfFileInfo::BtnCopyClick()
{
    CopyText();
}

void TfFileInfo::BtnCloseClick()
{
    accept();
}
