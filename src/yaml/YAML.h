// Matchdash's YAML library: enumerations, interfaces, exceptions and entry points.
//
// Every node is handed out as a std::shared_ptr to one of the interfaces below; a node's link to
// its parent is a weak reference, so it reads null once the parent is gone. Texts are UTF-8.
// A collection read from a text makes the node of a plain scalar when it is first asked for, so
// even reading one document from two threads at once needs a lock.
#pragma once

#include "YAMLExceptions.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::YAML {

// ---------------------------------------------------------------------------------------------
// Value types

// A date-time: days since 1899-12-30, the fraction is the time of day (0 = midnight that day).
struct TDateTime {
    double Value = 0.0;
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : Value(v) {}
    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.Value == b.Value; }
    friend constexpr bool operator!=(TDateTime a, TDateTime b) { return a.Value != b.Value; }
};

// A fixed-point amount: a signed 64-bit count of ten-thousandths.
struct TCurrency {
    std::int64_t Value = 0;
    constexpr TCurrency() = default;
    constexpr explicit TCurrency(std::int64_t tenThousandths) : Value(tenThousandths) {}
    static constexpr TCurrency FromUnits(std::int64_t units) { return TCurrency(units * 10000); }
    friend constexpr bool operator==(TCurrency a, TCurrency b) { return a.Value == b.Value; }
    friend constexpr bool operator!=(TCurrency a, TCurrency b) { return a.Value != b.Value; }
};

// The smallest date-time, 0100-01-01 00:00:00.
inline constexpr TDateTime MinDateTime{-657434.0};

// ---------------------------------------------------------------------------------------------
// Enumerations

enum TYAMLValueType {
    vtNull,
    vtBoolean,
    vtInteger,
    vtFloat,
    vtString,
    vtSequence,
    vtMapping,
    vtSet,
    vtTimestamp,
    vtAlias
};

// Sequences, sets and mappings hold entries; every other kind but an alias is a scalar.
constexpr bool IsCollectionType(TYAMLValueType t) { return t == vtSequence || t == vtMapping || t == vtSet; }
constexpr bool IsScalarType(TYAMLValueType t) { return !IsCollectionType(t) && t != vtAlias; }

enum TYAMLTagType { ytStandard, ytGlobal, ytLocal, ytCustom, ytVerbatim, ytUnresolved };

enum TYAMLOutputFormat { yofBlock, yofFlow, yofMixed };
enum TYAMLBlockScalarStyle { bssNone, bssLiteral, bssFolded };
enum TYAMLBlockChompingIndicator { bciClip, bciStrip, bciKeep };
enum TYAMLDuplicateKeyBehavior { dkOverwrite, dkError };

// Text encodings of files and streams the library writes (and of the byte-order marks it reads).
enum class TYAMLEncoding { UTF8, UTF16LE, UTF16BE };

// ---------------------------------------------------------------------------------------------
// Interfaces

class IYAMLValue;
class IYAMLCollection;
class TYAMLCollection;
class IYAMLSequence;
class IYAMLSet;
class IYAMLMapping;
class IYAMLTagInfo;
class IYAMLDocument;
class IYAMLEmitOptions;
class IYAMLParserOptions;
class IYAMLVersionDirective;
class IYAMLTagDirective;

using IYAMLValuePtr = std::shared_ptr<IYAMLValue>;
using IYAMLCollectionPtr = std::shared_ptr<IYAMLCollection>;
using IYAMLSequencePtr = std::shared_ptr<IYAMLSequence>;
using IYAMLSetPtr = std::shared_ptr<IYAMLSet>;
using IYAMLMappingPtr = std::shared_ptr<IYAMLMapping>;
using IYAMLTagInfoPtr = std::shared_ptr<IYAMLTagInfo>;
using IYAMLDocumentPtr = std::shared_ptr<IYAMLDocument>;
using IYAMLEmitOptionsPtr = std::shared_ptr<IYAMLEmitOptions>;
using IYAMLParserOptionsPtr = std::shared_ptr<IYAMLParserOptions>;
using IYAMLVersionDirectivePtr = std::shared_ptr<IYAMLVersionDirective>;
using IYAMLTagDirectivePtr = std::shared_ptr<IYAMLTagDirective>;

