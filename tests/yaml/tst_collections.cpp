// Sequences, sets and mappings.
#include "YAMLClasses.h"
#include "YAMLTagInfo.h"
#include "YAMLUtils.h"
#include "YamlTestUtil.h"
#include "../common/TestLocale.h"

#include <QtTest>

#include <limits>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {
// Joins the mapping's keys in stored order with commas and no blanks, so a mapping filled with "b"
// and then "a" yields "b,a", and an empty mapping yields an empty array. The loop reads keys by
// index through GetKey, so it checks the index order the mapping exposes.
QByteArray Keys(const IYAMLMappingPtr& m)
{
    QByteArray out;
    for (int i = 0; i < m->GetCount(); ++i) {
        if (i)
            out += ',';
        out += B(m->GetKey(i));
    }
    return out;
}

// Casts to the IYAMLValue base so the address can be compared with the one GetParent returns.
// Under multiple inheritance a base subobject may sit at a different address from the derived
// pointer, and dynamic_cast yields the base's own address.
template <typename T>
IYAMLValue* Raw(const std::shared_ptr<T>& p) { return dynamic_cast<IYAMLValue*>(p.get()); }
} // namespace

// Qt Test runs each private slot as a test function. A slot ending in _data fills a table of rows,
// and the slot of the same name without that suffix runs once per row, reading the columns with
// QFETCH.
class TestCollections : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function. Several tests install a fixed local offset, and resetting it
    // here keeps one test's zone out of the timestamps of the next.
    void cleanup() { SetLocalOffsetProvider(nullptr); }

    // Sequences
    void itemOutsideRangeIsLooseNull();
    void guardedIndex_data();
    void guardedIndex();
    void typedGetters();
    void typedAdds_data();
    void typedAdds();
    void typedSetters_data();
    void typedSetters();
    void addAndSetNil();
    void sequenceClearDropsComments();
    void collectionAdds();

    // Sets
    void setDuplicates_data();
    void setDuplicates();
    void setRefusedNodeStillReturned();
    void setClear();

    // Mappings
    void keyOrder();
    void exactKeys_data();
    void exactKeys();
    void largeMappingKeepsOrder();
    void missingKeyLookups();
    void getOrAdd_data();
    void getOrAdd();
    void presentKeyOfOtherKind();
    void emptyStringTaggedIsNull();
    void untaggedSetters_data();
    void untaggedSetters();
    void tagCheckFailureLeavesMapping();
    void mergeMapping();
    void mappingClear();
    void getKeyOutOfRange();
    void currencyOfSpecialFloats();

    // Scalars read from a text, held by value until their node is asked for
    void readValueHeldInPlace_data();
    void readValueHeldInPlace();
    void nodeMadeOnceAndKept();
    void typedGettersReadInPlace();
    void setReadFromTextRefusesCaseDuplicates();
    void replacedItemKeepsLinesBefore_data();
    void replacedItemKeepsLinesBefore();
    void valueTextLengths_data();
    void valueTextLengths();
    void valueEntriesMoveWithTheirTexts();
    void linesBeforeKeptAsOneText_data();
    void linesBeforeKeptAsOneText();
};

void TestCollections::itemOutsideRangeIsLooseNull()
{
    const auto seq = TYAMLSequence::Create(nullptr);
    seq->AddValue(std::string("a"), std::string());
    seq->AddValue(std::string("b"), std::string());
    // An index past the end and one below zero both give a null value whose parent is the
    // sequence. Nothing is added: the count stays 2 and item 1 is still "b".
    for (const int index : {5, 2, -1}) {
        const IYAMLValuePtr v = seq->GetItem(index);
        QVERIFY(v->IsNull());
        QCOMPARE(v->GetParent().get(), Raw(seq));
    }
    QCOMPARE(seq->GetCount(), 2);
    QCOMPARE(B(seq->GetItem(1)->AsString()), QByteArray("b"));
}

void TestCollections::guardedIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("op");
    // Every getter and setter is tried against a three-item sequence at an index equal to the
    // count, one past it, and one below zero.
    for (const int index : {3, 7, -1}) {
        for (const char* op : {"GetString", "GetInt64", "GetBoolean", "SetString", "SetValue"})
            QTest::addRow("%s(%d)", op, index) << index << QByteArray(op);
    }
}

void TestCollections::guardedIndex()
{
    QFETCH(int, index);
    QFETCH(QByteArray, op);
    const auto seq = TYAMLSequence::Create(nullptr);
    for (int i = 0; i < 3; ++i)
        seq->AddValue(std::int32_t(i), std::string());
    QByteArray message;
    bool outOfRange = false;
    try {
        if (op == "GetString")
            seq->GetString(index);
        else if (op == "GetInt64")
            seq->GetInt64(index);
        else if (op == "GetBoolean")
            seq->GetBoolean(index);
        else if (op == "SetString")
            seq->SetString(index, "x");
        else
            seq->SetValue(index, TYAMLValue::CreateNull());
    } catch (const std::out_of_range& e) {
        outOfRange = true;
        message = e.what();
    }
    QVERIFY(outOfRange);
    // For every bad index, whether 3, 7 or -1, the message carries the count, 3.
    QCOMPARE(message, QByteArray("Index > 3"));
    QCOMPARE(seq->GetCount(), 3);
    // The failed call must leave the items as they were.
    QCOMPARE(qint64(seq->GetInt64(2)), qint64(2));
}

void TestCollections::typedGetters()
{
    const auto seq = TYAMLSequence::Create(nullptr);
    // The items are built from raw text, so each getter below converts that text to the type it
    // was asked for.
    seq->AddValue(TYAMLValue::Create(seq, vtInteger, "5000000000"));
    seq->AddValue(TYAMLValue::Create(seq, vtInteger, "2"));
    seq->AddValue(TYAMLValue::Create(seq, vtInteger, "-1"));
    seq->AddValue(TYAMLValue::Create(seq, vtFloat, "2.5"));
    seq->AddValue(TYAMLValue::Create(seq, vtBoolean, "yes"));
    seq->AddValue(TYAMLSequence::Create(seq));
    seq->AddValue(TYAMLMapping::Create(seq));
    // 5000000000 exceeds 2^32 once, so its low 32 bits are 5000000000 - 4294967296 = 705032704.
    QCOMPARE(seq->GetInteger(0), std::int32_t(705032704)); // the low 32 bits
    QCOMPARE(qint64(seq->GetInt64(0)), qint64(5000000000LL));
    // The text "-1" read as an unsigned 64-bit value wraps to the largest value, 2^64 - 1.
    QCOMPARE(quint64(seq->GetUInt64(2)), std::numeric_limits<quint64>::max());
    // An integer item is not widened to a float: GetFloat throws instead.
    QCOMPARE(MessageOf([&] { seq->GetFloat(1); }), QByteArray("Value is not a float"));
    QCOMPARE(seq->GetFloat(3), 2.5);
    // Currency counts ten-thousandths, so 2.5 becomes 25000.
    QCOMPARE(qint64(seq->GetCurrency(3).Value), qint64(25000));
    QVERIFY(seq->GetBoolean(4));
    QVERIFY(seq->GetSequence(5));
    QVERIFY(seq->GetMapping(6));
    // The mapping message ends in " : " and the sequence message has no suffix; the comparisons
    // pin each text exactly.
    QCOMPARE(MessageOf([&] { seq->GetMapping(5); }), QByteArray("Value is not a mapping : "));
    QCOMPARE(MessageOf([&] { seq->GetSequence(6); }), QByteArray("Value is not a sequence"));
}

