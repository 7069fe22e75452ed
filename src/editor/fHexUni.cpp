#include "fHexUni.h"
#include "DialogFrame.h"

#include "Escapes.h"
#include "Glyphs.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// True when the text holds nothing but blanks and control characters.
bool IsBlank(const QString &text) {
  for (const QChar c : text)
    if (c.unicode() > 0x20)
      return false;
  return true;
}

QPlainTextEdit *NewMemo(QWidget *parent, const char *name) {
  auto *memo = new QPlainTextEdit(parent);
  memo->setObjectName(QLatin1String(name));
  memo->setTabChangesFocus(true);
  return memo;
}

}  // namespace

TfHexUni::TfHexUni(QWidget *parent)
    : QDialog(parent, DialogFrame::KeptFlags()) {
  setObjectName(QStringLiteral("fHexUni"));
  setWindowTitle(QStringLiteral("Hex and Unicode converter"));
  setWindowIcon(Glyphs::ILExtra()->icon(9));

  MemoHow = NewMemo(this, "MemoHow");
  MemoHow->setReadOnly(true);
  MemoHow->setFocusPolicy(Qt::NoFocus);
  MemoHow->setPlainText(QStringList{QStringLiteral("For text to Hex or text to Unicode:"),
                                    QStringLiteral("Enter text in the top box and select Text to Hex or Text "),
                                    QStringLiteral("to Unicode. Convert gives result in bottom box."), QString(),
                                    QStringLiteral("For Hex to text or Unicode to text:"),
                                    QStringLiteral("Enter Hex or Unicode in the bottom box and select Hex to "),
                                    QStringLiteral("Text or Unicode to Text. Convert gives result in top box."),
                                    QString(),
                                    QStringLiteral("Standard ASCII characters (0-127) are not converted.")}
                            .join(QLatin1Char('\n')));
  MemoHow->setFixedHeight(MemoHow->fontMetrics().lineSpacing() * 10 + 12);

  GpBoxTxt = new QGroupBox(QStringLiteral(" Text "), this);
  GpBoxTxt->setObjectName(QStringLiteral("GpBoxTxt"));
  MemoTxt = NewMemo(GpBoxTxt, "MemoTxt");
  (new QVBoxLayout(GpBoxTxt))->addWidget(MemoTxt);

  RadTxtToHex = new QRadioButton(QStringLiteral("Text to Hex"), this);
  RadTxtToHex->setObjectName(QStringLiteral("RadTxtToHex"));
  RadTxtToUni = new QRadioButton(QStringLiteral("Text to Unicode"), this);
  RadTxtToUni->setObjectName(QStringLiteral("RadTxtToUni"));
  RadHexToTxt = new QRadioButton(QStringLiteral("Hex to text"), this);
  RadHexToTxt->setObjectName(QStringLiteral("RadHexToTxt"));
  RadUniToTxt = new QRadioButton(QStringLiteral("Unicode to text"), this);
  RadUniToTxt->setObjectName(QStringLiteral("RadUniToTxt"));
  auto *group = new QButtonGroup(this);
  auto *radios = new QHBoxLayout;
  for (QRadioButton *r : {RadTxtToHex, RadTxtToUni, RadHexToTxt, RadUniToTxt}) {
    group->addButton(r);
    radios->addWidget(r);
    connect(r, &QRadioButton::clicked, this, &TfHexUni::RadClick);
  }
  radios->addStretch(1);
  RadTxtToHex->setChecked(true);

  GpBoxCode = new QGroupBox(QStringLiteral(" Hex "), this);
  GpBoxCode->setObjectName(QStringLiteral("GpBoxCode"));
  MemoCode = NewMemo(GpBoxCode, "MemoCode");
  (new QVBoxLayout(GpBoxCode))->addWidget(MemoCode);

  BtnCv = new QPushButton(QStringLiteral("&Convert"), this);
  BtnCv->setObjectName(QStringLiteral("BtnCv"));
  BtnCpy = new QPushButton(QStringLiteral("Copy &text"), this);
  BtnCpy->setObjectName(QStringLiteral("BtnCpy"));
  BtnClr = new QPushButton(QStringLiteral("C&lear"), this);
  BtnClr->setObjectName(QStringLiteral("BtnClr"));
  BtnClose = new QPushButton(QStringLiteral("&Cl&ose"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  auto *buttons = new QHBoxLayout;
  for (QPushButton *b : {BtnCv, BtnCpy, BtnClr}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  BtnClose->setAutoDefault(false);
  buttons->addWidget(BtnClose);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 0);
  layout->addWidget(MemoHow);
  layout->addWidget(GpBoxTxt, 1);
  layout->addLayout(radios);
  layout->addWidget(GpBoxCode, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar);

  connect(BtnCv, &QPushButton::clicked, this, &TfHexUni::BtnCvClick);
  connect(BtnCpy, &QPushButton::clicked, this, &TfHexUni::BtnCpyClick);
  connect(BtnClr, &QPushButton::clicked, this, &TfHexUni::BtnClrClick);
  connect(BtnClose, &QPushButton::clicked, this, &TfHexUni::close);
  MemoTxt->installEventFilter(this);
  MemoCode->installEventFilter(this);

  RadClick();
  resize(520, 560);
  setFixedSize(sizeHint().expandedTo(QSize(520, 560)));
}

void TfHexUni::Execute(QWidget *mainWindow) {
  TfHexUni dialog;
  if (mainWindow) {
    const QRect owner = mainWindow->frameGeometry();
    dialog.move(owner.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
  }
  dialog.exec();
}

void TfHexUni::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (FShown)
    return;
  FShown = true;
  RadTxtToHex->setChecked(true);
  RadClick();
}

bool TfHexUni::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::FocusIn && (watched == MemoTxt || watched == MemoCode))
    StatusBar->clearMessage();
  return QDialog::eventFilter(watched, event);
}

