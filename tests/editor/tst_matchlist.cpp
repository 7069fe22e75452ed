// The match list of the List page: the texts by file and by trigger over a fixture folder, the
// edge cases of the options and the imports, the error entries of files that do not load, and the
// List button of the real main window offscreen.
#include "EditorTestEnv.h"

#include "Dialogs.h"
#include "MatchList.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fError.h"

#include <QCheckBox>
#include <QStatusBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>

using Dialogs::Answer;
using Dialogs::DialogScript;

// Registering the enum as a metatype lets the edgeCases table hold it in a column and read it back
// with QFETCH; without this, addColumn<TMatchListOutcome> would not compile.
Q_DECLARE_METATYPE(TMatchListOutcome)

namespace {

// Every expected text is joined with CR LF, both the list text of a run and the error viewer's
// text, so a bare LF anywhere makes a comparison fail.
const QString kCrLf = QStringLiteral("\r\n");

// MS_FIXTURES_DIR is pasted onto the literal at compile time, so Fixture("basic") yields that
// folder followed by "/matchlist/basic", with no check that the path exists.
QString Fixture(const QString &name) { return QStringLiteral(MS_FIXTURES_DIR "/matchlist/") + name; }

// The error viewer's text for (path, message) pairs: every entry followed by CR LF.
QString ErrorText(const QStringList &pairs) {
  // The loop reads the list two items at a time, so an odd last item is ignored and an empty list
  // gives an empty string, which is what a run with no parser errors must report.
  QString text;
  // Each pair becomes five lines plus a closing CR LF; e.g. {"/w/bad.yml", "(2:1) msg"} gives the
  // header line, "/w/bad.yml", the second header line, "(2:1) msg" and "---", each ended by CR LF.
  for (int i = 0; i + 1 < pairs.size(); i += 2)
    text += QStringList{QStringLiteral("YAML parser error on loading file:"), pairs[i],
                        QStringLiteral("Error message with line and column number:"), pairs[i + 1], QStringLiteral("---")}
                .join(kCrLf) +
            kCrLf;
  return text;
}

// The list is taken by value, so the caller's expected lines stay untouched, and every occurrence
// in every line is replaced; nested calls replace one placeholder after the other.
QStringList Replaced(QStringList lines, const QString &placeholder, const QString &value) {
  for (QString &line : lines)
    line.replace(placeholder, value);
  return lines;
}

// Options as letters: i imports, s standard, m multi, r regex, f by file; after a colon the label
// option W (with), O (without) or A (all).
TMatchListOptions Options(const QString &code) {
  // section splits at the first colon: "ismrf:A" gives the kinds "ismrf" and the labels "A"; a
  // code without a colon leaves the labels empty, which falls through to All.
  const QString kinds = code.section(QLatin1Char(':'), 0, 0);
  const QString labels = code.section(QLatin1Char(':'), 1, 1);
  TMatchListOptions o;
  // Each letter only switches its option on, so the order of the letters does not matter and a
  // letter not listed here is ignored; "if" sets Imports and ByFile but no kind of trigger.
  o.Imports = kinds.contains(QLatin1Char('i'));
  o.Standard = kinds.contains(QLatin1Char('s'));
  o.Multi = kinds.contains(QLatin1Char('m'));
  o.Regex = kinds.contains(QLatin1Char('r'));
  o.ByFile = kinds.contains(QLatin1Char('f'));
  // Any label letter other than W or O, including none at all, means All.
  o.Labels = labels == QLatin1String("W")   ? TMatchListLabels::With
             : labels == QLatin1String("O") ? TMatchListLabels::Without
                                            : TMatchListLabels::All;
  return o;
}

// Writes name, content, name, content ... under root (folders made as needed).
void WriteFiles(const QString &root, const QStringList &files) {
  // Names may climb out of root: "../out/c.yml" written under ".../act" lands in ".../out/c.yml",
  // and mkpath of the file's absolute folder creates that folder beside root.
  for (int i = 0; i + 1 < files.size(); i += 2) {
    const QString path = root + QLatin1Char('/') + files[i];
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Contents are written as UTF-8 bytes exactly as given, so YAML escapes must already be in
    // their final form in the C++ literal.
    EditorTestEnv::writeFile(path, files[i + 1].toUtf8());
  }
}

// The parser's message for the broken fixture file (a quote left open runs into the next line).
const QString kBrokenMessage = QStringLiteral("(5:15) did not find expected key (while parsing a block mapping)");

}  // namespace

// The widgetless tests call BuildMatchList and its helpers straight away; the others drive a real
// main window offscreen through its List button and read its reports from the shared error viewer.
class TestMatchList : public QObject {
  Q_OBJECT
  TfError *FViewer = nullptr;
  // Holds the environment of the running test function only; ListPageOn replaces it and cleanup
  // drops it, so no work folder or ini file outlives its test.
  std::unique_ptr<EditorTestEnv> FEnv;

