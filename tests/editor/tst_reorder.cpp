// The key re-orderer: exact results for small files, every match of the hub sample kept whole
// with its keys in the chosen order, and the dialog "Reorder keys" on the real main window.
#include "Dialogs.h"
#include "EditorTestEnv.h"
#include "ReOrder.h"
#include "SyntaxMemo.h"
#include "YamlNode.h"
#include "fEdit.h"
#include "fError.h"
#include "fReOrder.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace {
// Seven numbers, one per row of the dialog's list; the dialog test shows 2 is replace and 7 is
// force_mode, and this identity order puts label (1) ahead of replace (2) in the exactTexts rows.
const QList<int> kDefault{1, 2, 3, 4, 5, 6, 7};

// The fixture root is a compile-time string literal that is glued to the subfolder by literal
// concatenation, so the name is appended at run time only.
QString Fixture(const QString &name) { return QStringLiteral(MS_FIXTURES_DIR "/reorder/") + name; }

// tests/fixtures/reorder/several-documents.yml re-ordered in the default order.
const QString kSeveralReordered = QStringLiteral("matches:\n\n"
                                                "  - trigger: \":a\"\n"
                                                "    label: \"First\"\n"
                                                "    replace: \"one\"\n"
                                                "---\n"
                                                "imports:\n"
                                                "  - other.yml\n"
                                                "---\n"
                                                "matches:\n\n"
                                                "  - trigger: \":b\"\n"
                                                "    label: \"Second\"\n"
                                                "    replace: |\n"
                                                "      two\n"
                                                "        lines\n"
                                                "    word: true\n"
                                                "...\n");

// The exact header the re-orderer writes before its text, with the file name on the second line
// and a document start marker last; every comparison in this suite depends on this wording
// matching the re-orderer's character for character.
QString Head(const QString &file)
{
  return "# Top-level keys reordered for all matches in file:\n# " + file +
         "\n# After review of this copy update original file\n# PLEASE NOTE THE FOLLOWING:\n"
         "# Every section and document of the file is included\n# Layout of multi-line scalars may have changed\n# Comments preceded by # have been excluded\n---\n";
}

// Loads the bytes, re-orders them under the file name "F" and returns only what follows the
// header. A refused outcome or a missing header comes back as a message instead, so QCOMPARE in
// exactTexts shows the cause as the differing value.
QString Run(const QByteArray &yaml, const QList<int> &order = kDefault)
{
  auto doc = TYamlDocument::LoadFromBytes(yaml);
  const ReOrder::TResult r = ReOrder::ReOrderDocument(*doc, order, "F");
  if (r.Outcome != ReOrder::TOutcome::Done)
    return "outcome " + QString::number(int(r.Outcome));
  if (!r.Text.startsWith(Head("F")))
    return "no header: " + r.Text;
  return r.Text.mid(Head("F").size());
}

// A node as text; mappings with their keys in order of name when sorted.
QString Canon(const TYamlNode *n, bool sorted)
{
  // An absent node gives "~", which differs from "null" for a written plain null. A missing key on
  // one side therefore still shows up as a mismatch.
  if (!n)
    return "~";
  // A plain null is no text: "~" and "null" written in quotes would be.
  if (n->IsScalar() && n->ScalarStyle() == TYamlScalarStyle::Plain && n->Tag().isEmpty() &&
      QStringList{"", "~", "null", "Null", "NULL"}.contains(n->Text()))
    return "null";
  // Every other scalar is wrapped in single quotes whatever its style or tag, so a plain A and a
  // double-quoted "A" compare equal. That matters because the re-orderer re-quotes label and
  // replace values.
  if (n->IsScalar())
    return "'" + n->Text() + "'";
  QStringList parts;
  if (n->IsSequence()) {
    for (int i = 0; i < n->Count(); ++i)
      parts << Canon(n->Item(i), sorted);
    return "[" + parts.join(",") + "]";
  }
  // A mapping becomes key=value pairs. With sorted set, the pair strings are sorted, so {trigger:
  // a, label: l} and {label: l, trigger: a} both give {'label'='l','trigger'='a'}; without it, key
  // order counts.
  for (int i = 0; i < n->Count(); ++i)
    parts << Canon(n->Key(i), sorted) + "=" + Canon(n->ValueAt(i), sorted);
  if (sorted)
    parts.sort();
  return "{" + parts.join(",") + "}";
}

