#include "fDate.h"
#include "DialogFrame.h"

#include "DesktopOpen.h"
#include "Clock.h"
#include "Glyphs.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const char *const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The UTC offset as sign, hours and minutes (and seconds), with sep between the parts.
QString Offset(int seconds, const QString &sep, bool withSeconds) {
  const QString sign = seconds >= 0 ? QStringLiteral("+") : QStringLiteral("-");
  const int a = std::abs(seconds);
  QString s = sign + Two(a / 3600) + sep + Two(a / 60 % 60);
  if (withSeconds)
    s += sep + Two(a % 60);
  return s;
}

// Specifiers as they stand in the format, longest first where one begins another.
const char *const kSpecs[] = {"%::z", "%:z", "%Y", "%y", "%m", "%b", "%B", "%d", "%a", "%A", "%U", "%j",
                              "%D",   "%F",  "%H", "%l", "%P", "%p", "%M", "%S", "%R", "%T", "%z", "%c"};

QString Value(const QString &specifier, const QDate &d, const QTime &t, int offset) {
  const int dow = d.dayOfWeek() % 7;  // Sunday 0
  const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  const QString year4 = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
  const QChar c = specifier.at(specifier.size() - 1);
  if (specifier == QLatin1String("%:z"))
    return Offset(offset, QStringLiteral(":"), false);
  if (specifier == QLatin1String("%::z"))
    return Offset(offset, QStringLiteral(":"), true);
  switch (c.unicode()) {
  case 'Y': return year4;
  case 'y': return Two(((d.year() % 100) + 100) % 100);
  case 'm': return Two(d.month());
  case 'b': return QLatin1String(kShortMonths[d.month() - 1]);
  case 'B': return QLatin1String(kLongMonths[d.month() - 1]);
  case 'd': return Two(d.day());
  case 'a': return QLatin1String(kShortDays[dow]);
  case 'A': return QLatin1String(kLongDays[dow]);
  case 'U': return Two((d.dayOfYear() - 1 + 7 - dow) / 7);  // weeks start on Sunday
  case 'j': return QStringLiteral("%1").arg(d.dayOfYear(), 3, 10, QLatin1Char('0'));
  case 'D': return Two(d.month()) + QLatin1Char('/') + Two(d.day()) + QLatin1Char('/') + Two(d.year() % 100);
  case 'F': return year4 + QLatin1Char('-') + Two(d.month()) + QLatin1Char('-') + Two(d.day());
  case 'H': return Two(t.hour());
  case 'l': return QStringLiteral("%1").arg(hour12, 2, 10, QLatin1Char(' '));
  case 'P': return t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
  case 'p': return t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
  case 'M': return Two(t.minute());
  case 'S': return Two(t.second());
  case 'R': return Two(t.hour()) + QLatin1Char(':') + Two(t.minute());
  case 'T': return Two(t.hour()) + QLatin1Char(':') + Two(t.minute()) + QLatin1Char(':') + Two(t.second());
  case 'z': return Offset(offset, QString(), false);
  case 'c':  // chrono's date and time without a locale: "%a %b %e %H:%M:%S %Y"
    return QLatin1String(kShortDays[dow]) + QLatin1Char(' ') + QLatin1String(kShortMonths[d.month() - 1]) +
           QLatin1Char(' ') + QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char(' ')) + QLatin1Char(' ') +
           Value(QStringLiteral("%T"), d, t, offset) + QLatin1Char(' ') + year4;
  }
  return specifier;
}

}  // namespace

QList<TDateSpecifier> TfDate::DateSpecifiers(TDateProgram program) {
  const bool dash = program == TDateProgram::Matchdash;
  return {
      {dash ? QStringLiteral("Year 4 digits: e.g. 2026") : QStringLiteral("Year 4 digits: e.g. 2025"), QStringLiteral("%Y")},
      {dash ? QStringLiteral("Year 2 digits: e.g. 26") : QStringLiteral("Year 2 digits: e.g. 25"), QStringLiteral("%y")},
      {QStringLiteral("Month 2 digits: 01-12"), QStringLiteral("%m")},
      {QStringLiteral("Month short: e.g. Apr"), QStringLiteral("%b")},
      {QStringLiteral("Month long: e.g. April"), QStringLiteral("%B")},
      {QStringLiteral("Day 2 digits: 01-31"), QStringLiteral("%d")},
      {QStringLiteral("Day short: e.g. Sun"), QStringLiteral("%a")},
      {QStringLiteral("Day long: e.g. Sunday"), QStringLiteral("%A")},
      {QStringLiteral("Week number: 00-53"), QStringLiteral("%U")},
      {QStringLiteral("Day of year: 000-366"), QStringLiteral("%j")},
      {dash ? QStringLiteral("MonthDayYear: e.g. 03/31/26") : QStringLiteral("MonthDayYear: e.g. 03/31/25"), QStringLiteral("%D")},
      {dash ? QStringLiteral("YearMonthDay: e.g. 2026-01-01") : QStringLiteral("YearMonthDay: e.g. 2025-03-01"), QStringLiteral("%F")},
  };
}

