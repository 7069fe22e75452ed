#include "fMatches.h"

#include "CaseFold.h"
#include "DesktopOpen.h"
#include "Checks.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "SyntaxMemo.h"
#include "YamlNode.h"
#include "fEdit.h"
#include "fError.h"
#include "fMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <vector>
#include <QVBoxLayout>

namespace {

// The start of the first quoted scalar (at or after from, within a bound) whose YAML value is
// value, case ignored, and the length of its spelling between the quotes; -1 when there is none.
// A quote counts only where a scalar can begin: after a key's colon, a list's dash, a flow
// bracket or comma, or at the start of a line.
qsizetype FindQuotedScalar(const QString &body, qsizetype from, const QString &value, qsizetype &length)
{
  const qsizetype limit = std::min<qsizetype>(body.size(), from + 65536);
  for (qsizetype i = from; i < limit; ++i) {
    const QChar q = body[i];
    if (q != QLatin1Char('"') && q != QLatin1Char('\''))
      continue;
    qsizetype b = i - 1;
    while (b >= 0 && (body[b] == QLatin1Char(' ') || body[b] == QLatin1Char('\t')))
      --b;
    if (b >= 0 && !QStringView(u":-[,{\n").contains(body[b]))
      continue;
    qsizetype j = i + 1;
    for (; j < body.size(); ++j) {
      if (q == QLatin1Char('"') && body[j] == QLatin1Char('\\')) {
        ++j;
        continue;
      }
      if (body[j] == q) {
        if (q == QLatin1Char('\'') && j + 1 < body.size() && body[j + 1] == q) {
          ++j;
          continue;
        }
        break;
      }
    }
    if (j >= body.size())
      return -1;
    const QString spelled = body.mid(i + 1, j - i - 1);
    QString decoded = spelled;
    if (spelled.contains(QLatin1Char('\\')) || spelled.contains(QLatin1Char('\'')) || spelled.contains(QLatin1Char('\n'))) {
      try {
        const auto doc = TYamlDocument::LoadFromText(body.mid(i, j - i + 1));
        const TYamlNode *root = doc->Root();
        decoded = root && root->IsScalar() ? root->Text() : QString();
      } catch (const std::exception &) {
        decoded.clear();
      }
    }
    if (!decoded.isEmpty() && CaseFold::equal(decoded, value)) {
      length = spelled.size();
      return i + 1;
    }
    i = j;
  }
  return -1;
}

}  // namespace

TMatchTreeModel::TMatchTreeModel(QObject *parent)
    : QAbstractItemModel(parent), FTree(TMatchDialogKind::ActiveFolder) {}

void TMatchTreeModel::SetTree(TMatchTree &&tree) {
  beginResetModel();
  FTree.Kind = tree.Kind;
  FTree.Nodes = std::move(tree.Nodes);
  FTree.Texts = std::move(tree.Texts);
  FTree.Kids = std::move(tree.Kids);
  FTree.RootCount = tree.RootCount;
  FTree.Files = std::move(tree.Files);
  FTree.MatchCount = tree.MatchCount;
  FTree.FileCount = tree.FileCount;
  FTree.LargeFiles = std::move(tree.LargeFiles);
  FTree.Problems = std::move(tree.Problems);
  FTree.FailedCount = tree.FailedCount;
  if (FTree.Nodes.empty()) {
    FTree.AddNode(MatchTreeEmptyText(FTree.Kind));
    FTree.Kids = {0};
    FTree.RootCount = 1;
  }
  endResetModel();
}

const TMatchNode *TMatchTreeModel::NodeOf(const QModelIndex &index) const {
  if (!index.isValid() || index.model() != this)
    return nullptr;
  return static_cast<const TMatchNode *>(index.constInternalPointer());
}

// An index points at its node: its hash (row and pointer) spreads as the view's tables need.
QModelIndex TMatchTreeModel::IndexOf(int n) const {
  if (n < 0 || size_t(n) >= FTree.Nodes.size())
    return QModelIndex();
  return createIndex(FTree.Nodes[size_t(n)].Row, 0, &FTree.Nodes[size_t(n)]);
}

QModelIndex TMatchTreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (column != 0)
    return QModelIndex();
  const TMatchNode *p = NodeOf(parent);
  const int n = FTree.ChildIndex(p ? int(p - FTree.Nodes.data()) : -1, row);
  return n < 0 ? QModelIndex() : createIndex(row, 0, &FTree.Nodes[size_t(n)]);
}

