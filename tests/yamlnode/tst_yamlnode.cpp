// The YAML node layer: reading, changing and writing documents through libyaml.
#include "YamlNode.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <thread>

namespace {

QString Fixture(const QString &name) { return QStringLiteral(MS_FIXTURES_DIR "/yamlnode/") + name; }

std::unique_ptr<TYamlDocument> Load(const char *text) { return TYamlDocument::LoadFromBytes(QByteArrayView(text)); }

// The error text of a load, empty when the text loads.
QString LoadError(const QByteArray &bytes) {
  try {
    TYamlDocument::LoadFromBytes(bytes);
  } catch (const EYamlParserError &e) {
    return e.Message();
  }
  return QString();
}

// Returns the key texts in stored order; a mapping's merge key "<<" appears as an ordinary key.
QStringList Keys(const TYamlNode *mapping) {
  QStringList keys;
  for (int i = 0; i < mapping->Count(); ++i)
    keys << mapping->Key(i)->Text();
  return keys;
}

// Compares two trees: kinds (aliases followed), texts, scalar styles that must survive, keys.
bool SameTree(const TYamlNode *a, const TYamlNode *b, QString &where) {
  if (a->IsScalar() != b->IsScalar() || a->IsSequence() != b->IsSequence() || a->IsMapping() != b->IsMapping()) {
    where = QStringLiteral("kind at line %1").arg(a->Line());
    return false;
  }
  if (a->IsScalar()) {
    if (a->Text() != b->Text()) {
      where = QStringLiteral("text at line %1: '%2' / '%3'").arg(a->Line()).arg(a->Text(), b->Text());
      return false;
    }
    return true;
  }
  if (a->Count() != b->Count()) {
    where = QStringLiteral("count at line %1").arg(a->Line());
    return false;
  }
  for (int i = 0; i < a->Count(); ++i) {
    if (a->IsSequence()) {
      if (!SameTree(a->Item(i), b->Item(i), where))
        return false;
    } else if (!SameTree(a->Key(i), b->Key(i), where) || !SameTree(a->ValueAt(i), b->ValueAt(i), where)) {
      return false;
    }
  }
  return true;
}

}  // namespace

class TestYamlNode : public QObject {
  Q_OBJECT

private slots:
  void scalarStyles_data();
  void scalarStyles();
  void sequenceStyleAndMarks();
  void fileWithSignatureAndCrLf();
  void aliasFollowed();
  void mergeKeyLoads();
  void removeAndAddKeepOrder();
  void emitted_data();
  void emitted();
  void tagsThatNoShorthandHolds_data();
  void tagsThatNoShorthandHolds();
  void tagWithoutWritableFormRefused();
  void byteOrderMarkInText();
  void changeStyles();
  void emitKeepsAnchorsAndAliases();
  void emitAliasAheadOfAnchor_data();
  void emitAliasAheadOfAnchor();
  void emitAliasOfRemovedAnchor();
  void errors_data();
  void errors();
  void malformedFile();
  void missingFile();
  void aliasExpansionBounded();
  void streams_data();
  void streams();
  void wholeStreams_data();
  void wholeStreams();
  void wholeStreamErrors_data();
  void wholeStreamErrors();
  void emptyFilesLoad_data();
  void emptyFilesLoad();
  void wrongKindNamesOperation_data();
  void wrongKindNamesOperation();
  void foreignNodeRefused();
  void hubSampleLoads();
  void textPlaces_data();
  void textPlaces();
  void loadWatchAskedAndStops();
};

void TestYamlNode::scalarStyles_data() {
  QTest::addColumn<int>("match");
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<int>("triggerStyle");
  QTest::addColumn<QString>("replace");
  QTest::addColumn<int>("replaceStyle");
  // The integer columns are compared against int(ScalarStyle()). The literal and folded rows show
  // that the trigger stays plain while only the replace text changes style.
  QTest::newRow("plain") << 0 << "plain" << 1 << "plain text" << 1;
  QTest::newRow("single-quoted") << 1 << "single" << 2 << "it's single" << 2;
  QTest::newRow("double-quoted") << 2 << "double" << 3 << QString::fromUtf8("tab\there é") << 3;
  QTest::newRow("literal") << 3 << "literal" << 1 << "line one\nline two\n" << 4;
  QTest::newRow("folded") << 4 << "folded" << 1 << "folded one folded two\n" << 5;
}

void TestYamlNode::scalarStyles() {
  QFETCH(int, match);
  QFETCH(QString, trigger);
  QFETCH(int, triggerStyle);
  QFETCH(QString, replace);
  QFETCH(int, replaceStyle);
  const auto doc = TYamlDocument::LoadFromFile(Fixture("styles.yml"));
  const TYamlNode *item = doc->Root()->Value("matches")->Item(match);
  QVERIFY(item->IsMapping());
  QCOMPARE(item->Value("trigger")->Text(), trigger);
  // The check goes through int so that the integers of the data table can be compared with the
  // style value.
  QCOMPARE(int(item->Value("trigger")->ScalarStyle()), triggerStyle);
  QCOMPARE(item->Value(QStringLiteral("replace"))->Text(), replace);
  QCOMPARE(int(item->Value("replace")->ScalarStyle()), replaceStyle);
}