void TestCollections::typedAdds_data()
{
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("true") << QByteArray("bool") << int(vtBoolean) << QByteArray("true");
    QTest::newRow("Integer") << QByteArray("int32") << int(vtInteger) << QByteArray("-5");
    QTest::newRow("Cardinal") << QByteArray("uint32") << int(vtInteger) << QByteArray("4294967295");
    QTest::newRow("Int64") << QByteArray("int64") << int(vtInteger) << QByteArray("-9223372036854775808");
    QTest::newRow("UInt64") << QByteArray("uint64") << int(vtInteger) << QByteArray("18446744073709551615");
    QTest::newRow("Single") << QByteArray("float") << int(vtFloat) << QByteArray("1.5");
    QTest::newRow("Double, integral") << QByteArray("double") << int(vtFloat) << QByteArray("5.0");
    QTest::newRow("Currency") << QByteArray("currency") << int(vtFloat) << QByteArray("12.3456");
    QTest::newRow("String") << QByteArray("string") << int(vtString) << QByteArray("hello");
    QTest::newRow("empty String") << QByteArray("empty") << int(vtString) << QByteArray();
    QTest::newRow("date-time UTC") << QByteArray("utc") << int(vtTimestamp) << QByteArray("2024-05-01T10:30:00Z");
    QTest::newRow("date-time local") << QByteArray("local") << int(vtTimestamp) << QByteArray("2024-05-01T10:30:00+02:00");
}

void TestCollections::typedAdds()
{
    QFETCH(QByteArray, what);
    QFETCH(int, type);
    QFETCH(QByteArray, text);
    SetLocalOffsetProvider([](TDateTime, bool) { return 120; });
    // The provider returns 120 minutes, so the local row is written with +02:00, while the UTC row
    // for the same 10:30 keeps Z.
    const TDateTime when = EncodeDateTime(2024, 5, 1, 10, 30, 0);
    // Each kind is added twice, once with a tag string and once with tag info parsed from the same
    // "!t". Both routes must give the same node.
    for (const bool viaInfo : {false, true}) {
        const auto seq = TYAMLSequence::Create(nullptr);
        const std::string tag = viaInfo ? std::string() : std::string("!t");
        const IYAMLTagInfoPtr info = viaInfo ? TYAMLTagInfoFactory::ParseTag("!t") : nullptr;
        IYAMLValuePtr v;
        // A generic lambda, so each value type picks its own AddValue overload; the two routes
        // differ only in the tag argument.
        const auto add = [&](auto value) { return viaInfo ? seq->AddValue(value, info) : seq->AddValue(value, tag); };
        if (what == "bool")
            v = add(true);
        else if (what == "int32")
            v = add(std::int32_t(-5));
        else if (what == "uint32")
            v = add(std::uint32_t(4294967295u));
        else if (what == "int64")
            v = add(std::numeric_limits<std::int64_t>::min());
        else if (what == "uint64")
            v = add(std::numeric_limits<std::uint64_t>::max());
        else if (what == "float")
            v = add(1.5f);
        else if (what == "double")
            v = add(5.0);
        else if (what == "currency")
            v = add(TCurrency(123456));
        else if (what == "string")
            v = add(std::string("hello"));
        else if (what == "empty")
            v = add(std::string());
        else if (what == "utc")
            v = viaInfo ? seq->AddValue(when, true, info) : seq->AddValue(when, true, tag);
        else
            v = viaInfo ? seq->AddValue(when, false, info) : seq->AddValue(when, false, tag);
        QCOMPARE(seq->GetCount(), 1);
        QCOMPARE(seq->GetItem(0).get(), v.get());
        QCOMPARE(int(v->GetValueType()), type);
        // The rows fix the written text. 5.0 keeps its fraction, TCurrency(123456) becomes 12.3456
        // because currency counts ten-thousandths, and the 64-bit limits are written in full.
        QCOMPARE(B(v->GetRawValue()), text);
        QCOMPARE(B(v->GetTag()), QByteArray("!t"));
        QCOMPARE(v->GetParent().get(), Raw(seq));
    }
}

void TestCollections::typedSetters_data()
{
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty string is a string") << QByteArray("string") << int(vtString) << QByteArray();
    QTest::newRow("Integer") << QByteArray("int32") << int(vtInteger) << QByteArray("-7");
    QTest::newRow("UInt64") << QByteArray("uint64") << int(vtInteger) << QByteArray("18446744073709551615");
    QTest::newRow("Double") << QByteArray("double") << int(vtFloat) << QByteArray("0.25");
    // TCurrency(15000) is written as 1.5, which is 15000 ten-thousandths.
    QTest::newRow("Currency") << QByteArray("currency") << int(vtFloat) << QByteArray("1.5");
    QTest::newRow("Boolean") << QByteArray("bool") << int(vtBoolean) << QByteArray("false");
    QTest::newRow("UTC") << QByteArray("utc") << int(vtTimestamp) << QByteArray("2024-05-01T10:30:00Z");
    QTest::newRow("local") << QByteArray("local") << int(vtTimestamp) << QByteArray("2024-05-01T10:30:00-03:00");
}

void TestCollections::typedSetters()
{
    QFETCH(QByteArray, what);
    QFETCH(int, type);
    QFETCH(QByteArray, text);
    // An offset of -180 minutes makes the local row end in -03:00.
    SetLocalOffsetProvider([](TDateTime, bool) { return -180; });
    const auto seq = TYAMLSequence::Create(nullptr);
    // The first item carries a tag, so the test can see that each setter puts in a new node rather
    // than rewriting the old node's text.
    seq->AddValue(std::string("old"), std::string("!keep"));
    seq->AddValue(std::string("second"), std::string());
    const TDateTime when = EncodeDateTime(2024, 5, 1, 10, 30, 0);
    if (what == "string")
        seq->SetString(0, "");
    else if (what == "int32")
        seq->SetInteger(0, -7);
    else if (what == "uint64")
        seq->SetUInt64(0, std::numeric_limits<std::uint64_t>::max());
    else if (what == "double")
        seq->SetFloat(0, 0.25);
    else if (what == "currency")
        seq->SetCurrency(0, TCurrency(15000));
    else if (what == "bool")
        seq->SetBoolean(0, false);
    else if (what == "utc")
        seq->SetUTCDateTime(0, when);
    else
        seq->SetLocalDateTime(0, when);
    const IYAMLValuePtr v = seq->GetItem(0);
    QCOMPARE(int(v->GetValueType()), type);
    QCOMPARE(B(v->GetRawValue()), text);
    QVERIFY(v->GetTag().empty()); // a new, untagged node
    QCOMPARE(v->GetParent().get(), Raw(seq));
    QCOMPARE(seq->GetCount(), 2);
    // The setter touches only its own index; the next item is unchanged.
    QCOMPARE(B(seq->GetString(1)), QByteArray("second"));
}

