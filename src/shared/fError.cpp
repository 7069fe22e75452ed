#include "fError.h"

#include "DesktopOpen.h"
#include "FilePaths.h"
#include "Glyphs.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

TfError *fError = nullptr;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString DefaultHelpHost(TErrorViewerProgram program) {
  return program == TErrorViewerProgram::Matchsmith ? QStringLiteral("matchsmith.github.io")
                                                    : QStringLiteral("matchdash.github.io");
}

// ---------------------------------------------------------------------------------------------
// Viewer

TfError::TfError(TErrorViewerProgram program, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      FProgram(program), FHelpHost(DefaultHelpHost(program)) {
  setObjectName(QStringLiteral("fError"));
  setWindowTitle(QStringLiteral("YAML parser error"));
  setFont(Glyphs::font(QStringLiteral("Segoe UI"), font().pointSize() > 0 ? font().pointSize() : 9));

  MemoError = new QPlainTextEdit(this);
  MemoError->setObjectName(QStringLiteral("MemoError"));
  MemoError->setReadOnly(true);
  MemoError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoError->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  MemoError->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  MemoError->setFont(Glyphs::font(QStringLiteral("Consolas"), 9));
  if (program == TErrorViewerProgram::Matchsmith) {
    QPalette pal = MemoError->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    MemoError->setPalette(pal);
  }

  BtnCopy = new QPushButton(QStringLiteral("&Copy details"), this);
  BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
  BtnCopy->setToolTip(QStringLiteral("Copy error details to clipboard"));
  BtnHlp = new QPushButton(QStringLiteral("&Help on error"), this);
  BtnHlp->setObjectName(QStringLiteral("BtnHlp"));
  BtnClose = new QPushButton(QStringLiteral("&Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  for (QPushButton *b : {BtnCopy, BtnHlp, BtnClose})
    b->setAutoDefault(false);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  Tmr = new QTimer(this);
  Tmr->setObjectName(QStringLiteral("Tmr"));
  Tmr->setSingleShot(true);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(BtnCopy);
  buttons->addWidget(BtnHlp);
  buttons->addStretch(1);
  buttons->addWidget(BtnClose);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 0);
  layout->addWidget(MemoError, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar);
  setFixedSize(480, 256);

  connect(BtnCopy, &QPushButton::clicked, this, &TfError::BtnCopyClick);
  connect(BtnHlp, &QPushButton::clicked, this, &TfError::BtnHlpClick);
  connect(BtnClose, &QPushButton::clicked, this, &TfError::BtnCloseClick);
  connect(Tmr, &QTimer::timeout, this, &TfError::TmrCopyClear);

  UpdateIcon();
  Glyphs::ImageList *list = program == TErrorViewerProgram::Matchsmith ? Glyphs::ILExtra() : Glyphs::ILExtraDash();
  connect(list, &Glyphs::ImageList::changed, this, &TfError::UpdateIcon);

  if (!fError)
    fError = this;
}

TfError::~TfError() {
  if (fError == this)
    fError = nullptr;
}

void TfError::UpdateIcon() {
  if (FProgram == TErrorViewerProgram::Matchsmith)
    setWindowIcon(Glyphs::ILExtra()->icon(2));
  else
    setWindowIcon(Glyphs::ILExtraDash()->icon(10));
}

QString TfError::ErrorText() const {
  QString text = MemoError->toPlainText();
  text.remove(QLatin1Char('\r'));  // also when a caller put CR LF text into the memo itself
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), kCrLf);
  return text;
}