void TestYamlNode::sequenceStyleAndMarks() {
  const auto doc = TYamlDocument::LoadFromFile(Fixture("styles.yml"));
  const TYamlNode *matches = doc->Root()->Value("matches");
  QCOMPARE(matches->SequenceStyle(), TYamlCollectionStyle::Block);
  QCOMPARE(matches->Count(), 6);
  const TYamlNode *triggers = matches->Item(5)->Value("triggers");
  QCOMPARE(triggers->SequenceStyle(), TYamlCollectionStyle::Flow);
  QCOMPARE(triggers->Count(), 2);
  // Item 5 of the block list is the only one whose triggers form a flow sequence; its first and
  // second items keep their different quote styles.
  QCOMPARE(triggers->Item(0)->Text(), QStringLiteral(":a"));
  QCOMPARE(triggers->Item(0)->ScalarStyle(), TYamlScalarStyle::DoubleQuoted);
  QCOMPARE(triggers->Item(1)->ScalarStyle(), TYamlScalarStyle::SingleQuoted);
  // "  - triggers: [..." is line 17 of the file; the flow sequence starts at column 15
  QCOMPARE(triggers->Line(), 17);
  QCOMPARE(triggers->Column(), 15);
  QCOMPARE(matches->Item(5)->Key(0)->Line(), 17);
  QCOMPARE(matches->Item(5)->Key(0)->Column(), 5);
}

void TestYamlNode::fileWithSignatureAndCrLf() {
  const auto doc = TYamlDocument::LoadFromFile(Fixture("bom_crlf.yml"));
  const TYamlNode *match = doc->Root()->Value("matches")->Item(0);
  QCOMPARE(match->Value("trigger")->Text(), QStringLiteral(":crlf"));
  // CR LF line ends inside the literal block come back as single "\n" characters, and the
  // byte-order mark does not count as a column.
  QCOMPARE(match->Value("replace")->Text(), QStringLiteral("one\ntwo\n"));
  QCOMPARE(match->Value("replace")->Line(), 3);
  QCOMPARE(match->Value("replace")->Column(), 14);
}

void TestYamlNode::aliasFollowed() {
  const auto doc = TYamlDocument::LoadFromFile(Fixture("aliases.yml"));
  const TYamlNode *replace = doc->Root()->Value("matches")->Item(0)->Value("replace");
  // An alias keeps its own kind and anchor name, but scalar queries such as Text and ScalarStyle
  // are answered from the anchored node that Target returns.
  QCOMPARE(replace->Kind(), TYamlNodeKind::Alias);
  QCOMPARE(replace->Anchor(), QStringLiteral("script"));
  QVERIFY(replace->IsScalar());
  QCOMPARE(replace->Text(), QStringLiteral("echo hello"));
  QCOMPARE(replace->ScalarStyle(), TYamlScalarStyle::DoubleQuoted);
  QCOMPARE(replace->Target(), doc->Root()->Value("anchors")->Item(0));
}

void TestYamlNode::mergeKeyLoads() {
  const auto doc = TYamlDocument::LoadFromFile(Fixture("aliases.yml"));
  const TYamlNode *match = doc->Root()->Value("matches")->Item(1);
  QCOMPARE(Keys(match), QStringList({"<<", "trigger", "replace"}));
  const TYamlNode *merged = match->Value("<<");
  QVERIFY(merged->IsAlias());
  // IsAlias reports the node as written, while IsMapping answers for its target, so both hold at
  // once.
  QVERIFY(merged->IsMapping());
  QCOMPARE(Keys(merged), QStringList({"word", "propagate_case"}));
  QCOMPARE(merged->Value("word")->Text(), QStringLiteral("true"));
  QVERIFY(!match->Contains("word"));  // merged keys are not keys of the mapping itself
}

void TestYamlNode::removeAndAddKeepOrder() {
  const auto doc = Load("trigger: ':a'\nword: true\nreplace: A\nlabel: L\n");
  TYamlNode *root = doc->Root();
  // A second Remove of the same key returns false and leaves the mapping as it was.
  QVERIFY(root->Remove("word"));
  QVERIFY(!root->Remove("word"));
  QCOMPARE(Keys(root), QStringList({"trigger", "replace", "label"}));
  const QString replace = root->Value("replace")->Text();
  QVERIFY(root->Remove("replace"));
  // Re-adding a removed key appends it at the end instead of putting it back in its old place.
  root->AddOrSetValue("replace", replace, TYamlScalarStyle::DoubleQuoted);
  root->AddOrSetValue("propagate_case", "true");
  QCOMPARE(Keys(root), QStringList({"trigger", "label", "replace", "propagate_case"}));
  // Setting an existing key replaces its value where it stands; the new scalar has no quotes, so
  // ":b" is written plain.
  root->AddOrSetValue("trigger", doc->NewScalar(":b"));  // an existing key keeps its place
  QCOMPARE(Keys(root), QStringList({"trigger", "label", "replace", "propagate_case"}));
  TYamlNode *terms = doc->NewSequence(TYamlCollectionStyle::Flow);
  terms->Add(doc->NewScalar("x"));
  terms->Add(doc->NewScalar("y z", TYamlScalarStyle::SingleQuoted));
  root->AddOrSetValue("search_terms", terms);
  // The expected text shows the new flow sequence written inline. Only the item made with
  // SingleQuoted style gets quotes.
  QCOMPARE(doc->Emit(),
           QStringLiteral("trigger: :b\nlabel: L\nreplace: \"A\"\npropagate_case: true\nsearch_terms: [x, 'y z']\n"));
}

