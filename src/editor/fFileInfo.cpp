#include "fFileInfo.h"

#include "Checks.h"
#include "FileInfoReport.h"
#include "Glyphs.h"
#include "MatchRecords.h"
#include "YamlNode.h"
#include "fError.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kStatusError = QStringLiteral("YAML parser error encountered in current file");
}  // namespace

TfFileInfo::TfFileInfo(QWidget *parent) : QDialog(parent, CheckDialogFlags()) {
  setObjectName(QStringLiteral("fFileInfo"));
  setWindowTitle(QStringLiteral("YML file information"));
  setWindowIcon(Glyphs::ILExtra()->icon(4));

  MemoInfo = new QPlainTextEdit(this);
  MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
  MemoInfo->setReadOnly(true);
  MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);

  BtnCopy = new QPushButton(QStringLiteral("&Copy"), this);
  BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
  BtnCopy->setToolTip(QStringLiteral("Copy information to clipboard"));
  BtnClose = new QPushButton(QStringLiteral("Cl&ose"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnCopy->setAutoDefault(false);
  BtnClose->setAutoDefault(false);

  PnlError = new QWidget(this);
  PnlError->setObjectName(QStringLiteral("PnlError"));
  PopError = new TPopError(PnlError);
  auto *pnl = new QHBoxLayout(PnlError);
  pnl->setContentsMargins(0, 0, 0, 0);
  pnl->addWidget(PopError);
  pnl->addStretch(1);
  pnl->addWidget(BtnCopy);
  pnl->addWidget(BtnClose);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(MemoInfo, 1);
  layout->addWidget(PnlError);
  layout->addWidget(StatusBar);
  setFixedSize(460, 420);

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
  PopError->hide();
  MemoInfo->clear();
  if (FPath.isEmpty()) {
    MemoInfo->setPlainText(QStringLiteral("Error - unable to get file information"));
    return;
  }
  const QFileInfo info(FPath);
  QFile f(FPath);
  if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
    MemoInfo->setPlainText(QStringLiteral("Error - unable to get file information") + QLatin1Char('\n') +
                           QStringLiteral("File not found: ") + QDir::toNativeSeparators(FPath));
    return;
  }
  const QByteArray bytes = f.readAll();
  FileInfoReport::TFileFacts facts;
  facts.Name = FName;
  facts.Path = QDir::toNativeSeparators(FPath);
  facts.Created = info.birthTime();
  facts.Modified = info.lastModified();
  facts.Size = info.size();
  const FileInfoReport::TTextFacts text = FileInfoReport::TextFacts(bytes);
  std::unique_ptr<TYamlDocument> doc;
  try {
    doc = TYamlDocument::LoadFromBytes(bytes);
  } catch (const std::exception &e) {
    if (TfError *viewer = PopError->PopupForm()) {
      viewer->SetErrorText(QStringLiteral("YAML parser error on loading file:") + kCrLf + FName + kCrLf +
                           QStringLiteral("Error message with line and column number:") + kCrLf +
                           QString::fromUtf8(e.what()));
      viewer->SetStatusMsg(kStatusError);
    }
    StatusBar->showMessage(kStatusError);
    PopError->show();
    return;
  }
  const QStringList lines =
      FileInfoReport::ReportLines(facts, text, FileInfoReport::MatchFacts(ReadMatchRecords(*doc)));
  MemoInfo->setPlainText(lines.join(QLatin1Char('\n')));
  StatusBar->showMessage(QStringLiteral("Current file: ") + FName);
}

void TfFileInfo::BtnCopyClick() {
  QGuiApplication::clipboard()->setText(MemoInfo->toPlainText());
}
