#include "fDupChk.h"

#include "Checks.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "Themes.h"
#include "fError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

TfDupChk::TfDupChk(const QString &activeFolder, QWidget *parent)
    : QDialog(parent, CheckDialogFlags()),
      FActiveFlr(activeFolder) {
  setObjectName(QStringLiteral("fDupChk"));
  setWindowTitle(QStringLiteral("Check for duplicate triggers"));
  setWindowIcon(Glyphs::ILExtra()->icon(8));

  MemoChk = new QPlainTextEdit(this);
  MemoChk->setObjectName(QStringLiteral("MemoChk"));
  MemoChk->setReadOnly(true);
  MemoChk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QStringList intro{QStringLiteral("This function will generate a report on"),
                    QStringLiteral("duplicate triggers in matches from the"),
                    QStringLiteral("match files in the active folder. ")};
  for (int i = 0; i < 14; ++i)
    intro << QString();
  MemoChk->setPlainText(intro.join(QLatin1Char('\n')));
  // The report takes the paper and the text colour of the theme's memos, as the YAML check's.
  const Themes::MemoColors colors = Themes::memoColors(Themes::current());
  QPalette pal = MemoChk->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Base, colors.paper);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    pal.setColor(group, QPalette::Text, colors.text);
  MemoChk->setPalette(pal);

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

void TfDupChk::DupChk(const QString &Directory, QStringList &Report) {
  Report.clear();
  TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
  TMatchFileProblems notRead;
  Report = DupChkReport(Directory, errors, &notRead);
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
  FChecked = true;
  DupChk(FActiveFlr, FReport);
  QString shown = ReportText();
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  MemoChk->setPlainText(shown);
  BtnChk->setText(QStringLiteral("&Copy"));
  BtnChk->setToolTip(QStringLiteral("Copy report to clipboard"));
}