void TestYamlNode::emitted_data() {
  QTest::addColumn<QByteArray>("source");
  QTest::addColumn<int>("indent");
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("unicode");
  QTest::addColumn<QString>("expected");
  const QByteArray match = "matches:\n  - trigger: \":hi\"\n    replace: |\n      Hello\n"
                           "    vars:\n      - name: x\n        type: echo\n";
  // With indent 2 the block sequence under "matches" starts at the key's own column, and the
  // items' mappings are indented by 2 from the dash.
  QTest::newRow("indent 2") << match << 2 << -1 << false
                            << "matches:\n- trigger: \":hi\"\n  replace: |\n    Hello\n  vars:\n"
                               "  - name: x\n    type: echo\n";
  // With indent 4 the dash is followed by three spaces, so item keys line up four columns in.
  QTest::newRow("indent 4") << match << 4 << 80 << false
                            << "matches:\n-   trigger: \":hi\"\n    replace: |\n        Hello\n    vars:\n"
                               "    -   name: x\n        type: echo\n";
  // The source nests with four spaces, but indent 0 is written as 2, so the source's own
  // indentation is not kept.
  QTest::newRow("indent 0 falls back to 2") << QByteArray("a:\n    b: c\n") << 0 << 80 << false
                                            << "a:\n  b: c\n";
  QTest::newRow("escapes without unicode") << QByteArray("replace: caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n") << 2
                                           << 80 << false << "replace: \"caf\\xE9 \\u20AC \\U0001F600\"\n";
  QTest::newRow("characters with unicode") << QByteArray("replace: caf\xc3\xa9\n") << 2 << 80 << true
                                           << QString::fromUtf8("replace: café\n");
  // Twenty five-letter words on one line. At width 80 the emitter breaks after the sixteenth word
  // and indents the rest by 2, and width 0 gives the same text. Width -1 keeps the whole line.
  const QByteArray words = "text: " + QByteArray("word ").repeated(20).trimmed() + "\n";
  QTest::newRow("width 80 folds") << words << 2 << 80 << false
                                  << "text: word word word word word word word word word word word word word word word word\n"
                                     "  word word word word\n";
  QTest::newRow("width 0 is 80") << words << 2 << 0 << false
                                 << "text: word word word word word word word word word word word word word word word word\n"
                                    "  word word word word\n";
  QTest::newRow("width unlimited") << words << 2 << -1 << false << QString::fromLatin1(words);
  QTest::newRow("explicit document start kept") << QByteArray("---\na: 1\n") << 2 << 80 << false << "---\na: 1\n";
  QTest::newRow("tags kept") << QByteArray("a: !!str 123\nb: !custom x\n") << 2 << 80 << false
                             << "a: !!str 123\nb: !custom x\n";
  QTest::newRow("emitter quotes what plain style cannot hold") << QByteArray("a: 'x: y'\nb: '#c'\n") << 2 << 80
                                                              << false << "a: 'x: y'\nb: '#c'\n";
  // A stream with no document at all emits nothing, not even a document marker.
  QTest::newRow("no document") << QByteArray("# only a comment\n") << 2 << 80 << false << "";
  // a null stays a null: an empty text ('') would be another value
  QTest::newRow("null in a flow mapping") << QByteArray("d: {p: , q: ''}\n") << 2 << 80 << false
                                          << "d: {p: , q: ''}\n";
  QTest::newRow("null in a mapping of a flow sequence") << QByteArray("s: [{x: }, '']\n") << 2 << 80 << false
                                                        << "s: [{x: }, '']\n";
  QTest::newRow("empty value of a nested flow mapping") << QByteArray("a: {x: {y: }, z: [1, {w: }]}\n") << 2 << 80
                                                        << true << "a: {x: {y: }, z: [1, {w: }]}\n";
  QTest::newRow("written nulls stay as written") << QByteArray("d: {p: ~, q: null}\n") << 2 << 80 << false
                                                 << "d: {p: ~, q: null}\n";
  // With Unicode on every character is written as itself, beyond the basic plane too, and
  // keeps the style of its scalar.
  QTest::newRow("wide characters with unicode")
      << QByteArray("a: \"x \xf0\x9f\x98\x80\"\nb: |\n  \xf0\x9f\x8e\x89 y\nc: plain \xf0\x9f\x8e\x89\n") << 2 << -1
      << true << QString::fromUtf8("a: \"x \xf0\x9f\x98\x80\"\nb: |\n  \xf0\x9f\x8e\x89 y\nc: plain \xf0\x9f\x8e\x89\n");
  // Private-use characters on either side of a character beyond the basic plane must come out as
  // themselves too, with the double quotes kept.
  QTest::newRow("private-use characters beside wide ones")
      << QByteArray("a: \"\xee\x80\x80\xf0\x9f\x98\x80\xee\x80\x81\"\n") << 2 << -1 << true
      << QString::fromUtf8("a: \"\xee\x80\x80\xf0\x9f\x98\x80\xee\x80\x81\"\n");
  // A scalar whose text is this word is an ordinary value and must be written exactly as read,
  // beside a null in the same flow mapping.
  QTest::newRow("a text that looks like the empty value's stand-in")
      << QByteArray("a: {x: , y: MsEmptyValue0}\n") << 2 << 80 << false << "a: {x: , y: MsEmptyValue0}\n";
  // A null written as an empty block value comes back empty too, with no "null" or "~" added.
  QTest::newRow("null in block style stays empty") << QByteArray("a:\nb: [1]\n") << 2 << 80 << false
                                                   << "a:\nb: [1]\n";
}

void TestYamlNode::emitted() {
  QFETCH(QByteArray, source);
  QFETCH(int, indent);
  QFETCH(int, width);
  QFETCH(bool, unicode);
  QFETCH(QString, expected);
  const auto doc = TYamlDocument::LoadFromBytes(source);
  TYamlEmitOptions options;
  options.Indent = indent;
  options.LineWidth = width;
  options.Unicode = unicode;
  QCOMPARE(doc->Emit(options), expected);
}

