/*
 * Creates and classifies tag records. ParseTag sorts trimmed text by its leading characters into
 * unresolved, verbatim, standard, local, custom or global tags. Each tag is stored in one
 * TYAMLTagInfo with its original text, resolved tag, handle, suffix and prefix. Records are
 * compared by type and resolved tag, either for equality or for priority, and the other static
 * functions check tag parts or name a standard tag's type.
 */
#include "YAMLTagInfo.h"
#include "YAMLUtils.h"


namespace Orvane::YAML {

namespace {
const std::string kYamlPrefix = "tag:yaml.org,2002:";

} // namespace

TYAMLTagInfo::TYAMLTagInfo(TYAMLTagType tagType, std::string originalText, std::string resolvedTag, std::string handle,
                           std::string suffix, std::string prefix)
    : FTagType(tagType), FOriginalText(std::move(originalText)), FResolvedTag(std::move(resolvedTag)),
      FHandle(std::move(handle)), FSuffix(std::move(suffix)), FPrefix(std::move(prefix))
{
}

// Only the type and the resolved tag count: "!!int" equals "!!INT", and any two unresolved tags
// are equal because both resolved tags are empty.
bool TYAMLTagInfo::AreEqual(const IYAMLTagInfoPtr& other) const
{
    if (!other)
        return false;
    return FTagType == other->GetTagType() && SameText(FResolvedTag, other->GetResolvedTag());
}

std::string TYAMLTagInfo::ToString() const
{
    return FOriginalText.empty() ? FResolvedTag : FOriginalText;
}

IYAMLTagInfoPtr TYAMLTagInfoFactory::CreateStandardTag(const std::string& tagName)
{
    return std::make_shared<TYAMLTagInfo>(ytStandard, "!!" + tagName, kYamlPrefix + tagName, "!!", tagName, kYamlPrefix);
}

IYAMLTagInfoPtr TYAMLTagInfoFactory::CreateLocalTag(const std::string& tagName)
{
    return std::make_shared<TYAMLTagInfo>(ytLocal, "!" + tagName, "!" + tagName, "!", tagName, "!");
}

IYAMLTagInfoPtr TYAMLTagInfoFactory::CreateCustomTag(const std::string& handle, const std::string& suffix,
                                                     const std::string& prefix)
{
    // Handle "!e!", suffix "x" and prefix "tag:ex:" give original "!e!x" and resolved "tag:ex:x".
    return std::make_shared<TYAMLTagInfo>(ytCustom, handle + suffix, prefix + suffix, handle, suffix, prefix);
}

IYAMLTagInfoPtr TYAMLTagInfoFactory::CreateVerbatimTag(const std::string& uri)
{
    return std::make_shared<TYAMLTagInfo>(ytVerbatim, "!<" + uri + ">", uri, "", "", "");
}

IYAMLTagInfoPtr TYAMLTagInfoFactory::CreateUnresolvedTag(const std::string& originalText)
{
    return std::make_shared<TYAMLTagInfo>(ytUnresolved, originalText, "", "", "", "");
}

// Order matters here: texts starting with "!<" or "!!" also start with "!", so they are tried
// before the single-"!" branch. Text that matches no form comes back as an unresolved tag, never
// as null.
IYAMLTagInfoPtr TYAMLTagInfoFactory::ParseTag(const std::string& tagText)
{
    const std::string text(TrimView(tagText));
    if (text.empty() || text == "?" || text == "!")
        return CreateUnresolvedTag(text);
    // At least four characters are needed so that a URI remains after dropping "!<" and ">":
    // "!<a:b>" gives "a:b".
    if (text.size() >= 4 && text.compare(0, 2, "!<") == 0 && text.back() == '>')
        return CreateVerbatimTag(text.substr(2, text.size() - 3));
    if (text.compare(0, 2, "!!") == 0)
        return CreateStandardTag(text.substr(2));
    // "!e!foo" splits into handle "!e!" and suffix "foo". No prefix is known here, so the resolved
    // tag stays the text as written.
    if (text[0] == '!') {
        const size_t second = text.find('!', 1);
        if (second == std::string::npos)
            return CreateLocalTag(text.substr(1));
        return std::make_shared<TYAMLTagInfo>(ytCustom, text, text, text.substr(0, second + 1), text.substr(second + 1), "");
    }
    // A colon without a leading "!" marks a full global tag, such as "tag:x:y"; "foo" stays
    // unresolved.
    if (text.find(':') != std::string::npos)
        return std::make_shared<TYAMLTagInfo>(ytGlobal, text, text, "", "", "");
    return CreateUnresolvedTag(text);
}

IYAMLTagInfoPtr TYAMLTagInfoFactory::CreateFromText(const std::string& tagText, const std::string& /*resolvedURI*/)
{
    return ParseTag(tagText);
}

bool TYAMLTagInfoFactory::IsValidTagHandle(const std::string& handle)
{
    if (handle == "!!")
        return true;
    if (handle.size() < 2 || handle.front() != '!' || handle.back() != '!')
        return false;
    for (size_t i = 1; i + 1 < handle.size(); ++i)
        if (!IsWordChar(handle[i]))
            return false;
    return true;
}

// Every byte must be an ASCII letter, an ASCII digit or one of the listed marks, so the bytes of
// multi-byte UTF-8 characters fail.
bool TYAMLTagInfoFactory::IsValidTagSuffix(const std::string& suffix)
{
    if (suffix.empty())
        return false;
    for (const char ch : suffix) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsLetterOrDigitChar(c))
            continue;
        switch (c) {
        case '%': case '-': case '.': case '/': case ':': case '@': case '_': case '~':
            continue;
        default:
            return false;
        }
    }
    return true;
}

bool TYAMLTagInfoFactory::IsValidTagURI(const std::string& uri)
{
    return uri.find(':') != std::string::npos;
}

// Null tags, and local, verbatim or unresolved tags, match none of the three types; for example,
// local against global gives 1. When no type decides, a null tag's resolved tag counts as empty
// text.
int TYAMLTagInfoFactory::CompareTagsByPriority(const IYAMLTagInfoPtr& tag1, const IYAMLTagInfoPtr& tag2)
{
    const auto rank = [](const IYAMLTagInfoPtr& t, TYAMLTagType type) { return t && t->GetTagType() == type; };
    for (const TYAMLTagType type : {ytStandard, ytGlobal, ytCustom}) {
        const bool a = rank(tag1, type);
        const bool b = rank(tag2, type);
        if (a && !b)
            return -1;
        if (b && !a)
            return 1;
    }
    static const std::string empty;
    return CompareText(tag1 ? tag1->GetResolvedTag() : empty, tag2 ? tag2->GetResolvedTag() : empty);
}

// The match is case-sensitive; any other name, such as "binary", comes back unchanged.
std::string TYAMLTagInfoFactory::GetStandardTagType(const std::string& tagName)
{
    if (tagName == "str" || tagName == "string")
        return "string";
    if (tagName == "int" || tagName == "integer")
        return "integer";
    if (tagName == "float" || tagName == "real")
        return "float";
    if (tagName == "bool" || tagName == "boolean")
        return "boolean";
    if (tagName == "null")
        return "null";
    if (tagName == "seq")
        return "sequence";
    if (tagName == "map")
        return "mapping";
    if (tagName == "set")
        return "set";
    if (tagName == "timestamp")
        return "timestamp";
    return tagName;
}

} // namespace Orvane::YAML