  // A shown main window on a fresh work folder holding files (name, text, ...), on the List page
  // with the boxes set, and a viewer holding an earlier run's text.
  std::unique_ptr<TfMain> ListPageOn(const QStringList &files, const QString &options) {
    // Making a new environment destroys the one before it, if there was one, so each call starts
    // from an empty work folder.
    FEnv = std::make_unique<EditorTestEnv>();
    FEnv->writeIni();
    WriteFiles(FEnv->work(), files);
    auto w = FEnv->window();
    w->show();
    // Returns null rather than failing when the window is not exposed or did not open on the work
    // folder; every caller checks the pointer with QVERIFY before using it.
    if (!QTest::qWaitForWindowExposed(w.get()) || w->ActiveFlr != FEnv->work())
      return nullptr;
    // The List page must be current so that the boxes and the List button act as they would for a
    // user.
    w->PgCtrlFile->setCurrentWidget(w->TabList);
    SetBoxes(w.get(), options);
    // Seeding the viewer with a known text and status lets CheckErrorPane tell whether a run wrote
    // into it: a clean run must leave these two strings in place.
    FViewer->SetErrorText(QStringLiteral("earlier text"));
    FViewer->SetStatusMsg(QStringLiteral("earlier status"));
    return w;
  }
  // No errors: the pane stays hidden and the viewer keeps the earlier text; else the entries.
  void CheckErrorPane(TfMain *w, const QStringList &errors, const QString &status) {
    // An empty list of errors means the run must neither show the pane nor touch the viewer;
    // otherwise the pane must be shown and hold exactly the given entries.
    if (errors.isEmpty()) {
      QVERIFY(!w->TBError->isVisible());
      QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier text"));
      QCOMPARE(FViewer->StatusMsg(), QStringLiteral("earlier status"));
    } else {
      QVERIFY(w->TBError->isVisible());
      // %F is replaced by the window's active folder, because the work folder's path is known only
      // at run time.
      QCOMPARE(FViewer->ErrorText(), ErrorText(Replaced(errors, QStringLiteral("%F"), w->ActiveFlr)));
      QCOMPARE(FViewer->StatusMsg(), status);
    }
  }

  // Uses the same letter code as Options, so a test row's option string sets the boxes exactly as
  // BuildMatchList would receive them; exactly one label radio ends up checked.
  void SetBoxes(TfMain *w, const QString &code) {
    const TMatchListOptions o = Options(code);
    w->ChkListImp->setChecked(o.Imports);
    w->ChkListStd->setChecked(o.Standard);
    w->ChkListMulti->setChecked(o.Multi);
    w->ChkListRegex->setChecked(o.Regex);
    w->ChkListFile->setChecked(o.ByFile);
    (o.Labels == TMatchListLabels::With  ? w->RadLblWith
     : o.Labels == TMatchListLabels::Without ? w->RadLblWo
                                             : w->RadLblAll)
        ->setChecked(true);
  }

private slots:
  // The viewer is made once for all tests; the check that fError equals it ensures the window's
  // reports reach the object these tests read.
  void initTestCase() {
    FViewer = new TfError(TErrorViewerProgram::Matchsmith);
    QCOMPARE(fError, FViewer);
  }
  // The viewer is deleted only after the last test, so every row shares it; each row reseeds its
  // text through ListPageOn.
  void cleanupTestCase() { delete FViewer; }
  // Runs after every test function, and after every data row, so each row gets a fresh work
  // folder.
  void cleanup() { FEnv.reset(); }

  // ---------------------------------------------------------------------------------------------
  // Without widgets