void TestYamlNode::tagsThatNoShorthandHolds_data() {
  QTest::addColumn<QByteArray>("source");
  QTest::addColumn<QString>("tag");
  // Percent escapes in a tag are decoded on load, so the tag holds a flow indicator, brace or
  // comma that a shorthand cannot carry.
  QTest::newRow("flow indicator after !!") << QByteArray("a: !!%5Bstr x\n") << "tag:yaml.org,2002:[str";
  QTest::newRow("brace after !!") << QByteArray("a: !!m%7D x\n") << "tag:yaml.org,2002:m}";
  QTest::newRow("comma in a local tag") << QByteArray("a: !x%2Cy [1]\n") << "!x,y";
  // A verbatim tag whose text starts with "!!" stays that literal text and is not expanded to the
  // yaml.org prefix.
  QTest::newRow("local tag that looks like !!") << QByteArray("a: !<!!str> x\n") << "!!str";
  QTest::newRow("bracket in a whole tag") << QByteArray("a: !<tag:example.com,2000:a%5Bb> x\n")
                                          << "tag:example.com,2000:a[b";
}

void TestYamlNode::tagsThatNoShorthandHolds() {
  // Written whole, read back the same; the other tags of the file too.
  QFETCH(QByteArray, source);
  QFETCH(QString, tag);
  // Two ordinary tags are appended so the check also covers that they still come back as their
  // expanded and local forms after the odd one is written whole.
  const auto doc = TYamlDocument::LoadFromBytes(source + "b: !!int 7\nc: !local z\n");
  QCOMPARE(doc->Root()->Value("a")->Tag(), tag);
  const QByteArray emitted = doc->EmitUtf8();
  std::unique_ptr<TYamlDocument> again;
  try {
    again = TYamlDocument::LoadFromBytes(emitted);
  } catch (const EYamlParserError &e) {
    QFAIL(qPrintable(QStringLiteral("the written text does not load: ") + e.Message() + QLatin1Char('\n') +
                     QString::fromUtf8(emitted)));
  }
  QCOMPARE(again->Root()->Value("a")->Tag(), tag);
  QCOMPARE(again->Root()->Value("b")->Tag(), QStringLiteral("tag:yaml.org,2002:int"));
  QCOMPARE(again->Root()->Value("c")->Tag(), QStringLiteral("!local"));
  QCOMPARE(again->Root()->Value("c")->Text(), QStringLiteral("z"));
  QString where;
  QVERIFY2(SameTree(doc->Root(), again->Root(), where), qPrintable(where));
}

void TestYamlNode::tagWithoutWritableFormRefused() {
  // A tag that ends in a character no written form of libyaml can hold is
  // refused with a message, never written so that it does not load.
  const auto doc = Load("a: !!str%5D x\n");
  // Emit must throw EYamlError rather than produce text that would not load again; reaching QFAIL
  // means it wrote something.
  try {
    doc->Emit();
    QFAIL("written");
  } catch (const EYamlError &e) {
    QCOMPARE(e.Message(), QStringLiteral("YAML emitter error: the tag \"tag:yaml.org,2002:str]\" cannot be written so "
                                         "that it loads again"));
  }
}

void TestYamlNode::byteOrderMarkInText() {
  // A mark inside a scalar is text: Text() and TextUtf8() agree.
  const auto doc = Load("a: \"\\uFEFFx\"\nb: \"y\\uFEFF\"\n");
  QCOMPARE(doc->Root()->Value("a")->Text(), QString(QChar(0xFEFF)) + QLatin1Char('x'));
  // TextUtf8 gives the raw UTF-8 bytes, so the same mark shows up as its three-byte form there.
  QCOMPARE(doc->Root()->Value("a")->TextUtf8(), std::string_view("\xEF\xBB\xBFx"));
  QCOMPARE(doc->Root()->Value("b")->Text(), QStringLiteral("y") + QChar(0xFEFF));
  // Writing and reading back keeps the mark as a leading character instead of dropping it as a
  // file signature.
  const auto again = TYamlDocument::LoadFromBytes(doc->EmitUtf8());
  QCOMPARE(again->Root()->Value("a")->Text(), QString(QChar(0xFEFF)) + QLatin1Char('x'));
}

void TestYamlNode::changeStyles() {
  const auto doc = Load("replace: plain\nsearch_terms:\n  - a\n  - b\n");
  TYamlNode *root = doc->Root();
  TYamlNode *replace = root->Value("replace");
  replace->SetText("two\nlines\n");
  replace->SetScalarStyle(TYamlScalarStyle::Literal);
  root->Value("search_terms")->SetSequenceStyle(TYamlCollectionStyle::Flow);
  root->Value("search_terms")->Item(1)->SetText("b c");
  // Setting a literal style on a multi-line text gives a "|" block with the lines indented by 2;
  // the changed item "b c" stays plain inside the flow sequence.
  QCOMPARE(doc->Emit(), QStringLiteral("replace: |\n  two\n  lines\nsearch_terms: [a, b c]\n"));
  root->SetMappingStyle(TYamlCollectionStyle::Flow);
  // Once the root mapping is flow, the expected text shows the literal scalar written
  // double-quoted with "\n" escapes.
  QCOMPARE(doc->Emit(), QStringLiteral("{replace: \"two\\nlines\\n\", search_terms: [a, b c]}\n"));
}

void TestYamlNode::emitKeepsAnchorsAndAliases() {
  const auto doc = TYamlDocument::LoadFromFile(Fixture("aliases.yml"));
  const QString text = doc->Emit();
  // Anchors and aliases are written with the names they were read with, and the merge key stays an
  // alias; nothing is expanded.
  QCOMPARE(text, QStringLiteral("anchors:\n- &script \"echo hello\"\n- &base\n  word: true\n  propagate_case: true\n"
                                "matches:\n- trigger: \":hi\"\n  replace: *script\n- <<: *base\n"
                                "  trigger: \":merge\"\n  replace: merged\n"));
}

