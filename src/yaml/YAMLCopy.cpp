// Anchors of nodes, copies of nodes and the comparison of their data.
#include "YAML.h"
#include "YAMLClasses.h"

#include <stdexcept>
#include <unordered_map>

namespace Orvane::YAML {

const std::string& AnchorOf(const IYAMLValue& value)
{
    static const std::string none;
    const auto* p = dynamic_cast<const IYAMLValuePrivate*>(&value);
    return p ? p->GetAnchor() : none;
}

void SetAnchor(IYAMLValue& value, const std::string& name)
{
    if (auto* p = dynamic_cast<IYAMLValuePrivate*>(&value))
        p->SetAnchor(name);
}

namespace {

void CopyComments(const IYAMLValuePtr& from, const IYAMLValuePtr& to,
                  const std::unordered_map<const IYAMLValue*, const IYAMLValue*>& items)
{
    to->SetComment(from->GetComment());
    SetCommentSource(*to, CommentSourceOf(*from));
    const IYAMLCollectionPtr f = from->AsCollection();
    const IYAMLCollectionPtr t = to->AsCollection();
    if (f->HasComments())
        t->SetComments(&f->GetComments());
    if (const TYAMLCommentPlaces* places = f->GetCommentPlaces()) {
        auto copy = std::make_unique<TYAMLCommentPlaces>(*places);
        // the lines before an item stand before the item's copy
        for (auto& [item, lines] : copy->BeforeItem) {
            const auto it = items.find(item);
            item = it == items.end() ? nullptr : it->second;
        }
        std::erase_if(copy->BeforeItem, [](const auto& entry) { return entry.first == nullptr; });
        t->SetCommentPlaces(std::move(copy));
    }
}

IYAMLValuePtr CopyAt(const IYAMLValuePtr& value, const IYAMLValuePtr& parent, int depth)
{
    if (!value)
        return nullptr;
    if (depth > 512)
        throw std::runtime_error("Value nested too deeply to copy");
    const TYAMLValueType type = value->GetValueType();
    IYAMLValuePtr copy;
    std::unordered_map<const IYAMLValue*, const IYAMLValue*> items;
    if (type == vtMapping) {
        auto map = TYAMLMapping::Create(parent);
        const IYAMLMappingPtr from = value->AsMapping();
        for (int i = 0; i < from->GetCount(); ++i) {
            const std::string& key = from->GetKey(i);
            map->AddOrSetPair(key, CopyAt(from->GetValue(key), map, depth + 1));
        }
        copy = map;
    } else if (type == vtSequence || type == vtSet) {
        std::shared_ptr<TYAMLSequence> seq;
        if (type == vtSet)
            seq = TYAMLSet::Create(parent);
        else
            seq = TYAMLSequence::Create(parent);
        IYAMLSequencePtr from = type == vtSet ? std::static_pointer_cast<IYAMLSequence>(value->AsSet()) : value->AsSequence();
        for (int i = 0; i < from->GetCount(); ++i) {
            const IYAMLValuePtr item = from->GetItem(i);
            IYAMLValuePtr c = CopyAt(item, seq, depth + 1);
            items.emplace(item.get(), c.get());
            seq->AddValue(c);
        }
        copy = seq;
    } else {
        copy = TYAMLValue::Create(parent, type, value->GetRawValue());
        copy->SetComment(value->GetComment());
        SetCommentSource(*copy, CommentSourceOf(*value));
    }
    // the tag as it stands, without the check a new tagged node runs (the kind is copied)
    if (!value->GetTag().empty())
        copy->SetTag(value->GetTag());
    if (IsCollectionType(type))
        CopyComments(value, copy, items);
    // the merge keys name the same nodes
    if (type == vtMapping)
        if (const TYAMLMergeKeys* merges = value->AsMapping()->GetMergeKeys())
            copy->AsMapping()->SetMergeKeys(std::make_unique<TYAMLMergeKeys>(*merges));
    return copy;
}

bool SameDataAt(const IYAMLValuePtr& a, const IYAMLValuePtr& b, int depth)
{
    if (a == b)
        return true;
    if (!a || !b || depth > 512)
        return false;
    const TYAMLValueType type = a->GetValueType();
    if (type != b->GetValueType() || a->GetTag() != b->GetTag() || a->GetCount() != b->GetCount())
        return false;
    if (type == vtMapping) {
        const IYAMLMappingPtr x = a->AsMapping();
        const IYAMLMappingPtr y = b->AsMapping();
        for (int i = 0; i < x->GetCount(); ++i) {
            const std::string& key = x->GetKey(i);
            if (y->GetKey(i) != key || !SameDataAt(x->GetValue(key), y->GetValue(key), depth + 1))
                return false;
        }
        return true;
    }
    if (type == vtSequence || type == vtSet) {
        const IYAMLSequencePtr x = type == vtSet ? std::static_pointer_cast<IYAMLSequence>(a->AsSet()) : a->AsSequence();
        const IYAMLSequencePtr y = type == vtSet ? std::static_pointer_cast<IYAMLSequence>(b->AsSet()) : b->AsSequence();
        for (int i = 0; i < x->GetCount(); ++i) {
            if (!SameDataAt(x->GetItem(i), y->GetItem(i), depth + 1))
                return false;
        }
        return true;
    }
    return a->GetRawValue() == b->GetRawValue();
}

} // namespace

IYAMLValuePtr CopyValue(const IYAMLValuePtr& value, const IYAMLValuePtr& parent)
{
    return CopyAt(value, parent, 0);
}

bool SameData(const IYAMLValuePtr& a, const IYAMLValuePtr& b)
{
    return SameDataAt(a, b, 0);
}

IYAMLValuePtr TYAMLMergeKeys::Merged(const std::string& key) const
{
    for (const IYAMLValuePtr& source : Sources) {
        if (!source)
            continue;
        if (source->IsMapping()) {
            const IYAMLMappingPtr m = source->AsMapping();
            if (m->ContainsKey(key))
                return m->GetValue(key);
        } else if (source->IsSequence()) {
            const IYAMLSequencePtr s = source->AsSequence();
            for (int i = 0; i < s->GetCount(); ++i) {
                const IYAMLValuePtr item = s->GetItem(i);
                if (item && item->IsMapping() && item->AsMapping()->ContainsKey(key))
                    return item->AsMapping()->GetValue(key);
            }
        }
    }
    return nullptr;
}

bool SameMergedValue(const IYAMLValuePtr& value, const IYAMLValuePtr& merged)
{
    if (!value || !merged)
        return false;
    if (SameData(value, merged))
        return true;
    if (value->GetValueType() != vtBoolean || merged->GetValueType() != vtBoolean || value->GetTag() != merged->GetTag())
        return false;
    try {
        return value->AsBoolean() == merged->AsBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Orvane::YAML
