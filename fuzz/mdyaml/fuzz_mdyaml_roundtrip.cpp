// The round trip as an oracle: whatever the library reads, it writes a text
// that reads back to the same kinds and texts.
#include "FuzzTree.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Orvane::YAML;
    const std::string text(reinterpret_cast<const char*>(data), size);
    IYAMLDocumentPtr first;
    try {
        first = LoadYAMLString(text);
    } catch (const EYAMLParseException&) {
        return 0;
    }
    const std::string written = WriteDocumentToString(first);
    IYAMLDocumentPtr second;
    try {
        second = LoadYAMLString(written);
    } catch (const EYAMLParseException& e) {
        fuzzhelp::Fail(std::string("the written text does not read back: ") + e.what() + "\n--- written:\n" + written);
    }
    long budget = 200000;
    const std::string d = fuzzhelp::Diff(first->GetRoot(), second->GetRoot(), "$", budget);
    if (!d.empty())
        fuzzhelp::Fail("the written text reads back differently: " + d + "\n--- written:\n" + written);
    return 0;
}