void TestCollections::addAndSetNil()
{
    const auto seq = TYAMLSequence::Create(nullptr);
    // A sequence throws on a null pointer, both when adding and when replacing, with the same
    // message.
    QCOMPARE(MessageOf([&] { seq->AddValue(IYAMLValuePtr()); }), QByteArray("cannot add nil to sequence"));
    seq->AddValue(true, std::string());
    QCOMPARE(MessageOf([&] { seq->SetValue(0, nullptr); }), QByteArray("cannot add nil to sequence"));
    QCOMPARE(seq->GetCount(), 1);
    // A set, unlike a sequence, takes a null pointer without complaint and stores nothing.
    const auto set = TYAMLSet::Create(nullptr);
    set->AddValue(IYAMLValuePtr()); // ignored
    QCOMPARE(set->GetCount(), 0);
    // A node handed in keeps its own parent.
    const auto other = TYAMLMapping::Create(nullptr);
    const IYAMLValuePtr node = TYAMLValue::Create(other, vtString, "x");
    // SetValue stores the given node as it is and does not reparent it to the sequence.
    seq->SetValue(0, node);
    QCOMPARE(seq->GetItem(0).get(), node.get());
    QCOMPARE(node->GetParent().get(), Raw(other));
}

void TestCollections::sequenceClearDropsComments()
{
    const auto seq = TYAMLSequence::Create(nullptr);
    seq->AddValue(std::string("a"), std::string());
    seq->AddComment("header");
    // Clear empties both the items and the comment list.
    seq->Clear();
    QCOMPARE(seq->GetCount(), 0);
    QVERIFY(!seq->HasComments());
}

void TestCollections::collectionAdds()
{
    const auto seq = TYAMLSequence::Create(nullptr);
    // Each call that adds a collection takes either a tag string or parsed tag info, and returns
    // the new child already placed at the end.
    const IYAMLMappingPtr m = seq->AddMapping(std::string());
    const IYAMLSequencePtr s = seq->AddSequence(TYAMLTagInfoFactory::ParseTag("!list"));
    const IYAMLSetPtr st = seq->AddSet(std::string("!!set"));
    QCOMPARE(seq->GetCount(), 3);
    QVERIFY(seq->GetItem(0)->IsMapping());
    QVERIFY(seq->GetItem(1)->IsSequence());
    QCOMPARE(B(seq->GetItem(1)->GetTag()), QByteArray("!list"));
    QVERIFY(seq->GetItem(2)->IsSet());
    QCOMPARE(m->GetParent().get(), Raw(seq));
    QCOMPARE(st->GetParent().get(), Raw(seq));
    // The child made by AddSequence must not report itself as a set.
    QVERIFY(!s->IsSet());
}

void TestCollections::setDuplicates_data()
{
    QTest::addColumn<QString>("locale"); // as in LANG; empty: the test's own
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<QByteArrayList>("members");
    // Duplicates are found without regard to case. The first spelling stays and later ones are
    // dropped.
    QTest::newRow("case ignored") << QString() << QByteArrayList{"Apple", "apple"} << QByteArrayList{"Apple"};
    QTest::newRow("distinct") << QString() << QByteArrayList{"a", "b", "A", "c"} << QByteArrayList{"a", "b", "c"};
    QTest::newRow("empty twice") << QString() << QByteArrayList{"", ""} << QByteArrayList{""};
    // the same under a locale whose lower case of "I" is no "i"
    QTest::newRow("tr_TR: I and i") << QStringLiteral("tr_TR.UTF-8") << QByteArrayList{"INFO", "info", "Info"}
                                    << QByteArrayList{"INFO"};
}

void TestCollections::setDuplicates()
{
    QFETCH(QString, locale);
    QFETCH(QByteArrayList, texts);
    QFETCH(QByteArrayList, members);
    const testlocale::Scoped inLocale(locale);
    // If the machine cannot provide the named locale, the row is skipped rather than run under the
    // wrong one.
    if (!locale.isEmpty() && !inLocale.hasCLocale())
        QSKIP("the locale is not generated on this machine (scripts/setup generates it)");
    const auto set = TYAMLSet::Create(nullptr);
    const auto seq = TYAMLSequence::Create(nullptr);
    for (const QByteArray& t : texts) {
        // The same texts go into a set and a sequence so the two counts can be contrasted.
        set->AddValue(S(t), std::string());
        seq->AddValue(S(t), std::string());
    }
    QCOMPARE(seq->GetCount(), int(texts.size())); // a sequence keeps every one
    QCOMPARE(set->GetCount(), int(members.size()));
    // Members keep insertion order, so the i-th survivor is compared with the i-th expected text.
    for (int i = 0; i < set->GetCount(); ++i)
        QCOMPARE(B(set->GetString(i)), members[i]);
}

void TestCollections::setRefusedNodeStillReturned()
{
    const auto set = TYAMLSet::Create(nullptr);
    set->AddValue(TYAMLValue::CreateNull());
    const IYAMLMappingPtr first = set->AddMapping(std::string());
    QCOMPARE(set->GetCount(), 1); // null and the mapping share the empty key
    // A second mapping collides with the same empty key and is not stored. The call still returns
    // it, parented to the set.
    const IYAMLMappingPtr second = set->AddMapping(std::string());
    QVERIFY(second);
    QCOMPARE(second->GetParent().get(), Raw(set));
    QCOMPARE(set->GetCount(), 1);
    // The first holder of the key, the null, stays in place.
    QVERIFY(set->GetItem(0)->IsNull());
    (void)first;
    QVERIFY(!set->IsSequence());
    // A set converts to a collection and to a set, but not to a sequence.
    QCOMPARE(MessageOf([&] { set->AsSequence(); }), QByteArray("Value is not a sequence"));
    QVERIFY(set->AsCollection());
    QCOMPARE(Raw(set->AsSet()), Raw(set));
}

void TestCollections::setClear()
{
    const auto set = TYAMLSet::Create(nullptr);
    set->AddValue(std::string("x"), std::string());
    set->AddComment("c");
    set->Clear();
    QCOMPARE(set->GetCount(), 0);
    QVERIFY(!set->HasComments());
    // Before Clear, "X" would have matched "x" without regard to case. A count of 1 shows the
    // duplicate filter was reset along with the items.
    set->AddValue(std::string("X"), std::string()); // the filter was emptied too
    QCOMPARE(set->GetCount(), 1);
}

void TestCollections::keyOrder()
{
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue("b", std::int32_t(1));
    m->AddOrSetValue("a", std::int32_t(2));
    // Setting an existing key replaces its value in place: the order stays b then a, and b now
    // holds 3.
    m->AddOrSetValue("b", std::int32_t(3));
    QCOMPARE(Keys(m), QByteArray("b,a"));
    QCOMPARE(m->GetInteger("b"), 3);
    QCOMPARE(m->GetCount(), 2);
}

void TestCollections::exactKeys_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << QByteArray("trigger") << QByteArray("trigger") << true;
    // Mapping lookup compares keys byte for byte. Unlike a set, a difference in case, a trailing
    // blank or a differing byte means no match.
    QTest::newRow("case") << QByteArray("trigger") << QByteArray("Trigger") << false;
    QTest::newRow("trailing blank") << QByteArray("trigger") << QByteArray("trigger ") << false;
    // The stored key ends in a two-byte UTF-8 sequence and the asked key ends in a single byte,
    // and no folding joins them.
    QTest::newRow("accent") << QByteArray("caf\xc3\xa9") << QByteArray("cafe") << false;
    // An empty key is a key like any other.
    QTest::newRow("empty key") << QByteArray("") << QByteArray("") << true;
}

void TestCollections::exactKeys()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, asked);
    QFETCH(bool, found);
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue(S(stored), std::string("v"));
    QCOMPARE(m->ContainsKey(S(asked)), found);
    IYAMLValuePtr v;
    // TryGetValue reports success through its return value and always fills v, either with the
    // stored value or with a new null.
    QCOMPARE(m->TryGetValue(S(asked), v), found);
    QVERIFY(v);
    QCOMPARE(v->IsNull(), !found);
    if (!found)
        QVERIFY(!v->GetParent()); // TryGetValue's null has no parent
}

