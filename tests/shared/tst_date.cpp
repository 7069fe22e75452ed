// The date and time string builder, driven through its dialog offscreen with a fixed clock in a
// time zone of UTC-05:30.
#include "Clock.h"
#include "fDate.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <ctime>

namespace {
// Before the application reads the local zone: "ABC+5:30" is five and a half hours west of UTC.
const bool kZone = [] {
  qputenv("TZ", "ABC+5:30");
  tzset();
  return true;
}();

QDateTime Moment(int which) {
  return which == 0 ? QDateTime(QDate(2026, 3, 1), QTime(0, 7, 9))      // a Sunday, just after midnight
                    : QDateTime(QDate(2026, 12, 31), QTime(15, 4, 5));  // a Thursday afternoon
}

void Type(TfDate &dlg, const QString &text) {
  dlg.MemoStr->setFocus();
  dlg.MemoStr->selectAll();
  if (text.isEmpty())
    QTest::keyClick(dlg.MemoStr, Qt::Key_Delete);
  else
    QTest::keyClicks(dlg.MemoStr, text);
}

void ClickRow(QListWidget *list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}
}  // namespace

class TestDate : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    QVERIFY(kZone);
    QCOMPARE(Moment(0).offsetFromUtc(), -19800);
  }

  void preview_data() {
    QTest::addColumn<int>("moment");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const struct { int m; const char *f; const char *e; } rows[] = {
        {0, "%Y", "2026"}, {0, "%y", "26"}, {0, "%m", "03"}, {0, "%b", "Mar"}, {0, "%B", "March"},
        {0, "%d", "01"}, {0, "%a", "Sun"}, {0, "%A", "Sunday"}, {0, "%U", "09"}, {0, "%j", "060"},
        {0, "%D", "03/01/26"}, {0, "%F", "2026-03-01"}, {0, "%H", "00"}, {0, "%l", "12"}, {0, "%P", "am"},
        {0, "%p", "AM"}, {0, "%M", "07"}, {0, "%S", "09"}, {0, "%R", "00:07"}, {0, "%T", "00:07:09"},
        {0, "%z", "-0530"}, {0, "%:z", "-05:30"}, {0, "%::z", "-05:30:00"}, {0, "%c", "Sun Mar  1 00:07:09 2026"},
        {1, "%b %B %a %A", "Dec December Thu Thursday"}, {1, "%U", "52"}, {1, "%j", "365"},
        {1, "%D", "12/31/26"}, {1, "%l", " 3"}, {1, "%P %p", "pm PM"}, {1, "%R", "15:04"},
        {1, "%c", "Thu Dec 31 15:04:05 2026"},
        // A percent sign before a specifier stays, followed by the value; a lone or unknown one stays.
        {0, "%%Y", "%2026"}, {0, "%%%Y", "%%2026"}, {0, "%%", "%%"}, {0, "100%", "100%"}, {0, "%e %q", "%e %q"},
        {0, "%%:z", "%-05:30"}, {0, "%:::z", "%:::z"},
        // One pass: a value is never read again as a specifier.
        {0, "%Y%m%d", "20260301"}, {0, "Date: %d/%m/%Y at %H:%M", "Date: 01/03/2026 at 00:07"},
        {0, "", ""},
    };
    for (const auto &r : rows)
      QTest::addRow("%d %s", r.m, r.f) << r.m << QString::fromUtf8(r.f) << QString::fromUtf8(r.e);
  }
  void preview() {
    QFETCH(int, moment);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    Clock::FixedTime fixed(Moment(moment));
    TfDate dlg;
    dlg.show();
    Type(dlg, format);
    QCOMPARE(dlg.MemoStr->toPlainText(), format);
    QCOMPARE(dlg.MemoRepl->toPlainText(), expected);
  }

  void lists_data() {
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("specifier");
    QTest::newRow("ms year") << 0 << 0 << true << "Year 4 digits: e.g. 2025" << "%Y";
    QTest::newRow("md year") << 1 << 0 << true << "Year 4 digits: e.g. 2026" << "%Y";
    QTest::newRow("md mdy") << 1 << 10 << true << "MonthDayYear: e.g. 03/31/26" << "%D";
    QTest::newRow("ms ymd") << 0 << 11 << true << "YearMonthDay: e.g. 2025-03-01" << "%F";
    QTest::newRow("week") << 0 << 8 << true << "Week number: 00-53" << "%U";
    QTest::newRow("12h") << 0 << 1 << false << "Hour 12 hour clock: 01-12" << "%l";
    QTest::newRow("colon") << 0 << 9 << false << "Offset with colon: e.g. +09:30" << "%:z";
    QTest::newRow("seconds") << 1 << 10 << false << "Offset with seconds: e.g. +09:30:00" << "%::z";
    QTest::newRow("locale") << 0 << 11 << false << "Locale date and time combined" << "%c";
  }
  // A click on an item puts its specifier in place of the selection.
  void lists() {
    QFETCH(int, program);
    QFETCH(int, row);
    QFETCH(bool, date);
    QFETCH(QString, text);
    QFETCH(QString, specifier);
    Clock::FixedTime fixed(Moment(0));
    TfDate dlg(program ? TDateProgram::Matchdash : TDateProgram::Matchsmith);
    dlg.show();
    QListWidget *list = date ? dlg.LBDate : dlg.LBTime;
    QCOMPARE(list->count(), 12);
    QCOMPARE(list->item(row)->text(), text);
    Type(dlg, QStringLiteral("<ab>"));
    QTextCursor c = dlg.MemoStr->textCursor();
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);  // "ab" selected
    dlg.MemoStr->setTextCursor(c);
    ClickRow(list, row);
    QCOMPARE(dlg.MemoStr->toPlainText(), QStringLiteral("<") + specifier + QStringLiteral(">"));
    ClickRow(list, row);  // nothing selected now: inserted at the cursor
    QCOMPARE(dlg.MemoStr->toPlainText(), QStringLiteral("<") + specifier + specifier + QStringLiteral(">"));
    QCOMPARE(dlg.MemoRepl->toPlainText(), TfDate::Preview(dlg.MemoStr->toPlainText(), Moment(0)));
    QVERIFY(dlg.MemoRepl->toPlainText() != dlg.MemoStr->toPlainText());
    QCOMPARE(dlg.MemoChgOpts != nullptr, program == 1);
  }

  void copyClearClose() {
    Clock::FixedTime fixed(Moment(1));
    TfDate dlg(TDateProgram::Matchdash);
    dlg.show();
    Type(dlg, QStringLiteral("%H:%M"));
    QCOMPARE(dlg.MemoRepl->toPlainText(), QStringLiteral("15:04"));
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(dlg.BtnCpy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("%H:%M"));  // the specifiers, not the values
    QTest::mouseClick(dlg.BtnClr, Qt::LeftButton);
    QCOMPARE(dlg.MemoStr->toPlainText(), QString());
    QCOMPARE(dlg.MemoRepl->toPlainText(), QString());
    Type(dlg, QStringLiteral("%F"));
    // without a place to insert into there is no Insert command
    QVERIFY(dlg.BtnIns->isHidden());
    QTest::mouseClick(dlg.BtnClose, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.FormatString(), QStringLiteral("%F"));
    QVERIFY(dlg.UrlChrono->text().contains(QLatin1String("https://")));
    QVERIFY(dlg.UrlDate->text().contains(QLatin1String("/docs/matches/extensions/#date-extension")));
  }

  // The builder starts from the caller's format; only Insert hands the string to the caller,
  // Close and Escape hand nothing.
  void execute_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("inserted");
    QTest::newRow("close") << "close" << QString() << QStringList{};
    QTest::newRow("escape") << "escape" << QString() << QStringList{};
    QTest::newRow("insert") << "insert" << QString() << QStringList{"%Y-%j"};
    QTest::newRow("close, started from a format") << "close" << "%H " << QStringList{};
    QTest::newRow("insert, started from a format") << "insert" << "%H " << QStringList{"%H %Y-%j"};
  }
  void execute() {
    QFETCH(QString, how);
    QFETCH(QString, start);
    QFETCH(QStringList, inserted);
    bool seen = false;
    QString shownAtStart;
    bool insertOffered = false;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfDate *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      seen = true;
      shownAtStart = dlg->MemoStr->toPlainText();
      insertOffered = dlg->BtnIns->isVisible();
      QTest::keyClicks(dlg->MemoStr, QStringLiteral("%Y-%j"));  // typed after the format it started with
      if (how == QLatin1String("close"))
        QTest::mouseClick(dlg->BtnClose, Qt::LeftButton);
      else if (how == QLatin1String("insert"))
        QTest::mouseClick(dlg->BtnIns, Qt::LeftButton);
      else
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QStringList got;
    TfDate::Execute(nullptr, TDateProgram::Matchsmith, start, [&](const QString &format) { got << format; });
    QVERIFY(seen);
    QCOMPARE(shownAtStart, start);
    QVERIFY(insertOffered);
    QCOMPARE(got, inserted);
  }
};

QTEST_MAIN(TestDate)
#include "tst_date.moc"
