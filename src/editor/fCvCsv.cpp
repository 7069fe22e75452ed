#include "fCvCsv.h"

#include "Checks.h"
#include "CsvExport.h"
#include "Dialogs.h"
#include "FileWriter.h"
#include "Glyphs.h"
#include "MatchRecords.h"
#include "SysRoutines.h"
#include "YamlNode.h"
#include "fError.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kStatusError = QStringLiteral("YAML parser error encountered in current file");
}  // namespace

TfCvCsv::TfCvCsv(QWidget *parent) : QDialog(parent, CheckDialogFlags()) {
  setObjectName(QStringLiteral("fCvCsv"));
  setWindowTitle(QStringLiteral("Convert to CSV"));
  setWindowIcon(Glyphs::ILExtra()->icon(7));

  MemoCvCsv = new QPlainTextEdit(this);
  MemoCvCsv->setObjectName(QStringLiteral("MemoCvCsv"));
  MemoCvCsv->setReadOnly(true);
  MemoCvCsv->setPlainText(QStringList{QStringLiteral("This function will create a standard CSV"),
                                      QStringLiteral("file with the following fields:"), QStringLiteral("* Trigger"),
                                      QStringLiteral("* Replacement text"), QStringLiteral("* Label"),
                                      QStringLiteral("* Word trigger"), QStringLiteral("* Case propagation")}
                              .join(QLatin1Char('\n')));

  BtnCvCsv = new QPushButton(QStringLiteral("&Convert"), this);
  BtnCvCsv->setObjectName(QStringLiteral("BtnCvCsv"));
  BtnClose = new QPushButton(QStringLiteral("Cl&ose"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnCvCsv->setAutoDefault(false);
  BtnClose->setAutoDefault(false);

  PnlError = new QWidget(this);
  PnlError->setObjectName(QStringLiteral("PnlError"));
  PopError = new TPopError(PnlError);
  auto *pnl = new QHBoxLayout(PnlError);
  pnl->setContentsMargins(0, 0, 0, 0);
  pnl->addWidget(PopError);
  pnl->addStretch(1);
  pnl->addWidget(BtnCvCsv);
  pnl->addWidget(BtnClose);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(MemoCvCsv, 1);
  layout->addWidget(PnlError);
  layout->addWidget(StatusBar);
  setFixedSize(360, 260);

  connect(BtnCvCsv, &QPushButton::clicked, this, &TfCvCsv::BtnCvCsvClick);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfCvCsv::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  PopError->hide();
  StatusBar->showMessage(QStringLiteral("Current file: ") + QFileInfo(FFileName).fileName());
}

void TfCvCsv::BtnCvCsvClick() {
  PopError->hide();
  std::unique_ptr<TYamlDocument> doc;
  try {
    doc = TYamlDocument::LoadFromFile(FFileName);
  } catch (const std::exception &e) {
    if (TfError *viewer = PopError->PopupForm()) {
      viewer->SetErrorText(QStringLiteral("YAML parser error on loading file:") + kCrLf +
                           QDir::toNativeSeparators(FFileName) + kCrLf +
                           QStringLiteral("Error message with line and column number:") + kCrLf +
                           QString::fromUtf8(e.what()));
      viewer->SetStatusMsg(kStatusError);
    }
    StatusBar->showMessage(kStatusError);
    PopError->show();
    return;
  }
  hide();
  const QByteArray bytes = CsvExport::CsvBytes(ReadMatchRecords(*doc));
  const QString folder = Dialogs::selectFolder(QStringLiteral("Select destination folder for CSV file"),
                                               QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  if (folder.isEmpty()) {
    reject();
    return;
  }
  const QString csv = QDir::toNativeSeparators(CsvExport::CsvPath(folder, FFileName));
  if (QFileInfo::exists(csv) &&
      Dialogs::messageBox(QStringLiteral("Confirm replace"),
                          QStringLiteral("A CSV file of this name exists:") + kCrLf + csv + kCrLf +
                              QStringLiteral("Do you want to replace it?"),
                          Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
    reject();
    return;
  }
  const QString error = FileWriter::TryWriteFile(csv, bytes);
  if (!error.isEmpty()) {
    Dialogs::messageBox(QStringLiteral("CSV file not created"), error, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    reject();
    return;
  }
  FWritten = csv;
  accept();
  if (Dialogs::messageBox(QStringLiteral("CSV file created"),
                          QStringLiteral("CSV file created from match file:") + kCrLf + csv + kCrLf +
                              QStringLiteral("Do you want to open the folder now?"),
                          Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes)
    FShown = ShowInExplorer(csv);
}