void TestYamlNode::emitAliasAheadOfAnchor_data() {
  QTest::addColumn<QByteArray>("source");
  QTest::addColumn<QString>("moved");  // the root key moved to the end
  QTest::addColumn<QString>("expected");
  // Moving "a" to the end puts the alias first; the expected text shows the anchor taken over by
  // "b", the first place written, and "a" turned into the alias.
  QTest::newRow("scalar") << QByteArray("a: &x one\nb: *x\n") << "a" << "b: &x one\na: *x\n";
  QTest::newRow("mapping") << QByteArray("a: &m {k: v}\nb: *m\nc: *m\n") << "a"
                           << "b: &m {k: v}\nc: *m\na: *m\n";
  // Two anchors share the name x. The second "*x" refers to c's value, so after c moves, d carries
  // "&x 2" and c becomes the alias.
  QTest::newRow("anchor name used twice") << QByteArray("a: &x 1\nb: *x\nc: &x 2\nd: *x\n") << "c"
                                          << "a: &x 1\nb: *x\nd: &x 2\nc: *x\n";
  // Here no alias refers to the first x; moving c still hands its anchor to d, since d is written
  // first.
  QTest::newRow("second anchor of a name moved ahead") << QByteArray("a: &x 1\nc: &x 2\nd: *x\n") << "c"
                                                       << "a: &x 1\nd: &x 2\nc: *x\n";
}

void TestYamlNode::emitAliasAheadOfAnchor() {
  // The anchor stands once, at the first place written; every alias comes after it.
  QFETCH(QByteArray, source);
  QFETCH(QString, moved);
  QFETCH(QString, expected);
  const auto doc = TYamlDocument::LoadFromBytes(source);
  TYamlNode *value = doc->Root()->Value(moved);
  QVERIFY(doc->Root()->Remove(moved));
  // The same node is put back under the same key, so the mapping now ends with it and its aliases
  // come ahead of it.
  doc->Root()->AddOrSetValue(moved, value);
  const QString text = doc->Emit();
  QCOMPARE(text, expected);
  const auto again = TYamlDocument::LoadFromText(text);
  QString where;
  // Reading the written text back must give the same tree, proving each alias still finds an
  // anchor above it.
  QVERIFY2(SameTree(doc->Root(), again->Root(), where), qPrintable(where));
}

void TestYamlNode::emitAliasOfRemovedAnchor() {
  // once the anchored node is no longer written, its alias is written as a copy of it
  const auto doc = Load("defs: &d {a: 1}\nuse: *d\n");
  QVERIFY(doc->Root()->Remove("defs"));
  // The anchor name is kept on the copy, so a text that later adds an alias to d still loads.
  QCOMPARE(doc->Emit(), QStringLiteral("use: &d {a: 1}\n"));
  const auto again = TYamlDocument::LoadFromText(doc->Emit());
  QCOMPARE(again->Root()->Value("use")->Value("a")->Text(), QStringLiteral("1"));
}

void TestYamlNode::errors_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("message");
  // Positions are 1-based. In "a: b: c" the second colon is the fifth character, hence (1:5).
  QTest::newRow("mapping value in plain scalar") << QByteArray("a: b: c\n")
                                                 << "(1:5) mapping values are not allowed in this context";
  QTest::newRow("tab indentation")
      << QByteArray("a:\n\tb: 1\n")
      << "(2:1) found character that cannot start any token (while scanning for the next token)";
  QTest::newRow("unclosed flow sequence")
      << QByteArray("a: [x, y\nb: 2\n")
      << "(2:2) did not find expected ',' or ']' (while parsing a flow sequence)";
  QTest::newRow("CR LF lines") << QByteArray("a: 1\r\nb: 2\r\nc: d: e\r\n")
                               << "(3:5) mapping values are not allowed in this context";
  // The leading byte-order mark takes up no column, so the error stays at column 5 as in the first
  // row.
  QTest::newRow("signature does not shift columns") << QByteArray("\xef\xbb\xbf" "c: d: e\n")
                                                    << "(1:5) mapping values are not allowed in this context";
  QTest::newRow("invalid UTF-8") << QByteArray("a: 1\nb: x\xff\n") << "(2:5) invalid leading UTF-8 octet #xFF";
  // The column points at the "*" of the alias, the fourth character of "b: *nothing".
  QTest::newRow("undefined alias") << QByteArray("a: 1\nb: *nothing\n") << "(2:4) found undefined alias *nothing";
  QTest::newRow("recursive alias") << QByteArray("a: &r [1, *r]\n") << "(1:11) found recursive alias *r";
  QTest::newRow("error in a later document")
      << QByteArray("a: 1\n---\nb: c: d\n") << "(3:5) mapping values are not allowed in this context";
  // Anchors do not carry across the "---" boundary, so an alias in the second document cannot use
  // the first document's anchor.
  QTest::newRow("undefined alias in a later document")
      << QByteArray("a: &x 1\n---\nb: *x\n") << "(3:4) found undefined alias *x";
}

void TestYamlNode::errors() {
  QFETCH(QByteArray, text);
  QFETCH(QString, message);
  QCOMPARE(LoadError(text), message);
}

void TestYamlNode::malformedFile() {
  try {
    TYamlDocument::LoadFromFile(Fixture("broken.yml"));
    QFAIL("broken.yml loaded");
  } catch (const EYamlParserError &e) {
    // the fifth line's key stands one column deeper than the keys of its match
    QCOMPARE(e.Message(), QStringLiteral("(5:6) did not find expected key (while parsing a block mapping)"));
    QCOMPARE(e.Line(), 5);
    QCOMPARE(e.Column(), 6);
    // what() gives the same text as Message(), so code that only catches std::exception reports
    // the same message.
    QCOMPARE(QString::fromStdString(e.what()), e.Message());
  }
}

