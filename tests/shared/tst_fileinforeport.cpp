// The file information report: the size and percentage texts, the text facts of a file's bytes,
// the match facts of its records and the report's lines.
#include "FileInfoReport.h"

#include <QtTest>

using namespace FileInfoReport;

class TestFileInfoReport : public QObject {
  Q_OBJECT
private slots:
  void fileSize_data()
  {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << " bytes";
    QTest::newRow("512") << qint64(512) << "512 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("1536") << qint64(1536) << "1.5 KB";
    QTest::newRow("1100") << qint64(1100) << "1.07 KB";
    QTest::newRow("just under 1 MB") << qint64(1048575) << "1024 KB";
    QTest::newRow("1 MB") << qint64(1048576) << "1 MB";
    QTest::newRow("2.25 GB") << qint64(2415919104) << "2.25 GB";
  }
  void fileSize()
  {
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(FormatFileSize(size), text);
  }

  void percent_data()
  {
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("no total") << 3 << 0 << " (0%)";
    QTest::newRow("negative total") << 1 << -2 << " (0%)";
    QTest::newRow("quarter") << 1 << 4 << " (25%)";
    QTest::newRow("third") << 1 << 3 << " (33%)";
    QTest::newRow("two thirds") << 2 << 3 << " (67%)";
    QTest::newRow("half to even down") << 1 << 8 << " (12%)";   // 12.5
    QTest::newRow("half to even up") << 3 << 8 << " (38%)";     // 37.5
    QTest::newRow("all") << 7 << 7 << " (100%)";
  }
  void percent()
  {
    QFETCH(int, part);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(FormatPercent(part, total), text);
  }

  // Counts beyond what an int holds (a file of gigabytes) keep their value.
  void percentOfLargeCounts_data()
  {
    QTest::addColumn<qint64>("part");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("half of 6 billion") << qint64(3000000000) << qint64(6000000000) << " (50%)";
    QTest::newRow("total just above an int") << qint64(1) << qint64(2147483648) << " (0%)";
    QTest::newRow("part above an int") << qint64(2147483648) << qint64(4294967296) << " (50%)";
  }
  void percentOfLargeCounts()
  {
    QFETCH(qint64, part);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(FormatPercent(part, total), text);
  }