void TfHexUni::RadClick() {
  if (RadTxtToHex->isChecked()) {
    GpBoxCode->setTitle(QStringLiteral(" Hex "));
    BtnCpy->setText(QStringLiteral("Copy &Hex"));
  } else if (RadTxtToUni->isChecked()) {
    GpBoxCode->setTitle(QStringLiteral(" Unicode "));
    BtnCpy->setText(QStringLiteral("Copy &Uni"));
  } else if (RadHexToTxt->isChecked()) {
    GpBoxCode->setTitle(QStringLiteral(" Hex "));
    BtnCpy->setText(QStringLiteral("Copy &text"));
  } else {
    GpBoxCode->setTitle(QStringLiteral(" Unicode "));
    BtnCpy->setText(QStringLiteral("Copy &text"));
  }
  StatusBar->clearMessage();
}

void TfHexUni::BtnCvClick() {
  const bool fromText = RadTxtToHex->isChecked() || RadTxtToUni->isChecked();
  const QString source = fromText ? MemoTxt->toPlainText() : MemoCode->toPlainText();
  if (IsBlank(source)) {
    StatusBar->showMessage(fromText ? QStringLiteral("Top box is empty - nothing to convert")
                                    : QStringLiteral("Bottom box is empty - nothing to convert"));
    return;
  }
  if (RadTxtToHex->isChecked())
    // No separator: YAML reads "\xE9" as one character whatever follows, and a space after it
    // would come back as part of the text.
    MemoCode->setPlainText(TxtToHex(source, QChar(0)));
  else if (RadTxtToUni->isChecked())
    MemoCode->setPlainText(TxtToUni(source));
  else if (RadHexToTxt->isChecked())
    MemoTxt->setPlainText(HexToTxt(source));
  else
    MemoTxt->setPlainText(UniToTxt(source));
}

void TfHexUni::BtnCpyClick() {
  // the result box of the selected direction, as the button's caption says
  const bool toCode = RadTxtToHex->isChecked() || RadTxtToUni->isChecked();
  QGuiApplication::clipboard()->setText(toCode ? MemoCode->toPlainText() : MemoTxt->toPlainText());
}

void TfHexUni::BtnClrClick() {
  MemoTxt->clear();
  MemoCode->clear();
  StatusBar->clearMessage();
}
