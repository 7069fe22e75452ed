// The node store: nodes cut from the blocks of one document stay sound when they outlive it, move
// into another document or are released on another thread; the blocks go back when the nodes
// are released; the reader's lists give each collection room of its exact size.
#include "YAMLClasses.h"
#include "YAMLPool.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <thread>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {

// A match file of count two-line matches; trigger and replacement carry the number.
std::string Matches(int count)
{
    std::string s = "matches:\n";
    for (int i = 0; i < count; ++i)
        s += "  - trigger: \":t" + std::to_string(i) + "\"\n    replace: \"Replacement number " + std::to_string(i) + "\"\n";
    return s;
}

QByteArray Keys(const IYAMLMappingPtr& m)
{
    QByteArray out;
    for (int i = 0; i < m->GetCount(); ++i)
        out += (i ? "," : "") + B(m->GetKey(i));
    return out;
}

IYAMLSequencePtr MatchesOf(const IYAMLDocumentPtr& doc) { return doc->GetRoot()->AsMapping()->GetSequence("matches"); }

} // namespace

class TestNodeStore : public QObject {
    Q_OBJECT

private slots:
    void nodesOutliveTheirDocument();
    void nodesMoveIntoAnotherDocument_data();
    void nodesMoveIntoAnotherDocument();
    void sharedKeysStayWithEachMapping();
    void readerKeepsKeyRules_data();
    void readerKeepsKeyRules();
    void readerGivesExactRoom();
    void blocksGoBackWhenReleased();
    void nodesCrossThreads();
};

void TestNodeStore::nodesOutliveTheirDocument()
{
    IYAMLMappingPtr match;
    IYAMLValuePtr replace;
    {
        const IYAMLDocumentPtr doc = LoadYAMLString(Matches(3000));
        match = MatchesOf(doc)->GetMapping(1500);
        replace = match->GetValue("replace");
    }
    // the document and every other node are gone; what is held reads as it was read
    QCOMPARE(B(match->GetString("trigger")), QByteArray(":t1500"));
    QCOMPARE(B(replace->AsString()), QByteArray("Replacement number 1500"));
    QCOMPARE(replace->GetParent().get(), dynamic_cast<IYAMLValue*>(match.get()));
    QVERIFY(!match->GetParent()); // its sequence is gone
    match->AddOrSetValue("label", std::string("kept"));
    QCOMPARE(match->GetCount(), 3);
    QCOMPARE(B(match->GetKey(2)), QByteArray("label"));
}

void TestNodeStore::nodesMoveIntoAnotherDocument_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("added to a sequence") << 0;
    QTest::newRow("put under a key") << 1;
    QTest::newRow("replacing an item") << 2;
}

void TestNodeStore::nodesMoveIntoAnotherDocument()
{
    QFETCH(int, how);
    const IYAMLDocumentPtr target = LoadYAMLString("matches:\n  - trigger: ':old'\n    replace: old\n");
    const IYAMLSequencePtr list = MatchesOf(target);
    {
        const IYAMLDocumentPtr source = LoadYAMLString(Matches(2000));
        const IYAMLMappingPtr match = MatchesOf(source)->GetMapping(7);
        const IYAMLValuePtr node = std::dynamic_pointer_cast<IYAMLValue>(match);
        if (how == 0)
            list->AddValue(node);
        else if (how == 1)
            target->GetRoot()->AsMapping()->AddOrSetValue("copied", node);
        else
            list->SetValue(0, node);
    }
    // the source document is released: the moved match keeps its texts and is written whole
    const std::string out = target->ToYAMLString();
    QVERIFY2(out.find("trigger: ':t7'") != std::string::npos || out.find("trigger: \":t7\"") != std::string::npos, out.c_str());
    QVERIFY2(out.find("replace: Replacement number 7") != std::string::npos, out.c_str());
    QCOMPARE(out.find(":t8"), std::string::npos);
    const IYAMLDocumentPtr again = LoadYAMLString(out);
    QCOMPARE(Difference(again->GetRoot(), target->GetRoot()), QByteArray());
}