// The anchors of the nodes of a tree (aliases not counted), each as often as it is written.
void Anchors(const TYamlNode *n, QStringList &out)
{
  // Aliases are skipped, so an anchor shared by several aliases counts only where the anchor
  // itself is written, and a cycle through aliases is not followed.
  if (n->IsAlias())
    return;
  if (!n->Anchor().isEmpty())
    out << n->Anchor();
  // The loop runs only for sequences and mappings; for a scalar the condition fails before Count
  // is asked.
  for (int i = 0; (n->IsSequence() || n->IsMapping()) && i < n->Count(); ++i) {
    if (n->IsMapping()) {
      Anchors(n->Key(i), out);
      Anchors(n->ValueAt(i), out);
    } else {
      Anchors(n->Item(i), out);
    }
  }
}

// Key texts in document order; used for the root keys and for the keys of single matches.
QStringList KeysOf(const TYamlNode *m)
{
  QStringList keys;
  for (int i = 0; i < m->Count(); ++i)
    keys << m->Key(i)->Text();
  return keys;
}
}  // namespace

// One error viewer lives for the whole run; dialogErrors expects the reorder dialog's error
// entries and status message to appear in it.
class TestReOrder : public QObject {
  Q_OBJECT
  TfError *FViewer = nullptr;

private slots:
  void initTestCase() { FViewer = new TfError(TErrorViewerProgram::Matchsmith); }
  void cleanupTestCase() { delete FViewer; }

