// One match edited and saved as Matchdash saves, over every hub sample file the library reads:
// the file reads back with every other match's keys and values as they were, the rest of the file
// too, and every comment it held, in its order and on its own line or after a value as before;
// no text is written plain that a YAML 1.1 loader reads as another kind.
#include "YAML.h"
#include "YAMLClasses.h"
#include "YAMLIO.h"
#include "YAMLLexer.h"
#include "YAMLParser.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void MatchdashOptions(const IYAMLDocumentPtr& doc)
{
    const IYAMLEmitOptionsPtr o = doc->GetOptions();
    o->SetEncoding(TYAMLEncoding::UTF8);
    o->SetIndentSize(2);
    o->SetBlockScalarStyle(bssLiteral);
    o->SetBlockChompingIndicator(bciKeep);
}

// The comments of a text in their order as the reader finds them (a "#" line inside a block
// scalar is content), each as its text and whether it stands on a line of its own.
QByteArrayList CommentsOf(const std::string& text)
{
    QByteArrayList out;
    TYAMLLexer lexer(CreateStringInputReader(text), DefaultParserOptions());
    int lastLine = 0; // the line of the last token that was no line break or indentation
    for (TYAMLToken t = lexer.NextToken(); t.TokenKind != TYAMLTokenKind::Eof; t = lexer.NextToken()) {
        if (t.TokenKind == TYAMLTokenKind::NewLine || t.TokenKind == TYAMLTokenKind::Indent)
            continue;
        if (t.TokenKind == TYAMLTokenKind::Comment)
            out << (t.Line == lastLine ? "after a value: " : "own line: ") + B(t.Value);
        lastLine = t.EndLine > 0 ? t.EndLine : t.Line;
    }
    return out;
}

// Whether a YAML 1.1 loader (as the common ones resolve plain scalars: PyYAML's rules, booleans in
// any case) reads a plain text as something other than a string.
bool OtherKindInYAML11(const QString& text)
{
    static const QRegularExpression kinds(QStringLiteral(
        "^(?:"
        "(?i:y|n|yes|no|true|false|on|off)"                                              // bool
        "|~|(?i:null)"                                                                   // null
        "|[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(?:0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+"     // int
        "|[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+"                                             // int, base 60
        "|[-+]?[0-9][0-9_]*\\.[0-9_]*(?:[eE][-+][0-9]+)?|\\.[0-9_]+(?:[eE][-+][0-9]+)?"   // float
        "|[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\\.[0-9_]*|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN)"
        "|<<|="                                                                          // merge, value
        "|[0-9]{4}-[0-9]{2}-[0-9]{2}"                                                    // timestamp
        "|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}(?:[Tt]|[ \\t]+)[0-9]{1,2}:[0-9]{2}:[0-9]{2}(?:\\.[0-9]*)?"
        "(?:[ \\t]*Z|[-+][0-9]{1,2}(?::[0-9]{2})?)?"
        ")$"));
    return kinds.match(text).hasMatch();
}

// The plain scalars of a text that this reader takes for strings and a YAML 1.1 loader does not.
QByteArrayList PlainTextsOfOtherKind(const std::string& text)
{
    QByteArrayList out;
    TYAMLLexer lexer(CreateStringInputReader(text), DefaultParserOptions());
    for (TYAMLToken t = lexer.NextToken(); t.TokenKind != TYAMLTokenKind::Eof; t = lexer.NextToken())
        if (t.TokenKind == TYAMLTokenKind::Value && DetectScalarType(t.Value, false) == vtString
            && OtherKindInYAML11(QString::fromStdString(t.Value)))
            out << "line " + QByteArray::number(t.Line) + ": " + B(t.Value);
    return out;
}

// The first difference between two lists of comments, or empty.
QByteArray ListDifference(const QByteArrayList& before, const QByteArrayList& after)
{
    qsizetype i = 0;
    while (i < before.size() && i < after.size() && before.at(i) == after.at(i))
        ++i;
    if (i == before.size() && i == after.size())
        return QByteArray();
    return "comment " + QByteArray::number(i + 1) + " of " + QByteArray::number(before.size()) + " [" +
           before.value(i, "none") + "] now [" + after.value(i, "none") + "] (" + QByteArray::number(after.size()) +
           " after the save)";
}

} // namespace

class TestHubEdit : public QObject {
    Q_OBJECT

private slots:
    void oneMatchEdited();
};