void TestCollections::largeMappingKeepsOrder()
{
    const auto m = TYAMLMapping::Create(nullptr);
    QByteArray expected;
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 share no factor, so (i*17)%40 visits each number from 0 to 39 exactly once in
        // a scrambled order: k0, k17, k34, k11 and so on. This gives 40 distinct keys inserted out
        // of sorted order.
        const std::string key = "k" + std::to_string((i * 17) % 40);
        m->AddOrSetValue(key, std::int32_t(i));
        if (i)
            expected += ',';
        expected += B(key);
    }
    // Replacing every third key (k0, k3, ..., k39) must not move it, so the key order below still
    // equals the insertion order.
    for (int i = 0; i < 40; i += 3)
        m->AddOrSetValue("k" + std::to_string(i), std::string("replaced"));
    QCOMPARE(Keys(m), expected);
    QCOMPARE(m->GetCount(), 40);
    for (int i = 0; i < 40; ++i) {
        const std::string key = "k" + std::to_string(i);
        QVERIFY(m->ContainsKey(key));
        // Only the replaced keys hold strings; the rest still hold their integers.
        QCOMPARE(m->GetValue(key)->IsString(), i % 3 == 0);
    }
    // Lookup is case sensitive here too: K1 misses even though k1 exists.
    QVERIFY(!m->ContainsKey("K1"));
    m->Clear();
    // After Clear the key index must be empty as well, and a new key becomes the only one.
    QVERIFY(!m->ContainsKey("k1"));
    m->AddOrSetValue("k1", true);
    QCOMPARE(Keys(m), QByteArray("k1"));
}

void TestCollections::missingKeyLookups()
{
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue("present", std::string("x"));
    // GetValue on a missing key returns a null parented to the mapping. Unlike the typed getters,
    // it does not add the key.
    const IYAMLValuePtr v = m->GetValue("missing");
    QVERIFY(v->IsNull());
    QCOMPARE(v->GetParent().get(), Raw(m));
    QCOMPARE(m->GetCount(), 1);
    QVERIFY(!m->ContainsKey("missing"));
}

void TestCollections::getOrAdd_data()
{
    QTest::addColumn<QByteArray>("getter");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("tag");
    // Each row names a typed getter and the node it must leave behind for a missing key: its kind,
    // its text and its tag.
    QTest::newRow("GetString") << QByteArray("string") << int(vtString) << QByteArray() << QByteArray();
    QTest::newRow("GetInteger") << QByteArray("int32") << int(vtInteger) << QByteArray("0") << QByteArray();
    QTest::newRow("GetUInt64") << QByteArray("uint64") << int(vtInteger) << QByteArray("0") << QByteArray();
    QTest::newRow("GetFloat") << QByteArray("float") << int(vtFloat) << QByteArray("0.0") << QByteArray();
    QTest::newRow("GetCurrency") << QByteArray("currency") << int(vtFloat) << QByteArray("0.0") << QByteArray();
    QTest::newRow("GetBoolean") << QByteArray("bool") << int(vtBoolean) << QByteArray("false") << QByteArray();
    // Both date-time getters store the minimum date-time as UTC text with an explicit timestamp
    // tag.
    QTest::newRow("GetUTCDateTime") << QByteArray("utc") << int(vtTimestamp) << QByteArray("0100-01-01T00:00:00Z")
                                    << QByteArray("!!timestamp");
    QTest::newRow("GetLocalDateTime") << QByteArray("local") << int(vtTimestamp) << QByteArray("0100-01-01T00:00:00Z")
                                      << QByteArray("!!timestamp");
    QTest::newRow("GetSequence") << QByteArray("sequence") << int(vtSequence) << QByteArray() << QByteArray();
    QTest::newRow("GetMapping") << QByteArray("mapping") << int(vtMapping) << QByteArray() << QByteArray();
}

void TestCollections::getOrAdd()
{
    QFETCH(QByteArray, getter);
    QFETCH(int, type);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, tag);
    // An offset of 60 minutes puts local time one hour east of UTC.
    SetLocalOffsetProvider([](TDateTime, bool) { return 60; });
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue("first", true);
    if (getter == "string")
        QVERIFY(m->GetString("missing").empty());
    else if (getter == "int32")
        QCOMPARE(m->GetInteger("missing"), 0);
    else if (getter == "uint64")
        QCOMPARE(quint64(m->GetUInt64("missing")), quint64(0));
    else if (getter == "float")
        QCOMPARE(m->GetFloat("missing"), 0.0);
    else if (getter == "currency")
        QCOMPARE(qint64(m->GetCurrency("missing").Value), qint64(0));
    else if (getter == "bool")
        QVERIFY(!m->GetBoolean("missing"));
    else if (getter == "utc")
        QCOMPARE(m->GetUTCDateTime("missing").Value, MinDateTime.Value);
    else if (getter == "local") // the stored UTC instant, seen from a zone one hour east
        QCOMPARE(m->GetLocalDateTime("missing").Value, EncodeDateTime(100, 1, 1, 1, 0, 0).Value);
    else if (getter == "sequence")
        QCOMPARE(m->GetSequence("missing")->GetCount(), 0);
    else
        QCOMPARE(m->GetMapping("missing")->GetCount(), 0);
    // Every typed getter, on a missing key, appends that key after the existing ones, holding the
    // default it returned.
    QCOMPARE(Keys(m), QByteArray("first,missing"));
    const IYAMLValuePtr added = m->GetValue("missing");
    QCOMPARE(int(added->GetValueType()), type);
    QCOMPARE(B(added->GetRawValue()), text);
    QCOMPARE(B(added->GetTag()), tag);
    QCOMPARE(added->GetParent().get(), Raw(m));
}

void TestCollections::presentKeyOfOtherKind()
{
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue("k", std::string("abc"));
    // A present key of the wrong kind makes the getter throw instead of replacing the value with a
    // default, and the mapping keeps its string.
    QCOMPARE(MessageOf([&] { m->GetInteger("k"); }), QByteArray("Value is not an integer"));
    QCOMPARE(MessageOf([&] { m->GetSequence("k"); }), QByteArray("Value is not a sequence"));
    QCOMPARE(m->GetCount(), 1);
    QVERIFY(m->GetValue("k")->IsString());
}

void TestCollections::emptyStringTaggedIsNull()
{
    const auto m = TYAMLMapping::Create(nullptr);
    // With an explicit empty tag, an empty string becomes a null node. Without the tag argument,
    // it stays an empty string.
    const IYAMLValuePtr tagged = m->AddOrSetValue("label", std::string(), std::string());
    QVERIFY(tagged->IsNull());
    QCOMPARE(m->GetValue("label").get(), tagged.get());
    m->AddOrSetValue("label2", std::string());
    QVERIFY(m->GetValue("label2")->IsString());
    // A string literal with a tag. A const char* would reach bool through a standard conversion
    // before std::string through a user-defined one, so this checks that the literal still ends up
    // as a string.
    const IYAMLValuePtr literal = m->AddOrSetValue("label3", "text", "");
    QVERIFY(literal->IsString()); // a text literal is a string, not a Boolean
    // The same holds without a tag argument.
    m->AddOrSetValue("label4", "x");
    QVERIFY(m->GetValue("label4")->IsString());
}