void TestYamlNode::missingFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath("none.yml");
  // The macro only checks the type, so the load is repeated to read the message.
  QVERIFY_THROWS_EXCEPTION(EYamlError, TYamlDocument::LoadFromFile(path));
  try {
    TYamlDocument::LoadFromFile(path);
  } catch (const EYamlError &e) {
    // Only the start is checked, because the rest of the message after the quoted path is not
    // fixed here.
    QVERIFY(e.Message().startsWith("Cannot open file \"" + path + "\""));
  }
}

// Each level holds nine aliases of the one before, starting from nine scalars. a3 expands to 9 × 9
// × 9 × 9 = 6561 scalars, far below the limit, while a9 is far above 1000000. The load must stop
// with that message instead of building the tree.
void TestYamlNode::aliasExpansionBounded() {
  // nine levels of nine aliases each would expand to nine to the ninth nodes
  QByteArray laughs = "a0: &a0 [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
  for (int level = 1; level <= 9; ++level) {
    const QByteArray prev = "*a" + QByteArray::number(level - 1);
    QByteArray items;
    for (int i = 0; i < 9; ++i)
      items += (i ? ", " : "") + prev;
    laughs += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + " [" + items + "]\n";
  }
  const QString message = LoadError(laughs);
  QVERIFY2(message.contains("aliases expand to more than 1000000 nodes"), qPrintable(message));
  // the same shape with three levels is an ordinary file
  QByteArray small = laughs.left(laughs.indexOf("a4:"));
  const auto doc = TYamlDocument::LoadFromBytes(small);
  // Four Item(8) steps pass through a3, a2 and a1 down to the last scalar of a0, showing that
  // aliases resolve at each level.
  QCOMPARE(doc->Root()->Value("a3")->Item(8)->Item(8)->Item(8)->Item(8)->Text(), QStringLiteral("lol"));
}

void TestYamlNode::streams_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("documents");
  QTest::addColumn<bool>("rootIsScalar");
  QTest::addColumn<QString>("firstKey");
  // Even with no document, Root returns an empty scalar, so callers never get a null root.
  QTest::newRow("empty") << QByteArray("") << 0 << true << QString();
  // the bytes of an empty file read from disk: no address at all
  QTest::newRow("empty, null bytes") << QByteArray() << 0 << true << QString();
  QTest::newRow("comment only") << QByteArray("# nothing\n") << 0 << true << QString();
  QTest::newRow("one document") << QByteArray("a: 1\n") << 1 << false << "a";
  // Only the first document of a stream becomes the root, while DocumentCount still counts them
  // all.
  QTest::newRow("two documents, first one built") << QByteArray("a: 1\n---\nb: 2\n") << 2 << false << "a";
  QTest::newRow("header comments and start") << QByteArray("# Saved\n---\nmatches:\n") << 1 << false << "matches";
}

void TestYamlNode::streams() {
  QFETCH(QByteArray, text);
  QFETCH(int, documents);
  QFETCH(bool, rootIsScalar);
  QFETCH(QString, firstKey);
  const auto doc = TYamlDocument::LoadFromBytes(text);
  QCOMPARE(doc->DocumentCount(), documents);
  QVERIFY(doc->Root());
  QCOMPARE(doc->Root()->IsScalar(), rootIsScalar);
  if (rootIsScalar)
    QCOMPARE(doc->Root()->Text(), QString());
  else
    QCOMPARE(doc->Root()->Key(0)->Text(), firstKey);
}

// Every document of a stream built, each on its own, with the places of the whole text.
void TestYamlNode::wholeStreams_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("firstKeys");  // "" for a scalar root
  QTest::addColumn<QList<int>>("lines");       // of each root
  // An empty text still yields one document whose root is built, not read, so its line is 0.
  QTest::newRow("empty") << QByteArray() << QStringList{""} << QList<int>{0};  // a root made, not read
  QTest::newRow("one document") << QByteArray("a: 1\n") << QStringList{"a"} << QList<int>{1};
  QTest::newRow("three documents") << QByteArray("a: 1\n---\nb: 2\n--- \nc: [3]\n") << QStringList{"a", "b", "c"}
                                   << QList<int>{1, 3, 5};
  QTest::newRow("end markers, comments") << QByteArray("# one\na: 1\n...\n---\n# two\nb: x\n...\n")
                                         << QStringList{"a", "b"} << QList<int>{2, 6};
  QTest::newRow("an empty document between") << QByteArray("a: 1\n---\n---\nc: 3\n") << QStringList{"a", "", "c"}
                                             << QList<int>{1, 3, 4};
}

void TestYamlNode::wholeStreams() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, firstKeys);
  QFETCH(QList<int>, lines);
  const auto docs = TYamlDocument::LoadStreamFromBytes(text);
  QCOMPARE(int(docs.size()), int(firstKeys.size()));
  for (size_t i = 0; i < docs.size(); ++i) {
    const TYamlNode *root = docs[i]->Root();
    QVERIFY(root);
    QCOMPARE(root->IsMapping() ? root->Key(0)->Text() : QString(), firstKeys.at(qsizetype(i)));
    QCOMPARE(root->Line(), lines.at(qsizetype(i)));
  }
  // The first document is the one an ordinary load builds.
  const auto first = TYamlDocument::LoadFromBytes(text);
  // Emitting both documents and comparing the texts checks that LoadFromBytes builds the same
  // first document as the stream load.
  QCOMPARE(first->Emit(), docs.front()->Emit());
}