void TestHubEdit::oneMatchEdited()
{
    const std::filesystem::path hub = std::filesystem::path(MS_TEST_DATA_DIR) / "espanso-hub-sample";
    QVERIFY2(std::filesystem::exists(hub), "the hub sample is missing from tests/data");
    const std::string edited = "edited by the test\nin two lines";
    int files = 0, loaded = 0, withMatches = 0, matchCount = 0, comments = 0;
    QByteArrayList faults;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(hub)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".yml" && ext != ".yaml"))
            continue;
        ++files;
        const std::string text = ReadAll(entry.path());
        const QByteArray name = B(std::filesystem::relative(entry.path(), hub).string());
        IYAMLDocumentPtr doc, original;
        try {
            doc = LoadYAMLString(text);
            original = LoadYAMLString(text);
        } catch (const EYAMLParseException&) {
            continue; // the dialect refuses it: Matchdash does not open it
        }
        ++loaded;
        const QByteArrayList commentsBefore = CommentsOf(text);
        comments += int(commentsBefore.size());

        // the edit: the replacement of the middle match, set as the panel sets it
        int editedIndex = -1;
        const IYAMLValuePtr root = doc->GetRoot();
        IYAMLSequencePtr matches;
        if (root->IsMapping() && root->AsMapping()->ContainsKey("matches") && root->GetValue("matches")->IsSequence())
            matches = root->GetValue("matches")->AsSequence();
        if (matches && matches->GetCount() > 0) {
            ++withMatches;
            matchCount += matches->GetCount();
            editedIndex = matches->GetCount() / 2;
            const IYAMLValuePtr match = matches->GetItem(editedIndex);
            if (match->IsMapping())
                match->AsMapping()->AddOrSetValue("replace", edited);
            else
                editedIndex = -1;
        }

        MatchdashOptions(doc);
        const std::string saved = doc->ToYAMLString();
        IYAMLDocumentPtr back;
        try {
            back = LoadYAMLString(saved);
        } catch (const EYAMLParseException& e) {
            faults << name + ": the saved file is refused: " + e.what();
            continue;
        }

        // every other match, and every other key of the file, as it was
        const IYAMLValuePtr was = original->GetRoot(), now = back->GetRoot();
        if (editedIndex < 0) {
            if (const QByteArray d = Difference(was, now); !d.isEmpty())
                faults << name + ": " + d;
        } else {
            const IYAMLMappingPtr wasMap = was->AsMapping(), nowMap = now->AsMapping();
            QByteArray d;
            if (nowMap->GetCount() != wasMap->GetCount())
                d = "root key count " + QByteArray::number(wasMap->GetCount()) + " / " + QByteArray::number(nowMap->GetCount());
            for (int k = 0; d.isEmpty() && k < wasMap->GetCount(); ++k) {
                const std::string& key = wasMap->GetKey(k);
                if (nowMap->GetKey(k) != key)
                    d = "root key [" + B(key) + "] / [" + B(nowMap->GetKey(k)) + "]";
                else if (key != "matches")
                    d = Difference(wasMap->GetValue(key), nowMap->GetValue(key), "$." + B(key));
            }
            const IYAMLSequencePtr wasMatches = wasMap->GetSequence("matches");
            const IYAMLSequencePtr nowMatches = d.isEmpty() ? nowMap->GetSequence("matches") : nullptr;
            if (nowMatches && nowMatches->GetCount() != wasMatches->GetCount())
                d = "match count " + QByteArray::number(wasMatches->GetCount()) + " / " +
                    QByteArray::number(nowMatches->GetCount());
            for (int i = 0; d.isEmpty() && i < wasMatches->GetCount(); ++i) {
                const QByteArray at = "$.matches[" + QByteArray::number(i) + "]";
                if (i != editedIndex) {
                    d = Difference(wasMatches->GetItem(i), nowMatches->GetItem(i), at);
                    continue;
                }
                // the edited match: its new replacement, its other keys as they were
                const IYAMLMappingPtr w = wasMatches->GetMapping(i), n = nowMatches->GetMapping(i);
                if (n->GetString("replace") != edited)
                    d = at + ": replace [" + B(n->GetString("replace")) + "]";
                int kept = 0;
                for (int k = 0; d.isEmpty() && k < w->GetCount(); ++k) {
                    const std::string& key = w->GetKey(k);
                    if (key == "replace")
                        continue;
                    ++kept;
                    if (!n->ContainsKey(key))
                        d = at + ": key [" + B(key) + "] lost";
                    else
                        d = Difference(w->GetValue(key), n->GetValue(key), at + "." + B(key));
                }
                if (d.isEmpty() && n->GetCount() != kept + 1)
                    d = at + ": " + QByteArray::number(n->GetCount()) + " keys after the edit";
            }
            if (!d.isEmpty())
                faults << name + ": " + d;
        }

        // every comment, where it stood
        if (const QByteArray d = ListDifference(commentsBefore, CommentsOf(saved)); !d.isEmpty())
            faults << name + ": " + d;

        // no text written plain that loaders of other Espanso tools read as another kind
        if (const QByteArrayList plain = PlainTextsOfOtherKind(saved); !plain.isEmpty())
            faults << name + ": written plain, another kind in YAML 1.1: " + plain.join(", ");

        // and a second save of the saved file writes the same text
        MatchdashOptions(back);
        if (back->ToYAMLString() != saved)
            faults << name + ": a second save writes another text";
    }
    qInfo("hub sample: %d files, %d read, %d with matches (%d matches, one edited in each), %d comments", files,
          loaded, withMatches, matchCount, comments);
    QVERIFY(loaded > 0 && withMatches > 0 && comments > 0);
    // The strict reader refuses 25 of the sample's files today; more would hide them from this test.
    QVERIFY2(files - loaded <= 25, qPrintable(QString::number(files - loaded)));
    QVERIFY2(faults.isEmpty(), (QByteArray::number(faults.size()) + " files changed:\n" + faults.join('\n')).constData());
}

QTEST_APPLESS_MAIN(TestHubEdit)
#include "tst_hubedit.moc"