// A list of comment lines.
using TYAMLStrings = std::vector<std::string>;

// Comment lines of a collection as they stood in the text, each a whole line with its
// indentation and "#" ("  # note", "#"), by the place where they stood: before the collection
// (the source form of its comment texts), before a key of a mapping, before a scalar item of a
// sequence, and after its last entry. The emitter writes them where they stood.
struct TYAMLCommentPlaces {
    TYAMLStrings Before;
    // How many of the Before lines a blank line parts from the node (and from the lines right
    // above it): a file's own header lines over its first entry, say.
    std::size_t BeforeApart = 0;
    std::vector<std::pair<std::string, TYAMLStrings>> BeforeKey;
    std::vector<std::pair<const IYAMLValue*, TYAMLStrings>> BeforeItem;
    TYAMLStrings After;
    // The comment on the line of a key whose value is an alias ("vars: *v # note"), by key, as
    // it stood after its "#": the alias has no node of its own to carry it.
    std::vector<std::pair<std::string, std::string>> AfterAlias;
    // The comment on the dash's line of a mapping that is an item of a block list ("- # note",
    // its keys below), as it stood after its "#".
    std::string OnDash;

    bool Empty() const
    {
        return Before.empty() && BeforeKey.empty() && BeforeItem.empty() && After.empty() && AfterAlias.empty()
            && OnDash.empty();
    }
    const std::string* CommentAfterAlias(const std::string& key) const
    {
        for (const auto& [k, source] : AfterAlias)
            if (k == key)
                return &source;
        return nullptr;
    }
    const TYAMLStrings* LinesBeforeKey(const std::string& key) const
    {
        for (const auto& [k, lines] : BeforeKey)
            if (k == key)
                return &lines;
        return nullptr;
    }
    const TYAMLStrings* LinesBeforeItem(const IYAMLValue* item) const
    {
        for (const auto& [i, lines] : BeforeItem)
            if (i == item)
                return &lines;
        return nullptr;
    }
};
using TYAMLCommentPlacesPtr = std::unique_ptr<TYAMLCommentPlaces>;

// How a mapping's text wrote its merge keys ("<<: *base"). The reader resolves them: the mapping
// holds the merged pairs, so that whoever reads it sees them. The writer writes the merge keys
// again and leaves out the pairs they still give.
struct TYAMLMergeKeys {
    // The keys as the text wrote them, in its order, "<<" at the place of each merge key (the
    // keys merged in are not among them).
    std::vector<std::string> Order;
    // The value of each merge key, in the text's order: a mapping (often an alias's node), or a
    // sequence of mappings.
    std::vector<IYAMLValuePtr> Sources;

    // The value the merge keys give a key (that of the first mapping holding it), null for none.
    IYAMLValuePtr Merged(const std::string& key) const;
};
using TYAMLMergeKeysPtr = std::unique_ptr<TYAMLMergeKeys>;
// Whether a value is what the merge keys give: the same data, a boolean of the same truth.
bool SameMergedValue(const IYAMLValuePtr& value, const IYAMLValuePtr& merged);

// The comment text of a source comment line: what follows "#", without the blanks around it.
std::string CommentTextOf(const std::string& line);

// A node's same-line comment as its source wrote it: all after the "#" ("x" of "#x"); empty when
// it was written as "# " and its text. The emitter writes it so while the comment's text is
// still what the source said.
const std::string& CommentSourceOf(const IYAMLValue& value);
void SetCommentSource(IYAMLValue& value, const std::string& source);