QModelIndex TMatchTreeModel::parent(const QModelIndex &child) const {
  const TMatchNode *node = NodeOf(child);
  return node ? IndexOf(node->Parent) : QModelIndex();
}

int TMatchTreeModel::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return FTree.RootCount;
  const TMatchNode *node = NodeOf(parent);
  return node && parent.column() == 0 ? node->ChildCount : 0;
}

int TMatchTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool TMatchTreeModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant TMatchTreeModel::data(const QModelIndex &index, int role) const {
  const TMatchNode *node = NodeOf(index);
  if (!node || role != Qt::DisplayRole)
    return QVariant();
  return FTree.TextOf(*node).toString();
}

Qt::ItemFlags TMatchTreeModel::flags(const QModelIndex &index) const {
  return NodeOf(index) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

TMatchListDialog::TMatchListDialog(TfMain *main, TMatchDialogKind kind, const QString &treeName,
                                   const QString &urlName, const QString &urlText, const QString &helpPath,
                                   QWidget *parent)
    : QDialog(parent, CheckDialogFlags()), FMain(main), FKind(kind), FHelpPath(helpPath) {
  setWindowIcon(Glyphs::ILExtra()->icon(1));
  LblInc = new QLabel(QStringLiteral("Incremental search"), this);
  LblInc->setObjectName(QStringLiteral("LblInc"));
  EditFind = new QLineEdit(this);
  EditFind->setObjectName(QStringLiteral("EditFind"));
  LblInc->setBuddy(EditFind);
  // The model goes before the view, so the view's expanded nodes are let go of at once.
  FModel = new TMatchTreeModel(this);
  Tree = new QTreeView(this);
  Tree->setObjectName(treeName);
  Tree->setHeaderHidden(true);
  Tree->setUniformRowHeights(true);  // one line a node: quick with a hundred thousand nodes
  Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Tree->setModel(FModel);
  Tree->header()->setStretchLastSection(true);
  LblTip = new QLabel(QStringLiteral("* Double-click a match to open it in the editor"), this);
  LblTip->setObjectName(QStringLiteral("LblTip"));
  UrlLbl = new QLabel(this);
  UrlLbl->setObjectName(urlName);
  UrlLbl->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(HelpUrl().toHtmlEscaped(), urlText.toHtmlEscaped()));
  UrlLbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  BtnClose = new QPushButton(QStringLiteral("Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setAutoDefault(false);
  QHBoxLayout *pnl = nullptr;
  PopError = MakeErrorStrip(this, PnlError, pnl);
  pnl->addWidget(BtnClose);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto *find = new QHBoxLayout;
  find->addWidget(LblInc);
  find->addWidget(EditFind, 1);
  auto *links = new QHBoxLayout;
  links->addWidget(LblTip);
  links->addStretch(1);
  links->addWidget(UrlLbl);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(find);
  layout->addWidget(Tree, 1);
  layout->addLayout(links);
  layout->addWidget(PnlError);
  layout->addWidget(StatusBar);
  setFixedSize(480, 560);

  PopError->hide();
  if (TfError *viewer = PopError->PopupForm())
    viewer->SetErrorText(QString());

  connect(EditFind, &QLineEdit::textChanged, this, &TMatchListDialog::EditFindChange);
  connect(Tree, &QTreeView::doubleClicked, this, &TMatchListDialog::TreeDblClick);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(UrlLbl, &QLabel::linkActivated, this, [this](const QString &link) {
    DesktopOpen::openUrl(QUrl(link));
    reject();
  });
}

QString TMatchListDialog::HelpUrl() const {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(fError && !fError->HelpHost().isEmpty() ? fError->HelpHost()
                                                      : DefaultHelpHost(TErrorViewerProgram::Matchsmith));
  url.setPath(FHelpPath);
  return url.toString();
}

void TMatchListDialog::ShowTree(TMatchTree &tree) {
  // Updates stay off while the tree fills, and come back on whatever happens.
  Tree->setUpdatesEnabled(false);
  struct TOn {
    QWidget *W;
    ~TOn() { W->setUpdatesEnabled(true); }
  } on{Tree};
  if (tree.Errors.Publish(PopError->PopupForm()))
    PopError->show();
  const QString status = MatchTreeStatus(tree);
  FDblClick = !tree.Nodes.empty();
  FModel->SetTree(std::move(tree));
  // Every node with children is shown expanded. Set before the view lays its rows out, each is
  // only noted (expandAll would keep a tracked index of every row).
  const std::vector<TMatchNode> &nodes = FModel->Tree().Nodes;
  for (size_t n = 0; n < nodes.size(); ++n)
    if (nodes[n].ChildCount > 0)
      Tree->setExpanded(FModel->IndexOf(int(n)), true);
  StatusBar->showMessage(status);
  StatusBar->setToolTip(status);
  // A long count (files that could not be read) widens the window to show it whole, as far as
  // the screen allows.
  {
    // the window's margins (the bar is not laid out yet) and the bar's own room around its text
    const QMargins frame = layout() ? layout()->contentsMargins() : QMargins();
    const int margins = frame.left() + frame.right() + 24;
    const int needed = StatusBar->fontMetrics().horizontalAdvance(status) + margins;
    const QScreen *screen = this->screen();
    const int room = screen ? screen->availableGeometry().width() - 16 : needed;
    if (needed > width())
      setFixedWidth(std::min(needed, std::max(width(), room)));
  }
  const QStringList &large = FModel->Tree().LargeFiles;
  if (!large.isEmpty())
    Dialogs::messageBox(QStringLiteral("Large file not loaded"), LargeFilesMessage(large),
                        Dialogs::Kind::Warning, Dialogs::Buttons::OK);
  // Files not there or not readable are no parser errors: each kind has its message.
  const TMatchFileProblems &problems = FModel->Tree().Problems;
  if (!problems.NotFound.isEmpty())
    Dialogs::messageBox(TMatchFileProblems::NotFoundCaption(), problems.NotFoundText(), Dialogs::Kind::Warning,
                        Dialogs::Buttons::OK);
  if (!problems.NotRead.isEmpty())
    Dialogs::messageBox(problems.NotReadCaption(), problems.NotReadText(), Dialogs::Kind::Error, Dialogs::Buttons::OK);
}
void TMatchListDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  EditFind->setFocus();
}

void TMatchListDialog::EditFindChange() {
  const QString text = EditFind->text();
  if (text.isEmpty())
    return;
  // The first node in tree order (depth first) whose text holds the search text.
  const TMatchTree &tree = FModel->Tree();
  std::vector<int> stack;
  for (int i = tree.RootCount - 1; i >= 0; --i)
    stack.push_back(tree.Kids[size_t(i)]);
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    const TMatchNode &node = tree.Nodes[size_t(n)];
    for (int c = node.ChildCount - 1; c >= 0; --c)
      stack.push_back(tree.Kids[size_t(node.FirstChild + c)]);
    if (FKind == TMatchDialogKind::Imports && node.ChildCount > 0)
      continue;
    if (CaseFold::contains(tree.TextOf(node), text)) {
      const QModelIndex index = FModel->IndexOf(n);
      Tree->setCurrentIndex(index);
      Tree->scrollTo(index);
      return;
    }
  }
}

