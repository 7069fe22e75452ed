// The path compiler and evaluator: the first line is a path, the rest a
// document (a fixed one when the rest does not read).
#include "FuzzTree.h"
#include "YAMLPath.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Orvane::YAML;
    // Used whenever the input has no newline or the rest fails to load, so every path still runs
    // against mappings, sequences, numbers, a bool and a null.
    static const IYAMLDocumentPtr fixed = LoadYAMLString(
        "matches:\n  - trigger: \":a\"\n    replace: A\n    size: 1\n    tags: []\n"
        "  - trigger: \":b\"\n    replace: B\n    size: 2.5\n    vars:\n      - name: x\n        params: {a: [1, 2]}\n"
        "list: [0, 1, 2, 3, 4]\nflag: true\nnothing: ~\n");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto nl = text.find('\n');
    // With no newline, substr up to npos takes the whole input as the path.
    const std::string path = text.substr(0, nl);
    IYAMLDocumentPtr doc = fixed;
    if (nl != std::string::npos) {
        try {
            doc = LoadYAMLString(text.substr(nl + 1));
        } catch (const EYAMLParseException&) {
        }
    }
    try {
        TYAMLPathProcessor p(path);
        auto all = p.Query(doc->GetRoot());
        IYAMLValuePtr first;
        const bool found = p.QuerySingle(doc->GetRoot(), first);
        // QuerySingle must find a value exactly when Query returns at least one, and that value
        // must be the same pointer as Query's first item.
        if (found != (all->GetCount() > 0))
            fuzzhelp::Fail("QuerySingle and Query disagree");
        if (found && first != all->GetItem(0))
            fuzzhelp::Fail("QuerySingle is not the first match of Query");
    } catch (const EYAMLPathError&) {
    }
    return 0;
}