  void textFacts_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("blank");
    QTest::addColumn<int>("flow");       // "- {trigger: " and "- { trigger: "
    QTest::addColumn<int>("tightFlow");  // "- {trigger: " only
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("one line without break") << QByteArray("abc") << 4 << 1 << 0 << 0 << 0;
    QTest::newRow("LF, each break one character") << QByteArray("ab\n\ncd\n") << 7 << 3 << 1 << 0 << 0;
    QTest::newRow("LF, last line unended") << QByteArray("ab\ncd") << 6 << 2 << 0 << 0 << 0;
    QTest::newRow("CR LF, each break two") << QByteArray("ab\r\n\r\ncd\r\n") << 10 << 3 << 1 << 0 << 0;
    QTest::newRow("CR LF, last line unended") << QByteArray("ab\r\ncd") << 8 << 2 << 0 << 0 << 0;
    QTest::newRow("spaces are not blank") << QByteArray("a\n  \nb\n\n") << 8 << 4 << 1 << 0 << 0;
    QTest::newRow("flow lines, both spellings, case counts")
        << QByteArray("  - {trigger: a}\n  - { trigger: b}\n  - {Trigger: c}\n") << 52 << 3 << 0 << 2 << 1;
    QTest::newRow("signature not counted") << QByteArray("\xEF\xBB\xBFx\n") << 2 << 1 << 0 << 0 << 0;
    QTest::newRow("UTF-16 LE with signature") << QByteArray("\xFF\xFE" "a\0\n\0\n\0", 8) << 3 << 2 << 1 << 0 << 0;
    QTest::newRow("non-ASCII counted as characters") << QByteArray("\xC3\xA9\xC3\xA9\n") << 3 << 1 << 0 << 0 << 0;
  }
  void textFacts()
  {
    QFETCH(QByteArray, bytes);
    const TTextFacts f = TextFacts(bytes);
    QTEST(int(f.Characters), "characters");
    QTEST(int(f.Lines), "lines");
    QTEST(int(f.BlankLines), "blank");
    QTEST(int(f.FlowMatches), "flow");
    const TTextFacts tight = TextFacts(bytes, FlowSpelling::TightOnly);
    QTEST(int(tight.FlowMatches), "tightFlow");
    QCOMPARE(tight.Characters, f.Characters);
  }

  // The match facts of a text's lines, each case worked out by hand.
  void lineMatchFacts_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("facts");  // matches, plain, regex, multi, forms, scripts
    QTest::newRow("no matches") << "matches: []\n" << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("two indented plain, a regex, a flow line")
        << "matches:\n  - trigger: a\n    replace: b\n      - trigger: c\n  - regex: x\n  - {trigger: f, replace: g}\n"
        << QList<int>{4, 3, 1, 0, 0, 0};
    QTest::newRow("multi, with blank spellings not counted")
        << "  - triggers: [a, b]\n  - triggers:\n      - c\n  - { trigger: d }\n  -  trigger: e\n"
        << QList<int>{2, 0, 0, 2, 0, 0};
    QTest::newRow("key texts must start the line")
        << "  - replace: \"- trigger: x\"\n  # - trigger: y\n" << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("every occurrence on an opening line counts")
        << "- trigger: a - trigger: b\n" << QList<int>{2, 2, 0, 0, 0, 0};
    QTest::newRow("forms and scripts, before the first match too")
        << "global_vars:\n  - name: g\n    type: script\nmatches:\n  - trigger: a\n    form: x\n    form_fields:\n"
           "    vars:\n      - name: f\n        type: form\n      - name: h\n        type: formx\n"
           "      - name: s\n        type: script\n      - name: sh\n        type: shell\n"
        << QList<int>{1, 1, 0, 0, 3, 2};
    // the line of a key must begin with it: behind the item's dash it does not count
    QTest::newRow("type behind a dash") << "  - type: form\n  - type: script\n" << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("CR LF and tabs") << "\t- regex: a\r\n\ttype: script\r\n" << QList<int>{1, 0, 1, 0, 0, 1};
  }
  void lineMatchFacts()
  {
    QFETCH(QString, text);
    QFETCH(QList<int>, facts);
    const TMatchFacts f = LineMatchFacts(text);
    QCOMPARE((QList<int>{f.Matches, f.Plain, f.Regex, f.Multi, f.Forms, f.Scripts}), facts);
  }

  void matchFacts()
  {
    TMatchRecords records(5);
    records[0].Trigger = TMatchField::Of("a");
    records[0].HasForm = true;
    records[0].FormVars = 1;  // a form key and a form variable count twice
    records[1].HasRegex = true;
    records[1].ScriptVars = 2;
    records[2].HasTriggers = true;
    records[3].Trigger = TMatchField::Of("b");
    records[4].IsMapping = false;  // counts as a match, yields nothing
    const TMatchFacts f = MatchFacts(records);
    QCOMPARE(f.Matches, 5);
    QCOMPARE(f.Plain, 2);
    QCOMPARE(f.Regex, 1);
    QCOMPARE(f.Multi, 1);
    QCOMPARE(f.Forms, 2);
    QCOMPARE(f.Scripts, 2);
  }

  void fileTime()
  {
    QCOMPARE(FormatFileTime(QDateTime()), QString("unknown"));
    QCOMPARE(FormatFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7))), QString("2024-03-05 @ 02:07 pm"));
    QCOMPARE(FormatFileTime(QDateTime(QDate(2024, 12, 31), QTime(0, 30))), QString("2024-12-31 @ 12:30 am"));
  }

  void reportLines()
  {
    TFileFacts file{"a.yml", "/m/a.yml", QDateTime(), QDateTime(QDate(2024, 1, 2), QTime(9, 5)), 1536};
    TTextFacts text{100, 4, 1, 1};
    TMatchFacts m{4, 3, 1, 0, 1, 0};
    const QStringList expected{"Filename: a.yml",
                               "Path: /m/a.yml",
                               "Date created: unknown",
                               "Date last modified: 2024-01-02 @ 09:05 am",
                               "File size: 1.5 KB",
                               "Characters: 100",
                               "Lines: 4",
                               "Blank lines: 1 (25%)",
                               "---",
                               "Match count: 4",
                               "Flow-style (single-line) matches: 1",
                               "Matches with plain triggers: 3 (75%)",
                               "Matches with regex triggers: 1 (25%)",
                               "Matches with multi triggers: 0 (0%)",
                               "Form count: 1",
                               "Script count: 0",
                               "---"};
    QCOMPARE(ReportLines(file, text, m), expected);
  }
};

QTEST_MAIN(TestFileInfoReport)
#include "tst_fileinforeport.moc"