void TfError::SetErrorText(const QString &text) {
  QString shown = text;
  shown.replace(kCrLf, QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  MemoError->setPlainText(shown);
}

QUrl TfError::HelpUrl() const {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(FHelpHost, QUrl::StrictMode);
  url.setPath(QStringLiteral("/support/troubleshoot/"));
  url.setFragment(QStringLiteral("yaml-parser-errors"));
  return url;
}

void TfError::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfError::FormShow() {
  Tmr->stop();
  StatusBar->showMessage(FStatusMsg);
}

void TfError::ShowCopyMsg(const QString &message, int duration) {
  StatusBar->showMessage(message);
  Tmr->setInterval(duration);
  Tmr->start();
}

void TfError::TmrCopyClear() {
  StatusBar->clearMessage();
  Tmr->stop();
}

void TfError::BtnCopyClick() {
  QGuiApplication::clipboard()->setText(ErrorText());
  ShowCopyMsg(QStringLiteral("Error details copied to clipboard"), 2000);
}

void TfError::BtnHlpClick() {
  const QUrl url = HelpUrl();
  if (url.isValid() && !url.host().isEmpty())
    DesktopOpen::openUrl(url);  // a page that cannot be opened is told, with its address
}

void TfError::BtnCloseClick() { hide(); }

void TfError::DropDown(QWidget *anchor) {
  // While a modal dialog is open, a window shown beside it would be blocked: drop down modal then.
  const bool modal = QApplication::activeModalWidget() && QApplication::activeModalWidget() != this;
  if (isVisible())
    hide();
  setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  if (anchor) {
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen *screen = anchor->screen()) {
      // The whole window, title bar and borders included, stays on the screen: before it has
      // been shown its frame is taken to be as thick as the anchor's window's.
      QSize outer = frameGeometry().size();
      if (outer == size() && anchor->window() && anchor->window()->isVisible())
        outer = size() + (anchor->window()->frameGeometry().size() - anchor->window()->size());
      const QRect area = screen->availableGeometry();
      pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() + 1 - outer.width())));
      pos.setY(qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() + 1 - outer.height())));
    }
    move(pos);
  }
  show();
  raise();
  activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Entries

QString YamlErrorHeadingText(TYamlErrorHeading heading) {
  switch (heading) {
  case TYamlErrorHeading::Loading:
    return QStringLiteral("YAML parser error on loading file:");
  case TYamlErrorHeading::CheckingImports:
    return QStringLiteral("YAML parser error on checking for imports in file:");
  case TYamlErrorHeading::PackageNotLoaded:
    return QStringLiteral("Package not loaded due to YAML parser error in:");
  case TYamlErrorHeading::ApplyingWordTriggers:
    return QStringLiteral("YAML parser error on applying word triggers to file:");
  case TYamlErrorHeading::ApplyingCasePropagation:
    return QStringLiteral("YAML parser error on applying case propagation to file:");
  }
  return QString();
}

QString YamlErrorEntry(TYamlErrorHeading heading, const QString &path, const QString &message, bool severalFiles) {
  QStringList lines{YamlErrorHeadingText(heading), FilePaths::displayName(path), QStringLiteral("Error message with line and column number:"),
                    message};
  if (severalFiles)
    lines << QStringLiteral("---");
  return lines.join(kCrLf);
}

QString YamlErrorStatus(TYamlErrorScope scope, int count) {
  const bool one = count == 1;
  const QString n = QString::number(count);
  switch (scope) {
  case TYamlErrorScope::MatchFiles:
    return one ? QStringLiteral("YAML parser error encountered in match file")
               : QStringLiteral("YAML parser errors encountered in ") + n + QStringLiteral(" match files");
  case TYamlErrorScope::ImportedFiles:
    return one ? QStringLiteral("YAML parser error encountered in imported file")
               : QStringLiteral("YAML parser errors encountered in ") + n + QStringLiteral(" imported files");
  case TYamlErrorScope::PackageFiles:
    return one ? QStringLiteral("YAML parser error encountered in package file")
               : QStringLiteral("YAML parser errors encountered in ") + n + QStringLiteral(" package files");
  case TYamlErrorScope::PackageMatches:
    return one ? QStringLiteral("YAML parser error encountered in a package file")
               : QStringLiteral("YAML parser errors encountered in ") + n + QStringLiteral(" package files");
  case TYamlErrorScope::MatchListTab:
    return one ? QStringLiteral("YAML parser error on loading file")
               : QStringLiteral("YAML parser errors encountered on loading ") + n + QStringLiteral(" files");
  case TYamlErrorScope::CurrentFile:
    return QStringLiteral("YAML parser error encountered in current file");
  case TYamlErrorScope::Indentation:
    return QStringLiteral("YAML parser error encountered on file indentation");
  case TYamlErrorScope::WordTriggers:
    return QStringLiteral("YAML parser error encountered on applying word triggers");
  case TYamlErrorScope::CasePropagation:
    return QStringLiteral("YAML parser error encountered on applying case propagation");
  }
  return QString();
}

