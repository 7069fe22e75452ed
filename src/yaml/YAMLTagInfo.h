// Tag information: the parsed form of a node's tag.
#pragma once

#include "YAML.h"

#include <string>

namespace Orvane::YAML {

// Every field is set once by the constructor and only read afterwards; each Is... query tests
// FTagType alone.
class TYAMLTagInfo final : public IYAMLTagInfo {
public:
    TYAMLTagInfo(TYAMLTagType tagType, std::string originalText, std::string resolvedTag, std::string handle,
                 std::string suffix, std::string prefix);

    TYAMLTagType GetTagType() const override { return FTagType; }
    const std::string& GetOriginalText() const override { return FOriginalText; }
    const std::string& GetResolvedTag() const override { return FResolvedTag; }
    const std::string& GetHandle() const override { return FHandle; }
    const std::string& GetSuffix() const override { return FSuffix; }
    const std::string& GetPrefix() const override { return FPrefix; }
    bool IsStandardTag() const override { return FTagType == ytStandard; }
    bool IsGlobalTag() const override { return FTagType == ytGlobal; }
    bool IsLocalTag() const override { return FTagType == ytLocal; }
    bool IsCustomTag() const override { return FTagType == ytCustom; }
    bool IsVerbatimTag() const override { return FTagType == ytVerbatim; }
    bool IsUnresolved() const override { return FTagType == ytUnresolved; }
    bool AreEqual(const IYAMLTagInfoPtr& other) const override;
    std::string ToString() const override;

private:
    TYAMLTagType FTagType;
    // Kept as given, already trimmed when it comes from ParseTag; ToString prefers it over the
    // resolved tag.
    std::string FOriginalText;
    // Holds the YAML prefix plus the name for standard tags and the bare URI for verbatim ones.
    // For local tags, and for tags ParseTag reads as custom or global, it holds the text itself;
    // for unresolved tags it is empty.
    std::string FResolvedTag;
    // Holds "!!", "!", a named handle such as "!e!", or nothing when the tag has no handle.
    std::string FHandle;
    std::string FSuffix;
    // The text the handle stands for; empty where no handle applies or where ParseTag could not
    // know it.
    std::string FPrefix;
};

// Constructors and checks of tags (no instances).
class TYAMLTagInfoFactory {
public:
    TYAMLTagInfoFactory() = delete;

    static IYAMLTagInfoPtr CreateStandardTag(const std::string& tagName);
    static IYAMLTagInfoPtr CreateLocalTag(const std::string& tagName);
    static IYAMLTagInfoPtr CreateCustomTag(const std::string& handle, const std::string& suffix, const std::string& prefix);
    static IYAMLTagInfoPtr CreateVerbatimTag(const std::string& uri);
    static IYAMLTagInfoPtr CreateUnresolvedTag(const std::string& originalText);

    static IYAMLTagInfoPtr ParseTag(const std::string& tagText);
    // The same as ParseTag; resolvedURI has no effect.
    static IYAMLTagInfoPtr CreateFromText(const std::string& tagText, const std::string& resolvedURI);

    // True for "!!" and for "!" + word characters + "!", as in "!a-b!"; a single "!" and "!a.b!"
    // fail.
    static bool IsValidTagHandle(const std::string& handle);
    static bool IsValidTagSuffix(const std::string& suffix);
    // Only checks for a colon, so "a:b" passes.
    static bool IsValidTagURI(const std::string& uri);
    // Standard before global before custom; then the resolved tags without regard to case.
    static int CompareTagsByPriority(const IYAMLTagInfoPtr& tag1, const IYAMLTagInfoPtr& tag2);
    static std::string GetStandardTagType(const std::string& tagName);
};

} // namespace Orvane::YAML
