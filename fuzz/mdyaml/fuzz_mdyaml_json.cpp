// LoadYAMLString in JSON mode over any text.
#include "FuzzTree.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Orvane::YAML;
    // The options are built once and kept for every input; JSON mode is the only setting changed
    // from what CreateParserOptions gives.
    static const IYAMLParserOptionsPtr options = [] {
        auto o = CreateParserOptions();
        o->SetJSONMode(true);
        return o;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto doc = LoadYAMLString(text, options);
        // The walk stops after 200,000 nodes, so a document whose aliases fan out still ends
        // quickly.
        long budget = 200000;
        fuzzhelp::Touch(doc->GetRoot(), budget);
    } catch (const EYAMLParseException&) {
    }
    return 0;
}