// A node's anchor as the text named it ("sig" of "&sig"), empty when it had none. An alias in
// the text is the anchored node itself; the emitter writes the anchor at the node's first place
// in the text and an alias ("*sig") at every later place where the same node stands.
const std::string& AnchorOf(const IYAMLValue& value);
void SetAnchor(IYAMLValue& value, const std::string& name);

// A copy of a node and everything below it: kinds, texts, tags and comments, no anchors (the
// copy is a node of its own, which no alias names), parent as its parent.
IYAMLValuePtr CopyValue(const IYAMLValuePtr& value, const IYAMLValuePtr& parent);
// Whether two nodes hold the same data: the same kinds, texts and tags, keys in the same order
// with the same values, the same items. Comments and anchors are not compared.
bool SameData(const IYAMLValuePtr& a, const IYAMLValuePtr& b);
using TYAMLTagDirectives = std::vector<IYAMLTagDirectivePtr>;

// The parsed form of a node's tag.
class IYAMLTagInfo {
public:
    virtual ~IYAMLTagInfo() = default;
    virtual TYAMLTagType GetTagType() const = 0;
    virtual const std::string& GetOriginalText() const = 0;
    virtual const std::string& GetResolvedTag() const = 0;
    virtual const std::string& GetHandle() const = 0;
    virtual const std::string& GetSuffix() const = 0;
    virtual const std::string& GetPrefix() const = 0;
    virtual bool IsStandardTag() const = 0;
    virtual bool IsGlobalTag() const = 0;
    virtual bool IsLocalTag() const = 0;
    virtual bool IsCustomTag() const = 0;
    virtual bool IsVerbatimTag() const = 0;
    virtual bool IsUnresolved() const = 0;
    // False for null; true for the same type and resolved tags equal without regard to case.
    virtual bool AreEqual(const IYAMLTagInfoPtr& other) const = 0;
    // The written text, or the resolved tag when that is empty.
    virtual std::string ToString() const = 0;
};

// Every node: a scalar, or one of the collections below.
class IYAMLValue {
public:
    virtual ~IYAMLValue() = default;

    // The library's own collection behind this value, or null: the writer reads what such a
    // collection keeps without a cast through the interfaces.
    virtual const TYAMLCollection* LibraryCollection() const { return nullptr; }

    virtual const std::string& GetComment() const = 0;
    virtual void SetComment(const std::string& text) = 0;
    virtual const std::string& GetTag() const = 0;
    virtual IYAMLTagInfoPtr GetTagInfo() const = 0;
    // The parent, null for a root, a free node, or once the parent is gone.
    virtual IYAMLValuePtr GetParent() const = 0;
    virtual const std::string& GetRawValue() const = 0;
    virtual TYAMLValueType GetValueType() const = 0;
    // Lookup of a mapping by key; other kinds raise.
    virtual IYAMLValuePtr GetValue(const std::string& key) = 0;
    // 0 for a scalar; items or pairs of a collection.
    virtual int GetCount() const = 0;

    bool IsNull() const { return GetValueType() == vtNull; }
    bool IsBoolean() const { return GetValueType() == vtBoolean; }
    bool IsInteger() const { return GetValueType() == vtInteger; }
    bool IsFloat() const { return GetValueType() == vtFloat; }
    bool IsString() const { return GetValueType() == vtString; }
    bool IsSequence() const { return GetValueType() == vtSequence; }
    bool IsMapping() const { return GetValueType() == vtMapping; }
    bool IsSet() const { return GetValueType() == vtSet; }
    bool IsScalar() const { return IsScalarType(GetValueType()); }
    bool IsAlias() const { return GetValueType() == vtAlias; }
    bool IsTimestamp() const { return GetValueType() == vtTimestamp; }
    bool IsNumeric() const
    {
        const TYAMLValueType t = GetValueType();
        return t == vtInteger || t == vtFloat;
    }

