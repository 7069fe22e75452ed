// The Yaml button's tools: the transformations on small fixtures and the real main window
// driving them (result tab, error pane, source tab untouched).
#include "../common/ShapeCases.h"
#include "../common/SpecialFiles.h"
#include "Checks.h"
#include "Dialogs.h"
#include "MatchList.h"
#include "ReOrder.h"
#include "EditorTestEnv.h"
#include "SyntaxMemo.h"
#include "Templates.h"
#include "YamlNode.h"
#include "YamlTools.h"
#include "fEdit.h"
#include "fError.h"
#include "fReOrder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
QString Fixture(const QString &name) { return QStringLiteral(MS_FIXTURES_DIR "/yamltools/") + name; }
QString ReadText(const QString &path) { return QString::fromUtf8(EditorTestEnv::readFile(path)); }
const QStringList kSortHeader{"# Matches section sorted from file:", "# F",
                              "# After review update matches section in original file", "# PLEASE NOTE THE FOLLOWING:",
                              "# Comments with # above a trigger sort with preceding trigger",
                              "# Imports and global_vars sections may follow matches section", "---", "matches:", ""};
QStringList Notes(const QString &first, const QString &file) {
  return {first, "# " + file, "# After review of this copy update original file", "# PLEASE NOTE THE FOLLOWING:",
          "# Layout of multi-line scalars may have changed", "# Comments preceded by # have been excluded"};
}
// trigger (or regex) -> replace of every match of a text.
QMap<QString, QString> Matches(const QString &text) {
  QMap<QString, QString> out;
  auto doc = TYamlDocument::LoadFromText(text);
  TYamlNode *m = doc->Root()->Value("matches");
  for (int i = 0; m && m->IsSequence() && i < m->Count(); ++i) {
    TYamlNode *it = m->Item(i);
    TYamlNode *t = it->Value("trigger") ? it->Value("trigger") : it->Value("regex");
    out.insert(t ? t->Text() : it->Value("triggers")->Item(0)->Text(), it->Value("replace")->Text());
  }
  return out;
}
// A node as text: mappings with their keys in order of name, so that moved keys compare equal.
QString Canon(const TYamlNode *n) {
  if (!n)
    return "~";
  // A plain null is no text: "~" and "null" written in quotes would be.
  if (n->IsScalar() && n->ScalarStyle() == TYamlScalarStyle::Plain && n->Tag().isEmpty() &&
      QStringList{"", "~", "null", "Null", "NULL"}.contains(n->Text()))
    return "null";
  if (n->IsScalar())
    return "'" + n->Text() + "'";
  QStringList parts;
  if (n->IsSequence()) {
    for (int i = 0; i < n->Count(); ++i)
      parts << Canon(n->Item(i));
    return "[" + parts.join(",") + "]";
  }
  for (int i = 0; i < n->Count(); ++i)
    parts << n->Key(i)->Text() + "=" + Canon(n->ValueAt(i));
  parts.sort();
  return "{" + parts.join(",") + "}";
}
// The matches of a text, each as text, in file order; empty for a text without a list of matches.
QStringList CanonMatches(const QString &text, const QString &dropKey = QString()) {
  QStringList out;
  auto doc = TYamlDocument::LoadFromText(text);
  TYamlNode *m = doc->Root()->IsMapping() ? doc->Root()->Value("matches") : nullptr;
  for (int i = 0; m && m->IsSequence() && i < m->Count(); ++i) {
    TYamlNode *it = m->Item(i);
    if (!dropKey.isEmpty() && it->IsMapping())
      it->Target()->Remove(dropKey);
    out << Canon(it);
  }
  return out;
}
// Every document of a text, each as text: its root keys in order of name, with the matches
// (without dropKey; in order of their text when sorted) in place of `matches`.
// addedMatch, when given, takes the last match of the last document that has a list of matches,
// which is left out of that list.
QStringList CanonDocuments(const QString &text, const QString &dropKey, bool sorted, QString *addedMatch = nullptr) {
  QStringList out;
  const auto stream = TYamlDocument::LoadStreamFromBytes(text.toUtf8());
  const TYamlNode *added = nullptr;
  for (const auto &doc : stream) {
    const TYamlNode *root = doc->Root();
    const TYamlNode *m = root && root->IsMapping() ? root->Value("matches") : nullptr;
    if (addedMatch && m && m->IsSequence() && m->Count() > 0)
      added = m->Item(m->Count() - 1);
  }
  if (addedMatch)
    *addedMatch = added ? Canon(added) : QString("<none>");
  for (const auto &doc : stream) {
    TYamlNode *root = doc->Root();
    if (!root || !root->IsMapping()) {
      out << (root ? Canon(root) : QString("~"));
      continue;
    }
    QStringList parts;
    for (int i = 0; i < root->Count(); ++i) {
      TYamlNode *value = root->ValueAt(i);
      if (root->Key(i)->Text() != "matches" || !value->IsSequence()) {
        parts << root->Key(i)->Text() + "=" + Canon(value);
        continue;
      }
      QStringList matches;
      for (int m = 0; m < value->Count(); ++m) {
        TYamlNode *it = value->Item(m);
        if (it == added)
          continue;
        if (!dropKey.isEmpty() && it->IsMapping())
          it->Target()->Remove(dropKey);
        matches << Canon(it);
      }
      if (sorted)
        matches.sort();
      parts << "matches=[" + matches.join(",") + "]";
    }
    parts.sort();
    out << "{" + parts.join(",") + "}";
  }
  return out;
}

// What the sort orders a match by: its category at the default places (a flow mapping 0, a block
// one 1, `triggers` 2, `regex` 3) and its trigger (`trigger`, `triggers` as "[a, b]", `regex`),
// quote marks left out.
QString TriggerOf(const TYamlNode *v) {
  if (!v || v->IsMapping())
    return QString();
  if (v->IsScalar())
    return v->Text();
  QStringList items;
  for (int i = 0; i < v->Count(); ++i)
    items << TriggerOf(v->Item(i));
  return "[" + items.join(", ") + "]";
}
QPair<int, QString> SortOrder(const TYamlNode *item) {
  const TYamlNode *m = item->Target();
  if (!m->IsMapping())
    return {1, QString()};
  int category = m->MappingStyle() == TYamlCollectionStyle::Flow ? 0 : 1;
  QString trigger;
  if (m->Contains("trigger"))
    trigger = TriggerOf(m->Value("trigger"));
  else if (m->Contains("triggers"))
    category = 2, trigger = TriggerOf(m->Value("triggers"));
  else if (m->Contains("regex"))
    category = 3, trigger = TriggerOf(m->Value("regex"));
  return {category, trigger.remove('"').remove('\'')};
}
// The sort's copy holds the matches of the first document that has them in the order of their
// triggers (by category first when byType), each compared with the one before it.
void CheckSortedOrder(const QString &out, bool byType) {
  const auto stream = TYamlDocument::LoadStreamFromBytes(out.toUtf8());
  for (const auto &doc : stream) {
    const TYamlNode *root = doc->Root();
    const TYamlNode *m = root && root->IsMapping() ? root->Value("matches") : nullptr;
    if (!m || !m->IsSequence())
      continue;
    for (int i = 1; i < m->Count(); ++i) {
      const auto a = SortOrder(m->Item(i - 1)), b = SortOrder(m->Item(i));
      const bool inOrder = byType && a.first != b.first ? a.first < b.first : a.second <= b.second;
      QVERIFY2(inOrder, qPrintable(QString("match %1 (%2) stands before match %3 (%4)")
                                       .arg(i).arg(a.second).arg(i + 1).arg(b.second)));
    }
    return;
  }
}