void TMatchListDialog::TreeDblClick(const QModelIndex &index) {
  const TMatchNode *node = FModel->NodeOf(index);
  if (!FDblClick || !node || !FMain)
    return;
  // In the import dialog a file node opens nothing.
  if (FKind == TMatchDialogKind::Imports && node->Parent < 0)
    return;
  const QString file = FModel->Tree().FileOf(*node);
  const int line = node->Line;
  const int column = node->Column;
  const QString phrase = FModel->Tree().PhraseOf(*node).toString();
  TfEdit *frame = file.isEmpty() ? nullptr : FMain->OpenFile(file);
  if (!frame) {
    Dialogs::messageBox(QStringLiteral("Match not found"), QStringLiteral("Match not found - foreign character error"),
                        Dialogs::Kind::Error, Dialogs::Buttons::OK);
    return;
  }
  SyntaxMemo *m = frame->Memo1;
  m->setUpdatesEnabled(false);
  struct TOn {
    QWidget *W;
    ~TOn() { W->setUpdatesEnabled(true); }
  } on{m};
  // The phrase is looked for from the match's place (the first character without one), case
  // ignored, also as a single-quoted scalar writes it (each ' doubled). The occurrence gets the
  // search mark with the caret at its start, as find does; a phrase that is not there leaves the
  // caret at the match's place, unmarked.
  const QString body = m->text();
  const bool placed = line > 0 && line <= m->lines();
  qsizetype from = 0;
  if (placed) {
    // The memo counts in bytes of UTF-8, the place in characters.
    const long lineStart = m->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)(line - 1));
    from = QString::fromUtf8(body.toUtf8().left(lineStart)).size() + qMax(0, column - 1);
  }
  qsizetype at = CaseFold::indexOf(body, phrase, from);
  qsizetype length = phrase.size();
  if (at < 0 && phrase.contains(QLatin1Char('\''))) {
    QString written = phrase;
    written.replace(QStringLiteral("'"), QStringLiteral("''"));
    at = CaseFold::indexOf(body, written, from);
    length = written.size();
  }
  // A quoted scalar may spell the text with escapes (":\"<", "\\d", "\u00e9"): the scalar whose
  // value it is gets the mark, unless the text itself stands earlier.
  {
    qsizetype quotedLength = 0;
    const qsizetype quoted = FindQuotedScalar(body, from, phrase, quotedLength);
    if (quoted >= 0 && (at < 0 || quoted <= at)) {
      at = quoted;
      length = quotedLength;
    }
  }
  if (at >= 0) {
    const long start = long(QStringView(body).left(at).toUtf8().size());
    const long end = start + long(QStringView(body).mid(at, length).toUtf8().size());
    m->SendScintilla(QsciScintillaBase::SCI_SETSEL, (unsigned long)end, start);
  } else if (placed) {
    m->setCaret(line - 1, qMax(0, column - 1));
  } else {
    m->setCaret(0, 0);
  }
  int caretLine = 0, caretCol = 0;
  m->getCursorPosition(&caretLine, &caretCol);
  const long onScreen = m->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  m->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, qMax(0L, long(caretLine) - onScreen / 2));
  FMain->UpdateStatusBar(m);
  FMain->PgCtrlEdit->repaint();
  accept();
}

