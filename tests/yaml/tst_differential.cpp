// Reads every YAML file of the hub sample with the library and with libyaml:
// wherever both read a file, the trees must hold the same texts. The files that
// the library refuses while libyaml reads them are listed (printed), with the
// library's error.
#include "YAMLClasses.h"
#include "YAMLParser.h"

#include <QtTest>

#include <yaml.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace Orvane::YAML;
namespace fs = std::filesystem;

namespace {

// A tree of texts: a scalar's text, a mapping's keys in order with their
// values, a sequence's items.
struct TNode {
    // A missing alias target, a set member's value and an empty libyaml stream all become a
    // default node: an empty Scalar.
    enum { Scalar, Mapping, Sequence } Kind = Scalar;
    std::string Text;
    std::vector<std::pair<std::string, std::shared_ptr<TNode>>> Pairs;
    std::vector<std::shared_ptr<TNode>> Items;

    // An existing key is replaced in place, so a repeated key keeps its first position but ends
    // with the last value. Both trees are built with this rule, so they stay comparable.
    void Set(const std::string& key, std::shared_ptr<TNode> value)
    {
        for (auto& p : Pairs) {
            if (p.first == key) {
                p.second = std::move(value);
                return;
            }
        }
        Pairs.emplace_back(key, std::move(value));
    }
};
using TNodePtr = std::shared_ptr<TNode>;

// Shows at most 60 bytes with newlines escaped, so each difference stays on one output line. The
// cut happens before escaping.
std::string Show(const std::string& s)
{
    std::string out;
    for (char c : s.substr(0, 60))
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Empty when equal, else where they differ.
std::string Compare(const TNodePtr& a, const TNodePtr& b, const std::string& path)
{
    // Paths start at "$" and grow by ".key" or "[index]", e.g. "$.matches[3].replace".
    if (a->Kind != b->Kind)
        return path + ": different kinds";
    switch (a->Kind) {
    case TNode::Scalar:
        if (a->Text != b->Text) {
            // Finds the first differing byte and shows both texts from 20 bytes before it. For a
            // difference at byte 35, both are shown from byte 15. If one text is a prefix of the
            // other, at is the shorter length.
            std::size_t at = 0;
            while (at < a->Text.size() && at < b->Text.size() && a->Text[at] == b->Text[at])
                ++at;
            const std::size_t from = at > 20 ? at - 20 : 0;
            return path + " at byte " + std::to_string(at) + ": '" + Show(a->Text.substr(from)) + "' vs '"
                + Show(b->Text.substr(from)) + "'";
        }
        return std::string();
    case TNode::Mapping:
        if (a->Pairs.size() != b->Pairs.size())
            return path + ": " + std::to_string(a->Pairs.size()) + " keys vs " + std::to_string(b->Pairs.size());
        // Keys are compared by position, so the same keys in a different order count as a
        // difference.
        for (std::size_t i = 0; i < a->Pairs.size(); ++i) {
            if (a->Pairs[i].first != b->Pairs[i].first)
                return path + ": key '" + a->Pairs[i].first + "' vs '" + b->Pairs[i].first + "'";
            auto d = Compare(a->Pairs[i].second, b->Pairs[i].second, path + "." + a->Pairs[i].first);
            if (!d.empty())
                return d;
        }
        return std::string();
    case TNode::Sequence:
        if (a->Items.size() != b->Items.size())
            return path + ": " + std::to_string(a->Items.size()) + " items vs " + std::to_string(b->Items.size());
        for (std::size_t i = 0; i < a->Items.size(); ++i) {
            auto d = Compare(a->Items[i], b->Items[i], path + "[" + std::to_string(i) + "]");
            if (!d.empty())
                return d;
        }
        return std::string();
    }
    return std::string();
}

TNodePtr FromLibrary(const IYAMLValuePtr& v)
{
    auto n = std::make_shared<TNode>();
    // Scalars are compared by raw text, not by typed value. This matches libyaml, which gives only
    // texts.
    if (v->IsMapping()) {
        n->Kind = TNode::Mapping;
        auto m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            n->Set(m->GetKey(i), FromLibrary(m->GetValue(m->GetKey(i))));
    } else if (v->IsSequence()) {
        n->Kind = TNode::Sequence;
        const auto s = std::dynamic_pointer_cast<TYAMLSequence>(v);
        for (int i = 0; i < s->GetCount(); ++i)
            n->Items.push_back(FromLibrary(s->GetItem(i)));
    } else if (v->IsSet()) {
        // A set becomes a mapping whose values are empty scalars, the same shape libyaml gives for
        // "? member" entries with no value.
        n->Kind = TNode::Mapping;
        const auto s = std::dynamic_pointer_cast<TYAMLSequence>(v);
        for (int i = 0; i < s->GetCount(); ++i)
            n->Set(s->GetItem(i)->AsString(), std::make_shared<TNode>());
    } else {
        n->Text = v->GetRawValue();
    }
    return n;
}

// libyaml's events into trees, one per document; throws on a parse error.
std::vector<TNodePtr> FromLibyaml(const std::string& text)
{
    // The parser is deleted on both the success and the error path before any throw.
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::vector<TNodePtr> docs;
    std::map<std::string, TNodePtr> anchors;
    // One frame per open collection, with the anchor held until the collection ends. For a
    // mapping, Key holds a read key while its value is awaited.
    struct TFrame {
        TNodePtr Node;
        std::string Anchor;
        std::string Key;
        bool HaveKey = false;
    };
    std::vector<TFrame> stack;
    std::string error;
    // Attaches a finished node to the innermost open collection. With no open collection, the node
    // is a document root. In a mapping, calls alternate between key and value through HaveKey. The
    // key is the node's Text, so a collection used as a key becomes "".
    auto add = [&](const TNodePtr& n) {
        if (stack.empty()) {
            docs.push_back(n);
            return;
        }
        TFrame& top = stack.back();
        if (top.Node->Kind == TNode::Sequence) {
            top.Node->Items.push_back(n);
        } else if (!top.HaveKey) {
            top.Key = n->Text;
            top.HaveKey = true;
        } else {
            // Merge keys copy only pairs whose key is absent at that moment. Keys set before the
            // merge and earlier sources win, and a key set after the merge replaces through Set.
            // Example: {a: 1, <<: [{a: 2, b: 3}, {b: 4}]} gives a: 1, b: 3.
            if (top.Key == "<<" && (n->Kind == TNode::Mapping || n->Kind == TNode::Sequence)) {
                std::vector<TNodePtr> sources;
                if (n->Kind == TNode::Mapping)
                    sources.push_back(n);
                else
                    sources = n->Items;
                for (const auto& s : sources)
                    for (const auto& p : s->Pairs) {
                        bool have = false;
                        for (const auto& q : top.Node->Pairs)
                            have = have || q.first == p.first;
                        if (!have)
                            top.Node->Pairs.push_back(p);
                    }
            } else {
                top.Node->Set(top.Key, n);
            }
            top.HaveKey = false;
        }
    };
    for (bool done = false; !done;) {
        yaml_event_t e;
        if (!yaml_parser_parse(&parser, &e)) {
            // On failure the loop stops before yaml_event_delete, because the event was not filled
            // in.
            error = parser.problem ? parser.problem : "libyaml error";
            break;
        }
        switch (e.type) {
        case YAML_STREAM_END_EVENT: done = true; break;
        case YAML_SCALAR_EVENT: {
            auto n = std::make_shared<TNode>();
            // The text is copied by length, because a scalar may contain NUL bytes, and the
            // event's buffer is freed below.
            n->Text.assign(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
            if (e.data.scalar.anchor)
                anchors[reinterpret_cast<const char*>(e.data.scalar.anchor)] = n;
            add(n);
            break;
        }
        case YAML_ALIAS_EVENT: {
            auto it = anchors.find(reinterpret_cast<const char*>(e.data.alias.anchor));
            add(it == anchors.end() ? std::make_shared<TNode>() : it->second);
            break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
            auto n = std::make_shared<TNode>();
            n->Kind = e.type == YAML_SEQUENCE_START_EVENT ? TNode::Sequence : TNode::Mapping;
            const yaml_char_t* anchor =
                e.type == YAML_SEQUENCE_START_EVENT ? e.data.sequence_start.anchor : e.data.mapping_start.anchor;
            stack.push_back({n, anchor ? reinterpret_cast<const char*>(anchor) : "", "", false});
            break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
            // The frame is copied before pop_back, because back() would dangle afterwards. A
            // collection's anchor becomes usable only once the collection is complete.
            TFrame f = stack.back();
            stack.pop_back();
            if (!f.Anchor.empty())
                anchors[f.Anchor] = f.Node;
            add(f.Node);
            break;
        }
        // Stream start and document start and end events need nothing: a document ends when its
        // root reaches add with an empty stack.
        default: break;
        }
        // Every successfully parsed event is freed after its data has been copied.
        yaml_event_delete(&e);
    }
    yaml_parser_delete(&parser);
    if (!error.empty())
        throw std::runtime_error(error);
    return docs;
}

} // namespace

class TestDifferential : public QObject {
    Q_OBJECT

private slots:
    void hubSample()
    {
        const fs::path root = fs::path(MS_TEST_DATA_DIR) / "espanso-hub-sample";
        QVERIFY2(fs::exists(root), "the hub sample is missing from tests/data");
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const auto ext = e.path().extension();
            if (e.is_regular_file() && (ext == ".yml" || ext == ".yaml"))
                files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        QVERIFY(!files.empty());

        int both = 0, refusedByUs = 0, refusedByLibyaml = 0, refusedByBoth = 0;
        QStringList differences;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string text = ss.str();
            const std::string name = fs::relative(file, root).generic_string();

            std::vector<TNodePtr> theirs;
            bool theyRead = true;
            try {
                theirs = FromLibyaml(text);
            } catch (const std::exception&) {
                theyRead = false;
            }
            IYAMLDocumentPtr ours;
            std::string ourError;
            try {
                // The library reads only the first document, and only the first libyaml document
                // is compared with it. Only parse exceptions are caught here.
                ours = ParseYAMLDocument(CreateStringInputReader(text), nullptr);
            } catch (const EYAMLParseException& e) {
                ourError = e.what();
            }
            // Refusals are counted and printed but never fail the test. Only differing texts do.
            if (!ours && !theyRead) {
                ++refusedByBoth;
                continue;
            }
            if (!ours) {
                ++refusedByUs;
                std::printf("refused (libyaml reads it): %s: %s\n", name.c_str(), ourError.c_str());
                continue;
            }
            if (!theyRead) {
                ++refusedByLibyaml;
                std::printf("read, though libyaml refuses it: %s\n", name.c_str());
                continue;
            }
            ++both;
            const TNodePtr mine = FromLibrary(ours->GetRoot());
            // A libyaml stream with no documents is compared as an empty scalar.
            const TNodePtr other = theirs.empty() ? std::make_shared<TNode>() : theirs.front();
            const std::string d = Compare(mine, other, "$");
            if (!d.empty())
                differences << QString::fromStdString(name + " " + d);
        }
        std::printf("%zu files: %d read by both, %d refused by the library only, %d refused by libyaml only, "
                    "%d refused by both, %lld with different texts\n",
                    files.size(), both, refusedByUs, refusedByLibyaml, refusedByBoth,
                    static_cast<long long>(differences.size()));
        for (const auto& d : differences)
            qWarning().noquote() << "different:" << d;
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
        // Ensures at least one file was actually compared, so the test can't pass vacuously.
        QVERIFY(both > 0);
    }
};

QTEST_GUILESS_MAIN(TestDifferential)
#include "tst_differential.moc"