// Generated match files that end in a block scalar, in every way a file ends: the value of the
// last match, of a variable's parameter in it, of a root section after the matches, or of the
// matches of a second document; every block style, with or without an indentation indicator
// (before or after the chomping indicator), with no property, an anchor, a tag or both; the file
// ending in a line break, in none, in a last line of blanks (fewer than the text's indentation,
// as many, more: these are text of the value), in a line of blanks and a line break, in empty
// lines, in empty lines and blanks; with LF or CR LF.
struct TGenerated {
  QString Name;
  QString Text;
};
QStringList GeneratedHeaders() {
  QStringList headers;
  for (const QString &style : QStringList{"|", "|-", "|+", ">", ">-", ">+"}) {
    headers << style << style.left(1) + "2" + style.mid(1);
    if (style.size() > 1)
      headers << style + "2";
  }
  return headers;
}
const QStringList kGeneratedProps{"", "&a ", "!!str ", "&a !!str "};
const QList<QPair<QString, QString>> kGeneratedEndings{
    {"line break", "\n"},
    {"no line break", ""},
    {"blanks fewer than the text's", "\n   "},
    {"blanks as deep as the text", "\n<in>"},
    {"blanks deeper than the text", "\n<in>  "},
    {"blank line", "\n  \n"},
    {"empty lines", "\n\n\n"},
    {"empty lines then blanks", "\n\n\n   "}};
const QStringList kGeneratedPlaces{"last match", "variable", "root section after matches", "second document"};
// The file of one case. The block's text stands two columns deeper than its key (where an
// indentation indicator of 2 puts it).
QString GeneratedText(int place, const QString &header, const QString &prop, const QString &ending, bool crlf) {
  QString head;
  QString keyIn = "    ";
  switch (place) {
  case 0:
    head = "matches:\n  - trigger: \":b\"\n    replace: \"b\"\n  - trigger: \":a\"\n    replace: ";
    break;
  case 1:
    head = "matches:\n  - trigger: \":b\"\n    replace: \"b\"\n  - trigger: \":a\"\n    replace: \"{{o}}\"\n"
           "    vars:\n      - name: o\n        type: echo\n        params:\n          echo: ";
    keyIn = "          ";
    break;
  case 2:
    head = "matches:\n  - trigger: \":b\"\n    replace: \"{{g}}\"\nglobal_vars:\n  - name: g\n    type: echo\n"
           "    params:\n      echo: ";
    keyIn = "      ";
    break;
  default:
    head = "matches:\n  - trigger: \":b\"\n    replace: \"b\"\n---\nmatches:\n  - trigger: \":a\"\n    replace: ";
  }
  const QString in = keyIn + "  ";
  QString text = head + prop + header + "\n" + in + "one\n\n" + in + "  two" + QString(ending).replace("<in>", in);
  if (crlf)
    text.replace("\n", "\r\n");
  return text;
}
QList<TGenerated> GeneratedEndings() {
  QList<TGenerated> out;
  for (int place = 0; place < kGeneratedPlaces.size(); ++place)
    for (const QString &header : GeneratedHeaders())
      for (const QString &prop : kGeneratedProps)
        for (const auto &ending : kGeneratedEndings)
          for (const bool crlf : {false, true})
            out.append({kGeneratedPlaces.at(place) + ", " + prop + header + ", " + ending.first + (crlf ? ", CR LF" : ""),
                        GeneratedText(place, header, prop, ending.second, crlf)});
  return out;
}
}  // namespace

// Match files of the shapes the sort must cut right where the YAML says an item starts and the
// list ends: three matches out of order, one of them written in a shaped way (how its item
// starts x what ends it x the order of its keys), the list indented or at its key's column, and
// every way the list ends (the text's end with or without a line break, a root section after it,
// a second document, a document end marker).
struct TSortShape {
  QString Name;
  QString Text;
};
const QStringList kSortStarts{"dash and key", "dash alone", "comment after the dash", "anchor", "tag"};
const QStringList kSortLasts{"plain", "literal with empty lines", "block that keeps its lines",
                             "quoted over lines at column 0", "flow list over lines at column 0",
                             "comment at column 0 below", "comment below"};
const QStringList kSortEnds{"line break", "no line break", "root section after", "second document",
                            "document end"};
// One match: trigger t, written in the shaped way when shaped, its dash at column dash.
QString SortShapeItem(const QString &t, bool shaped, int start, int last, bool replaceFirst, int dash) {
  const QString in(dash + 2, ' ');
  const QString trigger = "trigger: " + t, replace = "replace: '" + t + "''s text'";
  const QString first = replaceFirst ? replace : trigger, second = replaceFirst ? trigger : replace;
  QString item = QString(dash, ' ') + "-";
  if (!shaped)
    return item + " " + first + "\n" + in + second + "\n";
  switch (start) {
  case 0: item += " " + first; break;
  case 1: item += "\n" + in + first; break;
  case 2: item += " # it's \"here\": [x\n" + in + first; break;
  case 3: item += " &m" + t + " " + first; break;
  default: item += " !!map\n" + in + first; break;
  }
  item += "\n" + in + second + "\n" + in;
  switch (last) {
  case 0: item += "label: plain\n"; break;
  case 1: item += "label: |\n" + in + "  one\n\n" + in + "  two\n\n\n"; break;
  case 2: item += "label: |+\n" + in + "  kept\n\n"; break;
  case 3: item += "label: \"line one\n- trigger: no\nline two\"\n"; break;
  case 4: item += "search_terms: [one,\ntwo, 'it''s']\n"; break;
  case 5: item += "label: L\n# a comment at column 0\n"; break;
  default: item += "label: L\n" + in + "# a comment below\n"; break;
  }
  return item;
}
QList<TSortShape> SortShapes() {
  QList<TSortShape> out;
  const QStringList triggers{"zeta", "alpha", "mid"};
  for (int start = 0; start < kSortStarts.size(); ++start)
    for (int last = 0; last < kSortLasts.size(); ++last)
      for (int place = 0; place < 3; ++place)
        for (int end = 0; end < kSortEnds.size(); ++end)
          for (const int dash : {0, 2}) {
            const bool replaceFirst = (start + last + end) % 2 == 1;
            QString text = "# sorted shapes\nmatches:\n";
            for (int k = 0; k < 3; ++k)
              text += SortShapeItem(triggers.at(k), k == place, start, last, replaceFirst, dash);
            switch (end) {
            case 1: text.chop(1); break;
            case 2: text += "imports: []\n"; break;
            case 3: text += "---\nmatches:\n- trigger: b2\n- trigger: a2\n"; break;
            case 4: text += "...\n"; break;
            default: break;
            }
            out.append({QString("%1, %2, match %3, %4, dash at column %5%6")
                            .arg(kSortStarts.at(start), kSortLasts.at(last))
                            .arg(place + 1)
                            .arg(kSortEnds.at(end))
                            .arg(dash)
                            .arg(replaceFirst ? ", replace first" : ""),
                        text});
          }
  return out;
}

// The files of the hub sample that hold matches (manifests and the like have none), in order.
QStringList HubMatchFiles() {
  QDirIterator it(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {"*.yml"}, QDir::Files,
                  QDirIterator::Subdirectories);
  QStringList sample, files;
  while (it.hasNext())
    sample << it.next();
  sample.sort();
  for (const QString &p : sample) {
    try {
      if (CanonDocuments(ReadText(p), {}, false).join(QString()).contains("matches=["))
        files << p;
    } catch (const EYamlError &) {
    }
  }
  return files;
}

class TestYamlTools : public QObject {
  Q_OBJECT
  std::unique_ptr<EditorTestEnv> env;
  TfError *FViewer = nullptr;

  // The tools of the Yaml button and "Add at end of file", by number.
  const QStringList kTools{"sort by trigger", "sort by kind", "reorder keys", "word", "case", "indent", "flatten",
                           "add at end"};