void TestCollections::untaggedSetters_data()
{
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("tag");
    // Setters on a mapping store plain untagged nodes, except date-times, which carry !!timestamp.
    QTest::newRow("Integer") << QByteArray("int32") << int(vtInteger) << QByteArray("-3") << QByteArray();
    QTest::newRow("Int64") << QByteArray("int64") << int(vtInteger) << QByteArray("5000000000") << QByteArray();
    QTest::newRow("UInt64") << QByteArray("uint64") << int(vtInteger) << QByteArray("18446744073709551615") << QByteArray();
    // 1e20 is written in exponent form as 1E20.
    QTest::newRow("Double") << QByteArray("double") << int(vtFloat) << QByteArray("1E20") << QByteArray();
    // TCurrency(-1) is one ten-thousandth below zero, written as -0.0001.
    QTest::newRow("Currency") << QByteArray("currency") << int(vtFloat) << QByteArray("-0.0001") << QByteArray();
    QTest::newRow("Boolean") << QByteArray("bool") << int(vtBoolean) << QByteArray("true") << QByteArray();
    QTest::newRow("date-time: UTC with tag") << QByteArray("date") << int(vtTimestamp) << QByteArray("2024-05-01T10:30:00Z")
                                             << QByteArray("!!timestamp");
}

void TestCollections::untaggedSetters()
{
    QFETCH(QByteArray, what);
    QFETCH(int, type);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, tag);
    const auto m = TYAMLMapping::Create(nullptr);
    if (what == "int32")
        m->AddOrSetValue("k", std::int32_t(-3));
    else if (what == "int64")
        m->AddOrSetValue("k", std::int64_t(5000000000LL));
    else if (what == "uint64")
        m->AddOrSetValue("k", std::numeric_limits<std::uint64_t>::max());
    else if (what == "double")
        m->AddOrSetValue("k", 1e20);
    else if (what == "currency")
        m->AddOrSetValue("k", TCurrency(-1));
    else if (what == "bool")
        m->AddOrSetValue("k", true);
    else
        m->AddOrSetValue("k", EncodeDateTime(2024, 5, 1, 10, 30, 0));
    const IYAMLValuePtr v = m->GetValue("k");
    QCOMPARE(int(v->GetValueType()), type);
    QCOMPARE(B(v->GetRawValue()), text);
    QCOMPARE(B(v->GetTag()), tag);
}

void TestCollections::tagCheckFailureLeavesMapping()
{
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue("k", std::string("old"));
    // A value that fails its tag's check throws before the mapping is touched, so the old string
    // and the count both stay.
    QCOMPARE(MessageOf([&] { m->AddOrSetValue("k", std::string("abc"), std::string("!!int")); }),
             QByteArray("Invalid integer value \"abc\" for !!int tag"));
    QCOMPARE(B(m->GetString("k")), QByteArray("old"));
    QCOMPARE(m->GetCount(), 1);
}

void TestCollections::mergeMapping()
{
    const auto base = TYAMLMapping::Create(nullptr);
    // Base holds scalars built from raw text and a sequence. The scalars include a hex integer, a
    // float with a trailing zero, a tagged string and a null spelled ~.
    base->AddOrSetPair("x", TYAMLValue::Create(base, vtInteger, "1"));
    base->AddOrSetPair("y", TYAMLValue::Create(base, vtBoolean, "yes"));
    base->AddOrSetPair("h", TYAMLValue::Create(base, vtInteger, "0x1F", "!!int"));
    base->AddOrSetPair("f", TYAMLValue::Create(base, vtFloat, "1.50"));
    base->AddOrSetPair("s", TYAMLValue::Create(base, vtString, "text", "!note"));
    base->AddOrSetPair("n", TYAMLValue::Create(base, vtNull, "~"));
    const auto list = TYAMLSequence::Create(base);
    base->AddOrSetPair("l", list);

    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetPair("x", TYAMLValue::Create(m, vtInteger, "2"));
    // Merging adds only the keys m lacks, in base's order after m's own keys, so the existing x
    // keeps 2. A null source adds nothing.
    m->MergeMapping(base);
    m->MergeMapping(nullptr);
    QCOMPARE(Keys(m), QByteArray("x,y,h,f,s,n,l"));
    QCOMPARE(B(m->GetValue("x")->AsString()), QByteArray("2"));
    // the merged scalars keep their texts as written
    QCOMPARE(B(m->GetValue("y")->GetRawValue()), QByteArray("yes"));
    QVERIFY(m->GetValue("y")->AsBoolean());
    QCOMPARE(B(m->GetValue("h")->GetRawValue()), QByteArray("0x1F"));
    // 0x1F reads as 31, while its text and tag stay as written.
    QCOMPARE(m->GetValue("h")->AsInteger(), 31);
    QCOMPARE(B(m->GetValue("h")->GetTag()), QByteArray("!!int"));
    QCOMPARE(B(m->GetValue("f")->GetRawValue()), QByteArray("1.50"));
    QCOMPARE(B(m->GetValue("s")->GetTag()), QByteArray("!note"));
    QVERIFY(m->GetValue("n")->IsNull());
    QCOMPARE(B(m->GetValue("n")->GetRawValue()), QByteArray("~"));
    // Copied scalars are parented to m.
    QCOMPARE(m->GetValue("y")->GetParent().get(), Raw(m));
    // Collections are shared and keep their first parent.
    QCOMPARE(m->GetValue("l").get(), Raw(list));
    QCOMPARE(list->GetParent().get(), Raw(base));
}

void TestCollections::mappingClear()
{
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue("a", true);
    m->AddComment("line");
    m->SetComment("same line");
    // The address of the comment list is taken before Clear, to check that Clear empties that same
    // list object rather than putting a new one in its place.
    TYAMLStrings* list = &m->GetComments();
    m->Clear();
    QCOMPARE(m->GetCount(), 0);
    QVERIFY(!m->HasComments());
    QCOMPARE(&m->GetComments(), list); // the list object is kept, empty
    // Clear also drops the same-line comment.
    QVERIFY(m->GetComment().empty());
    QVERIFY(!m->ContainsKey("a"));
}

void TestCollections::getKeyOutOfRange()
{
    const auto m = TYAMLMapping::Create(nullptr);
    m->AddOrSetValue("a", true);
    QCOMPARE(B(m->GetKey(0)), QByteArray("a"));
    // Both an index equal to the count and a negative index throw std::out_of_range, and the
    // mapping stays as it was.
    for (const int index : {1, -1}) {
        bool outOfRange = false;
        try {
            m->GetKey(index);
        } catch (const std::out_of_range&) {
            outOfRange = true;
        }
        QVERIFY(outOfRange);
    }
    QCOMPARE(m->GetCount(), 1);
}

void TestCollections::currencyOfSpecialFloats()
{
    const auto m = TYAMLMapping::Create(nullptr);
    // A float with no finite value in currency range comes out as 0: not-a-number, minus infinity
    // and 1e300 alike.
    m->AddOrSetPair("nan", TYAMLValue::Create(m, vtFloat, ".nan"));
    m->AddOrSetPair("inf", TYAMLValue::Create(m, vtFloat, "-.inf"));
    m->AddOrSetPair("huge", TYAMLValue::Create(m, vtFloat, "1e300"));
    m->AddOrSetPair("ok", TYAMLValue::Create(m, vtFloat, "2.25"));
    QCOMPARE(qint64(m->GetCurrency("nan").Value), qint64(0));
    QCOMPARE(qint64(m->GetCurrency("inf").Value), qint64(0));
    QCOMPARE(qint64(m->GetCurrency("huge").Value), qint64(0));
    // 2.25 in ten-thousandths is 22500.
    QCOMPARE(qint64(m->GetCurrency("ok").Value), qint64(22500));
}

