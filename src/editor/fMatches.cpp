#include "fMatches.h"

#include "Checks.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "SyntaxMemo.h"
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
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

enum { RoleFile = Qt::UserRole, RoleLine, RoleColumn };

QTreeWidgetItem *MakeItem(const TMatchNode &n)
{
  auto *item = new QTreeWidgetItem(QStringList{n.Text});
  item->setData(0, RoleFile, n.File);
  item->setData(0, RoleLine, n.Line);
  item->setData(0, RoleColumn, n.Column);
  for (const TMatchNode &c : n.Children)
    item->addChild(MakeItem(c));
  return item;
}

// Every node in tree order.
void Walk(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
{
  out << item;
  for (int i = 0; i < item->childCount(); ++i)
    Walk(item->child(i), out);
}

// The phrase the fallback search looks for: a multi-trigger text up to its first comma.
QString PhraseOf(const QString &text)
{
  if (text.startsWith(QLatin1String("['")) || text.startsWith(QLatin1String("[\""))) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
      return text.left(comma + 1);
  }
  return text;
}

}  // namespace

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
  Tree = new QTreeWidget(this);
  Tree->setObjectName(treeName);
  Tree->setHeaderHidden(true);
  Tree->setColumnCount(1);
  Tree->setUniformRowHeights(true);  // one line a node: quick with a hundred thousand nodes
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
  PnlError = new QWidget(this);
  PnlError->setObjectName(QStringLiteral("PnlError"));
  PopError = new TPopError(PnlError);
  auto *pnl = new QHBoxLayout(PnlError);
  pnl->setContentsMargins(0, 0, 0, 0);
  pnl->addWidget(PopError);
  pnl->addStretch(1);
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
  connect(Tree, &QTreeWidget::itemDoubleClicked, this, &TMatchListDialog::TreeDblClick);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(UrlLbl, &QLabel::linkActivated, this, [this](const QString &link) {
    QDesktopServices::openUrl(QUrl(link));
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
  Tree->clear();
  if (tree.Errors.Publish(PopError->PopupForm()))
    PopError->show();
  if (!tree.Roots.isEmpty()) {
    QList<QTreeWidgetItem *> items;
    items.reserve(tree.Roots.size());
    for (const TMatchNode &n : tree.Roots)
      items << MakeItem(n);
    Tree->addTopLevelItems(items);
    Tree->expandAll();
    FDblClick = true;
  } else {
    auto *empty = new QTreeWidgetItem(QStringList{MatchTreeEmptyText(FKind)});
    Tree->addTopLevelItem(empty);
    FDblClick = false;
  }
  StatusBar->showMessage(MatchTreeStatus(tree));
  if (!tree.LargeFiles.isEmpty())
    Dialogs::messageBox(QStringLiteral("Large file not loaded"), LargeFilesMessage(tree.LargeFiles),
                        Dialogs::Kind::Warning, Dialogs::Buttons::OK);
}

void TMatchListDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  EditFind->setFocus();
}

void TMatchListDialog::EditFindChange() {
  const QString text = EditFind->text().toLower();
  if (text.isEmpty())
    return;
  QList<QTreeWidgetItem *> all;
  for (int i = 0; i < Tree->topLevelItemCount(); ++i)
    Walk(Tree->topLevelItem(i), all);
  for (QTreeWidgetItem *item : all) {
    if (FKind == TMatchDialogKind::Imports && item->childCount() > 0)
      continue;
    if (item->text(0).toLower().contains(text)) {
      Tree->setCurrentItem(item);
      item->setSelected(true);
      Tree->scrollToItem(item);
      return;
    }
  }
}

void TMatchListDialog::TreeDblClick() {
  QTreeWidgetItem *item = Tree->currentItem();
  if (!FDblClick || !item || !FMain)
    return;
  // In the import dialog a file node opens nothing.
  if (FKind == TMatchDialogKind::Imports && !item->parent())
    return;
  const QString file = item->data(0, RoleFile).toString();
  const int line = item->data(0, RoleLine).toInt();
  const int column = item->data(0, RoleColumn).toInt();
  const QString phrase = PhraseOf(item->text(0));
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
  if (line > 0 && line <= m->lines()) {
    m->setCaret(line - 1, qMax(0, column - 1));
  } else {
    // Without a place: the first occurrence of the phrase, case ignored.
    const QString body = m->text();
    const qsizetype at = body.indexOf(phrase, 0, Qt::CaseInsensitive);
    if (at >= 0) {
      const int pos = int(QStringView(body).left(at).toUtf8().size());
      int l = 0, c = 0;
      m->lineIndexFromPosition(pos, &l, &c);
      m->setCaret(l, c);
    } else {
      m->setCaret(0, 0);
    }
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
