// Anchors and aliases: a text read and written again keeps them where they stood, a node that
// stands in two places is written once under its anchor and then named by an alias, never an
// alias before its anchor; what is written reads back to the same data here and in libyaml.
#include "YAML.h"
#include "YAMLClasses.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <yaml.h>

#include <map>
#include <vector>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {

void MatchdashOptions(const IYAMLDocumentPtr& doc)
{
    const IYAMLEmitOptionsPtr o = doc->GetOptions();
    o->SetEncoding(TYAMLEncoding::UTF8);
    o->SetIndentSize(2);
    o->SetBlockScalarStyle(bssLiteral);
    o->SetBlockChompingIndicator(bciKeep);
}

// The text a Matchdash save emits, with LF line ends.
QByteArray Written(const IYAMLDocumentPtr& doc)
{
    MatchdashOptions(doc);
    QByteArray text = B(doc->ToYAMLString());
    text.replace("\r\n", "\n");
    return text;
}

// Data as text, the same for both readers: scalars by text (nulls as ~), mappings with their
// keys sorted, aliases followed.
QByteArray Dump(const IYAMLValuePtr& v)
{
    if (!v || v->IsNull())
        return "~";
    if (v->IsScalar())
        return "'" + B(v->AsString()) + "'";
    QByteArrayList parts;
    if (v->IsMapping()) {
        const IYAMLMappingPtr m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            parts << B(m->GetKey(i)) + ":" + Dump(m->GetValue(m->GetKey(i)));
        std::sort(parts.begin(), parts.end());
        return "{" + parts.join(",") + "}";
    }
    const IYAMLSequencePtr s = v->IsSet() ? IYAMLSequencePtr(v->AsSet()) : v->AsSequence();
    for (int i = 0; i < s->GetCount(); ++i)
        parts << Dump(s->GetItem(i));
    return "[" + parts.join(",") + "]";
}

// A strict reader over libyaml's events, as a standard loader composes them: an alias must name
// an anchor that stands before it; merge keys are merged. The data as Dump writes it, or
// "refused: " and why.
struct TStrict {
    struct TNode {
        bool isMap = false, isSeq = false;
        QByteArray scalar;
        std::vector<std::pair<QByteArray, std::shared_ptr<TNode>>> pairs;
        std::vector<std::shared_ptr<TNode>> items;
    };
    using TNodePtr = std::shared_ptr<TNode>;
    yaml_parser_t parser{};
    std::map<QByteArray, TNodePtr> anchors;
    QByteArray problem;

