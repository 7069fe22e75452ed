// The facade: shared defaults, load and write entry points.
#include "YAML.h"

#include "YAMLClasses.h"
#include "YAMLIO.h"
#include "YAMLParser.h"
#include "YAMLUtils.h"
#include "YAMLWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace Orvane::YAML {

const IYAMLParserOptionsPtr& DefaultParserOptions()
{
    static const IYAMLParserOptionsPtr options = TYAMLParserOptions::Create();
    return options;
}

const IYAMLEmitOptionsPtr& DefaultEmitOptions()
{
    static const IYAMLEmitOptionsPtr options = TYAMLEmitOptions::Create();
    return options;
}

IYAMLParserOptionsPtr CreateParserOptions()
{
    return TYAMLParserOptions::Create();
}

IYAMLEmitOptionsPtr CreateEmitOptions()
{
    return TYAMLEmitOptions::Create();
}

namespace {
const IYAMLParserOptionsPtr& InForce(const IYAMLParserOptionsPtr& options)
{
    return options ? options : DefaultParserOptions();
}

bool HasJSONExtension(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return SameText(std::string_view(fileName).substr(dot), ".json");
}
} // namespace

IYAMLDocumentPtr LoadYAMLString(const std::string& text, const IYAMLParserOptionsPtr& options)
{
    return ParseYAMLDocument(CreateStringInputReader(text), InForce(options));
}

IYAMLDocumentPtr LoadYAMLStream(std::istream& stream, const IYAMLParserOptionsPtr& options)
{
    return ParseYAMLDocument(CreateStreamInputReader(stream), InForce(options));
}

IYAMLDocumentPtr LoadYAMLFile(const std::string& fileName, const IYAMLParserOptionsPtr& options)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file.is_open())
        throw Exception("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    IYAMLParserOptionsPtr inForce = InForce(options);
    if (HasJSONExtension(fileName) && !inForce->GetJSONMode()) {
        // JSON mode for this load only: a private copy, the caller's options stay as they are.
        auto json = TYAMLParserOptions::Create();
        json->SetDuplicateKeyBehavior(inForce->GetDuplicateKeyBehavior());
        json->SetJSONMode(true);
        inForce = json;
    }
    return LoadYAMLStream(file, inForce);
}

void WriteDocumentToFile(const IYAMLDocumentPtr& document, const std::string& fileName)
{
    if (!document)
        throw EArgumentNilException("Parameter document cannot be nil");
    TYAMLWriterImpl writer(document->GetOptions());
    writer.WriteToFile(document, fileName);
}

std::string WriteDocumentToString(const IYAMLDocumentPtr& document)
{
    if (!document)
        throw EArgumentNilException("Parameter document cannot be nil");
    TYAMLWriterImpl writer(document->GetOptions());
    return writer.WriteToString(document);
}

const char* ValueTypeName(TYAMLValueType type)
{
    switch (type) {
    case vtNull: return "vtNull";
    case vtBoolean: return "vtBoolean";
    case vtInteger: return "vtInteger";
    case vtFloat: return "vtFloat";
    case vtString: return "vtString";
    case vtSequence: return "vtSequence";
    case vtMapping: return "vtMapping";
    case vtSet: return "vtSet";
    case vtTimestamp: return "vtTimestamp";
    case vtAlias: return "vtAlias";
    }
    return "vtUnknown";
}

} // namespace Orvane::YAML