  // Each row gives input bytes, an order and the exact text expected after the header; common to
  // all rows, a blank line follows "matches:" and separates matches, and moved label and replace
  // values come out double-quoted.
  void exactTexts_data()
  {
    QTest::addColumn<QByteArray>("yaml");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QString>("expected");
    // word is not moved ahead: label and replace take the places after trigger, and word follows
    // them.
    QTest::newRow("block match, default order")
        << QByteArray("matches:\n  - trigger: \":a\"\n    word: true\n    replace: A\n    label: L\n") << kDefault
        << "matches:\n\n  - trigger: \":a\"\n    label: \"L\"\n    replace: \"A\"\n    word: true\n";
    // Order 2,1,... swaps the first two dialog rows, so replace is written above label.
    QTest::newRow("replace moved above label")
        << QByteArray("matches:\n  - trigger: \":a\"\n    word: true\n    replace: A\n    label: L\n")
        << QList<int>{2, 1, 3, 4, 5, 6, 7}
        << "matches:\n\n  - trigger: \":a\"\n    replace: \"A\"\n    label: \"L\"\n    word: true\n";
    // A flow mapping stays a flow mapping on its one line; only the order of its pairs changes.
    QTest::newRow("flow match: listed keys at its end")
        << QByteArray("matches:\n  - {trigger: \":a\", replace: \"A\", label: \"L\", word: true}\n") << kDefault
        << "matches:\n\n  - {trigger: \":a\", label: \"L\", replace: \"A\", word: true}\n";
    // vars and form end up after the listed keys, and a blank line still separates the two matches
    // even after the nested vars block.
    QTest::newRow("vars and form keep their place after the listed keys")
        << QByteArray("matches:\n"
                      "  - trigger: \":v\"\n    vars:\n      - name: d\n        type: date\n        params:\n"
                      "          format: \"%Y\"\n    replace: \"{{d}}\"\n    label: V\n"
                      "  - trigger: \":f\"\n    form: \"[[x]]\"\n    replace: \"{{form.x}}\"\n")
        << kDefault
        << "matches:\n\n  - trigger: \":v\"\n    label: \"V\"\n    replace: \"{{d}}\"\n    vars:\n      - name: d\n"
           "        type: date\n        params:\n          format: \"%Y\"\n\n"
           "  - trigger: \":f\"\n    replace: \"{{form.x}}\"\n    form: \"[[x]]\"\n";
    // search_terms keeps its flow or block style and stays after replace.
    QTest::newRow("search_terms in both styles")
        << QByteArray("matches:\n  - trigger: a\n    search_terms: [x, y]\n    replace: b\n"
                      "  - trigger: c\n    search_terms:\n      - z\n    replace: d\n")
        << kDefault
        << "matches:\n\n  - trigger: a\n    replace: \"b\"\n    search_terms: [x, y]\n\n"
           "  - trigger: c\n    replace: \"d\"\n    search_terms:\n      - z\n";
    // Non-ASCII text is written as itself; the single-quoted backslash value becomes
    // double-quoted, so its backslash is doubled (C:\\x41 in the YAML).
    QTest::newRow("non-ASCII label and a backslash text")
        << QByteArray("matches:\n  - trigger: \":ü\"\n    replace: 'C:\\x41'\n    label: \"Grüße 😀\"\n") << kDefault
        << "matches:\n\n  - trigger: \":ü\"\n    label: \"Grüße 😀\"\n    replace: \"C:\\\\x41\"\n";
    // The keep block's own trailing blank line serves as the separator, so no second blank line is
    // added before the next match; the text ends with a "..." document end marker.
    QTest::newRow("keep block ending a match gains no line")
        << QByteArray("matches:\n  - trigger: a\n    label: l\n    replace: |+\n      kept\n\n  - trigger: b\n    replace: c\n")
        << kDefault
        << "matches:\n\n  - trigger: a\n    label: \"l\"\n    replace: |+\n      kept\n\n  - trigger: b\n    replace: \"c\"\n...\n";
    // ~ and null stay plain nulls and are not turned into quoted strings.
    QTest::newRow("nulls stay nulls")
        << QByteArray("matches:\n  - trigger: a\n    replace: ~\n    label: null\n") << kDefault
        << "matches:\n\n  - trigger: a\n    label: null\n    replace: ~\n";
    // The alias in label now comes first, so the anchor moves to label's value and replace becomes
    // the alias.
    QTest::newRow("alias moved ahead of its anchor takes it over")
        << QByteArray("matches:\n  - trigger: a\n    replace: &r text\n    label: *r\n") << kDefault
        << "matches:\n\n  - trigger: a\n    label: &r \"text\"\n    replace: *r\n";
    QTest::newRow("literal block kept with its indentation and blank lines")
        << QByteArray("matches:\n  - trigger: a\n    replace: |\n      one\n\n        two\n    label: x\n") << kDefault
        << "matches:\n\n  - trigger: a\n    label: \"x\"\n    replace: |\n      one\n\n        two\n";
    QTest::newRow("first match led by a block triggers list")
        << QByteArray("matches:\n  - triggers:\n      - a\n      - b\n    replace: r\n    label: l\n"
                      "  - trigger: c\n    replace: d\n")
        << kDefault
        << "matches:\n\n  - triggers:\n      - a\n      - b\n    label: \"l\"\n    replace: \"r\"\n\n"
           "  - trigger: c\n    replace: \"d\"\n";
    // replace is listed but trigger is not in the seven, so vars (the first unlisted key) leads,
    // then the listed keys, then trigger, which is left plain.
    QTest::newRow("listed key first: the first other key leads")
        << QByteArray("matches:\n  - replace: r\n    vars: []\n    trigger: t\n") << kDefault
        << "matches:\n\n  - vars: []\n    replace: \"r\"\n    trigger: t\n";
    // A quoted value whose text contains "- trigger:" is kept as one value and does not start a
    // new match.
    QTest::newRow("a value that holds - trigger: is one value")
        << QByteArray("matches:\n  - trigger: a\n    replace: \"x\\n- trigger: b\"\n    label: l\n") << kDefault
        << "matches:\n\n  - trigger: a\n    label: \"l\"\n    replace: \"x\\n- trigger: b\"\n";
    // Without any listed key the match keeps its keys; only the blank line after "matches:" is
    // added.
    QTest::newRow("match without listed keys left as it is")
        << QByteArray("matches:\n  - trigger: a\n    force_clipboard: true\n") << kDefault
        << "matches:\n\n  - trigger: a\n    force_clipboard: true\n";
    // The blank lines are inserted even when the keys are quoted, including a quoted "matches"
    // key.
    QTest::newRow("quoted keys: an empty line before each match")
        << QByteArray("\"matches\":\n  - \"replace\": r\n    \"trigger\": t\n  - 'trigger': u\n    'label': l\n") << kDefault
        << "\"matches\":\n\n  - trigger: t\n    replace: \"r\"\n\n  - 'trigger': u\n    'label': \"l\"\n";
    // Root sections around matches are copied as they are; no blank line is added inside them.
    QTest::newRow("root sections before and after stay in place")
        << QByteArray("global_vars:\n  - name: g\n    type: echo\nmatches:\n  - trigger: a\n    replace: b\n"
                      "imports:\n  - x.yml\n")
        << kDefault
        << "global_vars:\n  - name: g\n    type: echo\nmatches:\n\n  - trigger: a\n    replace: \"b\"\nimports:\n"
           "  - x.yml\n";
  }
  // Besides the exact text, no string containing "reorder_" may be left anywhere in the output.
  void exactTexts()
  {
    QFETCH(QByteArray, yaml);
    QFETCH(QList<int>, order);
    QFETCH(QString, expected);
    const QString out = Run(yaml, order);
    QCOMPARE(out, expected);
    QVERIFY(!out.contains("reorder_"));
  }