    bool Next(yaml_event_t& e)
    {
        if (!yaml_parser_parse(&parser, &e)) {
            problem = QByteArray(parser.problem ? parser.problem : "error") + " at line "
                + QByteArray::number(qulonglong(parser.problem_mark.line + 1));
            return false;
        }
        return true;
    }
    void Anchor(const yaml_char_t* name, const TNodePtr& n)
    {
        if (name)
            anchors[QByteArray(reinterpret_cast<const char*>(name))] = n;
    }
    // The node that begins with event e (consumed); null on a problem.
    TNodePtr Node(yaml_event_t& e)
    {
        auto n = std::make_shared<TNode>();
        switch (e.type) {
        case YAML_ALIAS_EVENT: {
            const QByteArray name(reinterpret_cast<const char*>(e.data.alias.anchor));
            yaml_event_delete(&e);
            const auto it = anchors.find(name);
            if (it == anchors.end()) {
                problem = "found undefined alias " + name;
                return nullptr;
            }
            return it->second;
        }
        case YAML_SCALAR_EVENT: {
            n->scalar = QByteArray(reinterpret_cast<const char*>(e.data.scalar.value), int(e.data.scalar.length));
            const bool plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
            if (plain && (n->scalar.isEmpty() || n->scalar == "~" || n->scalar == "null" || n->scalar == "Null" || n->scalar == "NULL"))
                n->scalar = "~";
            else
                n->scalar = "'" + n->scalar + "'";
            Anchor(e.data.scalar.anchor, n);
            yaml_event_delete(&e);
            return n;
        }
        case YAML_SEQUENCE_START_EVENT: {
            n->isSeq = true;
            Anchor(e.data.sequence_start.anchor, n);
            yaml_event_delete(&e);
            for (;;) {
                yaml_event_t c;
                if (!Next(c))
                    return nullptr;
                if (c.type == YAML_SEQUENCE_END_EVENT) {
                    yaml_event_delete(&c);
                    return n;
                }
                TNodePtr item = Node(c);
                if (!item)
                    return nullptr;
                n->items.push_back(item);
            }
        }
        case YAML_MAPPING_START_EVENT: {
            n->isMap = true;
            Anchor(e.data.mapping_start.anchor, n);
            yaml_event_delete(&e);
            std::vector<TNodePtr> merged;
            for (;;) {
                yaml_event_t k;
                if (!Next(k))
                    return nullptr;
                if (k.type == YAML_MAPPING_END_EVENT) {
                    yaml_event_delete(&k);
                    break;
                }
                TNodePtr key = Node(k);
                if (!key)
                    return nullptr;
                yaml_event_t v;
                if (!Next(v))
                    return nullptr;
                TNodePtr value = Node(v);
                if (!value)
                    return nullptr;
                if (key->scalar == "'<<'" && (value->isMap || value->isSeq)) {
                    if (value->isMap)
                        merged.push_back(value);
                    else
                        merged.insert(merged.end(), value->items.begin(), value->items.end());
                    continue;
                }
                QByteArray text = key->scalar;
                if (text.startsWith('\''))
                    text = text.mid(1, text.size() - 2);
                n->pairs.emplace_back(text, value);
            }
            for (const TNodePtr& m : merged) {
                for (const auto& [key, value] : m->pairs) {
                    if (std::none_of(n->pairs.begin(), n->pairs.end(), [&](const auto& p) { return p.first == key; }))
                        n->pairs.emplace_back(key, value);
                }
            }
            return n;
        }
        default:
            yaml_event_delete(&e);
            problem = "unexpected event";
            return nullptr;
        }
    }
    static QByteArray DumpOf(const TNodePtr& n)
    {
        if (!n->isMap && !n->isSeq)
            return n->scalar == "'~'" ? "~" : n->scalar;
        QByteArrayList parts;
        if (n->isMap) {
            for (const auto& [key, value] : n->pairs)
                parts << key + ":" + DumpOf(value);
            std::sort(parts.begin(), parts.end());
            return "{" + parts.join(",") + "}";
        }
        for (const TNodePtr& item : n->items)
            parts << DumpOf(item);
        return "[" + parts.join(",") + "]";
    }
    static QByteArray Load(const QByteArray& text)
    {
        TStrict s;
        yaml_parser_initialize(&s.parser);
        yaml_parser_set_input_string(&s.parser, reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
        QByteArray result;
        TNodePtr root;
        for (;;) {
            yaml_event_t e;
            if (!s.Next(e))
                break;
            const yaml_event_type_t type = e.type;
            if (type == YAML_STREAM_END_EVENT) {
                yaml_event_delete(&e);
                break;
            }
            if (type == YAML_STREAM_START_EVENT || type == YAML_DOCUMENT_START_EVENT || type == YAML_DOCUMENT_END_EVENT) {
                yaml_event_delete(&e);
                continue;
            }
            root = s.Node(e);
            if (!root)
                break;
        }
        yaml_parser_delete(&s.parser);
        if (!s.problem.isEmpty())
            return "refused: " + s.problem;
        return root ? DumpOf(root) : "~";
    }
};

// What is wrong with a written text: our reader or the strict one refuses it, or one of them
// reads other data than the document held; empty when nothing is.
QByteArray ReadBackFault(const IYAMLDocumentPtr& doc, const QByteArray& written)
{
    const QByteArray data = Dump(doc->GetRoot());
    QByteArray ours;
    try {
        ours = Dump(LoadYAMLString(S(written))->GetRoot());
    } catch (const std::exception& e) {
        return QByteArray("our reader refused: ") + e.what();
    }
    if (ours != data)
        return "our reader reads " + ours + " for " + data;
    const QByteArray strict = TStrict::Load(written);
    if (strict != data)
        return "the strict reader reads " + strict + " for " + data;
    return QByteArray();
}

IYAMLMappingPtr MatchAt(const IYAMLDocumentPtr& doc, int index)
{
    return doc->GetRoot()->GetValue("matches")->AsSequence()->GetItem(index)->AsMapping();
}

} // namespace

