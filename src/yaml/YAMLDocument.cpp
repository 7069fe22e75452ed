// The document and its directives.
#include "YAMLClasses.h"
#include "YAMLWriter.h"

#include "YAMLPath.h"

namespace Orvane::YAML {

bool TYAMLVersionDirective::IsCompatible(const IYAMLVersionDirectivePtr& other) const
{
    const auto ok = [](int major, int minor) { return major == 1 && (minor == 1 || minor == 2); };
    return other && ok(FMajor, FMinor) && ok(other->GetMajor(), other->GetMinor());
}

TYAMLDocument::TYAMLDocument()
    : FRoot(TYAMLSequence::Create(nullptr, std::string())), FOptions(TYAMLEmitOptions::Create()),
      FYAMLVersion(TYAMLVersionDirective::YAML_1_2())
{
}

TYAMLDocument::TYAMLDocument(IYAMLValuePtr root, IYAMLVersionDirectivePtr yamlVersion, const TYAMLTagDirectives* tagDirectives)
    : FRoot(std::move(root)), FOptions(TYAMLEmitOptions::Create()),
      FYAMLVersion(yamlVersion ? std::move(yamlVersion) : TYAMLVersionDirective::YAML_1_2())
{
    if (tagDirectives && !tagDirectives->empty())
        FTagDirectives = std::make_unique<TYAMLTagDirectives>(*tagDirectives);
}

std::shared_ptr<TYAMLDocument> TYAMLDocument::Create()
{
    return std::make_shared<TYAMLDocument>();
}

std::shared_ptr<TYAMLDocument> TYAMLDocument::Create(const IYAMLValuePtr& root, const IYAMLVersionDirectivePtr& yamlVersion,
                                                     const TYAMLTagDirectives* tagDirectives)
{
    return std::make_shared<TYAMLDocument>(root, yamlVersion, tagDirectives);
}

TYAMLTagDirectives& TYAMLDocument::GetTagDirectives()
{
    if (!FTagDirectives)
        FTagDirectives = std::make_unique<TYAMLTagDirectives>();
    return *FTagDirectives;
}

void TYAMLDocument::WriteToFile(const std::string& fileName)
{
    WriteDocumentToFile(shared_from_this(), fileName);
}

std::string TYAMLDocument::ToYAMLString()
{
    return WriteDocumentToString(shared_from_this());
}

IYAMLMappingPtr TYAMLDocument::AsMapping()
{
    if (!FRoot)
        throw Exception("Value is not a mapping : ");
    return FRoot->AsMapping();
}

IYAMLSequencePtr TYAMLDocument::AsSequence()
{
    if (!FRoot)
        throw Exception("Value is not a sequence");
    return FRoot->AsSequence();
}

IYAMLSetPtr TYAMLDocument::AsSet()
{
    if (!FRoot)
        throw Exception("Value is not a set");
    return FRoot->AsSet();
}

IYAMLSequencePtr TYAMLDocument::Query(const std::string& path)
{
    return TYAMLPathProcessor::Query(FRoot, path);
}

bool TYAMLDocument::QuerySingle(const std::string& path, IYAMLValuePtr& value)
{
    value.reset();
    return TYAMLPathProcessor::QuerySingle(FRoot, path, value);
}

} // namespace Orvane::YAML