  // Texts the layout rules cannot follow line by line (a quoted scalar over several lines, an
  // anchor on a key's line) still come out whole.
  void awkwardTexts_data()
  {
    // These inputs are checked only by content, not by exact text.
    QTest::addColumn<QByteArray>("yaml");
    // A single-quoted scalar folded over lines whose text holds "- trigger:".
    QTest::newRow("single-quoted over lines in vars")
        << QByteArray("matches:\n  - trigger: a\n    vars:\n      - name: v\n        type: echo\n        params:\n"
                      "          echo: 'one\n\n            - trigger: two'\n    replace: '{{v}}'\n");
    QTest::newRow("anchor and alias")
        << QByteArray("matches:\n  - trigger: a\n    vars: &v\n      - name: x\n        type: echo\n    replace: b\n"
                      "  - trigger: c\n    vars: *v\n    label: l\n");
    // A complex key whose key is a sequence.
    QTest::newRow("complex key") << QByteArray("matches:\n  - trigger: a\n    ? [k]\n    : v\n    label: l\n");
  }
  // Loaded twice: the re-orderer works on the document it is given (severalDocuments checks it is
  // untouched only after a refusal), so a separate copy is kept for comparison.
  void awkwardTexts()
  {
    QFETCH(QByteArray, yaml);
    auto before = TYamlDocument::LoadFromBytes(yaml);
    auto work = TYamlDocument::LoadFromBytes(yaml);
    const ReOrder::TResult r = ReOrder::ReOrderDocument(*work, kDefault, "F");
    QCOMPARE(r.Outcome, ReOrder::TOutcome::Done);
    auto after = TYamlDocument::LoadFromText(r.Text);
    // A sorted comparison ignores key order and scalar style, so only the content must match.
    QCOMPARE(Canon(after->Root(), true), Canon(before->Root(), true));
  }

  // Every value comes back as it was: block scalars that keep their trailing lines (also at the
  // end of a match), anchors and aliases (an alias moved ahead of its anchor), nulls, characters
  // beyond the basic plane written as themselves; each anchor is written once.
  void valuesKept_data()
  {
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("default order") << kDefault;
    QTest::newRow("replace first") << QList<int>{2, 1, 3, 4, 5, 6, 7};
  }
  // The test assumes values.yml holds at least five matches, with the items named by index below.
  void valuesKept()
  {
    QFETCH(QList<int>, order);
    auto before = TYamlDocument::LoadFromFile(Fixture("values.yml"));
    auto work = TYamlDocument::LoadFromFile(Fixture("values.yml"));
    const ReOrder::TResult r = ReOrder::ReOrderDocument(*work, order, "F");
    QCOMPARE(r.Outcome, ReOrder::TOutcome::Done);
    std::unique_ptr<TYamlDocument> after;
    // LoadFromText throws EYamlError when the output does not parse; the failure then shows the
    // parser message and the whole output.
    try {
      after = TYamlDocument::LoadFromText(r.Text);
    } catch (const EYamlError &e) {
      QFAIL(qPrintable(e.Message() + "\n" + r.Text));
    }
    const TYamlNode *ma = before->Root()->Value("matches"), *mb = after->Root()->Value("matches");
    QCOMPARE(mb->Count(), ma->Count());
    for (int i = 0; i < ma->Count(); ++i)
      QCOMPARE(Canon(mb->Item(i), true), Canon(ma->Item(i), true));
    // Item 1 holds a literal keep block and item 2 a folded keep block; their trailing newlines
    // must survive, also at the end of a match.
    QCOMPARE(mb->Item(1)->Value("replace")->Text(), QString("two kept\n\n"));
    QCOMPARE(mb->Item(2)->Value("replace")->Text(), QString("folded kept\n\n\n"));
    // Item 4's replace and label values are expected to stay plain rather than being re-quoted.
    QCOMPARE(mb->Item(4)->Value("replace")->ScalarStyle(), TYamlScalarStyle::Plain);
    QCOMPARE(mb->Item(4)->Value("label")->ScalarStyle(), TYamlScalarStyle::Plain);
    // In item 3 both label and replace are aliases, so the anchor must have been written earlier
    // in the output.
    QVERIFY(mb->Item(3)->Value("label")->IsAlias());
    QVERIFY(mb->Item(3)->Value("replace")->IsAlias());
    QStringList anchors;
    Anchors(after->Root(), anchors);
    // "addr" is the only anchor in the output, and it is written exactly once.
    QCOMPARE(anchors, QStringList{"addr"});
    // No \U escapes: characters beyond the basic plane must appear as UTF-8 text.
    QVERIFY2(!r.Text.contains("\\U"), qPrintable(r.Text));
    QVERIFY(r.Text.contains(QString::fromUtf8("\"Party 🎉\"")));
    QVERIFY(r.Text.contains(QString::fromUtf8("Wide 😀 label")));
  }