void TestNodeStore::sharedKeysStayWithEachMapping()
{
    const IYAMLDocumentPtr doc = LoadYAMLString(Matches(50));
    const IYAMLSequencePtr list = MatchesOf(doc);
    {
        // the first match goes: the key texts it shared stay with the others
        const IYAMLMappingPtr first = list->GetMapping(0);
        first->Clear();
        first->AddOrSetValue("trigger", std::string(":new"));
        list->SetString(0, "gone");
    }
    for (int i = 1; i < 50; ++i) {
        const IYAMLMappingPtr m = list->GetMapping(i);
        QCOMPARE(B(m->GetKey(0)), QByteArray("trigger"));
        QCOMPARE(B(m->GetKey(1)), QByteArray("replace"));
        QCOMPARE(B(m->GetString("trigger")), QByteArray(":t") + QByteArray::number(i));
    }
    // a key set by an edit is the mapping's own and reads the same
    const IYAMLMappingPtr m = list->GetMapping(3);
    m->AddOrSetValue("trigger", std::string(":three"));
    QCOMPARE(B(m->GetString("trigger")), QByteArray(":three"));
    QCOMPARE(B(list->GetMapping(4)->GetString("trigger")), QByteArray(":t4"));
}

void TestNodeStore::readerKeepsKeyRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("dupError");
    QTest::addColumn<QByteArray>("keys");   // of the mapping under "m", in order
    QTest::addColumn<QByteArray>("values"); // their texts
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("repeated key keeps its place") << QByteArray("m:\n  a: 1\n  b: 2\n  a: 3\n") << false << QByteArray("a,b")
                                                 << QByteArray("3,2") << QByteArray();
    QTest::newRow("repeated key among many") << QByteArray("m:\n  k1: 1\n  k2: 2\n  k3: 3\n  k4: 4\n  k5: 5\n  k6: 6\n  k7: 7\n"
                                                           "  k8: 8\n  k9: 9\n  k10: 10\n  k2: two\n  k11: 11\n")
                                             << false << QByteArray("k1,k2,k3,k4,k5,k6,k7,k8,k9,k10,k11")
                                             << QByteArray("1,two,3,4,5,6,7,8,9,10,11") << QByteArray();
    QTest::newRow("repeated key among many refused")
        << QByteArray("m:\n  k1: 1\n  k2: 2\n  k3: 3\n  k4: 4\n  k5: 5\n  k6: 6\n  k7: 7\n  k8: 8\n  k9: 9\n  k10: 10\n  k3: x\n")
        << true << QByteArray() << QByteArray() << QByteArray("duplicated mapping key : \"k3\"");
    QTest::newRow("merge after keys") << QByteArray("b: &b {x: 1, a: 9}\nm:\n  a: 1\n  <<: *b\n  y: 2\n  x: 3\n") << false
                                      << QByteArray("a,x,y") << QByteArray("1,3,2") << QByteArray();
    QTest::newRow("repeated key in flow") << QByteArray("m: {a: 1, b: [x, {a: 5, a: 6}], a: 2}\n") << false
                                          << QByteArray("a,b") << QByteArray("2,") << QByteArray();
    QTest::newRow("nested mappings of one depth") << QByteArray("m:\n  a:\n    x: 1\n  b:\n    y: 2\n    x: 3\n  c: [p, q]\n")
                                                  << false << QByteArray("a,b,c") << QByteArray(",,") << QByteArray();
}

void TestNodeStore::readerKeepsKeyRules()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, dupError);
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, values);
    QFETCH(QByteArray, error);
    IYAMLDocumentPtr doc;
    const QByteArray message = MessageOf([&] { doc = LoadYAMLString(S(text), ParserOptions(false, dupError)); });
    if (!error.isEmpty()) {
        QVERIFY2(message.startsWith(error), message.constData());
        return;
    }
    QCOMPARE(message, QByteArray("<none>"));
    const IYAMLMappingPtr m = doc->GetRoot()->AsMapping()->GetMapping("m");
    QByteArray gotKeys, gotValues;
    for (int i = 0; i < m->GetCount(); ++i) {
        gotKeys += (i ? "," : "") + B(m->GetKey(i));
        gotValues += (i ? "," : "") + B(m->GetValue(m->GetKey(i))->AsString());
        QVERIFY(m->ContainsKey(m->GetKey(i)));
    }
    QCOMPARE(gotKeys, keys);
    QCOMPARE(gotValues, values);
    if (QTest::currentDataTag() == QByteArray("repeated key in flow")) {
        const IYAMLMappingPtr inner = m->GetSequence("b")->GetMapping(1);
        QCOMPARE(inner->GetCount(), 1);
        QCOMPARE(B(inner->GetString("a")), QByteArray("6"));
    }
    if (QTest::currentDataTag() == QByteArray("nested mappings of one depth")) {
        QCOMPARE(Keys(m->GetMapping("a")), QByteArray("x"));
        QCOMPARE(Keys(m->GetMapping("b")), QByteArray("y,x"));
        QCOMPARE(B(m->GetMapping("b")->GetString("x")), QByteArray("3"));
        QCOMPARE(m->GetSequence("c")->GetCount(), 2);
    }
}

