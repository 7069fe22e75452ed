// Runs the library over the YAML test suite: a valid case must read (and match
// its in.json when there is one), a case marked "error" must be refused. The
// committed list of expected failures makes the suite fail only when a case
// changes: a listed case that now passes, or an unlisted case that fails.
// Set MDYAML_WRITE_EXPECTED=<file> to write the current failures to a file.
#include "YAMLClasses.h"
#include "YAMLParser.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace Orvane::YAML;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Reads in binary mode, so line endings and any byte-order mark reach the parser exactly as stored
// in the suite.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds the JSON shape that the suite's in.json uses, so the two can be compared with ==. Each
// recursion passes depth + 1, and a tree nested more than 200 levels throws instead of exhausting
// the stack. RunCase turns that throw into the failure reason.
json ToJson(const IYAMLValuePtr& v, int depth = 0)
{
    if (depth > 200)
        throw std::runtime_error("tree too deep to compare");
    switch (v->GetValueType()) {
    case vtNull: return nullptr;
    case vtBoolean: return v->AsBoolean();
    case vtInteger:
        // When AsInteger throws, the raw text is used instead, so such a case fails its comparison
        // rather than ending the whole run.
        try {
            return v->AsInteger();
        } catch (const std::exception&) {
            return v->GetRawValue();
        }
    case vtFloat:
        // JSON has no infinity or NaN, so those values, and any float that AsFloat refuses, fall
        // through to the raw text below.
        try {
            const double d = v->AsFloat();
            if (std::isfinite(d))
                return d;
        } catch (const std::exception&) {
        }
        return v->GetRawValue();
    case vtMapping: {
        // nlohmann::json keeps object keys sorted, so the order of the mapping's keys doesn't
        // affect the comparison.
        json o = json::object();
        auto m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            o[m->GetKey(i)] = ToJson(m->GetValue(m->GetKey(i)), depth + 1);
        return o;
    }
    case vtSequence: {
        json a = json::array();
        const auto s = std::dynamic_pointer_cast<TYAMLSequence>(v);
        for (int i = 0; i < s->GetCount(); ++i)
            a.push_back(ToJson(s->GetItem(i), depth + 1));
        return a;
    }
    case vtSet: {
        // a set reads as YAML's mapping of members to nulls
        json o = json::object();
        const auto s = std::dynamic_pointer_cast<TYAMLSequence>(v);
        for (int i = 0; i < s->GetCount(); ++i)
            o[s->GetItem(i)->AsString()] = nullptr;
        return o;
    }
    // Other value types are compared as their raw text string.
    default: return v->GetRawValue();
    }
}

// The JSON values of in.json, one per document.
std::vector<json> ReadJsonDocuments(const std::string& text)
{
    std::vector<json> docs;
    std::istringstream in(text);
    for (;;) {
        in >> std::ws;
        if (in.peek() == std::char_traits<char>::eof())
            break;
        json j;
        in >> j;
        docs.push_back(std::move(j));
    }
    return docs;
}

struct TCase {
    std::string Id;
    fs::path Dir;
};

// Any directory that holds an in.yaml is a case. Sorting by Id fixes the run order and the order
// of the written failure list, whatever order the filesystem walk yields.
std::vector<TCase> Cases(const fs::path& root)
{
    std::vector<TCase> cases;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().filename() != "in.yaml")
            continue;
        const fs::path dir = e.path().parent_path();
        cases.push_back({fs::relative(dir, root).generic_string(), dir});
    }
    std::sort(cases.begin(), cases.end(), [](const TCase& a, const TCase& b) { return a.Id < b.Id; });
    return cases;
}

