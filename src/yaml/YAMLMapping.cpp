// Mappings: string keys to nodes, in the order of first addition.
#include "YAMLClasses.h"
#include "YAMLUtils.h"

#include <cmath>

namespace Orvane::YAML {

namespace {
// Mappings up to this size are searched directly; larger ones keep a hash index.
constexpr size_t kIndexThreshold = 8;
} // namespace

// ---------------------------------------------------------------------------------------------
// TYAMLKey

TYAMLKey::TYAMLKey(std::string_view text)
{
    void* room = NodePool::Allocate(sizeof(TText));
    try {
        FText = new (room) TText{{1}, std::string(text)};
    } catch (...) {
        NodePool::Free(room);
        throw;
    }
}

void TYAMLKey::Drop() noexcept
{
    if (FText->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        FText->~TText();
        NodePool::Free(FText);
    }
}

// ---------------------------------------------------------------------------------------------
// TYAMLMapping

TYAMLMapping::TYAMLMapping(const IYAMLValuePtr& parent, const std::string& tag)
    : TYAMLCollection(parent, vtMapping, std::string(), tag)
{
}

TYAMLMapping::TYAMLMapping(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo)
    : TYAMLCollection(parent, vtMapping, std::string(), tagInfo)
{
}

TYAMLMapping::~TYAMLMapping()
{
    ReleaseEntries(FPairs, [](TPair& p) -> TYAMLEntry& { return p.second; });
}

std::shared_ptr<TYAMLMapping> TYAMLMapping::Create(const IYAMLValuePtr& parent, const std::string& tag)
{
    return std::allocate_shared<TYAMLMapping>(TNodeAllocator<TYAMLMapping>(), parent, tag);
}

std::shared_ptr<TYAMLMapping> TYAMLMapping::Create(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo)
{
    return std::allocate_shared<TYAMLMapping>(TNodeAllocator<TYAMLMapping>(), parent, tagInfo);
}

IYAMLValuePtr TYAMLMapping::Self()
{
    return shared_from_this();
}

int TYAMLMapping::IndexOf(const std::string& key) const
{
    if (const TMore* more = FMore.Full(); more && more->Index) {
        const auto it = more->Index->find(std::string_view(key));
        return it == more->Index->end() ? -1 : it->second;
    }
    for (size_t i = 0; i < FPairs.size(); ++i)
        if (FPairs[i].first == key)
            return static_cast<int>(i);
    return -1;
}

IYAMLValuePtr TYAMLMapping::Find(const std::string& key)
{
    const int i = IndexOf(key);
    return i < 0 ? nullptr : FPairs[static_cast<size_t>(i)].second.MakeNode(Self());
}

void TYAMLMapping::AddOrSetPair(const std::string& key, const IYAMLValuePtr& node)
{
    AddOrSetEntry(key, TYAMLEntry(node));
}

void TYAMLMapping::AddOrSetEntry(const std::string& key, TYAMLEntry entry)
{
    const int i = IndexOf(key);
    if (i >= 0) {
        FPairs[static_cast<size_t>(i)].second = std::move(entry);
        return;
    }
    AddOrSetEntry(TYAMLKey(key), std::move(entry));
}

void TYAMLMapping::AddOrSetEntry(const TYAMLKey& key, TYAMLEntry entry)
{
    const int i = IndexOf(key.Text());
    if (i >= 0) {
        FPairs[static_cast<size_t>(i)].second = std::move(entry);
        return;
    }
    // Most mappings hold a few keys: they grow one pair at a time, larger ones by half, so
    // that little room stands empty.
    if (FPairs.size() == FPairs.capacity())
        FPairs.reserve(FPairs.size() < 4 ? FPairs.size() + 1 : FPairs.size() + FPairs.size() / 2);
    FPairs.emplace_back(key, std::move(entry));
    if (TMore* more = FMore.Full(); more && more->Index)
        more->Index->emplace(std::string_view(FPairs.back().first.Text()), static_cast<int>(FPairs.size() - 1));
    else
        IndexWhenLarge();
}

void TYAMLMapping::AdoptPairs(std::vector<TPair>& pairs)
{
    if (pairs.empty())
        return;
    const size_t first = FPairs.size();
    FPairs.Adopt(pairs);
    if (TMore* more = FMore.Full(); more && more->Index) {
        for (size_t n = first; n < FPairs.size(); ++n)
            more->Index->emplace(std::string_view(FPairs[n].first.Text()), static_cast<int>(n));
    } else {
        IndexWhenLarge();
    }
}

void TYAMLMapping::IndexWhenLarge()
{
    if (FPairs.size() <= kIndexThreshold)
        return;
    auto& index = More().Index;
    index = std::make_unique<std::unordered_map<std::string_view, int>>();
    index->reserve(FPairs.size() * 2);
    for (size_t n = 0; n < FPairs.size(); ++n)
        index->emplace(std::string_view(FPairs[n].first.Text()), static_cast<int>(n));
}

void TYAMLMapping::MergeMapping(const IYAMLMappingPtr& other)
{
    if (!other)
        return;
    const int count = other->GetCount();
    for (int i = 0; i < count; ++i) {
        const std::string key = other->GetKey(i);
        if (ContainsKey(key))
            continue;
        const IYAMLValuePtr source = other->GetValue(key);
        IYAMLValuePtr node;
        switch (source->GetValueType()) {
        case vtNull:
        case vtBoolean:
        case vtInteger:
        case vtFloat:
        case vtString:
            // a copy of the scalar's own, with its text as written ("True", "0x1F", "~" stay)
            node = TYAMLValue::Create(Self(), source->GetValueType(), source->GetRawValue(), source->GetTag());
            break;
        default:
            node = source; // collections, timestamps: the same node, shared
            break;
        }
        AddOrSetPair(key, node);
    }
}

IYAMLValuePtr TYAMLMapping::GetValue(const std::string& key)
{
    const int i = IndexOf(key);
    if (i >= 0)
        return FPairs[static_cast<size_t>(i)].second.MakeNode(Self());
    return TYAMLValue::Create(Self(), vtNull, std::string());
}

bool TYAMLMapping::TryGetValue(const std::string& key, IYAMLValuePtr& value)
{
    const int i = IndexOf(key);
    if (i >= 0) {
        value = FPairs[static_cast<size_t>(i)].second.MakeNode(Self());
        return true;
    }
    value = TYAMLValue::CreateNull();
    return false;
}

IYAMLValuePtr TYAMLMapping::GetNode(int /*index*/)
{
    throw Exception("Cannot access Nodes on mapping type. Use Values[\"key\"] instead.");
}

IYAMLMappingPtr TYAMLMapping::AsMapping()
{
    return std::static_pointer_cast<TYAMLMapping>(shared_from_this());
}

IYAMLCollectionPtr TYAMLMapping::AsCollection()
{
    return std::static_pointer_cast<TYAMLMapping>(shared_from_this());
}

void TYAMLMapping::Clear()
{
    ReleaseEntries(FPairs, [](TPair& p) -> TYAMLEntry& { return p.second; });
    ClearMore();
    if (FExtras)
        FExtras->Comment.clear();
}

const std::string& TYAMLMapping::GetKey(int index) const
{
    if (index < 0 || index >= static_cast<int>(FPairs.size()))
        throw EArgumentOutOfRangeException("List index out of bounds (" + std::to_string(index) +
                                           ").  TList object range is 0.." + std::to_string(static_cast<int>(FPairs.size()) - 1));
    return FPairs[static_cast<size_t>(index)].first.Text();
}

TYAMLEntry& TYAMLMapping::GetOrAdd(const std::string& key, TYAMLValueType kind)
{
    const int i = IndexOf(key);
    if (i >= 0)
        return FPairs[static_cast<size_t>(i)].second;
    switch (kind) {
    case vtString: AddOrSetValue(key, std::string()); break;
    case vtInteger: AddOrSetValue(key, std::int64_t(0)); break;
    case vtFloat: AddOrSetValue(key, 0.0); break;
    case vtTimestamp: AddOrSetValue(key, MinDateTime); break;
    case vtBoolean: AddOrSetValue(key, false); break;
    case vtSequence: AddOrSetSequence(key, std::string()); break;
    case vtMapping: AddOrSetMapping(key, std::string()); break;
    default: SetPlain(key, vtNull, std::string()); break;
    }
    return FPairs.back().second; // a new key goes to the end
}

// The typed getters read a value entry where it stands: no node is made for it.
std::string TYAMLMapping::GetString(const std::string& key)
{
    return GetOrAdd(key, vtString).String();
}
std::int32_t TYAMLMapping::GetInteger(const std::string& key) { return static_cast<std::int32_t>(GetInt64(key)); }
std::int64_t TYAMLMapping::GetInt64(const std::string& key)
{
    return GetOrAdd(key, vtInteger).WithNode([](const IYAMLValue& v) { return v.AsInteger(); });
}
std::uint64_t TYAMLMapping::GetUInt64(const std::string& key) { return static_cast<std::uint64_t>(GetInt64(key)); }
double TYAMLMapping::GetFloat(const std::string& key)
{
    return GetOrAdd(key, vtFloat).WithNode([](const IYAMLValue& v) { return v.AsFloat(); });
}

TCurrency TYAMLMapping::GetCurrency(const std::string& key)
{
    const double v = GetFloat(key);
    const double scaled = std::round(v * 10000.0);
    // NaN, infinities and amounts beyond the currency range have no amount: 0.
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        return TCurrency(0);
    return TCurrency(static_cast<std::int64_t>(scaled));
}

TDateTime TYAMLMapping::GetLocalDateTime(const std::string& key)
{
    return GetOrAdd(key, vtTimestamp).WithNode([](const IYAMLValue& v) { return v.AsLocalDateTime(); });
}
TDateTime TYAMLMapping::GetUTCDateTime(const std::string& key)
{
    return GetOrAdd(key, vtTimestamp).WithNode([](const IYAMLValue& v) { return v.AsUTCDateTime(); });
}
bool TYAMLMapping::GetBoolean(const std::string& key)
{
    return GetOrAdd(key, vtBoolean).WithNode([](const IYAMLValue& v) { return v.AsBoolean(); });
}
IYAMLSequencePtr TYAMLMapping::GetSequence(const std::string& key)
{
    return GetOrAdd(key, vtSequence).MakeNode(Self())->AsSequence();
}
IYAMLMappingPtr TYAMLMapping::GetMapping(const std::string& key)
{
    return GetOrAdd(key, vtMapping).MakeNode(Self())->AsMapping();
}

void TYAMLMapping::SetPlain(const std::string& key, TYAMLValueType type, std::string text)
{
    AddOrSetEntry(key, TYAMLEntry(type, std::move(text)));
}

template <typename TagT>
IYAMLValuePtr TYAMLMapping::SetScalar(const std::string& key, TYAMLValueType type, std::string text, const TagT& tag)
{
    IYAMLValuePtr node = TYAMLValue::Create(Self(), type, std::move(text), tag);
    AddOrSetPair(key, node);
    return node;
}

// The untagged setters hand no node back: the value is held as it is.
void TYAMLMapping::AddOrSetValue(const std::string& key, const std::string& value) { SetPlain(key, vtString, value); }
void TYAMLMapping::AddOrSetValue(const std::string& key, std::int32_t value) { SetPlain(key, vtInteger, std::to_string(value)); }
void TYAMLMapping::AddOrSetValue(const std::string& key, std::int64_t value) { SetPlain(key, vtInteger, std::to_string(value)); }
void TYAMLMapping::AddOrSetValue(const std::string& key, std::uint64_t value) { SetPlain(key, vtInteger, std::to_string(value)); }
void TYAMLMapping::AddOrSetValue(const std::string& key, double value) { SetPlain(key, vtFloat, FloatToYAMLText(value)); }
void TYAMLMapping::AddOrSetValue(const std::string& key, TCurrency value) { SetPlain(key, vtFloat, CurrencyToYAMLText(value)); }
void TYAMLMapping::AddOrSetValue(const std::string& key, TDateTime value)
{
    SetScalar(key, vtTimestamp, FormatISO8601(value, true), std::string("!!timestamp"));
}
void TYAMLMapping::AddOrSetValue(const std::string& key, bool value) { SetPlain(key, vtBoolean, value ? "true" : "false"); }
void TYAMLMapping::AddOrSetValue(const std::string& key, const IYAMLValuePtr& value)
{
    if (!value)
        throw EArgumentNilException("cannot add nil to mapping");
    AddOrSetPair(key, value);
}

IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, bool value, const std::string& tag) { return SetScalar(key, vtBoolean, value ? "true" : "false", tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, bool value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtBoolean, value ? "true" : "false", tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::int32_t value, const std::string& tag) { return SetScalar(key, vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::int32_t value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::uint32_t value, const std::string& tag) { return SetScalar(key, vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::uint32_t value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::int64_t value, const std::string& tag) { return SetScalar(key, vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::int64_t value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::uint64_t value, const std::string& tag) { return SetScalar(key, vtInteger, std::to_string(value), tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, std::uint64_t value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtInteger, std::to_string(value), tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, float value, const std::string& tag) { return SetScalar(key, vtFloat, FloatToYAMLText(value), tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, float value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtFloat, FloatToYAMLText(value), tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, double value, const std::string& tag) { return SetScalar(key, vtFloat, FloatToYAMLText(value), tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, double value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtFloat, FloatToYAMLText(value), tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, TCurrency value, const std::string& tag) { return SetScalar(key, vtFloat, CurrencyToYAMLText(value), tag); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, TCurrency value, const IYAMLTagInfoPtr& tagInfo) { return SetScalar(key, vtFloat, CurrencyToYAMLText(value), tagInfo); }
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, const std::string& value, const std::string& tag)
{
    return SetScalar(key, value.empty() ? vtNull : vtString, value, tag);
}
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, const std::string& value, const IYAMLTagInfoPtr& tagInfo)
{
    return SetScalar(key, value.empty() ? vtNull : vtString, value, tagInfo);
}
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, TDateTime value, bool isUTC, const std::string& tag)
{
    return SetScalar(key, vtTimestamp, FormatISO8601(value, isUTC), tag);
}
IYAMLValuePtr TYAMLMapping::AddOrSetValue(const std::string& key, TDateTime value, bool isUTC, const IYAMLTagInfoPtr& tagInfo)
{
    return SetScalar(key, vtTimestamp, FormatISO8601(value, isUTC), tagInfo);
}

IYAMLSequencePtr TYAMLMapping::AddOrSetSequence(const std::string& key, const std::string& tag)
{
    auto node = TYAMLSequence::Create(Self(), tag);
    AddOrSetPair(key, node);
    return node;
}

IYAMLSequencePtr TYAMLMapping::AddOrSetSequence(const std::string& key, const IYAMLTagInfoPtr& tagInfo)
{
    auto node = TYAMLSequence::Create(Self(), tagInfo);
    AddOrSetPair(key, node);
    return node;
}

IYAMLMappingPtr TYAMLMapping::AddOrSetMapping(const std::string& key, const std::string& tag)
{
    auto node = TYAMLMapping::Create(Self(), tag);
    AddOrSetPair(key, node);
    return node;
}

IYAMLMappingPtr TYAMLMapping::AddOrSetMapping(const std::string& key, const IYAMLTagInfoPtr& tagInfo)
{
    auto node = TYAMLMapping::Create(Self(), tagInfo);
    AddOrSetPair(key, node);
    return node;
}

IYAMLSetPtr TYAMLMapping::AddOrSetSet(const std::string& key, const std::string& tag)
{
    auto node = TYAMLSet::Create(Self(), tag);
    AddOrSetPair(key, node);
    return node;
}

IYAMLSetPtr TYAMLMapping::AddOrSetSet(const std::string& key, const IYAMLTagInfoPtr& tagInfo)
{
    auto node = TYAMLSet::Create(Self(), tagInfo);
    AddOrSetPair(key, node);
    return node;
}

} // namespace Orvane::YAML