namespace {
// Parses the text as a document and returns the document's root node.
IYAMLValuePtr RootOf(const std::string& text) { return LoadYAMLString(text)->GetRoot(); }
// Reaches the concrete mapping so its stored entries can be inspected. If the root is not a
// mapping, the reference dynamic_cast throws std::bad_cast.
const TYAMLMapping& MappingOf(const IYAMLValuePtr& v) { return dynamic_cast<const TYAMLMapping&>(*v); }
} // namespace

void TestCollections::readValueHeldInPlace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("node"); // whether the first key's value has a node of its own
    // A plain, quoted, numeric, block or empty value with nothing else attached is held as text in
    // its entry.
    QTest::newRow("plain") << QByteArray("k: v\n") << false;
    QTest::newRow("quoted") << QByteArray("k: 'v w'\n") << false;
    QTest::newRow("number") << QByteArray("k: 12\n") << false;
    QTest::newRow("block") << QByteArray("k: |\n  line\n") << false;
    QTest::newRow("empty") << QByteArray("k:\nl: x\n") << false;
    QTest::newRow("flow") << QByteArray("{k: v, l: w}\n") << false;
    // A tag, a same-line comment, an anchor or a collection each need a node of its own.
    QTest::newRow("tagged") << QByteArray("k: !!str 12\n") << true;
    QTest::newRow("same-line comment") << QByteArray("k: v # note\n") << true;
    QTest::newRow("quoted, same-line comment") << QByteArray("k: 'v' # note\n") << true;
    QTest::newRow("block header comment") << QByteArray("k: | # note\n  line\n") << true;
    QTest::newRow("anchored") << QByteArray("k: &a v\nl: *a\n") << true;
    QTest::newRow("collection") << QByteArray("k: [a]\n") << true;
}

void TestCollections::readValueHeldInPlace()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, node);
    const IYAMLValuePtr root = RootOf(S(text));
    const TYAMLMapping& m = MappingOf(root);
    QCOMPARE(B(m.Pairs().at(0).first), QByteArray("k"));
    QCOMPARE(m.Pairs().at(0).second.HasNode(), node);
}

void TestCollections::nodeMadeOnceAndKept()
{
    // The list's second item has a comment line above it.
    const IYAMLValuePtr root = RootOf("k: v\nlist:\n  - a\n  # before b\n  - b\n");
    const IYAMLMappingPtr m = root->AsMapping();
    const IYAMLValuePtr first = m->GetValue("k");
    IYAMLValuePtr again;
    QVERIFY(m->TryGetValue("k", again));
    // GetValue, TryGetValue and Find all hand back the same node: it is made on the first request
    // and then kept in the entry.
    QCOMPARE(again.get(), first.get());
    QCOMPARE(dynamic_cast<TYAMLMapping&>(*root).Find("k").get(), first.get());
    QCOMPARE(first->GetParent().get(), root.get());
    QCOMPARE(B(first->AsString()), QByteArray("v"));

    const IYAMLSequencePtr list = m->GetSequence("list");
    const auto& entries = dynamic_cast<const TYAMLSequence&>(*list).Entries();
    QVERIFY(!entries.at(0).HasNode());
    QVERIFY(entries.at(1).HasNode()); // the comment line above it names its node
    const IYAMLValuePtr a = list->GetItem(0);
    // Asking for the first item makes its node, and asking again returns that same node.
    QCOMPARE(list->GetItem(0).get(), a.get());
    QCOMPARE(a->GetParent().get(), dynamic_cast<IYAMLValue*>(list.get()));

    // what is done to a node made on request stays with the document
    first->SetComment("later");
    a->SetTag("!!str");
    // The writer must show the comment and the tag set on nodes made on request, as well as the
    // comment line read with the text.
    const std::string out = WriteDocumentToString(std::make_shared<TYAMLDocument>(root, nullptr, nullptr));
    QVERIFY2(out.find("k: v # later") != std::string::npos, out.c_str());
    QVERIFY2(out.find("- !!str a") != std::string::npos, out.c_str());
    QVERIFY2(out.find("# before b") != std::string::npos, out.c_str());
}

void TestCollections::typedGettersReadInPlace()
{
    // A flow sequence is part of the text, so a nested collection is also read in place.
    const IYAMLValuePtr root = RootOf("n: 12\nf: 1.5\nb: yes\nt: 2024-01-02\ns: text\nitems: [3, x, 0.25]\n");
    const IYAMLMappingPtr m = root->AsMapping();
    QCOMPARE(m->GetInteger("n"), 12);
    QCOMPARE(m->GetFloat("f"), 1.5);
    QVERIFY(m->GetBoolean("b"));
    // A date with no time part matches the date-time built from its year, month and day alone.
    QCOMPARE(m->GetUTCDateTime("t"), EncodeDateTime(2024, 1, 2));
    QCOMPARE(B(m->GetString("s")), QByteArray("text"));
    QCOMPARE(MessageOf([&] { m->GetInteger("s"); }), QByteArray("Value is not an integer"));
    const IYAMLSequencePtr items = m->GetSequence("items");
    QCOMPARE(items->GetInteger(0), 3);
    QCOMPARE(B(items->GetString(1)), QByteArray("x"));
    // 0.25 is 2500 ten-thousandths.
    QCOMPARE(qint64(items->GetCurrency(2).Value), qint64(2500));
    QCOMPARE(MessageOf([&] { items->GetBoolean(1); }), QByteArray("Value is not a boolean"));
    // reading made no node for them
    for (const auto& [key, entry] : MappingOf(root).Pairs())
        QVERIFY2(entry.HasNode() == (key == "items"), key.c_str());
    // The typed getters read the flow items without making nodes for them.
    for (const auto& entry : dynamic_cast<const TYAMLSequence&>(*items).Entries())
        QVERIFY(!entry.HasNode());
    // a missing key is added with the kind's default, as before
    QCOMPARE(B(m->GetString("new")), QByteArray(""));
    QVERIFY(m->ContainsKey("new"));
}

void TestCollections::setReadFromTextRefusesCaseDuplicates()
{
    // A !!set document with two keys that differ only in case, then an empty key.
    const IYAMLValuePtr root = RootOf("--- !!set\n? Apple\n? apple\n? b\n?\n");
    QVERIFY(root->IsSet());
    const IYAMLSetPtr set = root->AsSet();
    // apple is dropped as a case duplicate of Apple, leaving Apple, b and the null from the bare
    // question mark.
    QCOMPARE(set->GetCount(), 3);
    QCOMPARE(B(set->GetString(0)), QByteArray("Apple"));
    QCOMPARE(B(set->GetString(1)), QByteArray("b"));
    QVERIFY(set->GetItem(2)->IsNull());
}