void TestYamlNode::wholeStreamErrors_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("message");
  // Only the "(4:1) " prefix is fixed here; the rest of the message is not checked.
  QTest::newRow("error in a later document") << QByteArray("a: 1\n---\nb: [x\n") << "(4:1) ";
  // LoadStreamFromBytes keeps anchors within each document just as an ordinary load does.
  QTest::newRow("alias of an earlier document's anchor") << QByteArray("a: &x 1\n---\nb: *x\n")
                                                         << "(3:4) found undefined alias *x";
}

void TestYamlNode::wholeStreamErrors() {
  QFETCH(QByteArray, text);
  QFETCH(QString, message);
  try {
    TYamlDocument::LoadStreamFromBytes(text);
    QFAIL("loaded");
  } catch (const EYamlParserError &e) {
    QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
  }
}

// Files as they are on disk: an empty file's bytes have no address; both load as an empty document.
void TestYamlNode::emptyFilesLoad_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("empty") << "empty.yml";
  QTest::newRow("comment only") << "comment_only.yml";
}

void TestYamlNode::emptyFilesLoad() {
  QFETCH(QString, file);
  const auto doc = TYamlDocument::LoadFromFile(Fixture(file));
  QCOMPARE(doc->DocumentCount(), 0);
  QVERIFY(doc->Root()->IsScalar());
  QCOMPARE(doc->Root()->Text(), QString());
  // the same through the text and bytes entries
  QCOMPARE(TYamlDocument::LoadFromText(QString())->DocumentCount(), 0);
  QCOMPARE(TYamlDocument::LoadFromBytes(QByteArrayView())->DocumentCount(), 0);
}

void TestYamlNode::wrongKindNamesOperation_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<QString>("message");
  QTest::newRow("SequenceStyle") << 0 << "SequenceStyle can only be used for YAML Sequences";
  QTest::newRow("ScalarStyle") << 1 << "ScalarStyle can only be used for YAML Scalars";
  QTest::newRow("Value") << 2 << "Value can only be used for YAML Mappings";
  QTest::newRow("Count") << 3 << "Count can only be used for YAML Sequences and Mappings";
  // The sequence holds two items, so index 2 is one past the last valid index, 1.
  QTest::newRow("Item out of range") << 4 << "Item index 2 out of range (count 2)";
}

void TestYamlNode::wrongKindNamesOperation() {
  QFETCH(int, operation);
  QFETCH(QString, message);
  const auto doc = Load("map: {a: 1}\nseq: [1, 2]\nscalar: x\n");
  const TYamlNode *root = doc->Root();
  QString got;
  try {
    // Each number picks one call on a node of the wrong kind or with a bad index; every one must
    // throw EYamlError naming the operation.
    switch (operation) {
    case 0: root->Value("map")->SequenceStyle(); break;
    case 1: root->Value("seq")->ScalarStyle(); break;
    case 2: root->Value("scalar")->Value("a"); break;
    case 3: root->Value("scalar")->Count(); break;
    case 4: root->Value("seq")->Item(2); break;
    }
  } catch (const EYamlError &e) {
    got = e.Message();
  }
  QCOMPARE(got, message);
  // reading the text of a collection is no error: it is empty
  QCOMPARE(root->Value("map")->Text(), QString());
}

void TestYamlNode::foreignNodeRefused() {
  const auto a = Load("a: 1\n");
  const auto b = Load("b: [1]\n");
  // A node from another document, or a null pointer, is refused with EYamlError; the final checks
  // show a refused call leaves both documents as they were.
  QVERIFY_THROWS_EXCEPTION(EYamlError, a->Root()->AddOrSetValue("x", b->Root()));
  QVERIFY_THROWS_EXCEPTION(EYamlError, b->Root()->Value("b")->Add(a->NewScalar("2")));
  QVERIFY_THROWS_EXCEPTION(EYamlError, a->Root()->AddOrSetValue("y", nullptr));
  QCOMPARE(Keys(a->Root()), QStringList({"a"}));
  QCOMPARE(b->Root()->Value("b")->Count(), 1);
}

void TestYamlNode::hubSampleLoads() {
  const QString folder = QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
  QVERIFY(QFileInfo(folder).isDir());
  // The search includes subfolders and takes both .yml and .yaml files.
  QDirIterator it(folder, {"*.yml", "*.yaml"}, QDir::Files, QDirIterator::Subdirectories);
  int loaded = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    std::unique_ptr<TYamlDocument> doc;
    try {
      doc = TYamlDocument::LoadFromFile(path);
    } catch (const EYamlParserError &e) {
      // a file that fails names where
      QVERIFY2(e.Line() >= 1 && e.Column() >= 1, qPrintable(path));
      // A file that fails must give a message starting with its own 1-based "(line:column) "
      // prefix; such files are skipped, not counted as test failures.
      QVERIFY2(e.Message().startsWith(QStringLiteral("(%1:%2) ").arg(e.Line()).arg(e.Column())), qPrintable(path));
      continue;
    }
    ++loaded;
    // what loads, writes back into a text that reads as the same tree
    TYamlEmitOptions options;
    // Width -1 keeps long lines whole, so the written text is not folded before it is compared
    // again.
    options.LineWidth = -1;
    const QString text = doc->Emit(options);
    const auto again = TYamlDocument::LoadFromText(text);
    QString where;
    QVERIFY2(SameTree(doc->Root(), again->Root(), where), qPrintable(path + ": " + where));
  }
  // At least one file must load, so an empty or wrong folder cannot pass by skipping everything.
  QVERIFY(loaded > 0);
}