void TestNodeStore::readerGivesExactRoom()
{
    const IYAMLDocumentPtr doc = LoadYAMLString(Matches(1000) + "extra: {a: 1, b: [1, 2, 3]}\n");
    const auto& root = dynamic_cast<const TYAMLMapping&>(*doc->GetRoot());
    QCOMPARE(root.Pairs().capacity(), root.Pairs().size());
    const auto& list = dynamic_cast<const TYAMLSequence&>(*MatchesOf(doc));
    QCOMPARE(list.Entries().size(), std::size_t(1000));
    QCOMPARE(list.Entries().capacity(), list.Entries().size());
    for (const auto& item : list.Entries()) {
        const auto& m = dynamic_cast<const TYAMLMapping&>(*item.Node());
        QCOMPARE(m.Pairs().capacity(), std::size_t(2));
    }
    const auto& flow = dynamic_cast<const TYAMLSequence&>(*doc->GetRoot()->AsMapping()->GetMapping("extra")->GetSequence("b"));
    QCOMPARE(flow.Entries().capacity(), std::size_t(3));
}

// The address sanitizer's builds give every allocation its own, so the store counts nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool StoreOff = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool StoreOff = true;
#else
constexpr bool StoreOff = false;
#endif
#else
constexpr bool StoreOff = false;
#endif

void TestNodeStore::blocksGoBackWhenReleased()
{
    const std::string text = Matches(20000);
    const std::size_t before = NodePool::BytesInUse();
    IYAMLDocumentPtr doc = LoadYAMLString(text);
    const std::size_t loaded = NodePool::BytesInUse();
    if (StoreOff)
        QSKIP("the node store is off in this build (address sanitizer)");
    // the document's nodes lie in the store: more than a byte of it for each byte of the text
    QVERIFY2(loaded - before > text.size(), QByteArray::number(qulonglong(loaded - before)).constData());
    doc.reset();
    const std::size_t after = NodePool::BytesInUse();
    // all but the block the thread still cuts from has gone back, and is kept for the next load
    QVERIFY2(after <= before + 64 * 1024, QByteArray::number(qulonglong(after - before)).constData());
    QVERIFY(NodePool::BytesKept() + 64 * 1024 >= loaded - before);
    // the next load is served from the kept blocks: the store maps at most one more slab (2 MiB)
    // for the block the thread had begun
    const std::size_t held = NodePool::BytesKept() + NodePool::BytesInUse();
    doc = LoadYAMLString(text);
    QVERIFY2(NodePool::BytesKept() + NodePool::BytesInUse() <= held + 2 * 1024 * 1024 + 64 * 1024,
             QByteArray::number(qulonglong(NodePool::BytesKept() + NodePool::BytesInUse() - held)).constData());
}

void TestNodeStore::nodesCrossThreads()
{
    const std::string text = Matches(5000);
    const std::size_t before = NodePool::BytesInUse();
    IYAMLDocumentPtr doc;
    // loaded on a thread that ends: its nodes stay sound
    std::thread loader([&] { doc = LoadYAMLString(text); });
    loader.join();
    // the nodes of that load are the store's (unless the build turns it off)
    QVERIFY(StoreOff || NodePool::BytesInUse() > before);
    QCOMPARE(MatchesOf(doc)->GetCount(), 5000);
    QCOMPARE(B(MatchesOf(doc)->GetMapping(4999)->GetString("replace")), QByteArray("Replacement number 4999"));
    // released here, on another thread than the one that cut the nodes: every block goes back
    doc.reset();
    QVERIFY2(NodePool::BytesInUse() <= before + 64 * 1024,
             QByteArray::number(qulonglong(NodePool::BytesInUse() - before)).constData());
    // and the other way round, from many threads at once
    std::vector<IYAMLDocumentPtr> docs(4);
    for (auto& d : docs)
        d = LoadYAMLString(text);
    std::vector<std::thread> releasers;
    for (auto& d : docs)
        releasers.emplace_back([&d] { d.reset(); });
    for (auto& t : releasers)
        t.join();
    QVERIFY2(NodePool::BytesInUse() <= before + 64 * 1024,
             QByteArray::number(qulonglong(NodePool::BytesInUse() - before)).constData());
}

QTEST_APPLESS_MAIN(TestNodeStore)
#include "tst_nodestore.moc"