TYamlErrorReport::TYamlErrorReport(TYamlErrorScope scope, bool severalFiles)
    : FScope(scope), FSeveralFiles(severalFiles) {}

void TYamlErrorReport::Add(TYamlErrorHeading heading, const QString &path, const QString &message) {
  FEntries << YamlErrorEntry(heading, path, message, FSeveralFiles);
}

QString YamlErrorStatusRecount(const QString &status, int oldCount, int newCount) {
  for (const TYamlErrorScope scope :
       {TYamlErrorScope::MatchFiles, TYamlErrorScope::ImportedFiles, TYamlErrorScope::PackageFiles,
        TYamlErrorScope::PackageMatches, TYamlErrorScope::MatchListTab, TYamlErrorScope::CurrentFile,
        TYamlErrorScope::Indentation, TYamlErrorScope::WordTriggers, TYamlErrorScope::CasePropagation})
    if (YamlErrorStatus(scope, oldCount) == status)
      return YamlErrorStatus(scope, newCount);
  return status;
}

QStringList SplitYamlErrorText(const QString &text) {
  QStringList headings;
  for (const TYamlErrorHeading heading :
       {TYamlErrorHeading::Loading, TYamlErrorHeading::CheckingImports, TYamlErrorHeading::PackageNotLoaded,
        TYamlErrorHeading::ApplyingWordTriggers, TYamlErrorHeading::ApplyingCasePropagation})
    headings << YamlErrorHeadingText(heading);
  QStringList entries;
  QStringList lines = text.split(kCrLf);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  for (const QString &line : lines) {
    if (headings.contains(line))
      entries << QString();
    else if (entries.isEmpty())
      continue;
    entries.last() += line + kCrLf;
  }
  return entries;
}

QString YamlErrorEntryPath(const QString &entry) { return entry.section(kCrLf, 1, 1); }

QString TYamlErrorReport::Text() const {
  QString text;
  for (const QString &entry : FEntries)
    text += entry + kCrLf;
  return text;
}

bool TYamlErrorReport::Publish(TfError *viewer) const {
  if (FEntries.isEmpty() || !viewer)
    return false;
  viewer->SetErrorText(Text());
  viewer->SetStatusMsg(Status());
  return true;
}

QStringList ScanYamlFiles(const QStringList &paths, TYamlErrorHeading heading,
                          const std::function<void(const QString &path)> &load, TYamlErrorReport &report,
                          const std::function<bool(const QString &path, const std::exception &error)> &notRead) {
  QStringList loaded;
  for (const QString &path : paths) {
    try {
      load(path);
      loaded << path;
    } catch (const std::exception &e) {
      if (!notRead || !notRead(path, e))
        report.Add(heading, path, QString::fromUtf8(e.what()));
    }
  }
  return loaded;
}

// ---------------------------------------------------------------------------------------------
// Box

TPopError *MakeErrorStrip(QWidget *parent, QWidget *&strip, QHBoxLayout *&row) {
  strip = new QWidget(parent);
  strip->setObjectName(QStringLiteral("PnlError"));
  auto *box = new TPopError(strip);
  row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(box);
  row->addStretch(1);
  return box;
}

TPopError::TPopError(QWidget *parent) : QPushButton(QStringLiteral("YAML parser error !"), parent) {
  setObjectName(QStringLiteral("PopError"));
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  QFont f = Glyphs::font(QStringLiteral("Tahoma"), 9);
  f.setBold(true);
  setFont(f);
  // clOrangeRed
  setStyleSheet(QStringLiteral("QPushButton#PopError { color: white; background-color: #FF4500; border: none;"
                               " padding: 3px 10px; font-weight: bold; }"));
  connect(this, &QPushButton::clicked, this, &TPopError::DropDownViewer);
}

TfError *TPopError::PopupForm() const { return FPopupForm ? FPopupForm.data() : fError; }

void TPopError::DropDownViewer() {
  emit aboutToDropDown();
  if (TfError *viewer = PopupForm(); viewer && !viewer->ErrorText().trimmed().isEmpty())
    viewer->DropDown(this);
}