  void outcomes()
  {
    auto doc = TYamlDocument::LoadFromBytes("imports: [a.yml]\n");
    QCOMPARE(ReOrder::ReOrderDocument(*doc, kDefault, "F").Outcome, ReOrder::TOutcome::NoMatchesSection);
    doc = TYamlDocument::LoadFromBytes("matches:\n  - trigger: a\n  - just text\n");
    const ReOrder::TResult r = ReOrder::ReOrderDocument(*doc, kDefault, "F");
    QCOMPARE(r.Outcome, ReOrder::TOutcome::NotAMapping);
    QCOMPARE(r.Line, 3);
    QCOMPARE(r.Column, 5);
  }

  // Every file of the hub sample that loads: the result loads, every root key and every match is
  // kept, the listed keys stand in the chosen order, nothing else moves.
  void hubSample()
  {
    // A custom order far from the default, so any key that is moved is easy to notice.
    const QList<int> custom{7, 5, 4, 3, 2, 1, 6};
    QStringList listed;
    for (int n : custom)
      listed << ReOrder::KeysOf(n);
    // Walks the sample folder and its subfolders for .yml files.
    QDirIterator it(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {"*.yml"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
      const QString path = it.next();
      std::unique_ptr<TYamlDocument> before;
      try {
        // Files the loader rejects are skipped, as are roots without a matches mapping key and
        // files whose matches hold a non-mapping item.
        before = TYamlDocument::LoadFromFile(path);
      } catch (const EYamlError &) {
        continue;
      }
      if (!before->Root()->IsMapping() || !before->Root()->Contains("matches"))
        continue;
      auto work = TYamlDocument::LoadFromFile(path);
      const ReOrder::TResult r = ReOrder::ReOrderDocument(*work, custom, path);
      if (r.Outcome == ReOrder::TOutcome::NotAMapping)
        continue;
      QCOMPARE(r.Outcome, ReOrder::TOutcome::Done);
      std::unique_ptr<TYamlDocument> after;
      try {
        after = TYamlDocument::LoadFromText(r.Text);
      } catch (const EYamlError &e) {
        QFAIL(qPrintable(path + ": " + e.Message()));
      }
      ++files;
      // Each anchor once; characters written as themselves, as the file has them.
      QStringList anchors;
      Anchors(after->Root(), anchors);
      // No anchor may be written twice; if the set were smaller than the list, some anchor would
      // be repeated.
      QCOMPARE(QSet<QString>(anchors.begin(), anchors.end()).size(), anchors.size());
      QFile source(path);
      QVERIFY(source.open(QIODevice::ReadOnly));
      // Escapes like \U are checked only for files that do not already contain them.
      if (!source.readAll().contains("\\U"))
        QVERIFY2(!r.Text.contains("\\U"), qPrintable(path));
      const TYamlNode *a = before->Root(), *b = after->Root();
      // Root keys must keep their order.
      QCOMPARE(KeysOf(b), KeysOf(a));
      for (int k = 0; k < a->Count(); ++k) {
        if (a->Key(k)->Text() != "matches") {
          // Sections other than matches must be equal with their key order, compared unsorted.
          QCOMPARE(Canon(b->ValueAt(k), false), Canon(a->ValueAt(k), false));
          continue;
        }
        const TYamlNode *ma = a->ValueAt(k), *mb = b->ValueAt(k);
        // A matches value that is not a sequence must come back unchanged.
        if (!ma->IsSequence()) {
          QCOMPARE(Canon(mb, false), Canon(ma, false));
          continue;
        }
        QCOMPARE(mb->Count(), ma->Count());
        for (int i = 0; i < ma->Count(); ++i) {
          const TYamlNode *x = ma->Item(i), *y = mb->Item(i);
          // Each match must keep its content, compared with key order ignored.
          QCOMPARE(Canon(y, true), Canon(x, true));
          // Literal blocks keep their text and their style.
          for (int j = 0; j < x->Count(); ++j) {
            const TYamlNode *v = x->ValueAt(j);
            if (v->IsScalar() && v->ScalarStyle() == TYamlScalarStyle::Literal)
              QCOMPARE(y->Value(x->Key(j)->Text())->Text(), v->Text());
          }
          // movedX is the listed keys present in the source match, in the chosen order, and so the
          // expected result. restX is the unlisted keys in their original order. Both must equal
          // what the output match shows.
          const QStringList kx = KeysOf(x), ky = KeysOf(y);
          QStringList movedX, movedY, restX, restY;
          for (const QString &key : listed)
            if (kx.contains(key))
              movedX << key;
          for (const QString &key : ky)
            (listed.contains(key) ? movedY : restY) << key;
          for (const QString &key : kx)
            if (!listed.contains(key))
              restX << key;
          QCOMPARE(movedY, movedX);
          QCOMPARE(restY, restX);
        }
      }
    }
    // A guard that the sample folder was found and that enough files went through the checks.
    QVERIFY(files > 100);
  }

  // A file of several documents keeps every one, each re-ordered; one without matches as it is.
  void severalDocuments()
  {
    // The stream loader gives owned documents; ReOrderDocuments takes plain pointers to them.
    auto docs = TYamlDocument::LoadStreamFromFile(Fixture("several-documents.yml"));
    std::vector<TYamlDocument *> all;
    for (const auto &d : docs)
      all.push_back(d.get());
    const ReOrder::TResult r = ReOrder::ReOrderDocuments(all, kDefault, "F");
    QCOMPARE(r.Outcome, ReOrder::TOutcome::Done);
    // One header for the whole stream, then every document, separated by "---".
    QCOMPARE(r.Text, Head("F") + kSeveralReordered);
    const auto back = TYamlDocument::LoadStreamFromBytes(r.Text.toUtf8());
    // All three documents load again; the imports-only one equals its source.
    QCOMPARE(int(back.size()), 3);
    QCOMPARE(Canon(back[1]->Root(), false), Canon(TYamlDocument::LoadFromBytes("imports:\n  - other.yml\n")->Root(), false));
    // No document with matches; a match item that is not a mapping in a later document.
    auto none = TYamlDocument::LoadStreamFromBytes("imports: [a.yml]\n---\nx: 1\n");
    // NoMatchesSection only when no document of the stream has matches.
    QCOMPARE(ReOrder::ReOrderDocuments({none[0].get(), none[1].get()}, kDefault, "F").Outcome,
             ReOrder::TOutcome::NoMatchesSection);
    auto bad = TYamlDocument::LoadStreamFromBytes("matches:\n  - trigger: a\n    replace: b\n---\nmatches:\n  - text\n");
    const ReOrder::TResult failed = ReOrder::ReOrderDocuments({bad[0].get(), bad[1].get()}, kDefault, "F");
    QCOMPARE(failed.Outcome, ReOrder::TOutcome::NotAMapping);
    QCOMPARE(failed.Line, 6);
    QCOMPARE(failed.Column, 5);
    // Nothing was changed before the refusal.
    QCOMPARE(bad[0]->Root()->Value("matches")->Item(0)->Value("replace")->ScalarStyle(), TYamlScalarStyle::Plain);
  }

  // The dialog on the real main window.
  void dialog()
  {
    EditorTestEnv env;
    const QByteArray text = "matches:\n  - trigger: a\n    word: true\n    replace: b\n    label: c\n";
    env.writeIni();
    env.writeFile(env.work("m.yml"), text);
    auto w = env.window();
    w->show();
    TfEdit *source = w->OpenFile(env.work("m.yml"));
    QVERIFY(source);
    // The editor text is changed but not saved; the expected result still has "trigger: a", so the
    // re-orderer reads the file on disk.
    source->Memo1->setText("matches:\n  - trigger: unsaved\n");
    QVERIFY(w->iReOrder->isEnabled());

    bool checked = false;
    // The dialog is modal, so this lambda runs inside its event loop once trigger() opens it. A
    // failed QVERIFY here only leaves the lambda, so checked confirms that all of it ran.
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfReOrder *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QCOMPARE(dlg->windowTitle(), QString("Reorder keys"));
      QCOMPARE(dlg->StatusBar->currentMessage(), QString("Current file: m.yml"));
      QCOMPARE(dlg->ListBox->count(), 7);
      QCOMPARE(dlg->ListBox->currentRow(), 0);
      QTest::mouseClick(dlg->BtnUp, Qt::LeftButton);  // at the top: nothing
      QCOMPARE(dlg->Order(), kDefault);
      // Down moves the current row and the selection follows it: label goes to row 1 and replace
      // to row 0.
      QTest::mouseClick(dlg->BtnDwn, Qt::LeftButton);
      QCOMPARE(dlg->ListBox->currentRow(), 1);
      QCOMPARE(dlg->ListBox->item(0)->text(), QString("replace"));
      QCOMPARE(dlg->Order(), (QList<int>{2, 1, 3, 4, 5, 6, 7}));
      // The last row is force_mode (entry 7); Down on it changes nothing.
      dlg->ListBox->setCurrentRow(6);
      QTest::mouseClick(dlg->BtnDwn, Qt::LeftButton);  // at the bottom: nothing
      QCOMPARE(dlg->ListBox->item(6)->text(), QString("force_mode"));
      // Up moves force_mode to row 5, giving the order 2,1,3,4,5,7,6.
      dlg->ListBox->setCurrentRow(6);
      QTest::mouseClick(dlg->BtnUp, Qt::LeftButton);
      QCOMPARE(dlg->ListBox->item(5)->text(), QString("force_mode"));
      QCOMPARE(dlg->ListBox->currentRow(), 5);
      QTest::mouseClick(dlg->BtnReOrder, Qt::LeftButton);
      checked = true;
    });
    w->iReOrder->trigger();
    QVERIFY(checked);
    // The result opens in a second tab, with the native path in its header and the cursor at the
    // start.
    QCOMPARE(w->FrameCount(), 2);
    TfEdit *result = w->AFrame();
    QVERIFY(result != source);
    QCOMPARE(result->Memo1->text(),
             Head(QDir::toNativeSeparators(env.work("m.yml"))) +
                 "matches:\n\n  - trigger: a\n    replace: \"b\"\n    label: \"c\"\n    word: true\n");
    int line = -1, col = -1;
    result->Memo1->getCursorPosition(&line, &col);
    QCOMPARE(line, 0);
    QCOMPARE(col, 0);
    // Neither the file on disk nor the unsaved text of the source tab changes.
    QCOMPARE(env.readFile(env.work("m.yml")), text);
    QCOMPARE(source->Memo1->text(), QString("matches:\n  - trigger: unsaved\n"));
  }

  void dialogErrors_data()
  {
    // Each row gives the file text and the expected start of the viewer's error entry, with CRLF
    // line ends.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("entryStart");
    QTest::newRow("parser error") << QByteArray("matches:\n  - trigger: [a\n") << "YAML parser error on loading file:\r\n";
    QTest::newRow("item not a mapping") << QByteArray("matches:\n  - plain text\n")
                                        << "YAML error on reordering keys in file:\r\n";
    // An error in a later document of the stream is also reported as a reordering error.
    QTest::newRow("item not a mapping, later document")
        << QByteArray("matches: []\n---\nmatches:\n  - plain text\n") << "YAML error on reordering keys in file:\r\n";
  }
  void dialogErrors()
  {
    QFETCH(QByteArray, text);
    QFETCH(QString, entryStart);
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("bad.yml"), text);
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("bad.yml")));
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfReOrder *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QVERIFY(!dlg->PopError->isVisible());
      QTest::mouseClick(dlg->BtnReOrder, Qt::LeftButton);
      // After an error the dialog stays open with its error pop-up shown. The status message is
      // the same for parser and reordering errors, and no tab is added.
      QVERIFY(dlg->isVisible());
      QVERIFY(dlg->PopError->isVisible());
      QCOMPARE(dlg->StatusBar->currentMessage(), QString("YAML parser error encountered in current file"));
      QVERIFY2(FViewer->ErrorText().startsWith(entryStart), qPrintable(FViewer->ErrorText()));
      QVERIFY(FViewer->ErrorText().contains(QDir::toNativeSeparators(env.work("bad.yml"))));
      QCOMPARE(FViewer->StatusMsg(), QString("YAML parser error encountered in current file"));
      dlg->BtnClose->click();
      checked = true;
    });
    w->iReOrder->trigger();
    QVERIFY(checked);
    QCOMPARE(w->FrameCount(), 1);
  }

  // The file went away or became unreadable while the dialog was open: Reorder says the file was
  // not read, with the system's reason; no parser error is reported and the dialog stays open.
  void dialogFileNotRead_data()
  {
    // Each row either deletes the file or replaces it after the dialog opened; reason is the
    // expected system message with <path> in place of the path.
    QTest::addColumn<bool>("gone");
    QTest::addColumn<QString>("reason");
    QTest::newRow("gone") << true << "Cannot open file \"<path>\": No such file or directory";
    QTest::newRow("not readable") << false << "Cannot read file \"<path>\": Input/output error";
  }
  void dialogFileNotRead()
  {
    QFETCH(bool, gone);
    QFETCH(QString, reason);
    EditorTestEnv env;
    env.writeIni();
    const QString path = env.work("m.yml");
    env.writeFile(path, "matches:\n  - trigger: a\n    replace: b\n");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(path));
    // The script answers OK to the one message box the test expects.
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    // errorShown starts true, so a lambda that never ran cannot pass the check for no pop-up.
    bool checked = false, stayed = false, errorShown = true;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfReOrder *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QFile::remove(path);
      if (!gone)
        QFile::link(QStringLiteral("/proc/self/mem"), path);
      QTest::mouseClick(dlg->BtnReOrder, Qt::LeftButton);
      stayed = dlg->isVisible();
      errorShown = dlg->PopError->isVisible();
      dlg->BtnClose->click();
      checked = true;
    });
    w->iReOrder->trigger();
    QVERIFY(checked);
    QVERIFY(stayed);
    QVERIFY(!errorShown);
    // Confirms the link was really made, so the "not readable" row did not turn into a second
    // "gone" case.
    QCOMPARE(QFileInfo(path).isSymLink(), !gone);
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, QStringLiteral("File not read"));
    QCOMPARE(script.questions().at(0).text,
             QStringLiteral("This file could not be read:\r\n") + QString(reason).replace("<path>", path));
    QCOMPARE(w->FrameCount(), 1);
  }

  // The result tab of a file of several documents holds them all.
  void dialogSeveralDocuments()
  {
    EditorTestEnv env;
    env.writeIni();
    QFile fixture(Fixture("several-documents.yml"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray text = fixture.readAll();
    env.writeFile(env.work("several.yml"), text);
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("several.yml")));
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfReOrder *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QTest::mouseClick(dlg->BtnReOrder, Qt::LeftButton);
      checked = true;
    });
    w->iReOrder->trigger();
    QVERIFY(checked);
    QCOMPARE(w->FrameCount(), 2);
    // The result tab holds the same text as in severalDocuments, and the file stays as it was.
    QCOMPARE(w->AFrame()->Memo1->text(), Head(QDir::toNativeSeparators(env.work("several.yml"))) + kSeveralReordered);
    QCOMPARE(env.readFile(env.work("several.yml")), text);
  }

  void noMatchesLine()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("n.yml"), "imports: [a.yml]\n");
    auto w = env.window();
    // No lambda closes a modal dialog here. The test expects the "No matches section" message
    // instead of the dialog, and no new tab.
    QVERIFY(w->OpenFile(env.work("n.yml")));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    w->iReOrder->trigger();
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, QString("No matches section"));
    QCOMPARE(w->FrameCount(), 1);
  }

  // At the tab limit the refused tab takes nothing, and no open tab is written.
  void tabLimit()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("m.yml"), "matches:\n  - trigger: a\n    replace: b\n");
    auto w = env.window();
    TfEdit *source = w->OpenFile(env.work("m.yml"));
    // Opens new tabs until there are 99, then makes the source tab active again for the dialog.
    while (w->FrameCount() < 99)
      w->actNewFileExecute();
    w->SetAFrame(source);
    const QString before = source->Memo1->text();
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfReOrder *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QTest::mouseClick(dlg->BtnReOrder, Qt::LeftButton);
      // After the refusal the dialog is closed only if it is still shown.
      if (dlg->isVisible())
        dlg->BtnClose->click();
      checked = true;
    });
    w->iReOrder->trigger();
    QVERIFY(checked);
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, QString("Maximum frame count"));
    QCOMPARE(w->FrameCount(), 99);
    QCOMPARE(source->Memo1->text(), before);
    // No tab took the re-ordered text, neither a new tab nor an open one.
    for (int i = 0; i < w->FrameCount(); ++i)
      QVERIFY(!w->Frames(i)->Memo1->text().contains("Top-level keys reordered"));
  }
};

QTEST_MAIN(TestReOrder)
#include "tst_reorder.moc"