void TestCollections::replacedItemKeepsLinesBefore_data()
{
    QTest::addColumn<QByteArray>("op");
    QTest::addColumn<QByteArray>("expected");
    // The writer ends lines with \r\n. Replacing an item with a scalar keeps the comment line that
    // stood before it, while replacing it with a mapping drops that line.
    QTest::newRow("SetString") << QByteArray("string") << QByteArray("l:\r\n  - a\r\n  # before b\r\n  - B\r\n  - c\r\n");
    QTest::newRow("SetInteger") << QByteArray("int") << QByteArray("l:\r\n  - a\r\n  # before b\r\n  - 7\r\n  - c\r\n");
    QTest::newRow("SetValue, a scalar") << QByteArray("scalar") << QByteArray("l:\r\n  - a\r\n  # before b\r\n  - B\r\n  - c\r\n");
    QTest::newRow("SetValue, a mapping") << QByteArray("mapping") << QByteArray("l:\r\n  - a\r\n  - k: v\r\n  - c\r\n");
}

void TestCollections::replacedItemKeepsLinesBefore()
{
    QFETCH(QByteArray, op);
    QFETCH(QByteArray, expected);
    const IYAMLValuePtr root = RootOf("l:\n  - a\n  # before b\n  - b\n  - c\n");
    const IYAMLSequencePtr list = root->AsMapping()->GetSequence("l");
    if (op == "string") {
        list->SetString(1, "B");
    } else if (op == "int") {
        list->SetInteger(1, 7);
    } else if (op == "scalar") {
        list->SetValue(1, TYAMLValue::Create(list, vtString, "B"));
    } else {
        const auto m = TYAMLMapping::Create(list);
        m->AddOrSetValue("k", std::string("v"));
        list->SetValue(1, m);
    }
    // nodes made now for the other items may take the address the replaced node had
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetItem(i);
    // Comment lines before an item are stored against the item's node address. Each stored address
    // must be the node now at index 1, not a stale address reused by a newly made node.
    const TYAMLCommentPlaces* places = list->GetCommentPlaces();
    QVERIFY(places);
    for (const auto& place : places->BeforeItem)
        QCOMPARE(place.first, list->GetItem(1).get());
    const std::string out = WriteDocumentToString(std::make_shared<TYAMLDocument>(root, nullptr, nullptr));
    QCOMPARE(B(out), expected);
}

// Defines main, which runs every private slot of TestCollections without creating a QApplication.
QTEST_APPLESS_MAIN(TestCollections)
// A value entry holds a short text in itself and a longer one in a block of its own: the texts
// on both sides of that bound (and of the node store's bound), with characters of several
// bytes and NUL bytes, read, edited and written back unchanged.
void TestCollections::valueTextLengths_data()
{
    QTest::addColumn<QByteArray>("text");
    // Both bounds are read from the library, so the rows follow them if they change.
    const int inlineMax = int(TYAMLEntry::InlineMax);
    const int storeMax = int(NodePool::MaxPooled);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("a");
    QTest::newRow("inline max - 1") << QByteArray(inlineMax - 1, 'x');
    QTest::newRow("inline max") << QByteArray(inlineMax, 'x');
    QTest::newRow("inline max + 1") << QByteArray(inlineMax + 1, 'x');
    // inlineMax - 2 plain bytes plus two more bytes end exactly at the bound. In the next row,
    // inlineMax - 1 plain bytes make the character straddle it, reaching inlineMax + 1.
    QTest::newRow("two-byte character ending at inline max") << QByteArray(inlineMax - 2, 'x') + "\xC3\xA9";
    QTest::newRow("two-byte character across inline max") << QByteArray(inlineMax - 1, 'x') + "\xC3\xA9";
    QTest::newRow("three-byte character across inline max") << QByteArray(inlineMax - 1, 'x') + "\xE2\x82\xAC";
    QTest::newRow("four-byte characters only") << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3);
    QTest::newRow("NUL only") << QByteArray(1, '\0');
    // Here the NUL is the last byte that still fits inline; in the next row it is the first byte
    // past the bound.
    QTest::newRow("NUL at inline max") << QByteArray(inlineMax - 1, 'x') + QByteArray(1, '\0');
    QTest::newRow("NUL at inline max + 1") << QByteArray(inlineMax, 'x') + QByteArray(1, '\0');
    QTest::newRow("store max") << QByteArray(storeMax, 'y');
    QTest::newRow("store max + 1") << QByteArray(storeMax + 1, 'y');
    QTest::newRow("long, NUL and characters") << QByteArray(3000, 'z') + QByteArray(1, '\0') + "\xC3\xA9";
    // 70000 plain bytes followed by a three-byte character.
    QTest::newRow("longer than the writer's scratch") << QByteArray(70000, 'w') + "\xE2\x82\xAC";
}

