// Tag information: parsing, kinds, equality, validity checks, ordering.
#include "YAMLTagInfo.h"
#include "YamlTestUtil.h"
#include "../common/TestLocale.h"

#include <QtTest>

using namespace Orvane::YAML;
using namespace YamlTest;

// Each slot with a _data partner runs once per row added there, and QFETCH reads that row's
// columns.
class TestTagInfo : public QObject {
    Q_OBJECT

private slots:
    void parseTag_data();
    void parseTag();
    void factories_data();
    void factories();
    void areEqual_data();
    void areEqual();
    void validHandle_data();
    void validHandle();
    void validSuffix_data();
    void validSuffix();
    void validURI();
    void compareByPriority_data();
    void compareByPriority();
    void standardTagType_data();
    void standardTagType();
};

void TestTagInfo::parseTag_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("resolved");
    QTest::addColumn<QByteArray>("handle");
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("toString");
    QTest::newRow("standard") << QByteArray("!!str") << int(ytStandard) << QByteArray("!!str")
                              << QByteArray("tag:yaml.org,2002:str") << QByteArray("!!") << QByteArray("str")
                              << QByteArray("tag:yaml.org,2002:") << QByteArray("!!str");
    // The name after "!!" may be empty: the kind is still standard, and the suffix is empty.
    QTest::newRow("standard, empty name") << QByteArray("!!") << int(ytStandard) << QByteArray("!!")
                                          << QByteArray("tag:yaml.org,2002:") << QByteArray("!!") << QByteArray()
                                          << QByteArray("tag:yaml.org,2002:") << QByteArray("!!");
    // Blanks around the text are trimmed before parsing, and the original text is kept without
    // them.
    QTest::newRow("local, trimmed") << QByteArray("  !foo  ") << int(ytLocal) << QByteArray("!foo") << QByteArray("!foo")
                                    << QByteArray("!") << QByteArray("foo") << QByteArray("!") << QByteArray("!foo");
    // No prefix is known for "!e!", so the resolved tag stays the original text.
    QTest::newRow("custom") << QByteArray("!e!tag") << int(ytCustom) << QByteArray("!e!tag") << QByteArray("!e!tag")
                            << QByteArray("!e!") << QByteArray("tag") << QByteArray() << QByteArray("!e!tag");
    // The angle brackets are stripped from the resolved form, and handle, suffix and prefix stay
    // empty.
    QTest::newRow("verbatim") << QByteArray("!<tag:example,2024:x>") << int(ytVerbatim)
                              << QByteArray("!<tag:example,2024:x>") << QByteArray("tag:example,2024:x") << QByteArray()
                              << QByteArray() << QByteArray() << QByteArray("!<tag:example,2024:x>");
    // Angle brackets with nothing inside are not verbatim, so "<>" becomes the suffix of a local
    // tag.
    QTest::newRow("three characters: local") << QByteArray("!<>") << int(ytLocal) << QByteArray("!<>") << QByteArray("!<>")
                                             << QByteArray("!") << QByteArray("<>") << QByteArray("!") << QByteArray("!<>");
    QTest::newRow("global") << QByteArray("tag:yaml.org,2002:int") << int(ytGlobal) << QByteArray("tag:yaml.org,2002:int")
                            << QByteArray("tag:yaml.org,2002:int") << QByteArray() << QByteArray() << QByteArray()
                            << QByteArray("tag:yaml.org,2002:int");
    // Unresolved texts keep their original form but resolve to nothing.
    QTest::newRow("plain word") << QByteArray("plain") << int(ytUnresolved) << QByteArray("plain") << QByteArray()
                                << QByteArray() << QByteArray() << QByteArray() << QByteArray("plain");
    QTest::newRow("bang alone") << QByteArray("!") << int(ytUnresolved) << QByteArray("!") << QByteArray() << QByteArray()
                                << QByteArray() << QByteArray() << QByteArray("!");
    QTest::newRow("question mark") << QByteArray("?") << int(ytUnresolved) << QByteArray("?") << QByteArray()
                                   << QByteArray() << QByteArray() << QByteArray() << QByteArray("?");
    // Empty input still yields a tag object, unresolved, with every part empty.
    QTest::newRow("empty") << QByteArray("") << int(ytUnresolved) << QByteArray() << QByteArray() << QByteArray()
                           << QByteArray() << QByteArray() << QByteArray();
}