// A node's place in the text: its offsets count characters (a byte-order mark left out, CR LF
// two), from its properties to the end of its text, or for a block collection to where the next
// token begins.
void TestYamlNode::textPlaces_data() {
  QTest::addColumn<QByteArray>("text");
  // A step that reads as a number picks a sequence item; any other step is a mapping key.
  QTest::addColumn<QString>("path");  // keys and item numbers from the root, "/" between
  QTest::addColumn<QString>("span");
  const QByteArray list = "matches:\n  - trigger: a\n    replace: |\n      x\n\n  # c\n  - &m trigger: b\n"
                          "    replace: \"l1\nl2\"\n# end\nimports: [x]\n";
  // A block list's span runs to where the next token, "imports", begins, so it takes in the
  // trailing comment lines.
  QTest::newRow("block list") << list << "matches" << "- trigger: a\n    replace: |\n      x\n\n  # c\n  - &m trigger: b\n"
                                                      "    replace: \"l1\nl2\"\n# end\n";
  // The first item ends just before the second item's "- " dash, so its span closes with two
  // spaces of indentation.
  QTest::newRow("block mapping item") << list << "matches/0" << "trigger: a\n    replace: |\n      x\n\n  # c\n  ";
  QTest::newRow("block scalar") << list << "matches/0/replace" << "|\n      x\n\n";
  // The anchor is a node property, so the anchored item's span starts at "&m".
  QTest::newRow("anchored item") << list << "matches/1" << "&m trigger: b\n    replace: \"l1\nl2\"\n# end\n";
  QTest::newRow("quoted over lines") << list << "matches/1/replace" << "\"l1\nl2\"";
  QTest::newRow("flow list") << list << "imports" << "[x]";
  const QByteArray wide = "\xEF\xBB\xBFk: \"\xF0\x9F\x98\x80\"\r\nv: {a: [\xC3\xA9, b]}  # c\r\nw: end";
  // The mark is skipped and CR LF counts as two characters. The four-byte character counts as one
  // code point, so the flow mapping's span is exactly "{a: [é, b]}" and does not include the
  // comment after it.
  QTest::newRow("after a wide character, CR LF") << wide << "v" << "{a: [\u00e9, b]}";
  QTest::newRow("scalar in a flow list") << wide << "v/a/1" << "b";
  QTest::newRow("at the end without a line break") << wide << "w" << "end";
}

void TestYamlNode::textPlaces() {
  QFETCH(QByteArray, text);
  QFETCH(QString, path);
  QFETCH(QString, span);
  const auto doc = TYamlDocument::LoadFromBytes(text);
  const TYamlNode *n = doc->Root();
  for (const QString &step : path.split('/')) {
    bool number = false;
    const int i = step.toInt(&number);
    n = number ? n->Item(i) : n->Value(step);
    QVERIFY2(n, qPrintable(step));
  }
  // Offsets count code points, so the text is turned into UCS-4 and a leading mark is dropped to
  // match how the loader counts.
  QList<uint> points = QString::fromUtf8(text).toUcs4();
  if (!points.isEmpty() && points.first() == 0xFEFF)
    points.removeFirst();
  // Checks that both offsets fall within the text before slicing, so a bad offset fails here
  // instead of giving a wrong slice.
  QVERIFY(n->Offset() <= n->EndOffset() && n->EndOffset() <= quint32(points.size()));
  const QList<uint> got = points.mid(n->Offset(), n->EndOffset() - n->Offset());
  QCOMPARE(QString::fromUcs4(reinterpret_cast<const char32_t *>(got.constData()), got.size()), span);
}

// A load under a watch tells how far it has come and ends when the watch says no; a load with
// no watch on its thread (another thread's does not count) is asked nothing.
void TestYamlNode::loadWatchAskedAndStops()
{
  // 20000 two-line matches make a load long enough for the watch to be asked many times.
  QByteArray text("matches:\n");
  for (int i = 0; i < 20000; ++i)
    text += "  - trigger: \":t" + QByteArray::number(i) + "\"\n    replace: \"text " + QByteArray::number(i) + "\"\n";
  QList<int> seen;
  {
    // A watch that always answers true lets the load finish, while each percentage it is shown is
    // recorded.
    const TYamlLoadWatch watch([&seen](int percent) {
      seen << percent;
      return true;
    });
    const auto doc = TYamlDocument::LoadFromBytes(text);
    QCOMPARE(doc->Root()->Value("matches")->Count(), 20000);
  }
  QVERIFY2(seen.size() >= 10, qPrintable(QString::number(seen.size())));
  QVERIFY(std::is_sorted(seen.begin(), seen.end()));
  // The reports rise in order from near the start to near the end and never go past 100.
  QVERIFY(seen.first() < 10 && seen.last() > 90 && seen.last() <= 100);

  int asked = 0;
  bool cancelled = false;
  {
    // The third call returns false; cancelling throws TYamlLoadCancelled, and asked staying at 3
    // shows the watch is not asked again after it says no.
    const TYamlLoadWatch watch([&asked](int percent) { return ++asked < 3 && percent < 100; });
    try {
      (void)TYamlDocument::LoadFromBytes(text);
    } catch (const TYamlLoadCancelled &) {
      cancelled = true;
    }
  }
  QVERIFY(cancelled);
  QCOMPARE(asked, 3);

  // Gone with its scope, and never seen from another thread.
  seen.clear();
  // This watch refuses at once, but it lives on this thread only; the load on the other thread
  // neither calls it nor stops.
  const TYamlLoadWatch watch([&seen](int percent) {
    seen << percent;
    return false;
  });
  std::thread other([&text] { (void)TYamlDocument::LoadFromBytes(text); });
  other.join();
  QVERIFY(seen.isEmpty());
}

QTEST_GUILESS_MAIN(TestYamlNode)
#include "tst_yamlnode.moc"
