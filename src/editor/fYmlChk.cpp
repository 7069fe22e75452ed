#include "fYmlChk.h"

#include "BackgroundTask.h"
#include "YamlNode.h"
#include "Checks.h"
#include "Dialogs.h"
#include "FilePaths.h"
#include "Glyphs.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "fError.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

TfYmlChk::TfYmlChk(const QString &activeFolder, QWidget *parent)
    : QDialog(parent, CheckDialogFlags()),
      FActiveFlr(activeFolder) {
  setObjectName(QStringLiteral("fYmlChk"));
  setWindowTitle(QStringLiteral("Check for YAML parser errors"));
  setWindowIcon(Glyphs::ILExtra()->icon(5));

  // The text and its links take the theme's colours: dark paper in a dark theme.
  LnkHlYmlChk = new LinkHighlighter(Themes::linkColor(Themes::currentIsDark()), this);
  LnkHlYmlChk->setObjectName(QStringLiteral("LnkHlYmlChk"));

  MemoChk = new SyntaxMemo(this);
  MemoChk->setObjectName(QStringLiteral("MemoChk"));
  MemoChk->setShowLineNumbers(false);
  MemoChk->setMarginWidth(SyntaxMemo::SyncMargin, 0);
  MemoChk->setFolding(QsciScintilla::NoFoldStyle);
  MemoChk->setWrap(SyntaxMemo::Wrap::Window);
  MemoChk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoChk->setColorScheme(Themes::memoColors(Themes::current()));
  MemoChk->setLinkHighlighter(LnkHlYmlChk);
  const QStringList intro{QStringLiteral("This function will check all match files in"),
                          QStringLiteral("the active folder for YAML parser errors."),
                          QString(),
                          QStringLiteral("For more information on YAML parser errors "),
                          QStringLiteral("Ctrl-click to visit the following link:"),
                          HelpAddress(),
                          QString(),
                          QString()};
  MemoChk->setText(intro.join(QLatin1Char('\n')));
  MemoChk->setReadOnly(true);

  static_cast<TCheckDialogFrame &>(*this) = BuildCheckDialogFrame(this, MemoChk, 420, 300);

  connect(BtnChk, &QPushButton::clicked, this, &TfYmlChk::BtnChkClick);
}

QString TfYmlChk::HelpAddress() {
  if (fError)
    return fError->HelpUrl().toString();
  // Before the viewer exists: the same page on the program's default help host.
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(DefaultHelpHost(TErrorViewerProgram::Matchsmith));
  url.setPath(QStringLiteral("/support/troubleshoot/"));
  url.setFragment(QStringLiteral("yaml-parser-errors"));
  return url.toString();
}

void TfYmlChk::Execute(QWidget *owner, const QString &activeFolder) {
  TfYmlChk dlg(activeFolder, owner);
  dlg.exec();
}

void TfYmlChk::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!FChecked)
    ResetCheckDialogFrame(*this);
}

void TfYmlChk::YmlChk() {
  // The folder is read by its path; the process's current folder stays as it is. The files are
  // loaded on a thread of their own under a progress dialog with Cancel; the work holds what it
  // makes, so that after Cancel it ends on its own and its results are dropped.
  struct TResult {
    TYamlErrorReport Errors{TYamlErrorScope::MatchFiles};
    TMatchFileProblems NotRead;
    QStringList Failed, UnreadNames;
  };
  auto result = std::make_shared<TResult>();
  BackgroundTask::TOptions options =
      BackgroundTask::CancellableWork(windowTitle(), QStringLiteral("Loading the match files..."), QStringLiteral("YmlChkProgress"), false);
  // A check of a large file builds its documents on the work's thread: they go back at its end.
  options.GiveBackMemory = true;
  const QStringList paths = YmlFilesIn(FActiveFlr);
  const bool done = BackgroundTask::Run(this, options, [result, paths](const BackgroundTask::TProgress &progress) {
    try {
      for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!progress(int(i * 100 / paths.size())))
          return;
        // A large file shows how far its load has come, and a Cancel ends it.
        const TYamlLoadWatch watch([&progress, i, n = paths.size()](int percent) {
          return progress(int((i * 100 + percent) / n));
        });
        const QString &path = paths.at(i);
        const qsizetype unreadBefore = result->NotRead.NotRead.size();
        if (YmlChkFiles({path}, result->Errors, &result->NotRead) == 0 && result->Errors.Count() > result->Failed.size())
          result->Failed << FilePaths::displayName(QFileInfo(path).fileName());
        if (result->NotRead.NotRead.size() > unreadBefore)
          result->UnreadNames << FilePaths::displayName(QFileInfo(path).fileName());
      }
    } catch (const TYamlLoadCancelled &) {
      return;
    }
    (void)progress(100);
  });
  if (!done) {
    // No half report: the text stays as it was, and the check may run again.
    StatusBar->showMessage(QStringLiteral("Check cancelled"));
    FChecked = false;
    return;
  }
  const TYamlErrorReport &errors = result->Errors;
  const TMatchFileProblems &notRead = result->NotRead;
  const QStringList &failed = result->Failed, &unreadNames = result->UnreadNames;
  const QString folder = FilePaths::displayPath(FActiveFlr);
  const int unread = int(notRead.NotRead.size());
  // Files that could not be read were not checked: the text says so after its finding, and
  // names them, so that the report keeps them after the box is gone.
  const QString unreadNote =
      unread == 0 ? QString()
                  : (unread == 1 ? QStringLiteral("\n\n1 match file could not be read:\n")
                                 : QStringLiteral("\n\n%1 match files could not be read:\n").arg(unread)) +
                        unreadNames.join(QLatin1Char('\n'));
  MemoChk->setReadOnly(false);
  if (errors.IsEmpty()) {
    MemoChk->setText(QStringLiteral("No YAML parser errors in match files in:\n") + folder + unreadNote);
    StatusBar->showMessage(unread == 0 ? QStringLiteral("No errors found") : notRead.NotReadCaption());
    PopError->hide();
  } else {
    MemoChk->setText((failed.size() == 1 ? QStringLiteral("YAML parser error in match file:\n")
                                         : QStringLiteral("YAML parser errors in match files:\n")) +
                     failed.join(QLatin1Char('\n')) + QStringLiteral("\n\nin folder:\n") + folder + unreadNote);
    errors.Publish(PopError->PopupForm());
    StatusBar->showMessage(errors.Count() == 1
                               ? QStringLiteral("Parser error in one match file")
                               : QStringLiteral("Parser error in %1 match files").arg(errors.Count()));
    PopError->show();
  }
  MemoChk->setReadOnly(true);
  BtnChk->setEnabled(false);
  // A file that could not be read is no parser error: it is told so, with the system's reason.
  if (unread > 0)
    Dialogs::messageBox(notRead.NotReadCaption(), notRead.NotReadText(), Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

void TfYmlChk::BtnChkClick() {
  if (FChecked)
    return;
  FChecked = true;
  YmlChk();
}