void TestTagInfo::parseTag()
{
    QFETCH(QByteArray, text);
    QFETCH(int, type);
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, resolved);
    QFETCH(QByteArray, handle);
    QFETCH(QByteArray, suffix);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, toString);
    // ParseTag is expected never to return an empty pointer, even for empty input.
    const IYAMLTagInfoPtr t = TYAMLTagInfoFactory::ParseTag(S(text));
    QVERIFY(t);
    QCOMPARE(int(t->GetTagType()), type);
    QCOMPARE(B(t->GetOriginalText()), original);
    QCOMPARE(B(t->GetResolvedTag()), resolved);
    QCOMPARE(B(t->GetHandle()), handle);
    QCOMPARE(B(t->GetSuffix()), suffix);
    QCOMPARE(B(t->GetPrefix()), prefix);
    QCOMPARE(B(t->ToString()), toString);
    // Exactly one kind test answers true, the one of the type.
    const bool kinds[] = {t->IsStandardTag(), t->IsGlobalTag(), t->IsLocalTag(),
                          t->IsCustomTag(),   t->IsVerbatimTag(), t->IsUnresolved()};
    // Indexing relies on the kind enum running from ytStandard at 0 to ytUnresolved at 5 in this
    // order.
    for (int k = 0; k < 6; ++k)
        QCOMPARE(kinds[k], k == type);
    // CreateFromText ignores its URI argument.
    QVERIFY(TYAMLTagInfoFactory::CreateFromText(S(text), "tag:other:")->AreEqual(t));
}

void TestTagInfo::factories_data()
{
    QTest::addColumn<QByteArray>("which");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("resolved");
    QTest::addColumn<QByteArray>("toString");
    QTest::newRow("standard") << QByteArray("standard") << int(ytStandard) << QByteArray("!!map")
                              << QByteArray("tag:yaml.org,2002:map") << QByteArray("!!map");
    QTest::newRow("local") << QByteArray("local") << int(ytLocal) << QByteArray("!map") << QByteArray("!map")
                           << QByteArray("!map");
    QTest::newRow("custom") << QByteArray("custom") << int(ytCustom) << QByteArray("!e!map")
                            << QByteArray("tag:example,2024:map") << QByteArray("!e!map");
    QTest::newRow("verbatim") << QByteArray("verbatim") << int(ytVerbatim) << QByteArray("!<urn:map>")
                              << QByteArray("urn:map") << QByteArray("!<urn:map>");
    QTest::newRow("unresolved") << QByteArray("unresolved") << int(ytUnresolved) << QByteArray("map") << QByteArray()
                                << QByteArray("map");
}

void TestTagInfo::factories()
{
    QFETCH(QByteArray, which);
    QFETCH(int, type);
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, resolved);
    QFETCH(QByteArray, toString);
    IYAMLTagInfoPtr t;
    if (which == "standard")
        t = TYAMLTagInfoFactory::CreateStandardTag("map");
    else if (which == "local")
        t = TYAMLTagInfoFactory::CreateLocalTag("map");
    else if (which == "custom")
        t = TYAMLTagInfoFactory::CreateCustomTag("!e!", "map", "tag:example,2024:");
    else if (which == "verbatim")
        t = TYAMLTagInfoFactory::CreateVerbatimTag("urn:map");
    else
        t = TYAMLTagInfoFactory::CreateUnresolvedTag("map");
    QCOMPARE(int(t->GetTagType()), type);
    QCOMPARE(B(t->GetOriginalText()), original);
    QCOMPARE(B(t->GetResolvedTag()), resolved);
    QCOMPARE(B(t->ToString()), toString);
}

void TestTagInfo::areEqual_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b"); // "<nil>" for no tag info
    QTest::addColumn<bool>("equal");
    // Equality compares kinds before names, so a standard tag and the global tag it resolves to
    // are unequal.
    QTest::newRow("types differ") << QByteArray("!!int") << QByteArray("tag:yaml.org,2002:int") << false;
    QTest::newRow("case ignored") << QByteArray("!!int") << QByteArray("!!INT") << true;
    QTest::newRow("different names") << QByteArray("!!int") << QByteArray("!!str") << false;
    QTest::newRow("local and local") << QByteArray("!x") << QByteArray(" !x ") << true;
    QTest::newRow("nil") << QByteArray("!!int") << QByteArray("<nil>") << false;
}

void TestTagInfo::areEqual()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    const IYAMLTagInfoPtr ta = TYAMLTagInfoFactory::ParseTag(S(a));
    const IYAMLTagInfoPtr tb = b == "<nil>" ? nullptr : TYAMLTagInfoFactory::ParseTag(S(b));
    // AreEqual must accept an empty pointer and answer false.
    QCOMPARE(ta->AreEqual(tb), equal);
    // Checked both ways when both exist, so equality must be symmetric.
    if (tb)
        QCOMPARE(tb->AreEqual(ta), equal);
}

