#include "fFileInfo.h"

#include "Checks.h"
#include "Glyphs.h"
#include "MatchRecords.h"
#include "YamlNode.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {
TMatchFileDialog::TFrame Frame() {
  TMatchFileDialog::TFrame f;
  f.ObjectName = QStringLiteral("fFileInfo");
  f.Title = QStringLiteral("YML file information");
  f.Icon = Glyphs::ILExtra()->icon(4);
  f.Flags = CheckDialogFlags();
  f.MemoName = QStringLiteral("MemoInfo");
  f.ActionName = QStringLiteral("BtnCopy");
  f.ActionCaption = QStringLiteral("&Copy");
  f.ActionTip = QStringLiteral("Copy information to clipboard");
  f.Size = QSize(460, 420);
  return f;
}
}  // namespace

TfFileInfo::TfFileInfo(QWidget *parent) : TMatchFileDialog(parent, Frame()) {
  BtnCopy = BtnAction;
  MemoInfo = Memo;
  MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(BtnCopy, &QPushButton::clicked, this, &TfFileInfo::BtnCopyClick);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfFileInfo::SetFile(const QString &displayName, const QString &path) {
  FName = displayName;
  FPath = path;
}

void TfFileInfo::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfFileInfo::FormShow() {
  ShowFileInfo(
      FName, FPath,
      [](const QString &, const QByteArray &bytes) {
        return FileInfoReport::MatchFacts(ReadMatchRecords(*TYamlDocument::LoadFromBytes(bytes)));
      },
      QStringLiteral("Error - unable to get file information"), false);
}

void TfFileInfo::BtnCopyClick() { CopyText(); }