// Empty when the case passes, else why it fails.
std::string RunCase(const TCase& c)
{
    const std::string yaml = ReadFile(c.Dir / "in.yaml");
    // The presence of a file named "error" marks a text the parser must refuse.
    const bool mustFail = fs::exists(c.Dir / "error");
    std::vector<IYAMLDocumentPtr> docs;
    try {
        docs = ParseAllYAMLDocuments(CreateStringInputReader(yaml), nullptr);
    } catch (const EYAMLParseException& e) {
        // Only a parse exception counts as a correct refusal. Any other exception below is a
        // failure even for an error case.
        if (mustFail)
            return std::string();
        return std::string("refused: ") + e.Text();
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
    // Reaching here means every document was read, which is wrong for an error case.
    if (mustFail)
        return "accepted an invalid text";
    // Without in.json, reading without an exception is enough to pass.
    if (!fs::exists(c.Dir / "in.json"))
        return std::string();
    std::vector<json> expected;
    try {
        expected = ReadJsonDocuments(ReadFile(c.Dir / "in.json"));
    } catch (const std::exception&) {
        return std::string(); // no usable expectation
    }
    // A differing document count is reported before any trees are compared.
    if (expected.size() != docs.size())
        return "read " + std::to_string(docs.size()) + " documents, expected " + std::to_string(expected.size());
    for (std::size_t i = 0; i < docs.size(); ++i) {
        json got;
        try {
            got = ToJson(docs[i]->GetRoot());
        } catch (const std::exception& e) {
            return e.what();
        }
        if (got != expected[i]) {
            std::string g = got.dump(), x = expected[i].dump();
            // Both dumps are cut to 60 characters so the reason stays short. It goes into warnings
            // and into the written list, one case per line.
            if (g.size() > 60)
                g = g.substr(0, 60) + "...";
            if (x.size() > 60)
                x = x.substr(0, 60) + "...";
            return "different tree: got " + g + ", expected " + x;
        }
    }
    return std::string();
}

// Each line is "<id> <reason>". Only the id is used for the check, so reasons may go stale without
// effect. A missing file yields an empty map, and then every failing case is reported as changed.
std::map<std::string, std::string> ReadExpected(const fs::path& file)
{
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto sp = line.find(' ');
        out[line.substr(0, sp)] = sp == std::string::npos ? std::string() : line.substr(sp + 1);
    }
    return out;
}

} // namespace

class TestConformance : public QObject {
    Q_OBJECT

private slots:
    void suite()
    {
        const fs::path root = fs::path(MS_TEST_DATA_DIR) / "yaml-test-suite";
        QVERIFY2(fs::exists(root), "the YAML test suite is missing from tests/data");
        const fs::path listFile = fs::path(MS_FIXTURES_DIR) / "yaml" / "conformance-expected-failures.txt";
        const auto expected = ReadExpected(listFile);
        const auto cases = Cases(root);
        // Guards against a wrong or nearly empty suite directory passing with nothing run.
        QVERIFY(cases.size() > 300);

        int passed = 0, failed = 0;
        QStringList changed;
        std::ostringstream current;
        for (const auto& c : cases) {
            const std::string why = RunCase(c);
            const bool listed = expected.count(c.Id) > 0;
            if (why.empty()) {
                ++passed;
                if (listed)
                    changed << QString::fromStdString(c.Id + ": listed as failing but passes now");
            } else {
                ++failed;
                // Collected in the same "<id> <reason>" form that ReadExpected parses, so the
                // written file can replace the committed list.
                current << c.Id << ' ' << why << '\n';
                if (!listed)
                    changed << QString::fromStdString(c.Id + ": fails: " + why);
            }
        }
        std::printf("%d passed, %d failed\n", passed, failed);
        // Written before the final check, so the file is produced even when the test fails.
        if (const char* out = std::getenv("MDYAML_WRITE_EXPECTED")) {
            std::ofstream f(out);
            f << current.str();
        }
        for (const auto& line : changed)
            qWarning().noquote() << line;
        // Fails on changes in either direction, not on the raw failure count.
        QVERIFY2(changed.isEmpty(), qPrintable(QString("%1 cases changed").arg(changed.size())));
    }
};

QTEST_GUILESS_MAIN(TestConformance)
#include "tst_conformance.moc"
