#include "fDupChk.h"

#include "BackgroundTask.h"
#include "Checks.h"
#include "SyntaxMemo.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "Themes.h"
#include "fError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

TfDupChk::TfDupChk(const QString &activeFolder, QWidget *parent)
    : QDialog(parent, CheckDialogFlags()),
      FActiveFlr(activeFolder) {
  setObjectName(QStringLiteral("fDupChk"));
  setWindowTitle(QStringLiteral("Check for duplicate triggers"));
  setWindowIcon(Glyphs::ILExtra()->icon(8));

  MemoChk = new SyntaxMemo(this);
  MemoChk->setObjectName(QStringLiteral("MemoChk"));
  MemoChk->setShowLineNumbers(false);
  MemoChk->setMarginWidth(SyntaxMemo::SyncMargin, 0);
  MemoChk->setFolding(QsciScintilla::NoFoldStyle);
  MemoChk->setWrap(SyntaxMemo::Wrap::None);
  MemoChk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The report takes the paper and the text colour of the theme's memos, as the YAML check's.
  MemoChk->setColorScheme(Themes::memoColors(Themes::current()));
  QStringList intro{QStringLiteral("This function will generate a report on"),
                    QStringLiteral("duplicate triggers in matches from the"),
                    QStringLiteral("match files in the active folder. ")};
  for (int i = 0; i < 14; ++i)
    intro << QString();
  MemoChk->setText(intro.join(QLatin1Char('\n')));
  MemoChk->setReadOnly(true);

  static_cast<TCheckDialogFrame &>(*this) = BuildCheckDialogFrame(this, MemoChk, 420, 380);

  connect(BtnChk, &QPushButton::clicked, this, &TfDupChk::BtnChkClick);
}

void TfDupChk::Execute(QWidget *owner, const QString &activeFolder) {
  TfDupChk dlg(activeFolder, owner);
  dlg.exec();
}

void TfDupChk::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!FChecked)
    ResetCheckDialogFrame(*this);
}

bool TfDupChk::DupChk(const QString &Directory, QStringList &Report) {
  Report.clear();
  FShown.clear();
  // The work holds what it makes: after Cancel it ends on its own and its results are dropped.
  struct TResult {
    TYamlErrorReport Errors{TYamlErrorScope::MatchFiles};
    TMatchFileProblems NotRead;
    QStringList Report;
    QByteArray Shown;
  };
  auto result = std::make_shared<TResult>();
  BackgroundTask::TOptions options =
      BackgroundTask::CancellableWork(windowTitle(), QStringLiteral("Reading the match files..."), QStringLiteral("DupChkProgress"), false);
  // A check of a large file builds its documents on the work's thread: they go back at its end.
  options.GiveBackMemory = true;
  const bool done = BackgroundTask::Run(this, options, [result, Directory](const BackgroundTask::TProgress &progress) {
    result->Report = DupChkReport(Directory, result->Errors, &result->NotRead, progress);
    if (result->Report.isEmpty())
      return; // stopped
    // The memo's text too, so that a report of a million lines is laid out here and not in the window.
    QString shown = result->Report.join(QLatin1Char('\n'));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown += QLatin1Char('\n');
    result->Shown = shown.toUtf8();
  });
  if (!done || result->Report.isEmpty()) {
    StatusBar->showMessage(QStringLiteral("Check cancelled"));
    return false;
  }
  Report = std::move(result->Report);
  FShown = std::move(result->Shown);
  const TYamlErrorReport &errors = result->Errors;
  const TMatchFileProblems &notRead = result->NotRead;
  if (errors.IsEmpty()) {
    PopError->hide();
  } else {
    errors.Publish(PopError->PopupForm());
    PopError->show();
    StatusBar->showMessage(QStringLiteral("Report excludes any file affected by YAML parser error"));
    BtnChk->setEnabled(false);
  }
  // A file that could not be read is no parser error: it is told so, with the system's reason.
  if (!notRead.NotRead.isEmpty()) {
    if (errors.IsEmpty())
      StatusBar->showMessage(QStringLiteral("Report excludes any file that could not be read"));
    // A report without a file that failed to load is not the folder's: it is not copied.
    BtnChk->setEnabled(false);
    Dialogs::messageBox(notRead.NotReadCaption(), notRead.NotReadText(), Dialogs::Kind::Error, Dialogs::Buttons::OK);
  }
  return true;
}

QString TfDupChk::ReportText() const {
  QString text;
  for (const QString &line : FReport)
    text += line + QStringLiteral("\r\n");
  return text;
}

void TfDupChk::BtnChkClick() {
  if (FChecked) {
    QGuiApplication::clipboard()->setText(ReportText());
    return;
  }
  if (FRunning)
    return;
  FRunning = true;
  const bool done = DupChk(FActiveFlr, FReport);
  FRunning = false;
  // A cancelled check leaves the dialog as it was, ready for another.
  if (!done)
    return;
  FChecked = true;
  MemoChk->setReadOnly(false);
  MemoChk->setUtf8Text(FShown);
  MemoChk->setReadOnly(true);
  FShown.clear();
  BtnChk->setText(QStringLiteral("&Copy"));
  BtnChk->setToolTip(QStringLiteral("Copy report to clipboard"));
}