  // The copy that tool makes of a file (named path in the headers) whose text is given, through
  // the functions the window calls.
  static QString ToolCopy(int tool, const QString &path, const QString &text) {
    auto stream = TYamlDocument::LoadStreamFromBytes(text.toUtf8());
    const auto docs = YamlTools::Documents(stream);
    switch (tool) {
    case 0:
    case 1: {
      YamlTools::TSortSettings s;
      s.ByType = tool == 1;
      const auto r = YamlTools::SortMatches(text, s, path);
      return r.Outcome == YamlTools::TSortOutcome::Sorted ? r.Text : QString();
    }
    case 2: {
      QList<int> order;
      for (const ReOrder::TKeyEntry &e : ReOrder::DefaultKeyList())
        order << e.Number;
      const ReOrder::TResult r = ReOrder::ReOrderDocuments(docs, order, path);
      return r.Outcome == ReOrder::TOutcome::Done ? r.Text : QString();
    }
    case 3:
    case 4:
      return YamlTools::AddKeyToAllMatches(docs, tool == 3 ? YamlTools::TMatchKey::Word : YamlTools::TMatchKey::PropagateCase, path);
    case 5:
    case 6:
      return YamlTools::IndentDocuments(docs, tool == 5, path);
    default:
      return Templates::SkeletonAddedAtEnd(text, Templates::TSkeletonKind::Basic,
                                           text.contains('\r') ? QStringLiteral("\r\n") : QStringLiteral("\n"))
          .Text;
    }
  }
  // The copy out that tool made of text loads with text's data (a key that the tool adds left
  // out, and the sort's matches in order of their text; the match that "Add at end of file" adds
  // is the last of the last list of matches).
  static void CheckCopy(int tool, const QString &text, const QString &out) {
    QVERIFY2(!out.isEmpty(), "the tool made no copy");
    const QString added = tool == 3 ? "word" : tool == 4 ? "propagate_case" : QString();
    const bool sorts = tool < 2;
    QStringList after;
    QString addedMatch;
    try {
      after = CanonDocuments(out, added, sorts, tool == 7 ? &addedMatch : nullptr);
    } catch (const EYamlError &e) {
      QFAIL(qPrintable("the copy does not load: " + e.Message() + "\n" + out));
    }
    QCOMPARE(after, CanonDocuments(text, added, sorts));
    if (sorts)
      CheckSortedOrder(out, tool == 1);
    if (tool == 7)
      QCOMPARE(addedMatch, QStringLiteral("{label='',replace='',trigger=''}"));
  }

  // Each tool from its menu item on a file of text as saved (the sort and "Add at end of file"
  // on the tab's text, which holds the file as it is); the copy read from its tab.
  // withAdd: "Add at end of file" too.
  void CheckToolsThroughWindow(const QString &text, bool withAdd = true) {
    const QString path = env->work("generated.yml");
    EditorTestEnv::writeFile(path, text.toUtf8());
    auto w = env->window();
    TfEdit *src = w->OpenFile(path);
    QVERIFY(src);
    QCOMPARE(src->Memo1->text(), text);
    const char *const items[] = {"iSortFile", "iSortFile", "iReOrder", "iAllWord", "iAllCase", "iIndentStd", "iIndentMax"};
    for (int tool = 0; tool < (withAdd ? kTools.size() : 7); ++tool) {
      w->SetAFrame(src);
      QString out;
      // No tool asks or refuses ("No matches section", ...): a box would be answered at once.
      Dialogs::DialogScript script;
      auto asked = [&script] {
        return script.questions().isEmpty() ? QString()
                                            : script.questions().first().caption + ": " + script.questions().first().text;
      };
      if (tool == 7) {
        w->iAdd[0]->trigger();
        QVERIFY2(asked().isEmpty(), qPrintable(asked()));
        out = src->Memo1->text();
        src->Memo1->undo();
        QCOMPARE(src->Memo1->text(), text);
      } else {
        env->writeIni(tool == 1 ? QStringLiteral("[Yaml]\nSortTypes=1\n") : QString());
        const int frames = w->FrameCount();
        // The re-orderer's dialog is answered with Reorder.
        QTimer reorder;
        connect(&reorder, &QTimer::timeout, &reorder, [&reorder] {
          if (auto *dlg = qobject_cast<TfReOrder *>(QApplication::activeModalWidget())) {
            reorder.stop();
            dlg->BtnReOrder->click();
          }
        });
        if (tool == 2)
          reorder.start(5);
        w->findChild<QAction *>(items[tool])->trigger();
        QVERIFY2(asked().isEmpty(), qPrintable(kTools.at(tool) + ": " + asked()));
        QCOMPARE(w->FrameCount(), frames + 1);
        out = w->AFrame()->Memo1->text();
      }
      CheckCopy(tool, text, out);
      if (QTest::currentTestFailed()) {
        qWarning("the copy made by %s", qPrintable(kTools.at(tool)));
        return;
      }
    }
  }

private slots:
  void initTestCase() { FViewer = new TfError(TErrorViewerProgram::Matchsmith); }
  void cleanupTestCase() { delete FViewer; }
  void init() {
    // The generated files are read from memory: their thousands of rows need no folders.
    if (QTest::currentTestFunction() == QByteArrayView("toolsKeepGeneratedEndings") ||
        QTest::currentTestFunction() == QByteArrayView("toolsKeepShapes"))
      return;
    env = std::make_unique<EditorTestEnv>();
    env->writeIni();
  }