    virtual bool AsBoolean() const = 0;
    virtual std::int64_t AsInteger() const = 0;
    virtual double AsFloat() const = 0;
    virtual TCurrency AsCurrency() const = 0;
    // Empty for a null, else the raw text (empty for collections).
    virtual const std::string& AsString() const = 0;
    virtual IYAMLSequencePtr AsSequence() = 0;
    virtual IYAMLMappingPtr AsMapping() = 0;
    virtual IYAMLCollectionPtr AsCollection() = 0;
    virtual IYAMLSetPtr AsSet() = 0;
    virtual TDateTime AsLocalDateTime() const = 0;
    virtual TDateTime AsUTCDateTime() const = 0;
    virtual std::string ToString() const = 0;
    virtual bool TryGetValue(const std::string& key, IYAMLValuePtr& value) = 0;
    virtual void SetTag(const std::string& text) = 0;
    virtual void SetTagInfo(const IYAMLTagInfoPtr& info) = 0;
    virtual void ClearTag() = 0;
};

// Private side of a node (the collections use it).
class IYAMLValuePrivate {
public:
    virtual ~IYAMLValuePrivate() = default;
    virtual void ClearParent() = 0;
    virtual const std::string& GetCommentSource() const = 0;
    virtual void SetCommentSource(const std::string& source) = 0;
    virtual const std::string& GetAnchor() const = 0;
    virtual void SetAnchor(const std::string& name) = 0;
};

// The common side of sequences, sets and mappings.
class IYAMLCollection : public virtual IYAMLValue {
public:
    virtual bool HasComments() const = 0;
    // The collection's own comment lines, created empty on first call; the caller may change them.
    virtual TYAMLStrings& GetComments() = 0;
    // Null drops the list; otherwise the list becomes a copy of lines.
    virtual void SetComments(const TYAMLStrings* lines) = 0;
    virtual void AddComment(const std::string& line) = 0;
    virtual void ClearComments() = 0;
    // The source comment lines by place (null when none); SetComments, AddComment and
    // ClearComments drop the source form of the comment texts.
    virtual const TYAMLCommentPlaces* GetCommentPlaces() const = 0;
    virtual TYAMLCommentPlaces& CommentPlaces() = 0; // created empty on first call
    virtual TYAMLCommentPlacesPtr TakeCommentPlaces() = 0;
    virtual void SetCommentPlaces(TYAMLCommentPlacesPtr places) = 0;
    virtual void Clear() = 0;
    // All nodes the path selects, as a new sequence.
    virtual IYAMLSequencePtr Query(const std::string& path) = 0;
    // The first node the path selects; false and a null value when none.
    virtual bool QuerySingle(const std::string& path, IYAMLValuePtr& value) = 0;
};

// An ordered list of nodes; indexes from 0.
class IYAMLSequence : public virtual IYAMLCollection {
public:
    virtual IYAMLValuePtr GetItem(int index) = 0;
    virtual std::string GetString(int index) = 0;
    virtual std::int32_t GetInteger(int index) = 0;
    virtual std::int64_t GetInt64(int index) = 0;
    virtual std::uint64_t GetUInt64(int index) = 0;
    virtual double GetFloat(int index) = 0;
    virtual TCurrency GetCurrency(int index) = 0;
    virtual TDateTime GetLocalDateTime(int index) = 0;
    virtual TDateTime GetUTCDateTime(int index) = 0;
    virtual bool GetBoolean(int index) = 0;
    virtual IYAMLSequencePtr GetSequence(int index) = 0;
    virtual IYAMLMappingPtr GetMapping(int index) = 0;

    virtual void SetString(int index, const std::string& value) = 0;
    virtual void SetInteger(int index, std::int32_t value) = 0;
    virtual void SetInt64(int index, std::int64_t value) = 0;
    virtual void SetUInt64(int index, std::uint64_t value) = 0;
    virtual void SetFloat(int index, double value) = 0;
    virtual void SetCurrency(int index, TCurrency value) = 0;
    virtual void SetLocalDateTime(int index, TDateTime value) = 0;
    virtual void SetUTCDateTime(int index, TDateTime value) = 0;
    virtual void SetBoolean(int index, bool value) = 0;
    virtual void SetValue(int index, const IYAMLValuePtr& value) = 0;

