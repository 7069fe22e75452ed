/*
 * Shows a list of top-level match keys that the user ranks with Up and Down, then rewrites every
 * match in the current YAML file in that key order. Each list row carries its key number under
 * Qt::UserRole. Swap moves a row's text and number to a neighbouring row, and Order reads the
 * numbers from top to bottom. BtnReOrderClick loads, reorders and serializes the file in a
 * background task. It then reports a read failure, parser error, missing matches section or
 * non-mapping match, or hands the text to a new editor tab and closes. The file name must be set
 * before the dialog is shown, because showEvent puts it in the status bar.
 */
#include "fReOrder.h"

#include "BackgroundTask.h"
#include "Checks.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "MatchList.h"
#include "ReOrder.h"
#include "SyntaxMemo.h"
#include "YamlNode.h"
#include "fEdit.h"
#include "fError.h"
#include "fMain.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <memory>

namespace {
// Separates the lines of the error reports passed to the error viewer.
const QString kCrLf = QStringLiteral("\r\n");
const QString kStatusError = QStringLiteral("YAML parser error encountered in current file");
}  // namespace

TfReOrder::TfReOrder(TfMain *main, QWidget *parent) : QDialog(parent, CheckDialogFlags()), FMain(main) {
  setObjectName(QStringLiteral("fReOrder"));
  setWindowTitle(QStringLiteral("Reorder keys"));
  setWindowIcon(Glyphs::ILExtra()->icon(6));

  MemoReOrder = new QPlainTextEdit(this);
  MemoReOrder->setObjectName(QStringLiteral("MemoReOrder"));
  MemoReOrder->setReadOnly(true);
  MemoReOrder->setPlainText(QStringList{QStringLiteral("1. Use the Up and Down buttons to set the"),
                                        QStringLiteral("preferred order of top-level match keys."),
                                        QStringLiteral("2. Click the Reorder button to apply the"),
                                        QStringLiteral("order to all matches in the current file. ")}
                                .join(QLatin1Char('\n')));
  MemoReOrder->setMaximumHeight(90);

  ListBox = new QListWidget(this);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  // Order reads the number stored under Qt::UserRole, not the text, so the visible caption is only
  // for display.
  for (const ReOrder::TKeyEntry &e : ReOrder::DefaultKeyList()) {
    auto *item = new QListWidgetItem(e.Text, ListBox);
    item->setData(Qt::UserRole, e.Number);
  }

  // With autoDefault off, a focused button does not become the default button, so Enter does not
  // press Up or Down by accident.
  auto makeButton = [this](const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
  };
  BtnUp = makeButton("BtnUp", QStringLiteral("Up"));
  BtnDwn = makeButton("BtnDwn", QStringLiteral("Down"));
  BtnReOrder = makeButton("BtnReOrder", QStringLiteral("&Reorder"));
  BtnClose = makeButton("BtnClose", QStringLiteral("&Close"));

  QHBoxLayout *pnl = nullptr;
  // MakeErrorStrip sets PnlError through its reference parameter; pnl is not used further here.
  PopError = MakeErrorStrip(this, PnlError, pnl);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto *side = new QVBoxLayout;
  side->addWidget(BtnUp);
  side->addWidget(BtnDwn);
  side->addStretch(1);
  side->addWidget(BtnReOrder);
  side->addWidget(BtnClose);
  auto *middle = new QHBoxLayout;
  middle->addWidget(ListBox, 1);
  middle->addLayout(side);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(MemoReOrder);
  layout->addLayout(middle, 1);
  layout->addWidget(PnlError);
  layout->addWidget(StatusBar);
  setFixedSize(400, 400);

  connect(BtnUp, &QPushButton::clicked, this, &TfReOrder::BtnUpClick);
  connect(BtnDwn, &QPushButton::clicked, this, &TfReOrder::BtnDwnClick);
  connect(BtnReOrder, &QPushButton::clicked, this, &TfReOrder::BtnReOrderClick);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs modally with main as parent; the dialog lives on the stack and is destroyed when exec
// returns.
void TfReOrder::Execute(TfMain *main, const QString &fileName) {
  TfReOrder dlg(main, main);
  dlg.SetFileName(fileName);
  dlg.exec();
}

void TfReOrder::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  PopError->hide();
  // Making row 0 current on every show gives Up and Down a row to act on.
  ListBox->setCurrentRow(0);
  StatusBar->showMessage(QStringLiteral("Current file: ") + QFileInfo(FFileName).fileName());
}

// Rows holding numbers 2, 0, 1 from top to bottom yield [2, 0, 1].
QList<int> TfReOrder::Order() const {
  QList<int> order;
  for (int i = 0; i < ListBox->count(); ++i)
    order << ListBox->item(i)->data(Qt::UserRole).toInt();
  return order;
}