  void sort_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("byType");
    QTest::addColumn<int>("regexPlace");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("front");  // root sections kept before the matches
    const QString basic = ReadText(Fixture("basic.yml"));
    const QString mixed = ReadText(Fixture("mixed.yml"));
    QTest::newRow("comment travels with entry above") << basic << false << 3
        << QStringList{"  - trigger: \":a\"", "    replace: |", "      line one", "      line two", "",
                       "  - trigger: \":b\"", "    replace: \"B\"", "",
                       "  - trigger: \":c\"", "    replace: C", "  # the next one is new", ""} << QStringList{};
    QTest::newRow("all together") << mixed << false << 3
        << QStringList{"  - {trigger: \":a\", replace: \"A\"}", "", "  - trigger: \":b\"", "    replace: \"B\"", "",
                       "  - regex: \":r(?P<n>\\\\d)\"", "    replace: \"R{{n}}\"", "",
                       "  - trigger: \"Up\"", "    replace: \"U\"", "",
                       "  - triggers: [\":z\", \":y\"]", "    replace: \"Z\"", ""} << QStringList{};
    QTest::newRow("by category") << mixed << true << 3
        << QStringList{"  - {trigger: \":a\", replace: \"A\"}", "", "  - trigger: \":b\"", "    replace: \"B\"", "",
                       "  - trigger: \"Up\"", "    replace: \"U\"", "",
                       "  - triggers: [\":z\", \":y\"]", "    replace: \"Z\"", "",
                       "  - regex: \":r(?P<n>\\\\d)\"", "    replace: \"R{{n}}\"", ""} << QStringList{};
    // Every item is an entry, whatever its first key; a list of triggers sorts as "[c]".
    QTest::newRow("every key order, marker in a value")
        << QString("top: 1\nmatches:\n- trigger: b\n  replace: \"x - trigger: y\"\n- replace: r\n  trigger: a\n"
                   "- triggers:\n  - c\n  replace: c\n- trigger: a0\n  replace: z\n")
        << false << 3
        << QStringList{"- triggers:", "  - c", "  replace: c", "", "- replace: r", "  trigger: a", "",
                       "- trigger: a0", "  replace: z", "", "- trigger: b", "  replace: \"x - trigger: y\"", ""}
        << QStringList{"top: 1"};
    QTest::newRow("text before the first entry stays first")
        << QString("matches:\n  # intro\n  - replace: first\n    trigger: z\n  - trigger: a\n    replace: b\n") << false << 3
        << QStringList{"  # intro", "", "  - trigger: a", "    replace: b", "", "  - replace: first", "    trigger: z", ""}
        << QStringList{};
    QTest::newRow("section after the matches stays after them")
        << QString("# top\nmatches:\n  - trigger: b\n    replace: B\n  - trigger: a\n    replace: A\nimports:\n  - i.yml\n")
        << false << 3
        << QStringList{"  - trigger: a", "    replace: A", "", "  - trigger: b", "    replace: B", "", "imports:", "  - i.yml"}
        << QStringList{};
    QTest::newRow("regex without a place stays in the entry above") << mixed << true << 9
        << QStringList{"  - {trigger: \":a\", replace: \"A\"}", "",
                       "  - trigger: \":b\"", "    replace: \"B\"", "  - regex: \":r(?P<n>\\\\d)\"", "    replace: \"R{{n}}\"", "",
                       "  - trigger: \"Up\"", "    replace: \"U\"", "",
                       "  - triggers: [\":z\", \":y\"]", "    replace: \"Z\"", ""} << QStringList{};
      // The matches line is the root key: a comment that names it is no second section.
    QTest::newRow("comment naming matches:")
        << QString("# the \"matches:\" key below\nmatches:\n  - trigger: b\n    replace: B\n  - trigger: a\n    replace: A\n")
        << false << 3 << QStringList{"  - trigger: a", "    replace: A", "", "  - trigger: b", "    replace: B", ""}
        << QStringList{};
    QTest::newRow("value naming matches:")
        << QString("matches:\n  - trigger: b\n    replace: 'matches: x'\n  - trigger: a\n    replace: A\n")
        << false << 3 << QStringList{"  - trigger: a", "    replace: A", "", "  - trigger: b", "    replace: 'matches: x'", ""}
        << QStringList{};
    QTest::newRow("anchors before matches stay, aliases resolve")
        << QString("# head\n---\nanchors:\n  - &g 'Hello'\nglobal_vars:\n  - name: n\n    type: echo\n\nmatches:\n"
                   "  - trigger: b\n    replace: *g\n  - trigger: a\n    replace: A\n")
        << false << 3 << QStringList{"  - trigger: a", "    replace: A", "", "  - trigger: b", "    replace: *g", ""}
        << QStringList{"anchors:", "  - &g 'Hello'", "global_vars:", "  - name: n", "    type: echo"};
    QTest::newRow("alias sorted ahead of its anchor takes the value")
        << QString("matches:\n  - trigger: c\n    replace: &r \"shared\\ttext\"\n    vars: &v\n      - name: d\n"
                   "        type: date\n  - trigger: a\n    replace: *r\n    vars: *v\n  - trigger: d\n    replace: *r\n")
        << false << 3
        << QStringList{"  - trigger: a", "    replace: \"shared\\ttext\"", "    vars: [{name: d, type: date}]", "",
                       "  - trigger: c", "    replace: &r \"shared\\ttext\"", "    vars: &v", "      - name: d",
                       "        type: date", "", "  - trigger: d", "    replace: *r", ""}
        << QStringList{};
    QTest::newRow("block that keeps its trailing lines")
        << QString("matches:\n  - trigger: b\n    replace: |+\n      keep\n\n\n  - trigger: a\n    replace: A\n")
        << false << 3
        << QStringList{"  - trigger: a", "    replace: A", "", "  - trigger: b", "    replace: |+", "      keep", "", ""}
        << QStringList{};
    QTest::newRow("no final line break after a block scalar")
        << QString("matches:\n  - trigger: b\n    replace: B\n  - trigger: a\n    replace: |\n      no\n      break")
        << false << 3
        << QStringList{"  - trigger: a", "    replace: |-", "      no", "      break", "", "  - trigger: b", "    replace: B", ""}
        << QStringList{};
    QTest::newRow("no final line break after a keep block in a later section")
        << QString("matches:\n  - trigger: b\n    replace: B\nglobal_vars:\n  - name: x\n    params: {}\n    type: echo\n"
                   "    value: >+\n      kept")
        << false << 3
        << QStringList{"  - trigger: b", "    replace: B", "", "global_vars:", "  - name: x", "    params: {}",
                       "    type: echo", "    value: >-", "      kept"}
        << QStringList{};
  }

  void sort() {
    QFETCH(QString, input);
    QFETCH(bool, byType);
    QFETCH(int, regexPlace);
    QFETCH(QStringList, body);
    QFETCH(QStringList, front);
    YamlTools::TSortSettings s;
    s.ByType = byType;
    s.Regex = regexPlace;
    const auto r = YamlTools::SortMatches(input, s, "F");
    QCOMPARE(int(r.Outcome), int(YamlTools::TSortOutcome::Sorted));
    QStringList expected = kSortHeader.mid(0, 7);
    if (!front.isEmpty())
      expected << front << QString();
    expected << "matches:" << QString();
    QCOMPARE(YamlTools::SplitLines(r.Text), expected + body);
    // Nothing of the matches is lost or changed on the way.
    QCOMPARE(Matches(r.Text), Matches(input));
  }

  // The sort finds the matches as a YAML reader does: what follows the header, exactly.
  void sortReadsYaml_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("body");
    QTest::newRow("quoted text continued at column 0")
        << QString("matches:\n  - trigger: b\n    replace: \"line one\nline two\"\n  - trigger: a\n    replace: A\n")
        << QStringList{"matches:", "", "  - trigger: a", "    replace: A", "", "  - trigger: b",
                       "    replace: \"line one", "line two\"", ""};
    QTest::newRow("flow list continued at column 0")
        << QString("matches:\n- triggers: [b,\nbb]\n  replace: B\n- trigger: a\n  replace: A\nimports: []\n")
        << QStringList{"matches:", "", "- triggers: [b,", "bb]", "  replace: B", "", "- trigger: a", "  replace: A", "",
                       "imports: []"};
    QTest::newRow("quoted keys")
        << QString("\"matches\":\n  # first\n  - \"replace\": B\n    \"trigger\": b\n  - 'trigger': a\n    'replace': A\n")
        << QStringList{"\"matches\":", "", "  # first", "", "  - 'trigger': a", "    'replace': A", "",
                       "  - \"replace\": B", "    \"trigger\": b", ""};
    QTest::newRow("other first keys, comments below each")
        << QString("matches:\n  - label: C\n    trigger: c\n    # about c\n  - replace: A\n    trigger: a\n"
                   "  - vars: []\n    replace: B\n    trigger: b\n")
        << QStringList{"matches:", "", "  - replace: A", "    trigger: a", "", "  - vars: []", "    replace: B",
                       "    trigger: b", "", "  - label: C", "    trigger: c", "    # about c", ""};
    QTest::newRow("dash on a line of its own")
        << QString("matches:\n-\n  trigger: b\n-   # a comes first\n  trigger: a\n")
        << QStringList{"matches:", "", "-   # a comes first", "  trigger: a", "", "-", "  trigger: b", ""};
    QTest::newRow("flow list of matches")
        << QString("# mine\nmatches: [{trigger: c, replace: C},\n  {replace: A, trigger: a},  # a\n  {trigger: b}]\n")
        << QStringList{"matches: [{replace: A, trigger: a},", "  {trigger: b},  # a", "  {trigger: c, replace: C}]"};
    QTest::newRow("flow list of pairs without braces, comments between")
        << QString("matches: [trigger: c # about c\n, trigger: a,\n# below a\n trigger: b]\n")
        << QStringList{"matches: [trigger: a # about c", ", trigger: b,", "# below a", " trigger: c]"};
    QTest::newRow("root flow mapping")
        << QString("{\"matches\": [{trigger: b, replace: B}, {trigger: a, replace: A}], imports: []}")
        << QStringList{"{\"matches\": [{trigger: a, replace: A}, {trigger: b, replace: B}], imports: []}"};
  }
  void sortReadsYaml() {
    QFETCH(QString, input);
    QFETCH(QStringList, body);
    const auto r = YamlTools::SortMatches(input, {}, "F");
    QCOMPARE(int(r.Outcome), int(YamlTools::TSortOutcome::Sorted));
    QCOMPARE(YamlTools::SplitLines(r.Text), kSortHeader.mid(0, 7) + body);
    QCOMPARE(CanonDocuments(r.Text, {}, true), CanonDocuments(input, {}, true));
    CheckSortedOrder(r.Text, false);
  }

  // Files that load as an empty document (no bytes at all, only comments): every tool that
  // reads files takes them as files without matches.
  void emptyFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("empty") << "nothing.yml";
    QTest::newRow("comment only") << "comment_only.yml";
  }
  void emptyFiles() {
    QFETCH(QString, file);
    const QString path = env->work(file);
    EditorTestEnv::writeFile(path, EditorTestEnv::readFile(Fixture(file)));
    TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
    QCOMPARE(YmlChkFiles({path}, errors), 1);
    TDupTable table;
    QCOMPARE(DupChkFiles({path}, table, errors), 1);
    QCOMPARE(table.UniqueCount(), 0);
    QVERIFY2(errors.IsEmpty(), qPrintable(errors.Text()));
    for (const bool standard : {true, false}) {
      auto doc = TYamlDocument::LoadFromFile(path);
      const QStringList lines = YamlTools::SplitLines(YamlTools::IndentDocument(*doc, standard, path));
      QVERIFY(!lines.isEmpty());
      QVERIFY(!lines.contains("matches:"));
    }
    auto doc = TYamlDocument::LoadFromFile(path);
    YamlTools::AddKeyToAllMatches(*doc, YamlTools::TMatchKey::Word, path);
    const TMatchList list = BuildMatchList(QFileInfo(path).absolutePath(), {});
    QCOMPARE(int(list.Outcome), int(TMatchListOutcome::NothingFound));
    QVERIFY2(list.Errors.IsEmpty(), qPrintable(list.Errors.Text()));
    // The sort reads the text: no matches section.
    QCOMPARE(int(YamlTools::SortMatches(ReadText(path), {}, "F").Outcome),
             int(YamlTools::TSortOutcome::NoMatchesSection));
  }

  // A null inside a flow mapping stays a null through the tools that write the document again;
  // an empty text ('') would be another value for Espanso.
  void flowNullStaysNull_data() {
    QTest::addColumn<int>("tool");
    QTest::newRow("indent") << 0;
    QTest::newRow("flatten") << 1;
    QTest::newRow("word triggers") << 2;
    QTest::newRow("case propagation") << 3;
  }
  void flowNullStaysNull() {
    QFETCH(int, tool);
    auto doc = TYamlDocument::LoadFromFile(Fixture("flow_null.yml"));
    const QString text = tool < 2 ? YamlTools::IndentDocument(*doc, tool == 0, "F")
                                  : YamlTools::AddKeyToAllMatches(
                                        *doc, tool == 2 ? YamlTools::TMatchKey::Word : YamlTools::TMatchKey::PropagateCase, "F");
    QVERIFY2(!text.contains("''"), qPrintable(text));
    const auto back = TYamlDocument::LoadFromText(text);
    const TYamlNode *params = back->Root()->Value("matches")->Item(0)->Value("vars")->Item(0)->Value("params");
    QVERIFY(params);
    const TYamlNode *locale = params->Value("locale");
    QVERIFY(locale);
    QCOMPARE(int(locale->ScalarStyle()), int(TYamlScalarStyle::Plain));
    // Written as nothing, as the file has it: a text "null" would be read by the tools as that word.
    QCOMPARE(locale->Text(), QString());
    QVERIFY2(text.contains("locale: }"), qPrintable(text));
    QCOMPARE(params->Value("format")->Text(), QStringLiteral("%H"));
  }

  void sortRefusals_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("outcome");
    QTest::newRow("no matches line") << "imports:\n- a.yml\n" << int(YamlTools::TSortOutcome::NoMatchesSection);
    QTest::newRow("empty section") << "global: 1\nmatches:\n  \n" << int(YamlTools::TSortOutcome::NoEntries);
    QTest::newRow("empty flow list") << "matches: []\n" << int(YamlTools::TSortOutcome::NoEntries);
    QTest::newRow("quoted key, no list") << "\"matches\": ~\n" << int(YamlTools::TSortOutcome::NoEntries);
    QTest::newRow("matches only below the root") << "x:\n  matches:\n  - trigger: a\n" << int(YamlTools::TSortOutcome::NoMatchesSection);
    // No YAML: the lines that start an entry are looked for, and there are none to sort.
    QTest::newRow("no YAML, no entry marker")
        << "matches:\n- replace: b\n  trigger: b\n- replace: a\n  trigger: [a\n" << int(YamlTools::TSortOutcome::NoEntries);
  }
  void sortRefusals() {
    QFETCH(QString, input);
    QFETCH(int, outcome);
    QCOMPARE(int(YamlTools::SortMatches(input, {}, "F").Outcome), outcome);
  }

  // The sort reads the editor (unsaved edits included), its settings from the settings file, and
  // names the tab caption.
  void sortThroughWindow_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("body");
    QTest::newRow("together") << QString()
        << QStringList{"  - trigger: a", "    replace: A", "", "  - {trigger: a0, replace: Z}", "", "  - trigger: b",
                       "    replace: B", ""};
    QTest::newRow("basic before single-line") << QString("[Yaml]\nSortTypes=1\nSortSingle=2\nSortBasic=0\nSortMulti=1\n")
        << QStringList{"  - trigger: a", "    replace: A", "", "  - trigger: b", "    replace: B", "",
                       "  - {trigger: a0, replace: Z}", ""};
  }
  void sortThroughWindow() {
    QFETCH(QString, ini);
    QFETCH(QStringList, body);
    env->writeIni(ini);
    EditorTestEnv::writeFile(env->work("s.yml"), "matches:\n  - trigger: b\n    replace: B\n  - {trigger: a0, replace: Z}\n");
    auto w = env->window();
    TfEdit *src = w->OpenFile(env->work("s.yml"));
    QVERIFY(src);
    src->Memo1->insertAt("  - trigger: a\n    replace: A\n", 1, 0);
    const QString before = src->Memo1->text();
    QVERIFY(w->BtnYaml->isEnabled() && w->iSortFile->isEnabled());
    QVERIFY(w->iYamlSet->isEnabled() && w->iReOrder->isEnabled());
    w->iSortFile->trigger();
    QCOMPARE(w->FrameCount(), 2);
    const QStringList lines = YamlTools::SplitLines(w->AFrame()->Memo1->text());
    QCOMPARE(lines.at(1), "# " + env->work() + "/s.yml*");
    QCOMPARE(lines.mid(9), body);
    QCOMPARE(src->Memo1->text(), before);
  }

  void noMatchesBox_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("sort") << "iSortFile";
    QTest::newRow("word") << "iAllWord";
    QTest::newRow("case") << "iAllCase";
  }
  void noMatchesBox() {
    QFETCH(QString, item);
    EditorTestEnv::writeFile(env->work("n.yml"), "imports:\n- a.yml\n");
    auto w = env->window();
    QVERIFY(w->OpenFile(env->work("n.yml")));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    w->findChild<QAction *>(item)->trigger();
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, "No matches section");
    QCOMPARE(script.questions().at(0).text, "No matches section found in current file");
    QCOMPARE(w->FrameCount(), 1);
  }

  // The document tools: exact text for a fixture, read from disk (unsaved edits left out).
  void documentTools_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("body");
    // The new key, then replace, label and search_terms at each match's end; indentation 4.
    QTest::newRow("word") << "iAllWord"
        << QStringList{"imports:", "- other.yml", "matches:", "", "  - trigger: \":f\"", "    word: true",
                       "    replace: \"folded text\\n\"", "    label: \"Folded\"", "", "  - trigger: \":w\"",
                       "    word: false", "    replace: \"plain\"", "", "  - trigger: \":l\"", "    left_word: true",
                       "    word: true", "    replace: |", "        literal", "", "  - regex: \":re\"", "    replace: \"x\"", "",
                       "  - trigger: \":s\"", "    word: true", "    replace: \"café ü 😀\"", "    label: \"lbl\"",
                       "    search_terms: [one, \"two\"]", "", "  - trigger: \":p\"", "    word: true",
                       "    replace: \"C:\\\\x41dir\\\\new\"", "global_vars:", "-   name: today", "    type: date"};
    QTest::newRow("case") << "iAllCase"
        << QStringList{"imports:", "- other.yml", "matches:", "", "  - trigger: \":f\"", "    propagate_case: true",
                       "    replace: \"folded text\\n\"", "    label: \"Folded\"", "", "  - trigger: \":w\"",
                       "    word: false", "    propagate_case: true", "    replace: \"plain\"", "", "  - trigger: \":l\"",
                       "    left_word: true", "    propagate_case: true", "    replace: |", "        literal", "",
                       "  - regex: \":re\"", "    replace: \"x\"", "", "  - trigger: \":s\"", "    propagate_case: true",
                       "    replace: \"café ü 😀\"", "    label: \"lbl\"", "    search_terms: [one, \"two\"]", "",
                       "  - trigger: \":p\"", "    propagate_case: true", "    replace: \"C:\\\\x41dir\\\\new\"",
                       "global_vars:", "-   name: today", "    type: date"};
    QTest::newRow("indent") << "iIndentStd"
        << QStringList{"imports:", "  - other.yml", "matches:", "", "  - replace: >", "      folded text", "    trigger: \":f\"",
                       "    label: Folded", "", "  - trigger: \":w\"", "    word: false", "    replace: plain", "",
                       "  - trigger: \":l\"", "    left_word: true", "    replace: |", "      literal", "",
                       "  - regex: \":re\"", "    replace: \"x\"", "", "  - trigger: \":s\"",
                       "    search_terms: [one, \"two\"]", "    label: 'lbl'", "    replace: \"café ü 😀\"", "",
                       "  - trigger: \":p\"", "    replace: \"C:\\\\x41dir\\\\new\"", "global_vars:", "  - name: today",
                       "    type: date"};
    QTest::newRow("flatten") << "iIndentMax"
        << QStringList{"imports:", "- other.yml", "matches:", "", "- replace: >", "    folded text", "  trigger: \":f\"",
                       "  label: Folded", "", "- trigger: \":w\"", "  word: false", "  replace: plain", "",
                       "- trigger: \":l\"", "  left_word: true", "  replace: |", "    literal", "",
                       "- regex: \":re\"", "  replace: \"x\"", "", "- trigger: \":s\"",
                       "  search_terms: [one, \"two\"]", "  label: 'lbl'", "  replace: \"café ü 😀\"", "",
                       "- trigger: \":p\"", "  replace: \"C:\\\\x41dir\\\\new\"", "global_vars:", "- name: today",
                       "  type: date"};
  }
  void documentTools() {
    QFETCH(QString, item);
    QFETCH(QStringList, body);
    const QString path = env->work("keys.yml");
    const QByteArray bytes = EditorTestEnv::readFile(Fixture("keys.yml"));
    EditorTestEnv::writeFile(path, bytes);
    auto w = env->window();
    TfEdit *src = w->OpenFile(path);
    QVERIFY(src);
    src->Memo1->insertAt("  - trigger: \":unsaved\"\n    replace: u\n", 3, 0);
    QVERIFY(src->Memo1->text().contains(":unsaved"));
    const QString before = src->Memo1->text();
    w->findChild<QAction *>(item)->trigger();
    QCOMPARE(w->FrameCount(), 2);
    const QString out = w->AFrame()->Memo1->text();
    const QString first = item == "iAllWord"     ? "# Word triggers applied to all matches in file:"
                          : item == "iAllCase"   ? "# Case propagation applied to all matches in file:"
                          : item == "iIndentStd" ? "# Standard indentation applied to file:"
                                                 : "# Maximum indentation applied to file:";
    QCOMPARE(YamlTools::SplitLines(out), Notes(first, path) + body);
    QVERIFY(w->TBError->isHidden());
    QCOMPARE(src->Memo1->text(), before);
    QCOMPARE(EditorTestEnv::readFile(path), bytes);
    // The copy loads back with the same matches.
    QCOMPARE(Matches(out), Matches(QString::fromUtf8(bytes)));
  }

  // Every value stays as written: anchors and aliases, a null, a block scalar that keeps its
  // trailing lines, characters beyond the basic plane; the keys keep their order with the new
  // one at the end, and sequences under a key stand two columns deeper than the key.
  void addedKeyKeepsValues_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("line");
    QTest::newRow("word") << int(YamlTools::TMatchKey::Word) << "    word: true";
    QTest::newRow("case") << int(YamlTools::TMatchKey::PropagateCase) << "    propagate_case: true";
  }
  void addedKeyKeepsValues() {
    QFETCH(int, key);
    QFETCH(QString, line);
    const QString text = ReadText(Fixture("values.yml"));
    auto doc = TYamlDocument::LoadFromText(text);
    const QString out = YamlTools::AddKeyToAllMatches(*doc, YamlTools::TMatchKey(key), "F");
    QCOMPARE(YamlTools::SplitLines(out).mid(6),
             (QStringList{"matches:", "", "  - trigger: \":addr\"", line, "    replace: &addr \"1 Main Street\"", "",
                          "  - trigger: \":again\"", "    vars:", "    -   name: d", "        type: date",
                          "        params:", "            format: \"%H\"", line, "    replace: *addr", "",
                          "  - trigger: \":none\"", line, "    replace: ~", "", "  - trigger: \":kept\"", line,
                          "    replace: |+", "        kept", "", "  - trigger: \":party\"", line,
                          "    replace: \"Party 🎉\"", "..."}));
    const QString added = line.trimmed().section(':', 0, 0);
    QCOMPARE(CanonMatches(out, added), CanonMatches(text));
    auto back = TYamlDocument::LoadFromText(out);
    QVERIFY(back->Root()->Value("matches")->Item(1)->Value("replace")->IsAlias());
    QCOMPARE(back->Root()->Value("matches")->Item(3)->Value("replace")->Text(), QString("kept\n\n"));
  }

  void caseAndEmpty() {
    const QString path = env->work("e.yml");
    EditorTestEnv::writeFile(path, EditorTestEnv::readFile(Fixture("empty.yml")));
    auto doc = TYamlDocument::LoadFromFile(path);
    QCOMPARE(YamlTools::SplitLines(YamlTools::IndentDocument(*doc, true, "F")).mid(6),
             (QStringList{"imports:", "  - a.yml", "matches:"}));
    auto doc2 = TYamlDocument::LoadFromText("matches:\n- regex: x\n  replace: y\n- trigger: a\n  propagate_case: false\n  replace: b\n- trigger: c\n  replace: d\n");
    const QStringList expected = Notes("# Case propagation applied to all matches in file:", "F") +
                 QStringList{"matches:", "", "  - regex: x", "    replace: \"y\"", "", "  - trigger: a",
                             "    propagate_case: false", "    replace: \"b\"", "", "  - trigger: c",
                             "    propagate_case: true", "    replace: \"d\""};
    QCOMPARE(YamlTools::SplitLines(YamlTools::AddKeyToAllMatches(*doc2, YamlTools::TMatchKey::PropagateCase, "F")),
             expected);
  }

  // A match whose first key is none of trigger, triggers, regex still gets its dash in column 3;
  // label and replace go after the new key, the other keys keep their order before it.
  void otherFirstKey() {
    const QString text = "matches:\n- label: L\n  vars: []\n  trigger: v\n  replace: w\n- trigger: x\n  replace: y\n";
    auto doc = TYamlDocument::LoadFromText(text);
    const QString out = YamlTools::AddKeyToAllMatches(*doc, YamlTools::TMatchKey::Word, "F");
    QCOMPARE(YamlTools::SplitLines(out).mid(6),
             (QStringList{"matches:", "", "  - vars: []", "    trigger: v", "    word: true", "    replace: \"w\"",
                          "    label: \"L\"", "", "  - trigger: x", "    word: true", "    replace: \"y\""}));
    QCOMPARE(Matches(out), Matches(text));
  }

  // Wide characters come back as themselves; a backslash-U text of the file's own stays as it is.
  void wideCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("body");
    QTest::newRow("emoji") << QString("matches:\n- trigger: a\n  replace: \"x \\U0001F600\"\n")
                           << QStringList{"matches:", "", "- trigger: a", "  replace: \"x 😀\""};
    QTest::newRow("own escape text")
        << QString("matches:\n- trigger: a\n  replace: \"😀\"\n  vars:\n  - name: s\n    params:\n      code: |\n"
                   "        print(\"\\U0001F600\")\n")
        << QStringList{"matches:", "", "- trigger: a", "  replace: \"😀\"", "  vars:", "  - name: s",
                       "    params:", "      code: |", "        print(\"\\U0001F600\")"};
  }
  void wideCharacters() {
    QFETCH(QString, text);
    QFETCH(QStringList, body);
    auto doc = TYamlDocument::LoadFromText(text);
    const QString out = YamlTools::IndentDocument(*doc, false, "F");
    QCOMPARE(YamlTools::SplitLines(out).mid(6), body);
    QCOMPARE(CanonMatches(out), CanonMatches(text));
  }

  // At the tab limit the result is dropped with the limit's message; the source tab keeps its text.
  void tabLimit_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("sort") << "iSortFile";
    QTest::newRow("word") << "iAllWord";
    QTest::newRow("flatten") << "iIndentMax";
  }
  void tabLimit() {
    QFETCH(QString, item);
    EditorTestEnv::writeFile(env->work("t.yml"), "matches:\n  - trigger: b\n    replace: B\n");
    auto w = env->window();
    for (int i = 0; i < 98; ++i)
      QVERIFY(w->actNewFileExecute());
    TfEdit *src = w->OpenFile(env->work("t.yml"));
    QVERIFY(src);
    QCOMPARE(w->FrameCount(), 99);
    const QString before = src->Memo1->text();
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    w->findChild<QAction *>(item)->trigger();
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, "Maximum frame count");
    QCOMPARE(w->FrameCount(), 99);
    QCOMPARE(src->Memo1->text(), before);
    QCOMPARE(w->AFrame(), src);
  }

  // Every tool of the menu, on real match files and on a fixture of blocks that keep their
  // trailing lines, anchors that sort after their aliases and two documents: the copy loads in a
  // strict loader (the node layer refuses an alias before its anchor) with the same data in every
  // document, the tool's added key aside; sorted matches compared as a multiset.
  void toolsKeepData_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("tool");
    // Blocks that keep their trailing lines with an anchor, a tag, both, an indentation indicator,
    // 0 to 3 empty lines after them, in the middle and at the end of a file.
    QStringList paths{Fixture("kept_anchors_docs.yml"), Fixture("kept_props.yml"), Fixture("kept_props_end0.yml"),
                      Fixture("kept_props_end1.yml"), Fixture("kept_props_end2.yml"), Fixture("kept_props_nobreak.yml")};
    const QStringList hub = HubMatchFiles();
    QVERIFY2(hub.size() > 50, "the hub sample holds too few match files");
    paths << hub;
    for (const QString &p : paths)
      for (int t = 0; t < kTools.size(); ++t)
        QTest::newRow(qPrintable(QDir(MS_TEST_DATA_DIR).relativeFilePath(p) + ", " + kTools.at(t))) << p << t;
  }
  void toolsKeepData() {
    QFETCH(QString, path);
    QFETCH(int, tool);
    const QString text = ReadText(path);
    CheckCopy(tool, text, ToolCopy(tool, path, text));
  }

  // Every match file of the hub sample through the Yaml button's menu items: whatever the first
  // key of its matches or the quoting of its keys, each copy holds the file's data, the sort's
  // its matches in the order of their triggers.
  void hubFilesThroughWindow_data() {
    QTest::addColumn<QString>("path");
    for (const QString &p : HubMatchFiles())
      QTest::newRow(qPrintable(QDir(MS_TEST_DATA_DIR).relativeFilePath(p))) << p;
  }
  void hubFilesThroughWindow() {
    QFETCH(QString, path);
    CheckToolsThroughWindow(ReadText(path), false);
  }

  // Every tool keeps every value of a file that ends in a block scalar, whatever way the file
  // ends (see GeneratedEndings): its copy loads with the source's data.
  void toolsKeepGeneratedEndings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tool");
    for (const TGenerated &g : GeneratedEndings())
      for (int t = 0; t < kTools.size(); ++t)
        QTest::newRow(qPrintable(g.Name + ", " + kTools.at(t))) << g.Text << t;
  }
  void toolsKeepGeneratedEndings() {
    QFETCH(QString, text);
    QFETCH(int, tool);
    CheckCopy(tool, text, ToolCopy(tool, QStringLiteral("generated.yml"), text));
  }

  // The same through the window, for every style and every ending, the other dimensions (LF or
  // CR LF among them) taking turns: each tool from its menu item on the file as saved (the sort
  // and "Add at end of file" on the tab's text, which holds the file as it is), the copy read
  // from its tab.
  void generatedEndingsThroughWindow_data() {
    QTest::addColumn<QString>("text");
    const QStringList headers = GeneratedHeaders();
    const QStringList styles{"|", "|-", "|+", ">", ">-", ">+"};
    for (int st = 0; st < styles.size(); ++st)
      for (int e = 0; e < kGeneratedEndings.size(); ++e) {
        QStringList forms;  // the headers of this style
        for (const QString &h : headers)
          if (QString(h).remove('2') == styles.at(st))
            forms << h;
        const QString header = forms.at(e % forms.size());
        const QString prop = kGeneratedProps.at((e + st / 2) % kGeneratedProps.size());
        const int place = (st + e) % kGeneratedPlaces.size();
        const bool crlf = st % 2 == 1;
        QTest::newRow(qPrintable(kGeneratedPlaces.at(place) + ", " + prop + header + ", " +
                                 kGeneratedEndings.at(e).first + (crlf ? ", CR LF" : "")))
            << GeneratedText(place, header, prop, kGeneratedEndings.at(e).second, crlf);
      }
  }
  void generatedEndingsThroughWindow() {
    QFETCH(QString, text);
    CheckToolsThroughWindow(text);
  }

  // Every match file of a shape in which a plain scalar sits beside a quote mark or a "#" (see
  // ShapeCases.h), with every tool of the Yaml button on its own, and the shapes the sort must
  // cut right (see SortShapes) with the sort both ways: the copy loads with the source's data,
  // the sort's with its matches in the order of their triggers.
  void toolsKeepShapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tool");
    for (const shapecases::Case &c : shapecases::matchFiles())
      for (int t = 0; t < 7; ++t)  // the Yaml button's tools
        QTest::newRow(qPrintable(c.name + ", " + kTools.at(t))) << QString::fromUtf8(c.text) << t;
    for (const TSortShape &c : SortShapes())
      for (int t = 0; t < 2; ++t)
        QTest::newRow(qPrintable("sort/" + c.Name + ", " + kTools.at(t))) << c.Text << t;
  }
  void toolsKeepShapes() {
    QFETCH(QString, text);
    QFETCH(int, tool);
    CheckCopy(tool, text, ToolCopy(tool, QStringLiteral("shaped.yml"), text));
  }

  // Through the window, each start and each end of an item with every way a list ends, the
  // other dimensions taking turns; every tool of the Yaml button.
  void sortShapesThroughWindow_data() {
    QTest::addColumn<QString>("text");
    const QList<TSortShape> shapes = SortShapes();
    const int perLast = 3 * kSortEnds.size() * 2;
    for (int start = 0; start < kSortStarts.size(); ++start)
      for (int last = 0; last < kSortLasts.size(); ++last) {
        const int rest = (start * 7 + last) % perLast;
        const TSortShape &c = shapes.at((start * kSortLasts.size() + last) * perLast + rest);
        QTest::newRow(qPrintable(c.Name)) << c.Text;
      }
  }
  void sortShapesThroughWindow() {
    QFETCH(QString, text);
    CheckToolsThroughWindow(text, false);
  }

  // The same through the window's menu items: every style with every key that holds the shaped
  // scalar (the scalars taking turns) and every key order.
  void shapesThroughWindow_data() {
    QTest::addColumn<QString>("text");
    QList<QList<shapecases::Case>> groups;  // the cases of one style and key, or one key order
    QString last;
    for (const shapecases::Case &c : shapecases::matchFiles()) {
      const QString group = c.name.startsWith("key order/") ? c.name : c.name.section('/', 0, 1);
      if (group != last)
        groups.append(QList<shapecases::Case>());
      groups.last().append(c);
      last = group;
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
      const shapecases::Case &c = groups.at(g).at(g % groups.at(g).size());
      QTest::newRow(qPrintable(c.name)) << QString::fromUtf8(c.text);
    }
  }
  void shapesThroughWindow() {
    QFETCH(QString, text);
    CheckToolsThroughWindow(text, false);
  }

  // Through the window, the document tools read every document of the file as saved.
  void everyDocumentThroughWindow_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("added");
    QTest::newRow("word") << "iAllWord" << "word";
    QTest::newRow("case") << "iAllCase" << "propagate_case";
    QTest::newRow("indent") << "iIndentStd" << QString();
    QTest::newRow("flatten") << "iIndentMax" << QString();
  }
  void everyDocumentThroughWindow() {
    QFETCH(QString, item);
    QFETCH(QString, added);
    const QString path = env->work("docs.yml");
    const QByteArray bytes = EditorTestEnv::readFile(Fixture("kept_anchors_docs.yml"));
    EditorTestEnv::writeFile(path, bytes);
    auto w = env->window();
    QVERIFY(w->OpenFile(path));
    w->findChild<QAction *>(item)->trigger();
    QCOMPARE(w->FrameCount(), 2);
    QVERIFY(w->TBError->isHidden());
    const QStringList before = CanonDocuments(QString::fromUtf8(bytes), added, false);
    QCOMPARE(before.size(), 2);
    QCOMPARE(CanonDocuments(w->AFrame()->Memo1->text(), added, false), before);
  }

  // A tab whose file is gone or cannot be read (a link to a file whose reading fails: the tests
  // run as root): the tool says the file was not read, with the system's reason; it is no parser
  // error, no tab opens, and the re-orderer's dialog does not open.
  void fileNotRead_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("make");  // what takes the file's place: nothing, a link, a named pipe
    QTest::addColumn<QString>("reason");
    for (const char *item : {"iAllWord", "iAllCase", "iIndentStd", "iIndentMax", "iReOrder"}) {
      QTest::addRow("%s, gone", item) << item << "gone" << "Cannot open file \"<path>\": No such file or directory";
      QTest::addRow("%s, not readable", item) << item << "link" << "Cannot read file \"<path>\": Input/output error";
      QTest::addRow("%s, named pipe", item) << item << "fifo"
                                           << "Cannot open file \"<path>\": It is a named pipe (FIFO), not a regular file";
    }
  }
  void fileNotRead() {
    QFETCH(QString, item);
    QFETCH(QString, make);
    QFETCH(QString, reason);
    const QString path = env->work("m.yml");
    EditorTestEnv::writeFile(path, "matches:\n- trigger: a\n  replace: b\n");
    auto w = env->window();
    TfEdit *src = w->OpenFile(path);
    QVERIFY(src);
    const QString before = src->Memo1->text();
    QVERIFY(QFile::remove(path));
    if (make == QLatin1String("link"))
      QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    std::unique_ptr<specialfiles::FifoWatch> watch;
    if (make == QLatin1String("fifo")) {
      QVERIFY(specialfiles::makeFifo(path));
      watch = std::make_unique<specialfiles::FifoWatch>(path);
    }
    FViewer->SetErrorText(QStringLiteral("earlier text"));
    FViewer->SetStatusMsg(QStringLiteral("earlier status"));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    // A dialog that opens all the same is closed and noted.
    QStringList opened;
    QTimer closer;
    connect(&closer, &QTimer::timeout, &closer, [&opened] {
      if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        opened << dlg->objectName();
        dlg->reject();
      }
    });
    closer.start(20);
    w->findChild<QAction *>(item)->trigger();
    closer.stop();
    if (watch)
      QVERIFY2(!watch->readerSeen(), "the named pipe was opened for reading");
    QCOMPARE(opened, QStringList());
    QCOMPARE(script.questions().size(), 1);
    const auto &q = script.questions().at(0);
    QCOMPARE(q.caption, QStringLiteral("File not read"));
    QCOMPARE(q.kind, Dialogs::Kind::Error);
    QCOMPARE(q.text, QStringLiteral("This file could not be read:\r\n") + QString(reason).replace("<path>", path));
    QVERIFY(w->TBError->isHidden());
    QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier text"));
    QCOMPARE(FViewer->StatusMsg(), QStringLiteral("earlier status"));
    QCOMPARE(w->FrameCount(), 1);
    QCOMPARE(src->Memo1->text(), before);
  }

  void errors_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("entryLines");  // with <path> for the path
    QTest::addColumn<QString>("status");
    QTest::newRow("word, bad search_terms") << "badterms.yml" << "iAllWord"
        << QStringList{"YAML parser error on applying word triggers to file:", "<path>",
                       "Error message with line and column number:", "SequenceStyle can only be used for YAML Sequences", "---"}
        << "YAML parser error encountered on applying word triggers";
    QTest::newRow("case, broken") << "broken.yml" << "iAllCase"
        << QStringList{"YAML parser error on loading file:", "<path>", "Error message:", "<msg>", "---"}
        << "YAML parser error encountered on loading file";
    QTest::newRow("indent, broken") << "broken.yml" << "iIndentStd"
        << QStringList{"YAML parser error on loading file:", "<path>", "Error message with line and column number:", "<msg>", "---"}
        << "YAML parser error encountered on file indentation";
  }
  void errors() {
    QFETCH(QString, fixture);
    QFETCH(QString, item);
    QFETCH(QStringList, entryLines);
    QFETCH(QString, status);
    const QString path = env->work(fixture);
    EditorTestEnv::writeFile(path, EditorTestEnv::readFile(Fixture(fixture)));
    QString msg;
    try {
      TYamlDocument::LoadFromFile(path);
    } catch (const EYamlError &e) {
      msg = e.Message();
    }
    auto w = env->window();
    TfEdit *src = w->OpenFile(path);
    QVERIFY(src);
    const QString before = src->Memo1->text();
    w->findChild<QAction *>(item)->trigger();
    QCOMPARE(w->FrameCount(), 1);
    QVERIFY(!w->TBError->isHidden());
    entryLines.replaceInStrings("<path>", path);
    entryLines.replaceInStrings("<msg>", msg);
    QCOMPARE(FViewer->ErrorText().split("\r\n"), entryLines + QStringList{""});
    QCOMPARE(FViewer->StatusMsg(), status);
    QCOMPARE(src->Memo1->text(), before);
    // A later run that succeeds hides the pane again.
    EditorTestEnv::writeFile(path, "matches:\n- trigger: a\n  replace: b\n");
    w->findChild<QAction *>(item)->trigger();
    QVERIFY(w->TBError->isHidden());
    QCOMPARE(w->FrameCount(), 2);
  }
};

QTEST_MAIN(TestYamlTools)
#include "tst_yamltools.moc"