class TestAnchors : public QObject {
    Q_OBJECT

private slots:
    // A text read and written again unchanged keeps its anchors and aliases where they stood.
    void writtenAsTheyStood_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("scalar") << QByteArray("matches:\n"
                                              "  - trigger: ':a'\n"
                                              "    replace: &sig 'Best, Me'\n"
                                              "  - trigger: ':b'\n"
                                              "    replace: *sig\n");
        QTest::newRow("block scalar") << QByteArray("matches:\n"
                                                    "  - trigger: ':a'\n"
                                                    "    replace: &sig |-\n"
                                                    "      Best,\n"
                                                    "      Me\n"
                                                    "  - trigger: ':b'\n"
                                                    "    replace: *sig\n");
        QTest::newRow("sequence of variables") << QByteArray("matches:\n"
                                                             "  - trigger: ':a'\n"
                                                             "    replace: '{{d}}'\n"
                                                             "    vars: &v\n"
                                                             "      - name: d\n"
                                                             "        type: date\n"
                                                             "        params:\n"
                                                             "          format: '%H:%M'\n"
                                                             "  - trigger: ':b'\n"
                                                             "    replace: 'at {{d}}'\n"
                                                             "    vars: *v\n");
        QTest::newRow("mapping item") << QByteArray("matches:\n"
                                                    "  - &m\n"
                                                    "    trigger: ':a'\n"
                                                    "    replace: x\n"
                                                    "  - *m\n"
                                                    "  - trigger: ':c'\n"
                                                    "    replace: yy\n");
        QTest::newRow("variable mapping") << QByteArray("matches:\n"
                                                        "  - trigger: ':a'\n"
                                                        "    replace: '{{c}}'\n"
                                                        "    vars:\n"
                                                        "      - &clip\n"
                                                        "        name: c\n"
                                                        "        type: clipboard\n"
                                                        "  - trigger: ':b'\n"
                                                        "    replace: '{{c}}!'\n"
                                                        "    vars:\n"
                                                        "      - *clip\n");
        QTest::newRow("comments around anchors and aliases") << QByteArray("matches:\n"
                                                                           "  # the one with the anchor\n"
                                                                           "  - &m\n"
                                                                           "    trigger: ':a'\n"
                                                                           "    replace: &sig 'Best, Me'\n"
                                                                           "  - trigger: ':b'\n"
                                                                           "    replace: *sig # the signature\n"
                                                                           "    label: b\n"
                                                                           "  - *m\n");
        QTest::newRow("sequence item and flow") << QByteArray("matches:\n"
                                                              "  - triggers:\n"
                                                              "    - &t ':one'\n"
                                                              "    - ':two'\n"
                                                              "    replace: x\n"
                                                              "  - trigger: *t\n"
                                                              "    replace: yy\n"
                                                              "    search_terms:\n"
                                                              "      - *t\n"
                                                              "      - more\n");
        QTest::newRow("root anchors key") << QByteArray("anchors:\n"
                                                        "  sig: &sig 'Kind regards, Me'\n"
                                                        "  vars: &vars\n"
                                                        "    - name: clip\n"
                                                        "      type: clipboard\n"
                                                        "global_vars: *vars\n"
                                                        "matches:\n"
                                                        "  - trigger: ':a'\n"
                                                        "    replace: *sig\n"
                                                        "    vars: *vars\n"
                                                        "  - trigger: ':b'\n"
                                                        "    replace: *sig\n");
        QTest::newRow("anchor and tag") << QByteArray("matches:\n"
                                                      "  - trigger: ':a'\n"
                                                      "    replace: &n !!str '5'\n"
                                                      "  - trigger: ':b'\n"
                                                      "    replace: *n\n");
        QTest::newRow("anchored null") << QByteArray("matches:\n"
                                                     "  - trigger: ':a'\n"
                                                     "    label: &none null\n"
                                                     "    replace: x\n"
                                                     "  - trigger: ':b'\n"
                                                     "    label: *none\n"
                                                     "    replace: yy\n");
        QTest::newRow("empty collections") << QByteArray("matches:\n"
                                                         "  - trigger: ':a'\n"
                                                         "    replace: x\n"
                                                         "    vars: &none []\n"
                                                         "    params: &p {}\n"
                                                         "  - trigger: ':b'\n"
                                                         "    replace: yy\n"
                                                         "    vars: *none\n"
                                                         "    params: *p\n");
        // merge keys stand where they were written, the pairs they give are left out, each
        // value keeps its text
        QTest::newRow("merge keys") << QByteArray("shared:\n"
                                                  "  base: &base\n"
                                                  "    word: true\n"
                                                  "    propagate_case: True\n"
                                                  "  loud: &loud\n"
                                                  "    force_mode: clipboard\n"
                                                  "    left_word: yes\n"
                                                  "matches:\n"
                                                  "  - trigger: ':a'\n"
                                                  "    <<: *base\n"
                                                  "    replace: x\n"
                                                  "  - <<: *base # shared\n"
                                                  "    trigger: ':b'\n"
                                                  "    word: false\n"
                                                  "  - trigger: ':c'\n"
                                                  "    <<:\n"
                                                  "      - *loud\n"
                                                  "      - *base\n"
                                                  "    propagate_case: no\n"
                                                  "  - trigger: ':d'\n"
                                                  "    <<: &own\n"
                                                  "      word: False\n"
                                                  "      label: own\n"
                                                  "    replace: d\n"
                                                  "  - trigger: ':e'\n"
                                                  "    <<: *own\n"
                                                  "    label: e\n");
        // the comments of keys and aliases where they stood
        QTest::newRow("comments of keys and aliases") << QByteArray("matches:\n"
                                                                    "  - &a\n"
                                                                    "    trigger: ':a'\n"
                                                                    "    replace: &r x # own\n"
                                                                    "    vars: &v # the variables\n"
                                                                    "      - name: c\n"
                                                                    "        type: clipboard\n"
                                                                    "  # the same match again\n"
                                                                    "  - *a\n"
                                                                    "  - trigger: ':b'\n"
                                                                    "    replace: *r # the same text\n"
                                                                    "    vars: *v #the same variables\n"
                                                                    "    search_terms: # terms\n"
                                                                    "      - one\n"
                                                                    "      # of the same\n"
                                                                    "      - *r\n");
    }
    void writtenAsTheyStood()
    {
        QFETCH(QByteArray, text);
        const IYAMLDocumentPtr doc = LoadYAMLString(S(text));
        const QByteArray written = Written(doc);
        QCOMPARE(written, text);
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
    }

    // A flow list over several lines is written in block form, each comment with its entry: the
    // one after "[" on its key's line, the one after an entry's comma after that entry, the one
    // after "]" after the last entry, comment lines in their places.
    void flowListCommentsWithTheirEntries()
    {
        const QByteArray text("matches:\n"
                              "  - triggers: [ # open\n"
                              "      ':c', # eol c\n"
                              "      # before d\n"
                              "      ':d' # eol d\n"
                              "    ]\n"
                              "    search_terms: [one, #eol one\n"
                              "      two\n"
                              "      # before the end\n"
                              "    ] # close\n"
                              "    replace: x\n");
        const IYAMLDocumentPtr doc = LoadYAMLString(S(text));
        const QByteArray written = Written(doc);
        QCOMPARE(written, QByteArray("matches:\n"
                                     "  - triggers: # open\n"
                                     "    - ':c' # eol c\n"
                                     "    # before d\n"
                                     "    - ':d' # eol d\n"
                                     "    search_terms:\n"
                                     "      - one #eol one\n"
                                     "      - two # close\n"
                                     "    # before the end\n"
                                     "    replace: x\n"));
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
        // and so again
        QCOMPARE(Written(LoadYAMLString(S(written))), written);
    }

    // A node read in flow form under an anchor is written in block form, still under it.
    void flowItemUnderItsAnchor()
    {
        const IYAMLDocumentPtr doc = LoadYAMLString("matches:\n"
                                                    "  - &m {trigger: ':a', replace: x}\n"
                                                    "  - *m\n");
        const QByteArray written = Written(doc);
        QCOMPARE(written, QByteArray("matches:\n"
                                     "  - &m\n"
                                     "    trigger: ':a'\n"
                                     "    replace: x\n"
                                     "  - *m\n"));
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
    }

    // The place that held the anchor gets a value of its own: the next place of the node is
    // written in full under the anchor, and later places stay aliases of it, with the value as
    // it was. When the anchored value goes, the same holds.
    void anchorMovesToTheNextPlace_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("value replaced") << false;
        QTest::newRow("value removed") << true;
    }
    void anchorMovesToTheNextPlace()
    {
        QFETCH(bool, remove);
        const IYAMLDocumentPtr doc = LoadYAMLString("matches:\n"
                                                    "  - trigger: ':a'\n"
                                                    "    replace: &sig 'Best, Me'\n"
                                                    "  - trigger: ':b'\n"
                                                    "    replace: *sig\n"
                                                    "  - trigger: ':c'\n"
                                                    "    replace: *sig\n");
        const IYAMLMappingPtr first = MatchAt(doc, 0);
        if (remove) {
            first->Clear();
            first->AddOrSetValue("trigger", ":a");
        } else {
            first->AddOrSetValue("replace", std::string("Cheers"));
        }
        const QByteArray written = Written(doc);
        QCOMPARE(written, QByteArray("matches:\n"
                                     "  - trigger: ':a'\n")
                     + (remove ? "" : "    replace: Cheers\n")
                     + "  - trigger: ':b'\n"
                       "    replace: &sig 'Best, Me'\n"
                       "  - trigger: ':c'\n"
                       "    replace: *sig\n");
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
    }

    // Items put in another order: the first place of a node in the text carries its anchor, so
    // no alias stands before it.
    void reorderedItemsNeverAliasBeforeAnchor()
    {
        const IYAMLDocumentPtr doc = LoadYAMLString("matches:\n"
                                                    "  - trigger: ':z'\n"
                                                    "    replace: &sig 'Best, Me'\n"
                                                    "    vars: &v [{name: c, type: clipboard}]\n"
                                                    "  - trigger: ':a'\n"
                                                    "    replace: *sig\n"
                                                    "    vars: *v\n");
        const IYAMLSequencePtr matches = doc->GetRoot()->GetValue("matches")->AsSequence();
        const IYAMLValuePtr z = matches->GetItem(0);
        const IYAMLValuePtr a = matches->GetItem(1);
        matches->SetValue(0, a);
        matches->SetValue(1, z);
        const QByteArray written = Written(doc);
        QCOMPARE(written, QByteArray("matches:\n"
                                     "  - trigger: ':a'\n"
                                     "    replace: &sig 'Best, Me'\n"
                                     "    vars: &v\n"
                                     "      - name: c\n"
                                     "        type: clipboard\n"
                                     "  - trigger: ':z'\n"
                                     "    replace: *sig\n"
                                     "    vars: *v\n"));
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
    }

    // Two nodes of the same anchor name (the reader refuses a name given twice, a program may
    // still make them): the first keeps the name, the other is written in full without it, so
    // that no alias comes to name another node than before.
    void nameOfTwoNodesWrittenOnce()
    {
        const IYAMLDocumentPtr doc = LoadYAMLString("matches:\n"
                                                    "  - trigger: ':a'\n"
                                                    "    replace: &sig one\n"
                                                    "  - trigger: ':b'\n"
                                                    "    replace: *sig\n");
        const IYAMLMappingPtr other = doc->GetRoot()->GetValue("matches")->AsSequence()->AddMapping(std::string());
        other->AddOrSetValue("trigger", ":c");
        other->AddOrSetValue("replace", std::string("two"));
        SetAnchor(*other->GetValue("replace"), "sig");
        other->AddOrSetValue("label", other->GetValue("replace"));
        const QByteArray written = Written(doc);
        QCOMPARE(written, QByteArray("matches:\n"
                                     "  - trigger: ':a'\n"
                                     "    replace: &sig one\n"
                                     "  - trigger: ':b'\n"
                                     "    replace: *sig\n"
                                     "  - trigger: ':c'\n"
                                     "    replace: two\n"
                                     "    label: two\n"));
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
    }

    // Anchor names that cannot be written as one are dropped; the value is written in full at
    // every place.
    void unwritableNameDropped()
    {
        const IYAMLDocumentPtr doc = LoadYAMLString("a: x\n");
        const IYAMLMappingPtr root = doc->GetRoot()->AsMapping();
        const IYAMLValuePtr v = root->GetValue("a");
        SetAnchor(*v, "two words");
        root->AddOrSetValue("b", v);
        const QByteArray written = Written(doc);
        QCOMPARE(written, QByteArray("a: x\nb: x\n"));
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
    }

    // Merge keys: the reader merges the keys in; what is written reads back to the same data,
    // the anchored base keeps its anchor.
    void mergedKeysKeepTheirData()
    {
        const QByteArray text("base: &base\n"
                              "  label: from the base\n"
                              "  vars:\n"
                              "    - name: c\n"
                              "      type: clipboard\n"
                              "matches:\n"
                              "  - trigger: ':a'\n"
                              "    <<: *base\n"
                              "    replace: x\n");
        const IYAMLDocumentPtr doc = LoadYAMLString(S(text));
        const QByteArray before = TStrict::Load(text);
        QCOMPARE(Dump(doc->GetRoot()), before);
        const QByteArray written = Written(doc);
        QVERIFY2(written.startsWith("base: &base\n"), written.constData());
        QCOMPARE(ReadBackFault(doc, written), QByteArray());
        QCOMPARE(TStrict::Load(written), before);
    }

    // A copy holds the same data and comments, and no anchor: it is a node of its own.
    void copyIsANodeOfItsOwn()
    {
        const IYAMLDocumentPtr doc = LoadYAMLString("m: &m\n"
                                                    "  # before a\n"
                                                    "  a: !t &x 1\n"
                                                    "  s:\n"
                                                    "    # before item\n"
                                                    "    - one # same line\n"
                                                    "    - *x\n"
                                                    "n: *m\n");
        const IYAMLValuePtr m = doc->GetRoot()->GetValue("m");
        const IYAMLValuePtr copy = CopyValue(m, nullptr);
        QVERIFY(copy != m);
        QVERIFY(SameData(m, copy));
        QVERIFY(AnchorOf(*copy).empty());
        QVERIFY(AnchorOf(*copy->GetValue("a")).empty());
        QCOMPARE(copy->GetValue("a")->GetTag(), std::string("!t"));
        const IYAMLMappingPtr root = doc->GetRoot()->AsMapping();
        root->AddOrSetValue("n", copy);
        const QByteArray written = Written(doc);
        QCOMPARE(written, QByteArray("m: &m\n"
                                     "  # before a\n"
                                     "  a: &x !t 1\n"
                                     "  s:\n"
                                     "    # before item\n"
                                     "    - one # same line\n"
                                     "    - *x\n"
                                     "'n':\n"
                                     "  # before a\n"
                                     "  a: !t 1\n"
                                     "  s:\n"
                                     "    # before item\n"
                                     "    - one # same line\n"
                                     "    - !t 1\n"));
        // changing the copy leaves the original as it was
        copy->AsMapping()->AddOrSetValue("a", std::string("2"));
        QVERIFY(!SameData(m, copy));
        QCOMPARE(m->AsMapping()->GetString("a"), std::string("1"));
    }

    // Same data: kinds, texts, tags, key order, items; comments do not count.
    void sameData_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << QByteArray("{a: 1, b: [x, y]}") << QByteArray("{a: 1, b: [x, y]} # c") << true;
        QTest::newRow("kind") << QByteArray("{a: 1}") << QByteArray("{a: '1'}") << false;
        QTest::newRow("text") << QByteArray("{a: yes}") << QByteArray("{a: true}") << false;
        QTest::newRow("tag") << QByteArray("{a: !t x}") << QByteArray("{a: x}") << false;
        QTest::newRow("key order") << QByteArray("{a: 1, b: 2}") << QByteArray("{b: 2, a: 1}") << false;
        QTest::newRow("item count") << QByteArray("[x]") << QByteArray("[x, x]") << false;
        QTest::newRow("nested") << QByteArray("[{a: [1]}]") << QByteArray("[{a: [2]}]") << false;
    }
    void sameData()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(SameData(LoadYAMLString(S(a))->GetRoot(), LoadYAMLString(S(b))->GetRoot()), same);
    }
};

QTEST_APPLESS_MAIN(TestAnchors)
#include "tst_anchors.moc"
