// LoadYAMLString over any text: a document or an EYAMLParseException, nothing else.
#include "FuzzTree.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Orvane::YAML;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto doc = LoadYAMLString(text);
        long budget = 200000;
        fuzzhelp::Touch(doc->GetRoot(), budget);
    } catch (const EYAMLParseException&) {
    }
    return 0;
}