  // Two match files, a file both import from outside the folder, and a broken file (reported once,
  // with or without imports; its header goes since nothing of it is listed).
  void fixtureFolder_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("files");
    // The by-file prefix of a regex has one space after the equals sign, while the sorted list
    // pads it to three; trigger, multi and label prefixes are the same in both layouts.
    const QStringList a{"Trigger  = :hello", " Replace = Hello world",
                        "Trigger  = :sig", " Replace = Best regards", "   Label = Signature",
                        "Regex    = :x(?P<n>\\d)", " Replace = Digit {{n}}",
                        "Multi    = [:ty, :thx]", " Replace = Thank you", "   Label = Thanks"};
    // The same replacement under two kinds of trigger gives two entries, and ":Addr" with a
    // capital letter tests where the sorted order puts it.
    const QStringList b{"Trigger  = :both", " Replace = Two kinds",
                        "Regex    = :bo+th", " Replace = Two kinds",
                        "Trigger  = :Addr", " Replace = Main Street 1"};
    // The imported file lies outside the fixture folder and is named by both a.yml and b.yml, yet
    // it appears once and counts once.
    const QStringList common{"Trigger  = :cm", " Replace = From common", "   Label = Common"};
    // With imports: a gives 4 entries, b 3 and common 1, so 8 entries; the files are a, b, broken
    // and common, so 4, because the broken file is counted though it gets no header.
    QTest::newRow("by file with imports")
        << "ismrf:A"
        << (QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---"} + a +
            QStringList{"---", "Match file: ", "b.yml", "---"} + b +
            QStringList{"---", "Imported match file: ", "%I", "---"} + common +
            QStringList{"---", "Match count: 8; YML file count: 4", "---"})
        << 8 << 4;
    // Without imports the common file drops out: 4 + 3 = 7 entries over a, b and broken, so 3
    // files.
    QTest::newRow("by file without imports")
        << "smrf:A"
        << (QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---"} + a +
            QStringList{"---", "Match file: ", "b.yml", "---"} + b +
            QStringList{"---", "Match count: 7; YML file count: 3", "---"})
        << 7 << 3;
    // The expected order puts Multi lines before Regex lines before Trigger lines, and sorts by
    // value within each group: ":bo+th" before ":x(", ":Addr" before ":both".
    const QStringList sortedHead{"Match list sorted by trigger for folder: ", "%F", "---",
                                 "Multi    = [:ty, :thx]", " Replace = Thank you", "   Label = Thanks",
                                 "Regex    =   :bo+th", " Replace = Two kinds",
                                 "Regex    =   :x(?P<n>\\d)", " Replace = Digit {{n}}",
                                 "Trigger  = :Addr", " Replace = Main Street 1",
                                 "Trigger  = :both", " Replace = Two kinds"};
    // The imported ":cm" falls between ":both" and ":hello", so the sorted list is built as head
    // plus common plus tail; without imports head and tail simply join.
    const QStringList sortedTail{"Trigger  = :hello", " Replace = Hello world",
                                 "Trigger  = :sig", " Replace = Best regards", "   Label = Signature"};
    // The footer of a sorted list uses a colon between the two counts, while the by-file footer
    // uses a semicolon.
    QTest::newRow("by trigger with imports")
        << "ismr:A"
        << (sortedHead + common + sortedTail + QStringList{"---", "Match count: 8: YML file count: 4", "---"}) << 8 << 4;
    QTest::newRow("by trigger without imports")
        << "smr:A" << (sortedHead + sortedTail + QStringList{"---", "Match count: 7: YML file count: 3", "---"}) << 7
        << 3;
  }
  // Works on the checked-in fixture folder with no window, so only BuildMatchList's result is
  // compared.
  void fixtureFolder() {
    QFETCH(QString, options);
    QFETCH(QStringList, lines);
    QFETCH(int, entries);
    QFETCH(int, files);
    const QString folder = Fixture(QStringLiteral("basic"));
    // cleanPath removes the ".." and "." parts that Fixture may leave, because the list shows the
    // imported file's path in its cleaned form.
    const QString imported = QDir::cleanPath(Fixture(QStringLiteral("outside/common.yml")));
    const TMatchList list = BuildMatchList(folder, Options(options));
    QCOMPARE(list.Outcome, TMatchListOutcome::Listed);
    // %F is replaced before %I; the two placeholders never overlap, so the order only matters if
    // one value contained the other.
    QCOMPARE(list.Text, Replaced(Replaced(lines, QStringLiteral("%F"), folder), QStringLiteral("%I"), imported).join(kCrLf));
    QCOMPARE(list.EntryCount, entries);
    QCOMPARE(list.FileCount, files);
    // In all four rows the broken file yields one identical entry, whether or not imports are
    // followed.
    QCOMPARE(list.Errors.Text(), ErrorText({folder + QStringLiteral("/broken.yml"), kBrokenMessage}));
    QCOMPARE(list.Errors.Status(), QStringLiteral("YAML parser error on loading file"));
  }

  // Small folders written for each case: the active folder "act" and a folder "out" beside it.
  // The process's current folder is a decoy holding files of the same relative names: reading
  // from there (or changing it) shows in the text and the final check.
  void edgeCases_data() {
    // Names are relative to the active folder and may leave it with "../".
    QTest::addColumn<QStringList>("files");  // name (under act), content, ...
    QTest::addColumn<QString>("options");
    QTest::addColumn<TMatchListOutcome>("outcome");
    QTest::addColumn<QStringList>("lines");  // the whole text, %F the active folder, %R their parent
    QTest::addColumn<QStringList>("errors"); // path, message, ...
    // Short aliases keep the rows readable; the third outcome appears only once and is written out
    // in full.
    const auto listed = TMatchListOutcome::Listed;
    const auto nothing = TMatchListOutcome::NothingFound;

    // One match with both trigger and regex becomes two entries sharing one replacement; sorted,
    // the Regex line comes first, and the count is 2 entries over 1 file.
    QTest::newRow("trigger and regex in one match give two entries")
        << QStringList{"a.yml", "matches:\n  - trigger: \":t\"\n    regex: \":r\\\\d\"\n    replace: \"R\"\n"}
        << "smr:A" << listed
        << QStringList{"Match list sorted by trigger for folder: ", "%F", "---", "Regex    =   :r\\d", " Replace = R",
                       "Trigger  = :t", " Replace = R", "---", "Match count: 2: YML file count: 1", "---"}
        << QStringList();
    // The "triggers" key becomes a Multi line, with its list written back in brackets.
    QTest::newRow("multi trigger value")
        << QStringList{"a.yml", "matches:\n  - triggers: [a, b]\n    replace: x\n"} << "smrf:A" << listed
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Multi    = [a, b]", " Replace = x", "---", "Match count: 1; YML file count: 1", "---"}
        << QStringList();
    // With only r checked, the trigger and the triggers of the same match are dropped, leaving 1
    // entry.
    QTest::newRow("kinds unchecked are left out")
        << QStringList{"a.yml", "matches:\n  - trigger: t\n    regex: r\n    triggers: [m]\n    replace: x\n"}
        << "r:A" << listed
        << QStringList{"Match list sorted by trigger for folder: ", "%F", "---", "Regex    =   r", " Replace = x", "---",
                       "Match count: 1: YML file count: 1", "---"}
        << QStringList();
    // W with no label anywhere leaves nothing, so the outcome is NothingFound with an empty text
    // and no errors.
    QTest::newRow("only with labels, none labelled")
        << QStringList{"a.yml", "matches:\n  - trigger: t\n    replace: x\n  - regex: r\n    replace: y\n"}
        << "ismrf:W" << nothing << QStringList() << QStringList();
    // W keeps only the labelled regex; the unlabelled trigger is not counted, giving 1 entry.
    QTest::newRow("only with labels")
        << QStringList{"a.yml", "matches:\n  - trigger: t\n    replace: x\n  - regex: r\n    replace: y\n    label: L\n"}
        << "smr:W" << listed
        << QStringList{"Match list sorted by trigger for folder: ", "%F", "---", "Regex    = r", " Replace = y",
                       "   Label = L", "---", "Match count: 1: YML file count: 1", "---"}
        << QStringList();
    // O is the reverse of W: only the unlabelled trigger stays.
    QTest::newRow("only without labels")
        << QStringList{"a.yml", "matches:\n  - trigger: t\n    replace: x\n  - regex: r\n    replace: y\n    label: L\n"}
        << "smrf:O" << listed
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Trigger  = t", " Replace = x", "---", "Match count: 1; YML file count: 1", "---"}
        << QStringList();
    // By file, a regex line keeps the one-space prefix rather than the three spaces of the sorted
    // layout.
    QTest::newRow("regex by file keeps the narrow prefix")
        << QStringList{"a.yml", "matches:\n  - regex: r\n    replace: y\n"} << "rf:A" << listed
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Regex    = r", " Replace = y", "---", "Match count: 1; YML file count: 1", "---"}
        << QStringList();
    // c is named once by a and twice by b, yet it is listed and counted once; the 3 files are a, b
    // and c, and b gets no header because it has no matches.
    QTest::newRow("same import named by two files is listed once")
        << QStringList{"a.yml", "imports: [../out/c.yml]\nmatches:\n  - trigger: a\n    replace: A\n",
                       "b.yml", "imports:\n  - ../out/c.yml\n  - ../out/c.yml\n",
                       "../out/c.yml", "matches:\n  - trigger: c\n    replace: C\n"}
        << "ismrf:A" << listed
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Trigger  = a", " Replace = A", "---", "Imported match file: ", "%R/out/c.yml", "---",
                       "Trigger  = c", " Replace = C", "---", "Match count: 2; YML file count: 3", "---"}
        << QStringList();
    // Shared by three spellings of the same import; a.yml holds only the import, so it gets no
    // header, and the 2 files are a and sub/x.
    const QStringList subList{"Match list sorted by YML file for folder: ", "%F", "---", "Imported match file: ",
                              "%F/sub/x.yml", "---", "Trigger  = x", " Replace = X", "---",
                              "Match count: 1; YML file count: 2", "---"};
    // In the C++ literal each "\\" is one backslash, so the YAML plain scalar is .\sub\x.yml, and
    // the import must still resolve to sub/x.yml under the active folder.
    QTest::newRow("dot backslash import")
        << QStringList{"a.yml", "imports:\n  - .\\sub\\x.yml\n", "sub/x.yml", "matches:\n  - trigger: x\n    replace: X\n"}
        << "ismrf:A" << listed << subList << QStringList();
    // Single quotes keep backslashes literal in YAML, so the stored import text holds doubled
    // backslashes, and it must resolve to the same file.
    QTest::newRow("doubled backslashes")
        << QStringList{"a.yml", "imports:\n  - '.\\\\sub\\\\x.yml'\n", "sub/x.yml",
                       "matches:\n  - trigger: x\n    replace: X\n"}
        << "ismrf:A" << listed << subList << QStringList();
    // A relative import with no leading dot resolves against the active folder, not the process's
    // current folder.
    QTest::newRow("relative import without dot")
        << QStringList{"a.yml", "imports:\n  - sub/x.yml\n", "sub/x.yml", "matches:\n  - trigger: x\n    replace: X\n"}
        << "ismrf:A" << listed << subList << QStringList();
    // Under "rf:A" only c.yml's regex is listed; the other four files, empty, comment-only or
    // holding only triggers, get no header but are still counted, giving 5 files.
    QTest::newRow("files without listed entries get no header")
        << QStringList{"a.yml", "matches: []\n", "b.yml", "matches:\n  - trigger: b\n    replace: B\n", "c.yml",
                       "matches:\n  - regex: c\n    replace: C\n", "d.yml", "matches:\n  - trigger: d\n    replace: D\n",
                       "e.yml", "# nothing\n"}
        << "rf:A" << listed
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "c.yml", "---",
                       "Regex    = c", " Replace = C", "---", "Match count: 1; YML file count: 5", "---"}
        << QStringList();
    // A file importing itself is listed twice, once as a match file and once as an imported one,
    // so 2 entries over 2 files.
    QTest::newRow("import of an active folder file is listed again")
        << QStringList{"a.yml", "imports: [./a.yml]\nmatches:\n  - trigger: a\n    replace: A\n"} << "ismrf:A" << listed
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Trigger  = a", " Replace = A", "---", "Imported match file: ", "%F/a.yml", "---",
                       "Trigger  = a", " Replace = A", "---", "Match count: 2; YML file count: 2", "---"}
        << QStringList();
    // The missing import still counts as a file (2 in all), but it is no parser error, so the
    // error list stays empty.
    QTest::newRow("missing import is no parser error")
        << QStringList{"a.yml", "imports: [./missing.yml]\nmatches:\n  - trigger: a\n    replace: A\n"} << "ismr:A"
        << listed
        << QStringList{"Match list sorted by trigger for folder: ", "%F", "---", "Trigger  = a", " Replace = A", "---",
                       "Match count: 1: YML file count: 2", "---"}
        << QStringList();
    // With no kind of trigger checked, nothing is read: the outcome is NoKindSelected and even
    // bad.yml yields no error entry.
    QTest::newRow("no kind checked reads nothing")
        << QStringList{"a.yml", "matches:\n  - trigger: a\n    replace: A\n", "bad.yml", "matches: [\n"} << "if:A"
        << TMatchListOutcome::NoKindSelected << QStringList() << QStringList();
    // Imports as a plain string, matches as a mapping, sequence items that are not mappings, and a
    // file whose top level is a sequence all give no entries; only b's third item counts.
    QTest::newRow("matches and imports that are no sequences give nothing")
        << QStringList{"a.yml", "imports: ./b.yml\nmatches:\n  trigger: a\n", "b.yml",
                       "matches:\n  - just text\n  - [a, b]\n  - trigger: b\n    replace: B\n", "c.yml", "- trigger: c\n"}
        << "ismr:A" << listed
        << QStringList{"Match list sorted by trigger for folder: ", "%F", "---", "Trigger  = b", " Replace = B", "---",
                       "Match count: 1: YML file count: 3", "---"}
        << QStringList();
    // With imports followed, the broken file in the folder still has exactly one entry, and it
    // counts among the 2 files.
    QTest::newRow("broken file with imports is reported once")
        << QStringList{"a.yml", "matches:\n  - trigger: a\n    replace: A\n", "bad.yml", "matches: [\n"} << "ismrf:A"
        << listed
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Trigger  = a", " Replace = A", "---", "Match count: 1; YML file count: 2", "---"}
        << QStringList{"%F/bad.yml", "(2:1) did not find expected node content (while parsing a flow node)"};
    // bad.yml is both in the folder and imported by a.yml: it is counted twice in the 3 files, yet
    // it is reported once.
    QTest::newRow("a broken file imported as well is reported once")
        << QStringList{"a.yml", "imports: [./bad.yml]\nmatches:\n  - trigger: a\n    replace: A\n", "bad.yml",
                       "matches: [\n"}
        << "ismr:A" << listed
        << QStringList{"Match list sorted by trigger for folder: ", "%F", "---", "Trigger  = a", " Replace = A", "---",
                       "Match count: 1: YML file count: 3", "---"}
        << QStringList{"%F/bad.yml", "(2:1) did not find expected node content (while parsing a flow node)"};
    // When every file fails, the outcome is NothingFound with an empty text, and the entries
    // follow the file names in order.
    QTest::newRow("only parse failures")
        << QStringList{"bad.yml", "matches: [\n", "bad2.yml", "a: 'b\n"} << "ismrf:A" << nothing << QStringList()
        << QStringList{"%F/bad.yml", "(2:1) did not find expected node content (while parsing a flow node)",
                       "%F/bad2.yml", "(2:1) found unexpected end of stream (while scanning a quoted scalar)"};
  }
  void edgeCases() {
    QFETCH(QStringList, files);
    QFETCH(QString, options);
    QFETCH(TMatchListOutcome, outcome);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, errors);
    // The temporary folder and everything under it, decoy included, is removed when the test
    // returns.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("act"));
    QVERIFY(QDir().mkpath(folder));
    WriteFiles(folder, files);
    // A decoy current folder with files of the names the imports use.
    const QString decoy = root.filePath(QStringLiteral("decoy/act"));
    WriteFiles(decoy, {"sub/x.yml", "matches:\n  - trigger: decoy\n    replace: D\n", "a.yml",
                       "matches:\n  - trigger: decoy\n    replace: D\n", "../out/c.yml",
                       "matches:\n  - trigger: decoy\n    replace: D\n"});
    // The current folder is restored before any comparison, so a failing row does not leave later
    // tests running in the decoy.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(decoy));
    // Read back after setting, so that it is compared in the same form QDir reports it, not as the
    // string that was passed in.
    const QString current = QDir::currentPath();
    const TMatchList list = BuildMatchList(folder, Options(options));
    const QString after = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd));
    QCOMPARE(after, current);

    QCOMPARE(list.Outcome, outcome);
    // %F is replaced before %R; %R is root's path, the parent of the active folder, used for
    // imports that leave it.
    QCOMPARE(list.Text, Replaced(Replaced(lines, QStringLiteral("%F"), folder), QStringLiteral("%R"), root.path()).join(kCrLf));
    QCOMPARE(list.Errors.Text(), ErrorText(Replaced(errors, QStringLiteral("%F"), folder)));
    // A run that lists nothing must report zero entries, whatever it counted as files.
    if (outcome != TMatchListOutcome::Listed)
      QCOMPARE(list.EntryCount, 0);
  }

  // The folder used below need not exist: MatchListImportPath is checked purely as text.
  void importPath_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");  // %F: the active folder
    QTest::newRow("dot backslash") << ".\\sub\\x.yml" << "%F/sub/x.yml";
    QTest::newRow("doubled backslashes") << ".\\\\sub\\\\x.yml" << "%F/sub/x.yml";
    // ".." is collapsed against the folder: "/data/act" with "..\out\c.yml" gives
    // "/data/out/c.yml".
    QTest::newRow("parent") << "..\\out\\c.yml" << "/data/out/c.yml";
    QTest::newRow("dot slash") << "./a.yml" << "%F/a.yml";
    // A name that merely starts with a dot is not taken for "./"; it is kept as a hidden file
    // under the folder.
    QTest::newRow("hidden file") << ".a.yml" << "%F/.a.yml";
    QTest::newRow("relative without dot") << "sub/x.yml" << "%F/sub/x.yml";
    QTest::newRow("absolute kept") << "/elsewhere/m.yml" << "/elsewhere/m.yml";
    // An empty import text must give an empty path, not the folder itself.
    QTest::newRow("empty") << "" << "";
  }
  void importPath() {
    QFETCH(QString, text);
    QFETCH(QString, path);
    const QString folder = QStringLiteral("/data/act");
    // The copy lets replace work on the expected value without changing the fetched row data.
    QCOMPARE(MatchListImportPath(folder, text), QString(path).replace(QStringLiteral("%F"), folder));
  }

  // Zero failures leave the third line off; one failure takes the singular wording and more take
  // the plural.
  void nothingFoundText_data() {
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "Using the currently selected options\r\nno matches found in the active folder";
    QTest::newRow("one") << 1
                         << "Using the currently selected options\r\nno matches found in the active folder\r\n"
                            "1 file could not be loaded because of a YAML parser error";
    QTest::newRow("two") << 2
                         << "Using the currently selected options\r\nno matches found in the active folder\r\n"
                            "2 files could not be loaded because of YAML parser errors";
  }
  void nothingFoundText() {
    QFETCH(int, failed);
    QFETCH(QString, text);
    QCOMPARE(MatchListNothingFoundText(failed), text);
  }

  // ---------------------------------------------------------------------------------------------
  // The List button of the main window

  // A run that opens a tab; the error pane was shown before and must end as the run says.
  void listButton_data() {
    // Each row gives the files, the option code, the expected tab text, the error entries and the
    // status the viewer must end with.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("lines");   // the tab's text, %F the active folder
    QTest::addColumn<QStringList>("errors");  // path, message, ... (empty: the pane stays hidden)
    QTest::addColumn<QString>("status");
    QTest::newRow("clean run hides the pane")
        << QStringList{"a.yml", "matches:\n  - trigger: a\n    replace: A\n    label: L\n", "b.yml",
                       "matches:\n  - triggers: [x, y]\n    replace: B\n"}
        << "ismr:A"
        << QStringList{"Match list sorted by trigger for folder: ", "%F", "---", "Multi    = [x, y]", " Replace = B",
                       "Trigger  = a", " Replace = A", "   Label = L", "---", "Match count: 2: YML file count: 2", "---"}
        << QStringList() << QString();
    QTest::newRow("one broken file")
        << QStringList{"a.yml", "matches:\n  - trigger: a\n    replace: A\n", "bad.yml", "matches: [\n"} << "ismrf:A"
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Trigger  = a", " Replace = A", "---", "Match count: 1; YML file count: 2", "---"}
        << QStringList{"%F/bad.yml", "(2:1) did not find expected node content (while parsing a flow node)"}
        << "YAML parser error on loading file";
    QTest::newRow("two broken files")
        << QStringList{"a.yml", "matches:\n  - trigger: a\n    replace: A\n", "bad1.yml", "matches: [\n", "bad2.yml",
                       "a: 'b\n"}
        << "ismrf:A"
        << QStringList{"Match list sorted by YML file for folder: ", "%F", "---", "Match file: ", "a.yml", "---",
                       "Trigger  = a", " Replace = A", "---", "Match count: 1; YML file count: 3", "---"}
        << QStringList{"%F/bad1.yml", "(2:1) did not find expected node content (while parsing a flow node)",
                       "%F/bad2.yml", "(2:1) found unexpected end of stream (while scanning a quoted scalar)"}
        << "YAML parser errors encountered on loading 2 files";
  }
  void listButton() {
    QFETCH(QStringList, files);
    QFETCH(QString, options);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, errors);
    QFETCH(QString, status);
    // The script stands in for the program's dialogs and records each question asked; here none
    // may be asked.
    DialogScript script;
    auto w = ListPageOn(files, options);
    QVERIFY(w);
    // The pane is shown before the click, so a clean run has to hide it rather than merely leave
    // it hidden.
    w->ShowErrorPane();
    QVERIFY(w->TBError->isVisible());
    const int tabs = w->FrameCount();
    // The process's current folder must come through the run unchanged.
    const QString cwd = QDir::currentPath();

    QTest::mouseClick(w->BtnList, Qt::LeftButton);

    QCOMPARE(QDir::currentPath(), cwd);
    QVERIFY(script.questions().isEmpty());
    // A run that lists something opens exactly one new tab, which becomes the active frame.
    QCOMPARE(w->FrameCount(), tabs + 1);
    TfEdit *frame = w->AFrame();
    QVERIFY(frame);
    // The tab is unnamed, so saving it asks for a name instead of writing over a match file.
    QVERIFY(frame->FileName().isEmpty());
    QCOMPARE(frame->Memo1->text(), Replaced(lines, QStringLiteral("%F"), w->ActiveFlr).join(kCrLf));
    // The caret must sit at the very start of the list.
    QCOMPARE(frame->Memo1->caretLine(), 0);
    QCOMPARE(frame->Memo1->caretColumn(), 0);
    CheckErrorPane(w.get(), errors, status);
  }

  // An import naming a file that is not there, and one naming what cannot be read (a folder),
  // are said to be so, each in its own message; neither is called a parser error.
  void listButtonFilesNotThereOrNotRead_data() {
    QTest::addColumn<QString>("matches");  // the active folder file's matches
    QTest::addColumn<QString>("last");     // caption of the last message
    QTest::newRow("a list") << "matches:\n  - trigger: a\n    replace: A\n" << QString();
    QTest::newRow("nothing found") << "matches: []\n" << "No matches found";
  }
  void listButtonFilesNotThereOrNotRead() {
    QFETCH(QString, matches);
    QFETCH(QString, last);
    DialogScript script;
    // a.yml imports a missing file, a folder disguised as a .yml file, and the broken file, so
    // three kinds of failure arise in one run.
    auto w = ListPageOn({"a.yml", "imports: [./missing.yml, ./folder.yml, ./bad.yml]\n" + matches, "bad.yml",
                         "matches: [\n"},
                        "ismrf:A");
    QVERIFY(w);
    // The folder is made after the window opens, so that the run meets it while reading imports.
    QVERIFY(QDir(w->ActiveFlr).mkdir(QStringLiteral("folder.yml")));
    // Two OK answers are queued for the two messages; the third is queued only when the run also
    // ends in the nothing-found message.
    script.answer(Answer::OK).answer(Answer::OK);
    if (!last.isEmpty())
      script.answer(Answer::OK);

    QTest::mouseClick(w->BtnList, Qt::LeftButton);

    const QString folder = w->ActiveFlr;
    QStringList captions;
    for (const Dialogs::Question &q : script.questions())
      captions << q.caption;
    QStringList expected{"Imported file not found", "File not read"};
    if (!last.isEmpty())
      expected << last;
    QCOMPARE(captions, expected);
    const Dialogs::Question missing = script.questions().at(0);
    QCOMPARE(missing.kind, Dialogs::Kind::Warning);
    // The missing file's path is shown with native separators, unlike the other paths here.
    QCOMPARE(missing.text, "Imported file not found:\r\n" + QDir::toNativeSeparators(folder + "/missing.yml"));
    const Dialogs::Question unread = script.questions().at(1);
    QCOMPARE(unread.kind, Dialogs::Kind::Error);
    // Only the start is compared, because the rest is the system's reason for failing to open;
    // QVERIFY2 prints the whole text on failure.
    QVERIFY2(unread.text.startsWith("This file could not be read:\r\nCannot open file \"" + folder + "/folder.yml\": "),
             qPrintable(unread.text));
    if (!last.isEmpty())
      QCOMPARE(script.questions().at(2).text,
               QStringLiteral("Using the currently selected options\r\nno matches found in the active folder\r\n"
                              "1 file could not be loaded because of a YAML parser error"));
    // The parser error pane holds the broken file alone.
    CheckErrorPane(w.get(), {"%F/bad.yml", "(2:1) did not find expected node content (while parsing a flow node)"},
                   "YAML parser error on loading file");
    // No dialog may have appeared beyond those the script expected.
    QVERIFY(script.unexpected().isEmpty());
  }

  // The error pane of a List run keeps its own entries and leaves when none is left: its files
  // saved so that they load, or another active folder; a dialog that fills the viewer meanwhile
  // does not change what its box drops down.
  void errorPaneLeaves_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("left");  // the entries still shown (path, message, ...)
    QTest::addColumn<QString>("status");
    const QStringList both{"%F/bad1.yml", "(2:1) did not find expected node content (while parsing a flow node)",
                           "%F/bad2.yml", "(3:1) found unexpected end of stream (while scanning a quoted scalar)"};
    QTest::newRow("both files fixed") << "fix bad1 bad2" << QStringList() << QString();
    QTest::newRow("one file fixed") << "fix bad1" << both.mid(2) << "YAML parser error on loading file";
    QTest::newRow("saved still broken") << "save bad1" << both << "YAML parser errors encountered on loading 2 files";
    QTest::newRow("another folder") << "folder" << QStringList() << QString();
    QTest::newRow("a dialog filled the viewer") << "dialog" << both
                                                << "YAML parser errors encountered on loading 2 files";
  }
  void errorPaneLeaves() {
    QFETCH(QString, step);
    QFETCH(QStringList, left);
    QFETCH(QString, status);
    DialogScript script;
    auto w = ListPageOn({"a.yml", "matches:\n  - trigger: a\n    replace: A\n", "bad1.yml", "matches: [\n",
                         "bad2.yml", "matches:\n  - trigger: \"a\n"},
                        "ismrf:A");
    QVERIFY(w);
    // The first run shows the pane with both entries; each step below must then leave it as the
    // row says.
    QTest::mouseClick(w->BtnList, Qt::LeftButton);
    QVERIFY(w->TBError->isVisible());
    const QString folder = w->ActiveFlr;
    // The first word is the step; for fix and save the remaining words are the file names to open
    // and save.
    const QStringList words = step.split(QLatin1Char(' '));
    if (words.first() == QLatin1String("fix") || words.first() == QLatin1String("save")) {
      for (const QString &name : words.mid(1)) {
        QVERIFY(w->OpenFile(folder + QLatin1Char('/') + name + QStringLiteral(".yml")));
        TfEdit *frame = w->AFrame();
        // fix writes a loadable file, while save writes text that still fails to parse, so its
        // entry must stay.
        frame->Memo1->setText(words.first() == QLatin1String("fix") ? QStringLiteral("matches: []\n")
                                                                    : QStringLiteral("matches: [\n\n"));
        QVERIFY(w->SaveFrame(frame, false));
      }
    } else if (step == QLatin1String("folder")) {
      // Choosing another active folder must drop the pane, whatever its entries.
      const QString other = FEnv->path(QStringLiteral("other"));
      QVERIFY(QDir().mkpath(other));
      // The script answers the folder chooser with the new folder.
      script.path(other);
      w->miFlrSelClick();
      QCOMPARE(w->ActiveFlr, other);
    } else if (step == QLatin1String("dialog")) {
      // another operation's report (here none) replaces the viewer's text
      FViewer->SetErrorText(QString());
      FViewer->SetStatusMsg(QStringLiteral("another status"));
    }
    // An emptied pane must be hidden, so nothing remains to drop down.
    if (left.isEmpty()) {
      QVERIFY(!w->TBError->isVisible());
      return;
    }
    QVERIFY(w->TBError->isVisible());
    // Dropping the pane down shows the viewer with the List run's remaining entries and status,
    // not the viewer's current content.
    QTest::mouseClick(w->PopError, Qt::LeftButton);
    QVERIFY(FViewer->isVisible());
    QCOMPARE(FViewer->ErrorText(), ErrorText(Replaced(left, QStringLiteral("%F"), folder)));
    QCOMPARE(FViewer->StatusBar->currentMessage(), status);
    // Hidden again so that the next row starts with a closed viewer.
    FViewer->hide();
  }

  // Runs that end in a message and open no tab.
  void listButtonMessage_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("errors");  // path, message, ... (empty: the pane stays hidden)
    QTest::addColumn<QString>("status");
    // Includes a broken file, yet with no kind checked nothing is read, so no error entry may
    // appear.
    const QStringList files{"a.yml", "matches:\n  - trigger: a\n    replace: A\n", "bad.yml", "matches: [\n"};
    QTest::newRow("no kind checked") << files << "if:A"
                                     << "No triggers included"
                                     << "Select at least one type of trigger" << QStringList() << QString();
    // W with no labelled match gives the plain two-line nothing-found text, and the pane stays
    // hidden.
    QTest::newRow("no labelled match")
        << QStringList{"a.yml", "matches:\n  - trigger: a\n    replace: A\n"} << "ismrf:W"
        << "No matches found"
        << "Using the currently selected options\r\nno matches found in the active folder" << QStringList() << QString();
    // Both broken files appear in the message's count and in the pane; a.yml's empty list
    // contributes nothing.
    QTest::newRow("only parse failures")
        << QStringList{"a.yml", "matches: []\n", "bad1.yml", "matches: [\n", "bad2.yml", "a: 'b\n"} << "ismrf:A"
        << "No matches found"
        << "Using the currently selected options\r\nno matches found in the active folder\r\n"
           "2 files could not be loaded because of YAML parser errors"
        << QStringList{"%F/bad1.yml", "(2:1) did not find expected node content (while parsing a flow node)",
                       "%F/bad2.yml", "(2:1) found unexpected end of stream (while scanning a quoted scalar)"}
        << "YAML parser errors encountered on loading 2 files";
  }
  void listButtonMessage() {
    QFETCH(QStringList, files);
    QFETCH(QString, options);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, errors);
    QFETCH(QString, status);
    DialogScript script;
    auto w = ListPageOn(files, options);
    QVERIFY(w);
    const int tabs = w->FrameCount();
    // One OK answer covers the one message each row expects.
    script.answer(Answer::OK);

    QTest::mouseClick(w->BtnList, Qt::LeftButton);

    // Exactly one dialog: an error box with only an OK button, and no tab opened.
    QCOMPARE(script.questions().size(), 1);
    const Dialogs::Question q = script.questions().first();
    QCOMPARE(q.caption, caption);
    QCOMPARE(q.text, text);
    QCOMPARE(q.kind, Dialogs::Kind::Error);
    QCOMPARE(q.buttons, Dialogs::Buttons::OK);
    QVERIFY(!q.unexpected);
    // A run that ends in a message must not open a tab.
    QCOMPARE(w->FrameCount(), tabs);
    CheckErrorPane(w.get(), errors, status);
  }
};

// Generates main, which creates the application object and runs each slot of TestMatchList,
// calling a test's _data function to build its rows first.
QTEST_MAIN(TestMatchList)
#include "tst_matchlist.moc"