// The items stay where they are and only their text and number are exchanged. The current row
// follows the moved entry, so repeated clicks keep moving it.
void TfReOrder::Swap(int from, int to) {
  QListWidgetItem *a = ListBox->item(from);
  QListWidgetItem *b = ListBox->item(to);
  const QString text = a->text();
  const QVariant number = a->data(Qt::UserRole);
  a->setText(b->text());
  a->setData(Qt::UserRole, b->data(Qt::UserRole));
  b->setText(text);
  b->setData(Qt::UserRole, number);
  ListBox->setCurrentRow(to);
}

void TfReOrder::BtnUpClick() {
  const int row = ListBox->currentRow();
  // At row 0 nothing moves; the entry must also be selected, not merely current.
  if (row > 0 && ListBox->currentItem() && ListBox->currentItem()->isSelected())
    Swap(row, row - 1);
}

void TfReOrder::BtnDwnClick() {
  const int row = ListBox->currentRow();
  // row < count - 1 keeps the last row in place, and row >= 0 means there is a current item to
  // test.
  if (row >= 0 && row < ListBox->count() - 1 && ListBox->currentItem()->isSelected())
    Swap(row, row + 1);
}

void TfReOrder::ReportError(const QString &entry) {
  // The text is filled in only when the strip has a viewer; the strip and the status message are
  // shown either way.
  if (TfError *viewer = PopError->PopupForm()) {
    viewer->SetErrorText(entry);
    viewer->SetStatusMsg(kStatusError);
  }
  PopError->show();
  // Repainting at once draws the strip before control returns to the event loop.
  PnlError->repaint();
  StatusBar->showMessage(kStatusError);
}

void TfReOrder::BtnReOrderClick() {
  // Clears the previous error so a successful run shows none.
  PopError->hide();
  const QString path = QDir::toNativeSeparators(FFileName);
  // The load, the moves and the emit run on a thread of its own, with Cancel, as the sort does;
  // Cancel leaves the dialog open as it was. The outcome is held through a shared pointer, so
  // that work left running after Cancel writes into its own.
  struct TOutcome {
    bool Loaded = false;
    bool NotRead = false;  // the file is gone or cannot be read: no parser error
    QString Message;
    ReOrder::TResult Result;
    QByteArray Text;
  };
  auto out = std::make_shared<TOutcome>();
  if (!BackgroundTask::Run(this,
                           {windowTitle(), QStringLiteral("Reordering keys..."), QStringLiteral("YamlToolProgress"),
                            true, 300, true},
                           [out, fileName = FFileName, order = Order(), path](const BackgroundTask::TProgress &progress) {
                             std::vector<std::unique_ptr<TYamlDocument>> docs;
                             try {
                               docs = TYamlDocument::LoadStreamFromFile(fileName);
                             } catch (const std::exception &e) {
                               out->Message = QString::fromUtf8(e.what());
                               // Missing or unreadable files are told apart from YAML parser
                               // errors, which go to the error strip instead.
                               out->NotRead = MatchFileFailure(fileName, e) != TMatchFileFailure::ParserError;
                               return;
                             }
                             out->Loaded = true;
                             // If progress returns false, the work stops before reordering and
                             // Result keeps its default.
                             if (!progress(50))
                               return;
                             std::vector<TYamlDocument *> all;
                             for (const auto &doc : docs)
                               all.push_back(doc.get());
                             out->Result = ReOrder::ReOrderDocuments(all, order, path);
                             // The result is kept only as UTF-8 bytes, and the QString and the
                             // documents are freed before the task ends.
                             out->Text = out->Result.Text.toUtf8();
                             out->Result.Text.clear();
                             docs.clear();
                             progress(99);
                           }))
    return;
  const ReOrder::TResult &r = out->Result;
  // This is checked before Loaded because a file that could not be read also leaves Loaded false.
  if (out->NotRead) {
    TfMain::ShowFileNotRead(FFileName, out->Message);
    return;
  }
  if (!out->Loaded) {
    ReportError(QStringLiteral("YAML parser error on loading file:") + kCrLf + path + kCrLf +
                QStringLiteral("Error message with line and column number:") + kCrLf + out->Message);
    return;
  }
  switch (r.Outcome) {
  case ReOrder::TOutcome::NoMatchesSection:
    Dialogs::messageBox(QStringLiteral("No matches section"), QStringLiteral("No matches section found in current file"),
                        Dialogs::Kind::Error, Dialogs::Buttons::OK);
    return;
  case ReOrder::TOutcome::NotAMapping:
    ReportError(QStringLiteral("YAML error on reordering keys in file:") + kCrLf + path + kCrLf +
                QStringLiteral("Error message with line and column number:") + kCrLf +
                QStringLiteral("(%1:%2) A match is not a mapping of keys").arg(r.Line).arg(r.Column));
    return;
  case ReOrder::TOutcome::Done:
    break;
  }
  // At the tab limit actNewFileExecute has said so and nothing is written into any tab.
  TfEdit *frame = FMain ? FMain->actNewFileExecute() : nullptr;
  if (!frame)
    return;
  // The reordered text goes into the new tab rather than the file on disk, and accept closes the
  // dialog.
  frame->SetToolText(out->Text);
  accept();
}
