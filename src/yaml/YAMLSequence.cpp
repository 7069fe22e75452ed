// Sequences and sets.
#include "YAMLClasses.h"
#include "YAMLUtils.h"


namespace Orvane::YAML {

// ---------------------------------------------------------------------------------------------
// TYAMLSequence

TYAMLSequence::TYAMLSequence(const IYAMLValuePtr& parent, const std::string& tag, TYAMLValueType valueType)
    : TYAMLCollection(parent, valueType, std::string(), tag)
{
}

TYAMLSequence::TYAMLSequence(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo, TYAMLValueType valueType)
    : TYAMLCollection(parent, valueType, std::string(), tagInfo)
{
}

TYAMLSequence::~TYAMLSequence()
{
    // This is the same release that Clear makes; the lambda gives ReleaseEntries each item itself
    // as the entry to release.
    ReleaseEntries(FItems, [](TYAMLEntry& e) -> TYAMLEntry& { return e; });
}

std::shared_ptr<TYAMLSequence> TYAMLSequence::Create(const IYAMLValuePtr& parent, const std::string& tag)
{
    // allocate_shared with TNodeAllocator puts the node and its reference counts in one
    // allocation, which comes from the node pool when it fits MaxPooled and from operator new
    // otherwise.
    return std::allocate_shared<TYAMLSequence>(TNodeAllocator<TYAMLSequence>(), parent, tag);
}

std::shared_ptr<TYAMLSequence> TYAMLSequence::Create(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo)
{
    return std::allocate_shared<TYAMLSequence>(TNodeAllocator<TYAMLSequence>(), parent, tagInfo);
}

// shared_from_this needs the node to be owned by a shared_ptr, as Create makes it, so Self,
// GetItem and the Add methods that make nodes cannot run from the constructor.
IYAMLValuePtr TYAMLSequence::Self()
{
    return shared_from_this();
}

IYAMLValuePtr TYAMLSequence::GetValue(const std::string& /*key*/)
{
    // A sequence has no keys, so every key lookup raises Exception.
    throw Exception("Cannot access Values on sequence type. Use Nodes[index] instead.");
}

IYAMLSequencePtr TYAMLSequence::AsSequence()
{
    // The downcast holds because this object is a TYAMLSequence or a TYAMLSet; TYAMLSet overrides
    // this method to raise.
    return std::static_pointer_cast<TYAMLSequence>(shared_from_this());
}

IYAMLCollectionPtr TYAMLSequence::AsCollection()
{
    return std::static_pointer_cast<TYAMLSequence>(shared_from_this());
}

void TYAMLSequence::Clear()
{
    ReleaseEntries(FItems, [](TYAMLEntry& e) -> TYAMLEntry& { return e; });
    // The items go first, then ClearMore runs on the collection base; TYAMLSet::Clear runs all of
    // this before it empties its FValues.
    ClearMore();
}

void TYAMLSequence::Guard(int index) const
{
    // Valid indices run from 0 to size - 1: with 3 items, both -1 and 3 raise
    // EArgumentOutOfRangeException with the text "Index > 3".
    if (index < 0 || index >= static_cast<int>(FItems.size()))
        throw EArgumentOutOfRangeException("Index > " + std::to_string(FItems.size()));
}

const TYAMLEntry& TYAMLSequence::GuardedEntry(int index) const
{
    Guard(index);
    return FItems[static_cast<size_t>(index)];
}

IYAMLValuePtr TYAMLSequence::GetItem(int index)
{
    // Unlike the typed getters, a bad index does not raise here; it yields a new null value whose
    // parent is this sequence, and that value is not stored in FItems.
    if (index < 0 || index >= static_cast<int>(FItems.size()))
        return TYAMLValue::Create(Self(), vtNull, std::string());
    return FItems[static_cast<size_t>(index)].MakeNode(Self());
}

// The typed getters read a value entry where it stands: no node is made for it.
std::string TYAMLSequence::GetString(int index)
{
    return GuardedEntry(index).String();
}
// Narrows the 64-bit value with static_cast and no range check; for example, 4294967297 gives 1.
std::int32_t TYAMLSequence::GetInteger(int index) { return static_cast<std::int32_t>(GetInt64(index)); }
std::int64_t TYAMLSequence::GetInt64(int index)
{
    // WithNode runs the lambda on the entry viewed as an IYAMLValue, so the conversion rules are
    // those of AsInteger.
    return GuardedEntry(index).WithNode([](const IYAMLValue& v) { return v.AsInteger(); });
}
// Reinterprets the signed value, so -1 gives 18446744073709551615.
std::uint64_t TYAMLSequence::GetUInt64(int index) { return static_cast<std::uint64_t>(GetInt64(index)); }
double TYAMLSequence::GetFloat(int index)
{
    return GuardedEntry(index).WithNode([](const IYAMLValue& v) { return v.AsFloat(); });
}
TCurrency TYAMLSequence::GetCurrency(int index)
{
    return GuardedEntry(index).WithNode([](const IYAMLValue& v) { return v.AsCurrency(); });
}
TDateTime TYAMLSequence::GetLocalDateTime(int index)
{
    return GuardedEntry(index).WithNode([](const IYAMLValue& v) { return v.AsLocalDateTime(); });
}
TDateTime TYAMLSequence::GetUTCDateTime(int index)
{
    return GuardedEntry(index).WithNode([](const IYAMLValue& v) { return v.AsUTCDateTime(); });
}
bool TYAMLSequence::GetBoolean(int index)
{
    return GuardedEntry(index).WithNode([](const IYAMLValue& v) { return v.AsBoolean(); });
}
IYAMLSequencePtr TYAMLSequence::GetSequence(int index)
{
    // Guard runs first, since GetItem alone would return a null value for a bad index instead of
    // raising.
    Guard(index);
    return GetItem(index)->AsSequence();
}
IYAMLMappingPtr TYAMLSequence::GetMapping(int index)
{
    Guard(index);
    return GetItem(index)->AsMapping();
}

// Shared path of the typed setters: the item becomes a value entry of the given type that holds
// its text.
void TYAMLSequence::Replace(int index, TYAMLValueType type, std::string text)
{
    Guard(index);
    // The old node is held in old until KeepLinesBefore ends, so a node made there cannot take its
    // address, and that address still names only the replaced item's place.
    const IYAMLValuePtr old = FItems[static_cast<size_t>(index)].TakeNode();
    FItems[static_cast<size_t>(index)] = TYAMLEntry(type, std::move(text));
    KeepLinesBefore(old.get(), index);
}

// The comment lines that stood before a replaced item stand before the item now in its place.
// Their place names the old node, whose address a node made later (for any item) may take: it
// is named anew, or dropped when the new item is a collection, which carries its own lines.
void TYAMLSequence::KeepLinesBefore(const IYAMLValue* old, int index)
{
    TMore* more = FMore.Full();
    // There is nothing to move when the old item had no node, or when the sequence keeps no
    // comment places.
    if (!old || !more || !more->Places)
        return;
    auto& places = more->Places->BeforeItem;
    // A linear search keyed by the raw node address; only the first match is handled.
    for (auto it = places.begin(); it != places.end(); ++it) {
        if (it->first != old)
            continue;
        TYAMLEntry& entry = FItems[static_cast<size_t>(index)];
        // Otherwise the place is renamed to the node that MakeNode gives for the new entry.
        if (IsCollectionType(entry.Type()))
            places.erase(it);
        else
            it->first = entry.MakeNode(Self()).get();
        // Returning at once matters after erase, which invalidates it.
        return;
    }
}

void TYAMLSequence::SetString(int index, const std::string& value) { Replace(index, vtString, value); }
void TYAMLSequence::SetInteger(int index, std::int32_t value) { Replace(index, vtInteger, std::to_string(value)); }
void TYAMLSequence::SetInt64(int index, std::int64_t value) { Replace(index, vtInteger, std::to_string(value)); }
void TYAMLSequence::SetUInt64(int index, std::uint64_t value) { Replace(index, vtInteger, std::to_string(value)); }
// Floats and currency are both stored as vtFloat text, each through its own formatter.
void TYAMLSequence::SetFloat(int index, double value) { Replace(index, vtFloat, FloatToYAMLText(value)); }
void TYAMLSequence::SetCurrency(int index, TCurrency value) { Replace(index, vtFloat, CurrencyToYAMLText(value)); }
// The second argument of FormatISO8601 picks local (false) or UTC (true) text.
void TYAMLSequence::SetLocalDateTime(int index, TDateTime value) { Replace(index, vtTimestamp, FormatISO8601(value, false)); }
void TYAMLSequence::SetUTCDateTime(int index, TDateTime value) { Replace(index, vtTimestamp, FormatISO8601(value, true)); }
void TYAMLSequence::SetBoolean(int index, bool value) { Replace(index, vtBoolean, value ? "true" : "false"); }

void TYAMLSequence::SetValue(int index, const IYAMLValuePtr& value)
{
    Guard(index);
    // Guard runs first, so a bad index is reported before a nil value; in either case the item is
    // left unchanged.
    if (!value)
        throw EArgumentNilException("cannot add nil to sequence");
    const IYAMLValuePtr old = FItems[static_cast<size_t>(index)].TakeNode();
    FItems[static_cast<size_t>(index)] = TYAMLEntry(value);
    KeepLinesBefore(old.get(), index);
}

void TYAMLSequence::AddValue(const IYAMLValuePtr& value)
{
    if (!value)
        throw EArgumentNilException("cannot add nil to sequence");
    // Appends a node entry at the end, with no duplicate check here, unlike TYAMLSet::AddValue.
    FItems.emplace_back(value);
}

void TYAMLSequence::AddEntry(TYAMLEntry entry)
{
    // An entry that says it has a node but holds null is refused; a plain value entry is taken as
    // it is.
    if (entry.HasNode() && !entry.Node())
        throw EArgumentNilException("cannot add nil to sequence");
    FItems.push_back(std::move(entry));
}

void TYAMLSequence::AdoptEntries(std::vector<TYAMLEntry>& entries)
{
    // Takes the entries over through FItems.Adopt, without the nil check that AddEntry makes.
    FItems.Adopt(entries);
}

template <typename TagT>
IYAMLValuePtr TYAMLSequence::AddScalar(TYAMLValueType type, std::string text, const TagT& tag)
{
    // The node is made with this sequence as parent and with the tag given as text or as tag info,
    // then added through AddValue and returned; AddValue(true, tag) stores the text "true" as
    // vtBoolean.
    IYAMLValuePtr node = TYAMLValue::Create(Self(), type, std::move(text), tag);
    AddValue(node);
    return node;
}

IYAMLValuePtr TYAMLSequence::AddValue(bool value, const std::string& tag) { return AddScalar(vtBoolean, value ? "true" : "false", tag); }
IYAMLValuePtr TYAMLSequence::AddValue(bool value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtBoolean, value ? "true" : "false", tagInfo); }
// Integers of every width go through std::to_string, so the text is exact: the largest uint64
// gives 18446744073709551615.
IYAMLValuePtr TYAMLSequence::AddValue(std::int32_t value, const std::string& tag) { return AddScalar(vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(std::int32_t value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(std::uint32_t value, const std::string& tag) { return AddScalar(vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(std::uint32_t value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(std::int64_t value, const std::string& tag) { return AddScalar(vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(std::int64_t value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(std::uint64_t value, const std::string& tag) { return AddScalar(vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(std::uint64_t value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(float value, const std::string& tag) { return AddScalar(vtFloat, FloatToYAMLText(value), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(float value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtFloat, FloatToYAMLText(value), tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(double value, const std::string& tag) { return AddScalar(vtFloat, FloatToYAMLText(value), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(double value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtFloat, FloatToYAMLText(value), tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(TCurrency value, const std::string& tag) { return AddScalar(vtFloat, CurrencyToYAMLText(value), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(TCurrency value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtFloat, CurrencyToYAMLText(value), tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(const std::string& value, const std::string& tag) { return AddScalar(vtString, value, tag); }
IYAMLValuePtr TYAMLSequence::AddValue(const std::string& value, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtString, value, tagInfo); }
IYAMLValuePtr TYAMLSequence::AddValue(TDateTime value, bool isUTC, const std::string& tag) { return AddScalar(vtTimestamp, FormatISO8601(value, isUTC), tag); }
IYAMLValuePtr TYAMLSequence::AddValue(TDateTime value, bool isUTC, const IYAMLTagInfoPtr& tagInfo) { return AddScalar(vtTimestamp, FormatISO8601(value, isUTC), tagInfo); }

IYAMLMappingPtr TYAMLSequence::AddMapping(const std::string& tag)
{
    // Collections are created with this sequence as parent, added, and returned so the caller can
    // fill them in place.
    auto node = TYAMLMapping::Create(Self(), tag);
    AddValue(node);
    return node;
}

IYAMLMappingPtr TYAMLSequence::AddMapping(const IYAMLTagInfoPtr& tagInfo)
{
    auto node = TYAMLMapping::Create(Self(), tagInfo);
    AddValue(node);
    return node;
}

IYAMLSequencePtr TYAMLSequence::AddSequence(const std::string& tag)
{
    auto node = TYAMLSequence::Create(Self(), tag);
    AddValue(node);
    return node;
}

IYAMLSequencePtr TYAMLSequence::AddSequence(const IYAMLTagInfoPtr& tagInfo)
{
    auto node = TYAMLSequence::Create(Self(), tagInfo);
    AddValue(node);
    return node;
}

IYAMLSetPtr TYAMLSequence::AddSet(const std::string& tag)
{
    auto node = TYAMLSet::Create(Self(), tag);
    AddValue(node);
    return node;
}

IYAMLSetPtr TYAMLSequence::AddSet(const IYAMLTagInfoPtr& tagInfo)
{
    auto node = TYAMLSet::Create(Self(), tagInfo);
    AddValue(node);
    return node;
}

// ---------------------------------------------------------------------------------------------
// TYAMLSet

TYAMLSet::TYAMLSet(const IYAMLValuePtr& parent, const std::string& tag) : TYAMLSequence(parent, tag, vtSet) {}

// A set is a sequence whose value type is vtSet.
TYAMLSet::TYAMLSet(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo) : TYAMLSequence(parent, tagInfo, vtSet) {}

std::shared_ptr<TYAMLSet> TYAMLSet::Create(const IYAMLValuePtr& parent, const std::string& tag)
{
    return std::allocate_shared<TYAMLSet>(TNodeAllocator<TYAMLSet>(), parent, tag);
}

std::shared_ptr<TYAMLSet> TYAMLSet::Create(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo)
{
    return std::allocate_shared<TYAMLSet>(TNodeAllocator<TYAMLSet>(), parent, tagInfo);
}

IYAMLSequencePtr TYAMLSet::AsSequence()
{
    // Although a set derives from TYAMLSequence, asking it for a sequence raises Exception; AsSet
    // gives the set.
    throw Exception("Value is not a sequence");
}

IYAMLSetPtr TYAMLSet::AsSet()
{
    return std::static_pointer_cast<TYAMLSet>(shared_from_this());
}

void TYAMLSet::Clear()
{
    TYAMLSequence::Clear();
    // FValues is emptied too, so the folded texts of removed items no longer block adding them
    // again.
    FValues.clear();
}

void TYAMLSet::AddValue(const IYAMLValuePtr& value)
{
    // Unlike TYAMLSequence::AddValue, a null value is dropped without raising.
    if (!value)
        return;
    // Membership goes by FoldedText of the value's string form: when insert finds that text
    // already there (second is false), the value is dropped without notice.
    if (!FValues.insert(FoldedText(value->AsString())).second)
        return;
    // FItems keeps the items in the order they were added; FValues only answers whether a folded
    // text is present.
    FItems.emplace_back(value);
}

void TYAMLSet::AddEntry(TYAMLEntry entry)
{
    if (entry.HasNode()) {
        // Node entries go through AddValue, so they follow its null and duplicate rules.
        AddValue(entry.Node());
        return;
    }
    // A value entry is folded through WithNode, with no node made, and is kept only if its folded
    // text is new.
    if (!FValues.insert(entry.WithNode([](const IYAMLValue& v) { return FoldedText(v.AsString()); })).second)
        return;
    FItems.push_back(std::move(entry));
}

} // namespace Orvane::YAML