void TestCollections::valueTextLengths()
{
    QFETCH(QByteArray, text);
    const std::string t = S(text);
    // Builds a double-quoted YAML scalar, writing each NUL as the escape \0 and every other byte
    // unchanged. No row contains a quote or a backslash, either of which would also need escaping.
    QByteArray quoted = "\"";
    for (const char c : text) {
        if (c == '\0')
            quoted += "\\0";
        else
            quoted += c;
    }
    quoted += '"';
    // k holds the text, and list holds it twice followed by two x items. Item 0 is read as an
    // entry, item 1 through GetString, and item 2 is replaced later.
    const QByteArray source = "k: " + quoted + "\nlist:\n  - " + quoted + "\n  - " + quoted + "\n  - x\n  - x\n";
    const IYAMLDocumentPtr doc = LoadYAMLString(S(source));
    const IYAMLValuePtr root = doc->GetRoot();

    // read: held by value, text and kind as written
    const TYAMLMapping& m = MappingOf(root);
    const TYAMLEntry& k = m.Pairs().at(0).second;
    // Loading keeps the value in its entry, with its text decoded back to the original bytes.
    QVERIFY(!k.HasNode());
    QCOMPARE(k.Type(), vtString);
    QCOMPARE(B(std::string(k.Text())), text);
    const IYAMLMappingPtr map = root->AsMapping();
    QCOMPARE(B(map->GetString("k")), text);
    const IYAMLSequencePtr list = map->GetSequence("list");
    const auto& items = dynamic_cast<const TYAMLSequence&>(*list).Entries();
    QVERIFY(!items.at(0).HasNode());
    QCOMPARE(B(std::string(items.at(0).Text())), text);
    QCOMPARE(B(list->GetString(1)), text);

    // the node made on request carries the text; the entry is that node from then on
    const IYAMLValuePtr node = list->GetItem(0);
    QCOMPARE(B(node->GetRawValue()), text);
    QVERIFY(items.at(0).HasNode());
    QCOMPARE(B(std::string(items.at(0).Text())), text);

    // edits: a new key, a replaced item, and a text grown across the bound
    map->AddOrSetValue("e", t);
    list->SetString(2, t);
    map->AddOrSetValue("k", t + "+");
    QCOMPARE(B(map->GetString("e")), text);
    QCOMPARE(B(list->GetString(2)), text);
    QCOMPARE(B(map->GetString("k")), text + "+");

    // written and read back: the same texts
    const std::string out = WriteDocumentToString(doc);
    const IYAMLMappingPtr again = LoadYAMLString(out)->GetRoot()->AsMapping();
    QCOMPARE(B(again->GetString("k")), text + "+");
    QCOMPARE(B(again->GetString("e")), text);
    const IYAMLSequencePtr list2 = again->GetSequence("list");
    QCOMPARE(list2->GetCount(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(B(list2->GetString(i)), text);
    QCOMPARE(B(list2->GetString(3)), QByteArray("x"));
}

// Entries move when their array grows: each keeps its own text, kind and node.
void TestCollections::valueEntriesMoveWithTheirTexts()
{
    // Five items of different kinds, one of them longer than an entry holds in itself.
    const IYAMLDocumentPtr doc = LoadYAMLString("list: [a, 12, 'a text longer than an entry holds', true, ~]\n");
    const IYAMLSequencePtr list = doc->GetRoot()->AsMapping()->GetSequence("list");
    // Item 3's node is made now, before the array grows.
    const IYAMLValuePtr node = list->GetItem(3);
    std::vector<std::string> expected = {"a", "12", "a text longer than an entry holds", "true", ""};
    for (int i = 0; i < 40; ++i) {
        // Odd i gives i copies of q and even i gives its decimal digits: i = 3 gives qqq and i = 4
        // gives 4.
        const std::string text = i % 2 ? std::string(std::size_t(i), 'q') : std::to_string(i);
        list->AddValue(TYAMLValue::Create(nullptr, vtString, text));
        expected.push_back(text);
    }
    // After 40 appends, each earlier entry must still read its own text; ~ reads as an empty
    // string.
    QCOMPARE(list->GetCount(), int(expected.size()));
    for (int i = 0; i < list->GetCount(); ++i)
        QCOMPARE(B(list->GetString(i)), B(expected[std::size_t(i)]));
    const auto& entries = dynamic_cast<const TYAMLSequence&>(*list).Entries();
    QCOMPARE(entries[1].Type(), vtInteger);
    QCOMPARE(entries[4].Type(), vtNull);
    QVERIFY(!entries[2].HasNode());
    // The node made before the growth is still the one returned.
    QCOMPARE(list->GetItem(3).get(), node.get());
    QVERIFY(list->GetBoolean(3));
}

// The comment lines right before a collection are kept as one text until a caller asks for
// their lists: written from that text as they stood, and unfolded into the same lists the
// reader gives otherwise.
void TestCollections::linesBeforeKeptAsOneText_data()
{
    QTest::addColumn<QByteArray>("lines"); // before the second match
    QTest::addColumn<QByteArray>("texts"); // its comment texts, parted by "|"
    QTest::addColumn<int>("apart");
    // Each row's lines sit between the first and second items. texts lists the comment texts the
    // reader derives, and apart counts the leading lines that stand above a blank line.
    QTest::newRow("one line") << QByteArray("  # note\n") << QByteArray("note") << 0;
    QTest::newRow("no blank after the hash") << QByteArray("  #note\n") << QByteArray("note") << 0;
    QTest::newRow("empty hash line between") << QByteArray("  # one\n  #\n  # two\n") << QByteArray("one|two") << 0;
    QTest::newRow("hash lines only") << QByteArray("  #\n  #\n") << QByteArray() << 0;
    QTest::newRow("several bytes a character") << QByteArray("  # \xE2\x86\x90 arrow\n") << QByteArray("\xE2\x86\x90 arrow") << 0;
    // One line above the blank line gives apart 1; in the next row both lines are above it, giving
    // 2.
    QTest::newRow("parted by a blank line") << QByteArray("  # far\n\n  # near\n") << QByteArray("far|near") << 1;
    QTest::newRow("all parted") << QByteArray("  # a\n  # b\n\n") << QByteArray("a|b") << 2;
    // Lines at any column, even left of the item, are kept exactly as written.
    QTest::newRow("other columns") << QByteArray("# left\n      # right\n") << QByteArray("left|right") << 0;
}

void TestCollections::linesBeforeKeptAsOneText()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, texts);
    QFETCH(int, apart);
    const QByteArray source = "matches:\n  - trigger: a\n    replace: b\n" + lines + "  - trigger: c\n    replace: d\n";
    // The writer ends lines with \r\n; removing each \r lets the output be compared with the
    // \n-only source.
    const auto written = [](const IYAMLDocumentPtr& doc) { return B(WriteDocumentToString(doc)).replace("\r", ""); };
    // The kept text is the comment lines with blank lines removed, joined by \n with no final
    // newline: "  # far\n\n  # near\n" becomes "  # far\n  # near".
    QByteArrayList expectedLines = lines.split('\n');
    expectedLines.removeAll(QByteArray());
    const QByteArrayList expectedTexts = texts.isEmpty() ? QByteArrayList() : texts.split('|');

    const IYAMLDocumentPtr doc = LoadYAMLString(S(source));
    const IYAMLValuePtr match = doc->GetRoot()->AsMapping()->GetSequence("matches")->GetItem(1);
    auto& c = dynamic_cast<TYAMLCollection&>(*match);
    std::string_view kept;
    // Starts at 99 so the test can see that LinesBefore wrote to it.
    std::size_t keptApart = 99;
    // Before any list is asked for, LinesBefore returns true and yields the kept text.
    QVERIFY(c.LinesBefore(kept, keptApart));
    QCOMPARE(B(std::string(kept)), expectedLines.join('\n'));
    QCOMPARE(int(keptApart), apart);
    QCOMPARE(c.HasComments(), !expectedTexts.isEmpty());
    // Written from the kept text, the document matches the source byte for byte.
    QCOMPARE(written(doc), source);

    // asked for, the lists are those of the lines
    const TYAMLCommentPlaces* places = c.GetCommentPlaces();
    QVERIFY(places);
    QCOMPARE(int(places->Before.size()), int(expectedLines.size()));
    for (qsizetype i = 0; i < expectedLines.size(); ++i)
        QCOMPARE(B(places->Before[std::size_t(i)]), expectedLines[i]);
    QCOMPARE(int(places->BeforeApart), apart);
    // These lines fill only the Before list; the other places stay empty.
    QVERIFY(places->BeforeKey.empty() && places->BeforeItem.empty() && places->After.empty());
    // Once the lists exist, the one-text form is gone and LinesBefore returns false.
    QVERIFY(!c.LinesBefore(kept, keptApart));
    QCOMPARE(c.HasComments(), !expectedTexts.isEmpty());
    const TYAMLStrings& comments = c.GetComments();
    // Comment texts drop the hash and the blank after it, and bare hash lines give no text.
    QCOMPARE(int(comments.size()), int(expectedTexts.size()));
    for (qsizetype i = 0; i < expectedTexts.size(); ++i)
        QCOMPARE(B(comments[std::size_t(i)]), expectedTexts[i]);
    // Written now from the lists, the output still matches what was read.
    QCOMPARE(written(doc), source);

    // a comment added drops the lines' source form: the texts are written as comment lines
    c.AddComment("added");
    // Each text is expected as "  # text" at the item's indent, with blank lines dropped, followed
    // by the added comment.
    QByteArray expected;
    for (const QByteArray& text : expectedTexts)
        expected += "  # " + text + "\n";
    expected += "  # added\n";
    QCOMPARE(written(doc), "matches:\n  - trigger: a\n    replace: b\n" + expected + "  - trigger: c\n    replace: d\n");

    // a load whose lists are taken and given back writes the same text
    const IYAMLDocumentPtr again = LoadYAMLString(S(source));
    const IYAMLValuePtr second = again->GetRoot()->AsMapping()->GetSequence("matches")->GetItem(1);
    auto& c2 = dynamic_cast<TYAMLCollection&>(*second);
    // Taking the places hands the lists over, and giving them back must restore the same written
    // output.
    TYAMLCommentPlacesPtr taken = c2.TakeCommentPlaces();
    QVERIFY(taken);
    QCOMPARE(int(taken->Before.size()), int(expectedLines.size()));
    c2.SetCommentPlaces(std::move(taken));
    QCOMPARE(written(again), source);
}

#include "tst_collections.moc"