QList<TDateSpecifier> TfDate::TimeSpecifiers() {
  return {
      {QStringLiteral("Hour 2 digits: 00-23"), QStringLiteral("%H")},
      {QStringLiteral("Hour 12 hour clock: 01-12"), QStringLiteral("%l")},
      {QStringLiteral("am or pm for 12 hour clock"), QStringLiteral("%P")},
      {QStringLiteral("AM or PM for 12 hour clock"), QStringLiteral("%p")},
      {QStringLiteral("Minute number: 00-59"), QStringLiteral("%M")},
      {QStringLiteral("Second number: 00-60"), QStringLiteral("%S")},
      {QStringLiteral("HourMinute: e.g. 03:30"), QStringLiteral("%R")},
      {QStringLiteral("HourMinuteSecond: e.g. 03:30:00"), QStringLiteral("%T")},
      {QStringLiteral("Offset from UTC: e.g. +0930"), QStringLiteral("%z")},
      {QStringLiteral("Offset with colon: e.g. +09:30"), QStringLiteral("%:z")},
      {QStringLiteral("Offset with seconds: e.g. +09:30:00"), QStringLiteral("%::z")},
      {QStringLiteral("Locale date and time combined"), QStringLiteral("%c")},
  };
}

QString TfDate::Preview(const QString &format, const QDateTime &moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  const int offset = moment.offsetFromUtc();
  QString out;
  out.reserve(format.size() * 2);
  qsizetype i = 0;
  while (i < format.size()) {
    bool replaced = false;
    if (format.at(i) == QLatin1Char('%')) {
      for (const char *specifier : kSpecs) {
        const QLatin1String s(specifier);
        if (QStringView(format).mid(i).startsWith(s)) {
          out += Value(QString(s), d, t, offset);
          i += s.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced)
      out += format.at(i++);
  }
  return out;
}

QString TfDate::ChronoHelpUrl() {
  return QStringLiteral("https://docs.rs/chrono/latest/chrono/format/strftime/index.html");
}
QString TfDate::DateHelpUrl() {
  return QStringLiteral("https://espanso.org/docs/matches/extensions/#date-extension");
}

TfDate::TfDate(TDateProgram program, QWidget *parent)
    : QDialog(parent, DialogFrame::KeptFlags()),
      FProgram(program), FDate(DateSpecifiers(program)), FTime(TimeSpecifiers()) {
  setObjectName(QStringLiteral("fDate"));
  setWindowTitle(QStringLiteral("Date and time string builder"));
  setWindowIcon(program == TDateProgram::Matchsmith ? Glyphs::ILExtra()->icon(14) : Glyphs::ILExtraDash()->icon(13));

  auto *gpStr = new QGroupBox(QStringLiteral(" Date and time string "), this);
  MemoStr = new QPlainTextEdit(gpStr);
  MemoStr->setObjectName(QStringLiteral("MemoStr"));
  MemoStr->setFixedHeight(48);
  (new QVBoxLayout(gpStr))->addWidget(MemoStr);

  auto *gpRepl = new QGroupBox(QStringLiteral(" Replacement preview "), this);
  MemoRepl = new QPlainTextEdit(gpRepl);
  MemoRepl->setObjectName(QStringLiteral("MemoRepl"));
  MemoRepl->setReadOnly(true);
  MemoRepl->setFixedHeight(48);
  (new QVBoxLayout(gpRepl))->addWidget(MemoRepl);

  auto *gpDate = new QGroupBox(QStringLiteral(" Date specifiers "), this);
  LBDate = new QListWidget(gpDate);
  LBDate->setObjectName(QStringLiteral("LBDate"));
  (new QVBoxLayout(gpDate))->addWidget(LBDate);
  auto *gpTime = new QGroupBox(QStringLiteral(" Time specifiers "), this);
  LBTime = new QListWidget(gpTime);
  LBTime->setObjectName(QStringLiteral("LBTime"));
  (new QVBoxLayout(gpTime))->addWidget(LBTime);
  for (const TDateSpecifier &s : FDate)
    LBDate->addItem(s.Text);
  for (const TDateSpecifier &s : FTime)
    LBTime->addItem(s.Text);

  BtnCpy = new QPushButton(QStringLiteral("&Copy"), this);
  BtnCpy->setObjectName(QStringLiteral("BtnCpy"));
  BtnCpy->setToolTip(QStringLiteral("Copy date and time string"));
  BtnClr = new QPushButton(QStringLiteral("C&lear"), this);
  BtnClr->setObjectName(QStringLiteral("BtnClr"));
  BtnClr->setToolTip(QStringLiteral("Clear date and time string"));
  BtnClose = new QPushButton(QStringLiteral("Cl&ose"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnIns = new QPushButton(QStringLiteral("&Insert"), this);
  BtnIns->setObjectName(QStringLiteral("BtnIns"));
  BtnIns->setToolTip(program == TDateProgram::Matchdash ? QStringLiteral("Insert date and time string into the format field")
                                                        : QStringLiteral("Insert date and time string at the cursor"));
  BtnIns->hide();
  for (QPushButton *b : {BtnCpy, BtnIns, BtnClr, BtnClose})
    b->setAutoDefault(false);

  UrlChrono = new QLabel(QStringLiteral("Chrono help"), this);
  UrlChrono->setObjectName(QStringLiteral("UrlChrono"));
  UrlChrono->setToolTip(QStringLiteral("Date and time format options"));
  UrlDate = new QLabel(QStringLiteral("DateTime help"), this);
  UrlDate->setObjectName(QStringLiteral("UrlDate"));
  for (QLabel *l : {UrlChrono, UrlDate}) {
    l->setTextFormat(Qt::RichText);
    // Opened here, so that a link without a browser to open it is told.
    l->setOpenExternalLinks(false);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(l, &QLabel::linkActivated, this, [](const QString &link) { DesktopOpen::openUrl(QUrl(link)); });
  }

  auto *layout = new QGridLayout(this);
  int row = 0;
  if (program == TDateProgram::Matchdash) {
    MemoChgOpts = new QPlainTextEdit(this);
    MemoChgOpts->setObjectName(QStringLiteral("MemoChgOpts"));
    MemoChgOpts->setReadOnly(true);
    MemoChgOpts->setPlainText(QStringLiteral("Use this dialog to compose a string from date and time specifiers\n"
                                             "When done copy the string to the clipboard using the Copy button\n"
                                             "After closing the dialog paste the string into the format field"));
    MemoChgOpts->setFixedHeight(64);
    layout->addWidget(MemoChgOpts, row++, 0, 1, 2);
  }
  layout->addWidget(gpStr, row, 0);
  layout->addWidget(gpRepl, row++, 1);
  layout->addWidget(gpDate, row, 0);
  layout->addWidget(gpTime, row++, 1);
  auto *links = new QHBoxLayout;
  links->addWidget(UrlChrono);
  links->addWidget(UrlDate);
  links->addStretch(1);
  links->addWidget(BtnCpy);
  links->addWidget(BtnIns);
  links->addWidget(BtnClr);
  links->addWidget(BtnClose);
  layout->addLayout(links, row, 0, 1, 2);
  setFixedSize(QSize(560, 420).expandedTo(sizeHint()));

  connect(LBDate, &QListWidget::itemClicked, this, &TfDate::LBDateClick);
  connect(LBTime, &QListWidget::itemClicked, this, &TfDate::LBTimeClick);
  connect(MemoStr, &QPlainTextEdit::textChanged, this, &TfDate::MemoStrChange);
  connect(BtnCpy, &QPushButton::clicked, this, &TfDate::BtnCpyClick);
  connect(BtnClr, &QPushButton::clicked, this, &TfDate::BtnClrClick);
  connect(BtnClose, &QPushButton::clicked, this, &TfDate::BtnCloseClick);
  connect(BtnIns, &QPushButton::clicked, this, &TfDate::BtnInsClick);
}

void TfDate::Execute(QWidget *owner, TDateProgram program, const QString &format, const TInsert &insert) {
  TfDate dlg(program, owner);
  dlg.SetInsert(insert);
  if (!format.isEmpty()) {
    dlg.MemoStr->setPlainText(format);
    dlg.MemoStr->moveCursor(QTextCursor::End);
  }
  dlg.exec();
}

void TfDate::SetInsert(const TInsert &insert) {
  FInsert = insert;
  BtnIns->setVisible(bool(FInsert));
}

void TfDate::BtnInsClick() {
  if (!FInsert)
    return;
  FInsert(MemoStr->toPlainText());
  accept();
}

QString TfDate::FormatString() const { return MemoStr->toPlainText(); }

void TfDate::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfDate::FormShow() {
  auto link = [](const QString &url, const QString &text) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
  };
  UrlChrono->setText(link(ChronoHelpUrl(), QStringLiteral("Chrono help")));
  UrlDate->setText(link(DateHelpUrl(), QStringLiteral("DateTime help")));
}

void TfDate::InsertSpecifier(QListWidget *list, const QList<TDateSpecifier> &specifiers, QListWidgetItem *item) {
  const int index = item ? list->row(item) : -1;
  if (index < 0 || index >= specifiers.size())
    return;
  QTextCursor c = MemoStr->textCursor();
  c.insertText(specifiers.at(index).Specifier);  // replaces the selection, else inserts at the cursor
  MemoStr->setTextCursor(c);
}

void TfDate::LBDateClick(QListWidgetItem *item) { InsertSpecifier(LBDate, FDate, item); }
void TfDate::LBTimeClick(QListWidgetItem *item) { InsertSpecifier(LBTime, FTime, item); }

void TfDate::MemoStrChange() {
  // One reading of the clock for the whole preview, so its parts agree.
  MemoRepl->setPlainText(Preview(MemoStr->toPlainText(), Clock::now()));
}

void TfDate::BtnCpyClick() { QGuiApplication::clipboard()->setText(MemoStr->toPlainText()); }

void TfDate::BtnClrClick() {
  MemoStr->clear();
  MemoRepl->clear();
}

void TfDate::BtnCloseClick() { reject(); }