    // Appends the node (a sequence refuses null, a set ignores it).
    virtual void AddValue(const IYAMLValuePtr& value) = 0;
    virtual IYAMLValuePtr AddValue(bool value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(bool value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(std::int32_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(std::int32_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(std::uint32_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(std::uint32_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(std::int64_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(std::int64_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(std::uint64_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(std::uint64_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(float value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(float value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(double value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(double value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(TCurrency value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(TCurrency value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(const std::string& value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(const std::string& value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddValue(TDateTime value, bool isUTC, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddValue(TDateTime value, bool isUTC, const IYAMLTagInfoPtr& tagInfo) = 0;
    // A text literal is a string (not a Boolean).
    IYAMLValuePtr AddValue(const char* value, const std::string& tag) { return AddValue(std::string(value), tag); }

    virtual IYAMLMappingPtr AddMapping(const std::string& tag) = 0;
    virtual IYAMLMappingPtr AddMapping(const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLSequencePtr AddSequence(const std::string& tag) = 0;
    virtual IYAMLSequencePtr AddSequence(const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLSetPtr AddSet(const std::string& tag) = 0;
    virtual IYAMLSetPtr AddSet(const IYAMLTagInfoPtr& tagInfo) = 0;
};

// A sequence that refuses a member whose text it already holds (case ignored).
class IYAMLSet : public virtual IYAMLSequence {
};

// String keys to nodes, in the order of first addition; keys compare exactly.
class IYAMLMapping : public virtual IYAMLCollection {
public:
    virtual const std::string& GetKey(int index) const = 0;
    // The merge keys the text wrote (null when none); Clear drops them.
    virtual const TYAMLMergeKeys* GetMergeKeys() const = 0;
    virtual TYAMLMergeKeysPtr TakeMergeKeys() = 0;
    virtual void SetMergeKeys(TYAMLMergeKeysPtr merges) = 0;
    virtual std::string GetString(const std::string& key) = 0;
    virtual std::int32_t GetInteger(const std::string& key) = 0;
    virtual std::int64_t GetInt64(const std::string& key) = 0;
    virtual std::uint64_t GetUInt64(const std::string& key) = 0;
    virtual double GetFloat(const std::string& key) = 0;
    virtual TCurrency GetCurrency(const std::string& key) = 0;
    virtual TDateTime GetLocalDateTime(const std::string& key) = 0;
    virtual TDateTime GetUTCDateTime(const std::string& key) = 0;
    virtual bool GetBoolean(const std::string& key) = 0;
    virtual IYAMLSequencePtr GetSequence(const std::string& key) = 0;
    virtual IYAMLMappingPtr GetMapping(const std::string& key) = 0;

    // Untagged setters.
    virtual void AddOrSetValue(const std::string& key, const std::string& value) = 0;
    virtual void AddOrSetValue(const std::string& key, std::int32_t value) = 0;
    virtual void AddOrSetValue(const std::string& key, std::int64_t value) = 0;
    virtual void AddOrSetValue(const std::string& key, std::uint64_t value) = 0;
    virtual void AddOrSetValue(const std::string& key, double value) = 0;
    virtual void AddOrSetValue(const std::string& key, TCurrency value) = 0;
    virtual void AddOrSetValue(const std::string& key, TDateTime value) = 0;
    virtual void AddOrSetValue(const std::string& key, bool value) = 0;
    virtual void AddOrSetValue(const std::string& key, const IYAMLValuePtr& value) = 0;
    void AddOrSetValue(const std::string& key, const char* value) { AddOrSetValue(key, std::string(value)); }

    // Tagged setters: return the new node. An empty tag text or a null tag info means no tag.
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, bool value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, bool value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::int32_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::int32_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint32_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint32_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::int64_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::int64_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint64_t value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint64_t value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, float value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, float value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, double value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, double value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, TCurrency value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, TCurrency value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, const std::string& value, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, const std::string& value, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, TDateTime value, bool isUTC, const std::string& tag) = 0;
    virtual IYAMLValuePtr AddOrSetValue(const std::string& key, TDateTime value, bool isUTC, const IYAMLTagInfoPtr& tagInfo) = 0;
    IYAMLValuePtr AddOrSetValue(const std::string& key, const char* value, const std::string& tag)
    {
        return AddOrSetValue(key, std::string(value), tag);
    }

    virtual IYAMLSequencePtr AddOrSetSequence(const std::string& key, const std::string& tag) = 0;
    virtual IYAMLSequencePtr AddOrSetSequence(const std::string& key, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLMappingPtr AddOrSetMapping(const std::string& key, const std::string& tag) = 0;
    virtual IYAMLMappingPtr AddOrSetMapping(const std::string& key, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual IYAMLSetPtr AddOrSetSet(const std::string& key, const std::string& tag) = 0;
    virtual IYAMLSetPtr AddOrSetSet(const std::string& key, const IYAMLTagInfoPtr& tagInfo) = 0;
    virtual bool ContainsKey(const std::string& key) const = 0;
};

// Private side of a mapping (the parser fills mappings through it).
class IYAMLMappingPrivate {
public:
    virtual ~IYAMLMappingPrivate() = default;
    // A new key goes to the end of the key order; the node is stored as it is.
    virtual void AddOrSetPair(const std::string& key, const IYAMLValuePtr& node) = 0;
    // Copies the pairs of other whose keys this mapping does not hold yet.
    virtual void MergeMapping(const IYAMLMappingPtr& other) = 0;
};

// Options of the emitter.
class IYAMLEmitOptions {
public:
    virtual ~IYAMLEmitOptions() = default;
    virtual TYAMLOutputFormat GetFormat() const = 0;
    virtual void SetFormat(TYAMLOutputFormat value) = 0;
    virtual int GetIndentSize() const = 0;
    virtual void SetIndentSize(int value) = 0; // below 1 stores 1
    virtual bool GetQuoteStrings() const = 0;
    virtual void SetQuoteStrings(bool value) = 0;
    virtual bool GetEmitDocumentMarkers() const = 0;
    virtual void SetEmitDocumentMarkers(bool value) = 0;
    virtual int GetMaxLineLength() const = 0;
    virtual void SetMaxLineLength(int value) = 0; // below 80 stores 80
    virtual TYAMLEncoding GetEncoding() const = 0;
    virtual void SetEncoding(TYAMLEncoding value) = 0;
    virtual bool GetWriteBOM() const = 0;
    virtual void SetWriteBOM(bool value) = 0;
    virtual bool GetEmitTags() const = 0;
    virtual void SetEmitTags(bool value) = 0;
    virtual bool GetEmitExplicitNull() const = 0;
    virtual void SetEmitExplicitNull(bool value) = 0;
    virtual bool GetEmitTagDirectives() const = 0;
    virtual void SetEmitTagDirectives(bool value) = 0;
    virtual bool GetEmitYAMLDirective() const = 0;
    virtual void SetEmitYAMLDirective(bool value) = 0;
    virtual bool GetPrettyPrint() const = 0;
    virtual void SetPrettyPrint(bool value) = 0;
    virtual TYAMLBlockScalarStyle GetBlockScalarStyle() const = 0;
    virtual void SetBlockScalarStyle(TYAMLBlockScalarStyle value) = 0;
    virtual TYAMLBlockChompingIndicator GetBlockChompingIndicator() const = 0;
    virtual void SetBlockChompingIndicator(TYAMLBlockChompingIndicator value) = 0;
    virtual IYAMLEmitOptionsPtr Clone() const = 0;
};

// Options of the reader.
class IYAMLParserOptions {
public:
    virtual ~IYAMLParserOptions() = default;
    virtual TYAMLDuplicateKeyBehavior GetDuplicateKeyBehavior() const = 0;
    virtual void SetDuplicateKeyBehavior(TYAMLDuplicateKeyBehavior value) = 0;
    virtual bool GetJSONMode() const = 0;
    virtual void SetJSONMode(bool value) = 0;
};

// A "%YAML" directive.
class IYAMLVersionDirective {
public:
    virtual ~IYAMLVersionDirective() = default;
    virtual int GetMajor() const = 0;
    virtual int GetMinor() const = 0;
    virtual std::string ToString() const = 0; // "1.2"
    // Both are 1.1 or 1.2.
    virtual bool IsCompatible(const IYAMLVersionDirectivePtr& other) const = 0;
};

// A "%TAG" directive. GetPrefix is the tag handle ("!e!"), GetHandle the URI prefix.
class IYAMLTagDirective {
public:
    virtual ~IYAMLTagDirective() = default;
    virtual const std::string& GetHandle() const = 0;
    virtual const std::string& GetPrefix() const = 0;
    virtual std::string ToString() const = 0; // prefix, a blank, handle
};

// A document: a root node with its emit options, version and tag directives.
class IYAMLDocument {
public:
    virtual ~IYAMLDocument() = default;
    virtual IYAMLVersionDirectivePtr GetVersion() const = 0;
    // The document's own options (not a copy).
    virtual IYAMLEmitOptionsPtr GetOptions() const = 0;
    virtual IYAMLValuePtr GetRoot() const = 0;
    virtual bool IsMapping() const = 0;
    virtual bool IsSequence() const = 0;
    virtual bool IsSet() const = 0;
    virtual bool IsScalar() const = 0;
    virtual bool IsNull() const = 0;
    // The document's list, created empty when missing.
    virtual TYAMLTagDirectives& GetTagDirectives() = 0;
    virtual void WriteToFile(const std::string& fileName) = 0;
    virtual std::string ToYAMLString() = 0;
    virtual IYAMLMappingPtr AsMapping() = 0;
    virtual IYAMLSequencePtr AsSequence() = 0;
    virtual IYAMLSetPtr AsSet() = 0;
    virtual IYAMLSequencePtr Query(const std::string& path) = 0;
    virtual bool QuerySingle(const std::string& path, IYAMLValuePtr& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Globals and entry points

// Shared defaults: loads with null options read DefaultParserOptions(); nothing reads the other.
const IYAMLParserOptionsPtr& DefaultParserOptions();
const IYAMLEmitOptionsPtr& DefaultEmitOptions();

// New option objects with the defaults.
IYAMLParserOptionsPtr CreateParserOptions();
IYAMLEmitOptionsPtr CreateEmitOptions();

// Loads the first document. A ".json" file name (case ignored) loads in JSON mode for that load
// only. Parse errors raise EYAMLParseException; a file that cannot be opened raises Exception.
IYAMLDocumentPtr LoadYAMLFile(const std::string& fileName, const IYAMLParserOptionsPtr& options = nullptr);
IYAMLDocumentPtr LoadYAMLStream(std::istream& stream, const IYAMLParserOptionsPtr& options = nullptr);
IYAMLDocumentPtr LoadYAMLString(const std::string& text, const IYAMLParserOptionsPtr& options = nullptr);

// Writes the document under its own options; every line ends with CR LF.
void WriteDocumentToFile(const IYAMLDocumentPtr& document, const std::string& fileName);
std::string WriteDocumentToString(const IYAMLDocumentPtr& document);

// Names of the value kinds ("vtNull", ...), for messages and tests.
const char* ValueTypeName(TYAMLValueType type);

} // namespace Orvane::YAML