void TestTagInfo::validHandle_data()
{
    QTest::addColumn<QByteArray>("handle");
    QTest::addColumn<bool>("valid");
    // "!!" is a valid handle on its own, while the single "!" below is not.
    QTest::newRow("secondary") << QByteArray("!!") << true;
    QTest::newRow("named") << QByteArray("!e!") << true;
    QTest::newRow("word characters") << QByteArray("!my-tag_2!") << true;
    QTest::newRow("blank inside") << QByteArray("!a b!") << false;
    QTest::newRow("primary alone") << QByteArray("!") << false;
    QTest::newRow("no closing bang") << QByteArray("!e") << false;
    QTest::newRow("no opening bang") << QByteArray("e!") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestTagInfo::validHandle()
{
    QFETCH(QByteArray, handle);
    QFETCH(bool, valid);
    QCOMPARE(TYAMLTagInfoFactory::IsValidTagHandle(S(handle)), valid);
}

void TestTagInfo::validSuffix_data()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<bool>("valid");
    QTest::newRow("word") << QByteArray("str") << true;
    // Percent escapes and the usual URI punctuation pass; blanks, "!", non-ASCII bytes and the
    // empty text do not.
    QTest::newRow("uri characters") << QByteArray("a%20b-c.d/e:f@g_h~") << true;
    QTest::newRow("blank") << QByteArray("a b") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("bang") << QByteArray("a!b") << false;
    QTest::newRow("non-ASCII") << QByteArray("caf\xc3\xa9") << false;
}

void TestTagInfo::validSuffix()
{
    QFETCH(QByteArray, suffix);
    QFETCH(bool, valid);
    QCOMPARE(TYAMLTagInfoFactory::IsValidTagSuffix(S(suffix)), valid);
}

void TestTagInfo::validURI()
{
    // A text that only looks like a word, with no colon in it, is refused as a URI.
    QVERIFY(TYAMLTagInfoFactory::IsValidTagURI("tag:example.com,2024:"));
    QVERIFY(!TYAMLTagInfoFactory::IsValidTagURI("example"));
}

void TestTagInfo::compareByPriority_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("sign");
    // Kinds are ranked standard, then global, then custom, then local; names decide only within
    // one kind.
    QTest::newRow("standard first") << QByteArray("!!str") << QByteArray("tag:x:y") << -1;
    QTest::newRow("standard first, reversed") << QByteArray("tag:x:y") << QByteArray("!!str") << 1;
    QTest::newRow("global before custom") << QByteArray("tag:x:y") << QByteArray("!e!y") << -1;
    QTest::newRow("custom before local") << QByteArray("!e!y") << QByteArray("!y") << -1;
    QTest::newRow("two standard by name") << QByteArray("!!int") << QByteArray("!!str") << -1;
    QTest::newRow("same, case ignored") << QByteArray("!!STR") << QByteArray("!!str") << 0;
    // Rows whose tag starts with tr_TR run under a Turkish locale, where a locale-dependent lower
    // case of "I" would break case-insensitive equality.
    QTest::newRow("tr_TR: same, I and i") << QByteArray("!!INT") << QByteArray("!!int") << 0;
    // In raw bytes "I" sorts before "h", so a result of 1 shows the names were compared after
    // folding "I" to "i".
    QTest::newRow("tr_TR: I after h") << QByteArray("!I") << QByteArray("!h") << 1;
    QTest::newRow("two local by name") << QByteArray("!b") << QByteArray("!a") << 1;
}

void TestTagInfo::compareByPriority()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, sign);
    // the same under a locale whose lower case of "I" is no "i"
    const testlocale::Scoped inLocale(QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("tr_TR"))
                                          ? QStringLiteral("tr_TR.UTF-8")
                                          : QString());
    // Both tags are parsed here, inside the locale scope, so parsing and comparing both run under
    // it.
    const int r = TYAMLTagInfoFactory::CompareTagsByPriority(TYAMLTagInfoFactory::ParseTag(S(a)),
                                                             TYAMLTagInfoFactory::ParseTag(S(b)));
    // Reduces any result to -1, 0 or 1, so only the sign has to match, not the magnitude.
    QCOMPARE((r > 0) - (r < 0), sign);
}

void TestTagInfo::standardTagType_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("str") << QByteArray("str") << QByteArray("string");
    QTest::newRow("string") << QByteArray("string") << QByteArray("string");
    QTest::newRow("int") << QByteArray("int") << QByteArray("integer");
    QTest::newRow("real") << QByteArray("real") << QByteArray("float");
    QTest::newRow("bool") << QByteArray("bool") << QByteArray("boolean");
    QTest::newRow("null") << QByteArray("null") << QByteArray("null");
    QTest::newRow("seq") << QByteArray("seq") << QByteArray("sequence");
    QTest::newRow("map") << QByteArray("map") << QByteArray("mapping");
    QTest::newRow("set") << QByteArray("set") << QByteArray("set");
    QTest::newRow("timestamp") << QByteArray("timestamp") << QByteArray("timestamp");
    // The lookup is case-sensitive; names it does not know, in any case, are returned unchanged.
    QTest::newRow("exact case only") << QByteArray("Str") << QByteArray("Str");
    QTest::newRow("other name") << QByteArray("binary") << QByteArray("binary");
}

void TestTagInfo::standardTagType()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, type);
    QCOMPARE(B(TYAMLTagInfoFactory::GetStandardTagType(S(name))), type);
}

QTEST_APPLESS_MAIN(TestTagInfo)
#include "tst_taginfo.moc"
