#include "fCvCsv.h"

#include "Checks.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "MatchList.h"
#include "MatchRecords.h"
#include "YamlNode.h"
#include "fError.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
TMatchFileDialog::TFrame Frame() {
  TMatchFileDialog::TFrame f;
  f.ObjectName = QStringLiteral("fCvCsv");
  f.Title = QStringLiteral("Convert to CSV");
  f.Icon = Glyphs::ILExtra()->icon(7);
  f.Flags = CheckDialogFlags();
  f.MemoName = QStringLiteral("MemoCvCsv");
  f.ActionName = QStringLiteral("BtnCvCsv");
  f.ActionCaption = QStringLiteral("&Convert");
  f.Size = QSize(360, 260);
  return f;
}
}  // namespace

TfCvCsv::TfCvCsv(QWidget *parent) : TMatchFileDialog(parent, Frame()) {
  BtnCvCsv = BtnAction;
  MemoCvCsv = Memo;
  MemoCvCsv->setPlainText(CsvDialogText());
  connect(BtnCvCsv, &QPushButton::clicked, this, &TfCvCsv::BtnCvCsvClick);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfCvCsv::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  PopError->hide();
  ShowCurrentFile(QFileInfo(FFileName).fileName());
}

void TfCvCsv::BtnCvCsvClick() {
  // The file is read as the YAML tools read it, through the node layer's one file read: a named
  // pipe in its place is refused instead of waited on, and a file that is gone or cannot be read
  // is said so in their words, with the reason.
  const auto readFile = [](const QString &path, QByteArray &bytes) {
    try {
      bytes = TYamlDocument::ReadFile(path);
      return true;
    } catch (const EYamlError &e) {
      TMatchFileProblems problems;
      problems.Add(TMatchFileFailure::NotRead, path, e.Message());
      Dialogs::messageBox(problems.NotReadCaption(), problems.NotReadText(), Dialogs::Kind::Error,
                          Dialogs::Buttons::OK);
      return false;
    }
  };
  const QString written = ExportCsv(
      FFileName,
      [](const QString &path, const QByteArray *bytes) {
        return ReadMatchRecords(bytes ? *TYamlDocument::LoadFromBytes(*bytes) : *TYamlDocument::LoadFromFile(path));
      },
      &FShown, readFile);
  if (!written.isEmpty())
    FWritten = written;
}