TfImpMatches::TfImpMatches(TfMain *main, const QString &activeFolder, QWidget *parent)
    : TMatchListDialog(main, TMatchDialogKind::Imports, QStringLiteral("TVImp"), QStringLiteral("UrlImpLbl"),
                       QStringLiteral("Help on imports"), QStringLiteral("/usage/imports"), parent) {
  setObjectName(QStringLiteral("fImpMatches"));
  TVImp = Tree;
  TMatchTree tree = BuildImportTree(activeFolder);
  ShowTree(tree);
  setWindowTitle(QStringLiteral("Imported matches"));
}

TfMatches::TfMatches(TfMain *main, const QString &activeFolder, QWidget *parent)
    : TMatchListDialog(main, TMatchDialogKind::ActiveFolder, QStringLiteral("TVFlr"), QStringLiteral("UrlMatchLbl"),
                       QStringLiteral("How matches are found"), QStringLiteral("/usage/matches/"), parent) {
  setObjectName(QStringLiteral("fMatches"));
  TVFlr = Tree;
  FSubfolders = Dialogs::messageBox(QStringLiteral("Confirm folder level"),
                                    QStringLiteral("Do you want to include subfolders?\r\nPackages subfolder will be excluded"),
                                    Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo) != Dialogs::Answer::No;
  setWindowTitle(FSubfolders ? QStringLiteral("Matches in the active folder plus subfolders")
                             : QStringLiteral("Matches in the active folder"));
  TMatchTree tree = BuildFolderTree(activeFolder, FSubfolders);
  ShowTree(tree);
}

TfPkgMatches::TfPkgMatches(TfMain *main, const QString &packagesFolder, QWidget *parent)
    : TMatchListDialog(main, TMatchDialogKind::Packages, QStringLiteral("TVFlr"), QStringLiteral("UrlMatchLbl"),
                       QStringLiteral("How matches are found"), QStringLiteral("/usage/matches/"), parent) {
  setObjectName(QStringLiteral("fPkgMatches"));
  TVFlr = Tree;
  TMatchTree tree = BuildPackageTree(packagesFolder);
  ShowTree(tree);
  setWindowTitle(QStringLiteral("Matches in packages"));
}

QString PackagesFolder(const TfMain &main) { return main.emDirMnu.Directory; }

void TfImpMatches::Execute(TfMain *main) {
  TfImpMatches dlg(main, main->ActiveFlr, main);
  dlg.exec();
}

void TfMatches::Execute(TfMain *main) {
  TfMatches dlg(main, main->ActiveFlr, main);
  dlg.exec();
}

void TfPkgMatches::Execute(TfMain *main) {
  TfPkgMatches dlg(main, PackagesFolder(*main), main);
  dlg.exec();
}
