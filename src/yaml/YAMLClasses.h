// The node classes of the YAML library (values, sequences, sets, mappings) and the document with
// its options, version and tag directives.
//
// Nodes are made through the static Create functions and held as std::shared_ptr, cut with their
// reference counts from the node store (YAMLPool.h); a node keeps a weak link to the parent it was
// made for. Mapping keys are counted texts the pairs of a load share; the reader gives each
// collection's entries room of their exact size. A collection holds a plain scalar it read (no tag, no
// comment) by value and makes its node on first request; from then on that node is the entry.
// The collections release their children without deep recursion, so a tree of any depth is freed
// safely.
#pragma once

#include "YAML.h"
#include "YAMLPool.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Orvane::YAML {

class TYAMLSequence;
class TYAMLSet;
class TYAMLMapping;

// ---------------------------------------------------------------------------------------------
// The node base and scalars

// What every node has: kind, parent, tag and comments. The scalar text lives in TYAMLScalar
// only, so a collection does not carry an empty string.
class TYAMLValue : public virtual IYAMLValue, public IYAMLValuePrivate, public std::enable_shared_from_this<TYAMLValue> {
protected:
    // The tag is kept as given; a scalar checks it against its text (TYAMLScalar).
    TYAMLValue(const IYAMLValuePtr& parent, TYAMLValueType valueType, const std::string& rawValue, const std::string& tag);
    TYAMLValue(const IYAMLValuePtr& parent, TYAMLValueType valueType, const std::string& rawValue,
               const IYAMLTagInfoPtr& tagInfo);

public:
    ~TYAMLValue() override = default;

    // A scalar. Runs the tag check when a tag is given: "!!str", "!!int", "!!float", "!!bool",
    // "!!timestamp" and "!!null" fix the kind (and raise Exception for a text that does not fit).
    static std::shared_ptr<TYAMLValue> Create(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue,
                                              const std::string& tag = std::string());
    static std::shared_ptr<TYAMLValue> Create(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue,
                                              const IYAMLTagInfoPtr& tagInfo);
    static std::shared_ptr<TYAMLValue> CreateNull();

    // IYAMLValuePrivate
    void ClearParent() override { FParent.reset(); }
    const std::string& GetCommentSource() const override { return FExtras ? FExtras->CommentSource : NoText(); }
    void SetCommentSource(const std::string& source) override
    {
        if (FExtras || !source.empty())
            Extras().CommentSource = source;
    }
    const std::string& GetAnchor() const override { return FExtras ? FExtras->Anchor : NoText(); }
    void SetAnchor(const std::string& name) override
    {
        if (FExtras || !name.empty())
            Extras().Anchor = name;
    }

    // IYAMLValue
    const std::string& GetComment() const override { return FExtras ? FExtras->Comment : NoText(); }
    void SetComment(const std::string& text) override
    {
        if (FExtras || !text.empty())
            Extras().Comment = text;
    }
    const std::string& GetTag() const override { return FExtras ? FExtras->Tag : NoText(); }
    IYAMLTagInfoPtr GetTagInfo() const override { return FExtras ? FExtras->TagInfo : nullptr; }
    IYAMLValuePtr GetParent() const override { return FParent.lock(); }
    const std::string& GetRawValue() const override { return NoText(); }
    TYAMLValueType GetValueType() const override { return FValueType; }
    IYAMLValuePtr GetValue(const std::string& key) override;
    int GetCount() const override { return 0; }
    bool AsBoolean() const override;
    std::int64_t AsInteger() const override;
    double AsFloat() const override;
    TCurrency AsCurrency() const override;
    const std::string& AsString() const override;
    IYAMLSequencePtr AsSequence() override;
    IYAMLMappingPtr AsMapping() override;
    IYAMLCollectionPtr AsCollection() override;
    IYAMLSetPtr AsSet() override;
    TDateTime AsLocalDateTime() const override;
    TDateTime AsUTCDateTime() const override;
    std::string ToString() const override;
    bool TryGetValue(const std::string& key, IYAMLValuePtr& value) override;
    void SetTag(const std::string& text) override;
    void SetTagInfo(const IYAMLTagInfoPtr& info) override;
    void ClearTag() override;

    // The Nodes indexer: a sequence's item; other kinds raise.
    virtual IYAMLValuePtr GetNode(int index);

protected:
    // What few nodes carry, kept apart so that a plain node stays small.
    struct TExtras {
        std::string Tag;
        IYAMLTagInfoPtr TagInfo;
        std::string Comment;
        std::string CommentSource;
        std::string Anchor;
    };
    TExtras& Extras()
    {
        if (!FExtras)
            FExtras = std::make_unique<TExtras>();
        return *FExtras;
    }
    static const std::string& NoText();

    TYAMLValueType FValueType;
    std::weak_ptr<IYAMLValue> FParent;
    std::unique_ptr<TExtras> FExtras;
};

class TYAMLScalar final : public TYAMLValue {
public:
    TYAMLScalar(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue, const std::string& tag);
    TYAMLScalar(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue, const IYAMLTagInfoPtr& tagInfo);

    const std::string& GetRawValue() const override { return FRawValue; }

private:
    void ValidateTag();

    std::string FRawValue;
};

// A scalar held by value inside a collection, seen as a node for the length of one call (the
// emitter, the typed getters): no parent, no tag, no comment. A std::string text stays where it
// is; an entry's text is copied into the view.
class TYAMLScalarView final : public TYAMLValue {
public:
    TYAMLScalarView(TYAMLValueType valueType, const std::string& text)
        : TYAMLValue(nullptr, valueType, NoText(), NoText()), FText(&text)
    {
    }
    // A text that is no std::string of its own (an entry's) is copied for the view.
    TYAMLScalarView(TYAMLValueType valueType, std::string_view text)
        : TYAMLValue(nullptr, valueType, NoText(), NoText()), FOwn(text), FText(&FOwn)
    {
    }
    TYAMLScalarView(TYAMLValueType valueType, std::string&& text) = delete; // would outlive its text
    TYAMLScalarView(const TYAMLScalarView&) = delete;
    TYAMLScalarView& operator=(const TYAMLScalarView&) = delete;
    const std::string& GetRawValue() const override { return *FText; }

private:
    std::string FOwn;
    const std::string* FText;
};

// One entry of a collection, in 16 bytes: a node, or a plain scalar held by value (kind and
// text) until its node is asked for. The collection of millions of short values then holds no
// node per value. A text of up to InlineMax bytes lies in the entry itself; a longer one in one
// block of its own (from the node store when the reader made it, else from operator new).
//
// A node entry is the node's std::shared_ptr itself, whose first word is the node's address (an
// even number, or 0 for a null node). A value entry sets the lowest bit of that first word, in
// its first byte: bit 0 set, bits 1-2 the form (inline, store block, heap block), bits 3-6 the
// kind. An inline text has its length in byte 1 and its bytes from byte 2; a block text has
// its length in bytes 4-7 and its address in bytes 8-15.
class TYAMLEntry {
public:
    static constexpr std::size_t InlineMax = 14;

    explicit TYAMLEntry(IYAMLValuePtr node) noexcept { new (&FNode) IYAMLValuePtr(std::move(node)); }
    // A value entry; text of any length (a long one is copied into a block from operator new).
    TYAMLEntry(TYAMLValueType valueType, std::string_view text) { SetText(valueType, text, false); }
    TYAMLEntry(TYAMLValueType valueType, const std::string& text) : TYAMLEntry(valueType, std::string_view(text)) {}
    TYAMLEntry(TYAMLValueType valueType, const char* text) : TYAMLEntry(valueType, std::string_view(text)) {}
    // A value entry as the reader makes it: a long text goes into the node store.
    static TYAMLEntry Read(TYAMLValueType valueType, std::string_view text)
    {
        TYAMLEntry e;
        e.SetText(valueType, text, true);
        return e;
    }
    TYAMLEntry(TYAMLEntry&& other) noexcept { ConstructFrom(std::move(other)); }
    TYAMLEntry(const TYAMLEntry&) = delete;
    TYAMLEntry& operator=(TYAMLEntry&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            ConstructFrom(std::move(other));
        }
        return *this;
    }
    TYAMLEntry& operator=(const TYAMLEntry&) = delete;
    ~TYAMLEntry() { Destroy(); }

    bool HasNode() const noexcept { return (FBytes[0] & kValueBit) == 0; }
    // The node of a node entry (null for a value entry).
    const IYAMLValuePtr& Node() const noexcept { return HasNode() ? FNode : NoNode(); }
    TYAMLValueType Type() const
    {
        if (HasNode())
            return FNode ? FNode->GetValueType() : vtNull;
        return static_cast<TYAMLValueType>((FBytes[0] >> kTypeShift) & 0x0F);
    }
    // The raw text: the value's, or the node's.
    std::string_view Text() const
    {
        if (HasNode())
            return FNode ? std::string_view(FNode->GetRawValue()) : std::string_view();
        return ValueText();
    }
    // What AsString gives for the entry (empty for a null), read in place for a value entry.
    std::string String() const
    {
        if (HasNode())
            return FNode ? FNode->AsString() : std::string();
        return Type() == vtNull ? std::string() : std::string(ValueText());
    }
    // The node, made on the first call for a value entry, with owner as its parent.
    const IYAMLValuePtr& MakeNode(const IYAMLValuePtr& owner);
    // Moves a node entry's node out (for the release of a tree); a value entry answers null.
    IYAMLValuePtr TakeNode() noexcept { return HasNode() ? std::move(FNode) : IYAMLValuePtr(); }
    // Calls f with the entry as a node: its own, or a view of the value for the length of the call.
    template <typename F>
    decltype(auto) WithNode(F&& f) const
    {
        if (HasNode() && FNode)
            return f(static_cast<const IYAMLValue&>(*FNode));
        const TYAMLScalarView view(HasNode() ? vtNull : Type(), HasNode() ? std::string_view() : ValueText());
        return f(static_cast<const IYAMLValue&>(view));
    }

private:
    enum : unsigned char { kValueBit = 1, kFormShift = 1, kTypeShift = 3 };
    enum TForm : unsigned char { fInline = 0, fStoreBlock = 1, fHeapBlock = 2 };

    TYAMLEntry() noexcept { SetInline(vtNull, std::string_view()); }
    static const IYAMLValuePtr& NoNode();
    TForm Form() const noexcept { return static_cast<TForm>((FBytes[0] >> kFormShift) & 0x03); }
    std::string_view ValueText() const noexcept
    {
        if (Form() == fInline)
            return std::string_view(FBytes + 2, static_cast<unsigned char>(FBytes[1]));
        return std::string_view(BlockData(), BlockSize());
    }
    std::uint32_t BlockSize() const noexcept
    {
        std::uint32_t n;
        std::memcpy(&n, FBytes + 4, sizeof n);
        return n;
    }
    char* BlockData() const noexcept
    {
        char* p;
        std::memcpy(&p, FBytes + 8, sizeof p);
        return p;
    }
    void SetTag(TYAMLValueType valueType, TForm form) noexcept
    {
        FBytes[0] = static_cast<char>(kValueBit | (form << kFormShift) | ((static_cast<unsigned>(valueType) & 0x0F) << kTypeShift));
    }
    void SetInline(TYAMLValueType valueType, std::string_view text) noexcept
    {
        std::memset(FBytes, 0, sizeof FBytes);
        SetTag(valueType, fInline);
        FBytes[1] = static_cast<char>(text.size());
        if (!text.empty())
            std::memcpy(FBytes + 2, text.data(), text.size());
    }
    void SetText(TYAMLValueType valueType, std::string_view text, bool store);
    void Destroy() noexcept
    {
        if (HasNode())
            FNode.~IYAMLValuePtr();
        else if (Form() != fInline)
            FreeBlock();
    }
    void FreeBlock() noexcept;
    void ConstructFrom(TYAMLEntry&& other) noexcept
    {
        if (other.HasNode()) {
            new (&FNode) IYAMLValuePtr(std::move(other.FNode));
        } else {
            // the bytes move over; the other keeps an empty inline text
            std::memcpy(FBytes, other.FBytes, sizeof FBytes);
            other.SetInline(vtNull, std::string_view());
        }
    }

    union {
        IYAMLValuePtr FNode;
        alignas(IYAMLValuePtr) char FBytes[sizeof(IYAMLValuePtr)];
    };
};
static_assert(sizeof(TYAMLEntry) == 16, "an entry is two words");
static_assert(sizeof(IYAMLValuePtr) == 2 * sizeof(void*) && alignof(IYAMLValue) >= 2, "a node entry's first word is an even address");
static_assert(std::endian::native == std::endian::little, "a value entry's mark lies in the low byte of the first word");

// A mapping key: a counted text that the pairs naming the same key share (a file of many matches
// holds "trigger" once). It reads as the key's std::string.
class TYAMLKey {
public:
    explicit TYAMLKey(std::string_view text);
    TYAMLKey(const TYAMLKey& other) noexcept : FText(other.FText)
    {
        FText->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    TYAMLKey& operator=(const TYAMLKey& other) noexcept
    {
        TYAMLKey copy(other);
        std::swap(FText, copy.FText);
        return *this;
    }
    ~TYAMLKey() { Drop(); }

    const std::string& Text() const noexcept { return FText->Text; }
    operator const std::string&() const noexcept { return FText->Text; }
    const char* c_str() const noexcept { return FText->Text.c_str(); }
    bool SameText(const TYAMLKey& other) const noexcept { return FText == other.FText || FText->Text == other.FText->Text; }
    friend bool operator==(const TYAMLKey& key, std::string_view text) noexcept { return key.FText->Text == text; }

private:
    struct TText {
        std::atomic<std::uint32_t> Refs;
        std::string Text;
    };
    void Drop() noexcept;
    TText* FText;
};

// The entries of a collection, in 16 bytes: an array, its size and its room in 32 bits each. An
// array the reader fills at once (of its exact size) lies in the node store; one that grows by
// edits comes from operator new, so the room it leaves behind as it grows is reused.
template <typename T>
class TEntryArray {
    static_assert(std::is_nothrow_move_constructible_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    TEntryArray() noexcept = default;
    TEntryArray(const TEntryArray&) = delete;
    TEntryArray& operator=(const TEntryArray&) = delete;
    ~TEntryArray()
    {
        clear();
        Release();
    }

    std::size_t size() const noexcept { return FSize; }
    std::size_t capacity() const noexcept { return FRoom & kRoom; }
    bool empty() const noexcept { return FSize == 0; }
    T* begin() noexcept { return FData; }
    T* end() noexcept { return FData + FSize; }
    const T* begin() const noexcept { return FData; }
    const T* end() const noexcept { return FData + FSize; }
    T& operator[](std::size_t i) noexcept { return FData[i]; }
    const T& operator[](std::size_t i) const noexcept { return FData[i]; }
    T& back() noexcept { return FData[FSize - 1]; }
    const T& back() const noexcept { return FData[FSize - 1]; }
    const T& at(std::size_t i) const
    {
        if (i >= FSize)
            throw std::out_of_range("entry index out of range");
        return FData[i];
    }

    // Room for n entries at least.
    void reserve(std::size_t n)
    {
        if (n > capacity())
            Move(n, false);
    }
    void shrink_to_fit()
    {
        if (capacity() > FSize)
            Move(FSize, false);
    }
    template <typename... A>
    T& emplace_back(A&&... args)
    {
        if (FSize == capacity())
            Move(FSize < 4 ? FSize + 1 : FSize * 2, false);
        T* p = new (FData + FSize) T(std::forward<A>(args)...);
        ++FSize;
        return *p;
    }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    // Appends the elements of list (moved out, list is left empty); when none are held yet, in
    // room of their exact size in the node store.
    template <typename List>
    void Adopt(List& list)
    {
        if (list.empty())
            return;
        if (FSize == 0 && capacity() == 0)
            Move(list.size(), true);
        else
            reserve(FSize + list.size());
        for (auto& element : list) {
            new (FData + FSize) T(std::move(element));
            ++FSize;
        }
        list.clear();
    }
    void clear() noexcept
    {
        for (std::size_t i = FSize; i-- > 0;)
            FData[i].~T();
        FSize = 0;
    }

private:
    static constexpr std::uint32_t kPooled = 1u << 31;
    static constexpr std::uint32_t kRoom = kPooled - 1;

    void Move(std::size_t n, bool pooled)
    {
        if (n > kRoom)
            throw std::length_error("too many entries");
        pooled = pooled && n * sizeof(T) <= NodePool::MaxPooled;
        T* data = nullptr;
        if (n > 0)
            data = static_cast<T*>(pooled ? NodePool::Allocate(n * sizeof(T)) : ::operator new(n * sizeof(T)));
        for (std::size_t i = 0; i < FSize; ++i) {
            new (data + i) T(std::move(FData[i]));
            FData[i].~T();
        }
        Release();
        FData = data;
        FRoom = static_cast<std::uint32_t>(n) | (pooled && n > 0 ? kPooled : 0);
    }
    void Release() noexcept
    {
        if (FData) {
            if (FRoom & kPooled)
                NodePool::Free(FData);
            else
                ::operator delete(FData);
        }
        FData = nullptr;
        FRoom = 0;
    }

    T* FData = nullptr;
    std::uint32_t FSize = 0;
    std::uint32_t FRoom = 0; // room, and whether it lies in the node store
};

// ---------------------------------------------------------------------------------------------
// Collections

class TYAMLCollection : public TYAMLValue, public virtual IYAMLCollection {
public:
    using TYAMLValue::TYAMLValue;

    const TYAMLCollection* LibraryCollection() const override { return this; }

    bool HasComments() const override
    {
        if (const TLines* lines = FMore.Lines())
            return lines->Texts;
        return FMore.Full() && !FMore.Full()->Comments.empty();
    }
    TYAMLStrings& GetComments() override;
    void SetComments(const TYAMLStrings* lines) override;
    void AddComment(const std::string& line) override;
    void ClearComments() override;
    // Unfolds the lines kept in one text (see TLines) into the lists of places first.
    const TYAMLCommentPlaces* GetCommentPlaces() const override
    {
        const TMore* more = const_cast<TYAMLCollection*>(this)->Unfolded();
        return more ? more->Places.get() : nullptr;
    }
    TYAMLCommentPlaces& CommentPlaces() override;
    TYAMLCommentPlacesPtr TakeCommentPlaces() override
    {
        TMore* more = Unfolded();
        return more ? std::move(more->Places) : nullptr;
    }
    void SetCommentPlaces(TYAMLCommentPlacesPtr places) override
    {
        if (Unfolded() || places)
            More().Places = std::move(places);
    }
    IYAMLSequencePtr Query(const std::string& path) override;
    bool QuerySingle(const std::string& path, IYAMLValuePtr& value) override;

    // For the reader: comment lines that stood right before the collection and nothing else,
    // whose texts are what CommentTextOf finds in them. They are kept as one text (the lines
    // parted by line feeds) until a caller asks for the lists; false (nothing kept) when the
    // collection holds comments already or a line does not fit.
    bool KeepLinesBefore(const TYAMLStrings& lines, std::size_t apart);
    // For the emitter, without unfolding: the lines kept as one text (false when none), and
    // the lists of places as they stand (null when none).
    bool LinesBefore(std::string_view& lines, std::size_t& apart) const
    {
        const TLines* kept = FMore.Lines();
        if (!kept)
            return false;
        lines = kept->Text();
        apart = kept->Apart;
        return true;
    }
    const TYAMLCommentPlaces* PlacesAsStored() const { return FMore.Full() ? FMore.Full()->Places.get() : nullptr; }

protected:
    // Hands the children over for release; deep trees are freed by a loop, not by recursion.
    static void ReleaseChildren(std::vector<IYAMLValuePtr>& children) noexcept;
    // Empties a list of entries (entryOf names the entry of an element), handing its collections
    // over for release.
    template <typename List, typename EntryOf>
    static void ReleaseEntries(List& list, EntryOf entryOf) noexcept
    {
        std::vector<IYAMLValuePtr> children;
        for (auto& element : list) {
            TYAMLEntry& entry = entryOf(element);
            if (entry.HasNode() && entry.Node() && entry.Node()->GetCount() > 0) {
                if (children.empty())
                    children.reserve(list.size());
                children.push_back(entry.TakeNode());
            }
        }
        list.clear();
        ReleaseChildren(children);
    }

    // What few collections carry (comment lines, their places, a large mapping's key index), in a
    // block made on first need, so that a plain collection stays small.
    struct TMore {
        TYAMLStrings Comments;
        TYAMLCommentPlacesPtr Places;
        // key to place in the pairs; the texts are those of the pairs' keys
        std::unique_ptr<std::unordered_map<std::string_view, int>> Index;
        TYAMLMergeKeysPtr Merges; // mappings only
    };
    // The comment lines before a collection as the reader found them, when nothing else is
    // kept: one block of the node store, the lines (parted by line feeds) right after it.
    struct TLines {
        std::uint32_t Size;  // bytes of the lines
        std::uint32_t Apart; // how many lines a blank line parts from the node
        bool Texts;          // whether a line has a comment text
        std::string_view Text() const { return std::string_view(reinterpret_cast<const char*>(this + 1), Size); }
    };
    // The block of more: none, a TMore, or a TLines (the lowest bit of the word set).
    class TMoreSlot {
    public:
        TMoreSlot() noexcept = default;
        TMoreSlot(const TMoreSlot&) = delete;
        TMoreSlot& operator=(const TMoreSlot&) = delete;
        ~TMoreSlot() { Reset(); }
        explicit operator bool() const noexcept { return FWord != 0; }
        TMore* Full() const noexcept { return FWord & 1 ? nullptr : reinterpret_cast<TMore*>(FWord); }
        const TLines* Lines() const noexcept
        {
            return FWord & 1 ? reinterpret_cast<const TLines*>(FWord & ~std::uintptr_t(1)) : nullptr;
        }
        void SetFull(TMore* more) noexcept
        {
            Reset();
            FWord = reinterpret_cast<std::uintptr_t>(more);
        }
        void SetLines(TLines* lines) noexcept
        {
            Reset();
            FWord = reinterpret_cast<std::uintptr_t>(lines) | 1;
        }
        void Reset() noexcept;

    private:
        std::uintptr_t FWord = 0;
    };
    static_assert(alignof(TMore) >= 2 && alignof(TLines) >= 2);

    // The full block (made when missing); kept lines are unfolded into it.
    TMore& More()
    {
        if (TMore* more = Unfolded())
            return *more;
        FMore.SetFull(new TMore);
        return *FMore.Full();
    }
    // The full block, kept lines unfolded into it first; null when there is none.
    TMore* Unfolded();
    // Empties the block: the comment list object stays (a caller may hold it), the rest goes.
    void ClearMore()
    {
        if (FMore.Lines())
            FMore.Reset();
        TMore* more = FMore.Full();
        if (!more)
            return;
        more->Comments.clear();
        more->Places.reset();
        more->Index.reset();
        more->Merges.reset();
    }
    // Drops the source form of the comment texts (the lines before the collection).
    void DropBeforeLines()
    {
        TMore* more = Unfolded();
        if (more && more->Places)
            more->Places->Before.clear(), more->Places->BeforeApart = 0;
    }

    TMoreSlot FMore;
};

class TYAMLSequence : public TYAMLCollection, public virtual IYAMLSequence {
public:
    TYAMLSequence(const IYAMLValuePtr& parent, const std::string& tag, TYAMLValueType valueType = vtSequence);
    TYAMLSequence(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo, TYAMLValueType valueType = vtSequence);
    ~TYAMLSequence() override;

    static std::shared_ptr<TYAMLSequence> Create(const IYAMLValuePtr& parent, const std::string& tag = std::string());
    static std::shared_ptr<TYAMLSequence> Create(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo);

    virtual TYAMLValueType ClassValueType() const { return vtSequence; }

    // The items, read directly by the emitter.
    using TEntries = TEntryArray<TYAMLEntry>;
    const TEntries& Entries() const { return FItems; }
    // Appends an entry as the reader made it (a set refuses a member it holds).
    virtual void AddEntry(TYAMLEntry entry);
    // Gives back the room the items do not use.
    void ShrinkToFit() { FItems.shrink_to_fit(); }
    // Appends the entries the reader gathered (moved out, the list is left empty), in room of
    // their exact size.
    void AdoptEntries(std::vector<TYAMLEntry>& entries);

    // IYAMLValue / IYAMLCollection
    int GetCount() const override { return static_cast<int>(FItems.size()); }
    IYAMLValuePtr GetValue(const std::string& key) override;
    IYAMLValuePtr GetNode(int index) override { return GetItem(index); }
    IYAMLSequencePtr AsSequence() override;
    IYAMLCollectionPtr AsCollection() override;
    void Clear() override;

    // IYAMLSequence
    IYAMLValuePtr GetItem(int index) override;
    std::string GetString(int index) override;
    std::int32_t GetInteger(int index) override;
    std::int64_t GetInt64(int index) override;
    std::uint64_t GetUInt64(int index) override;
    double GetFloat(int index) override;
    TCurrency GetCurrency(int index) override;
    TDateTime GetLocalDateTime(int index) override;
    TDateTime GetUTCDateTime(int index) override;
    bool GetBoolean(int index) override;
    IYAMLSequencePtr GetSequence(int index) override;
    IYAMLMappingPtr GetMapping(int index) override;

    void SetString(int index, const std::string& value) override;
    void SetInteger(int index, std::int32_t value) override;
    void SetInt64(int index, std::int64_t value) override;
    void SetUInt64(int index, std::uint64_t value) override;
    void SetFloat(int index, double value) override;
    void SetCurrency(int index, TCurrency value) override;
    void SetLocalDateTime(int index, TDateTime value) override;
    void SetUTCDateTime(int index, TDateTime value) override;
    void SetBoolean(int index, bool value) override;
    void SetValue(int index, const IYAMLValuePtr& value) override;

    using IYAMLSequence::AddValue;
    void AddValue(const IYAMLValuePtr& value) override;
    IYAMLValuePtr AddValue(bool value, const std::string& tag) override;
    IYAMLValuePtr AddValue(bool value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(std::int32_t value, const std::string& tag) override;
    IYAMLValuePtr AddValue(std::int32_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(std::uint32_t value, const std::string& tag) override;
    IYAMLValuePtr AddValue(std::uint32_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(std::int64_t value, const std::string& tag) override;
    IYAMLValuePtr AddValue(std::int64_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(std::uint64_t value, const std::string& tag) override;
    IYAMLValuePtr AddValue(std::uint64_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(float value, const std::string& tag) override;
    IYAMLValuePtr AddValue(float value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(double value, const std::string& tag) override;
    IYAMLValuePtr AddValue(double value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(TCurrency value, const std::string& tag) override;
    IYAMLValuePtr AddValue(TCurrency value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(const std::string& value, const std::string& tag) override;
    IYAMLValuePtr AddValue(const std::string& value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddValue(TDateTime value, bool isUTC, const std::string& tag) override;
    IYAMLValuePtr AddValue(TDateTime value, bool isUTC, const IYAMLTagInfoPtr& tagInfo) override;

    IYAMLMappingPtr AddMapping(const std::string& tag) override;
    IYAMLMappingPtr AddMapping(const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLSequencePtr AddSequence(const std::string& tag) override;
    IYAMLSequencePtr AddSequence(const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLSetPtr AddSet(const std::string& tag) override;
    IYAMLSetPtr AddSet(const IYAMLTagInfoPtr& tagInfo) override;

protected:
    void Guard(int index) const;
    const TYAMLEntry& GuardedEntry(int index) const;
    IYAMLValuePtr Self();
    template <typename TagT>
    IYAMLValuePtr AddScalar(TYAMLValueType type, std::string text, const TagT& tag);
    void Replace(int index, TYAMLValueType type, std::string text);
    void KeepLinesBefore(const IYAMLValue* old, int index);

    TEntries FItems;
};

class TYAMLSet final : public TYAMLSequence, public virtual IYAMLSet {
public:
    TYAMLSet(const IYAMLValuePtr& parent, const std::string& tag);
    TYAMLSet(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo);

    static std::shared_ptr<TYAMLSet> Create(const IYAMLValuePtr& parent, const std::string& tag = std::string());
    static std::shared_ptr<TYAMLSet> Create(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo);

    TYAMLValueType ClassValueType() const override { return vtSet; }
    IYAMLSequencePtr AsSequence() override; // raises: a set is no sequence
    IYAMLSetPtr AsSet() override;
    void Clear() override;
    using TYAMLSequence::AddValue;
    // A null node is ignored; a member whose text the set holds (case ignored) is refused.
    void AddValue(const IYAMLValuePtr& value) override;
    void AddEntry(TYAMLEntry entry) override;

private:
    std::unordered_set<std::string> FValues; // members' texts, ASCII case folded
};

class TYAMLMapping final : public TYAMLCollection, public virtual IYAMLMapping, public IYAMLMappingPrivate {
public:
    TYAMLMapping(const IYAMLValuePtr& parent, const std::string& tag);
    TYAMLMapping(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo);
    ~TYAMLMapping() override;

    static std::shared_ptr<TYAMLMapping> Create(const IYAMLValuePtr& parent, const std::string& tag = std::string());
    static std::shared_ptr<TYAMLMapping> Create(const IYAMLValuePtr& parent, const IYAMLTagInfoPtr& tagInfo);

    // Keys and nodes in key order, read directly by the emitter.
    using TPair = std::pair<TYAMLKey, TYAMLEntry>;
    using TPairs = TEntryArray<TPair>;
    const TPairs& Pairs() const { return FPairs; }
    // The node of a key (made for a value entry), null when missing.
    IYAMLValuePtr Find(const std::string& key);
    // Adds or replaces a key's entry as the reader made it.
    void AddOrSetEntry(const std::string& key, TYAMLEntry entry);
    void AddOrSetEntry(const TYAMLKey& key, TYAMLEntry entry);
    // Appends the pairs the reader gathered, whose keys differ from each other and from the keys
    // held (moved out, the list is left empty), in room of their exact size.
    void AdoptPairs(std::vector<TPair>& pairs);
    // Gives back the room the pairs do not use.
    void ShrinkToFit() { FPairs.shrink_to_fit(); }

    // IYAMLMappingPrivate
    void AddOrSetPair(const std::string& key, const IYAMLValuePtr& node) override;
    void MergeMapping(const IYAMLMappingPtr& other) override;

    // IYAMLValue / IYAMLCollection
    int GetCount() const override { return static_cast<int>(FPairs.size()); }
    IYAMLValuePtr GetValue(const std::string& key) override;
    bool TryGetValue(const std::string& key, IYAMLValuePtr& value) override;
    IYAMLValuePtr GetNode(int index) override;
    IYAMLMappingPtr AsMapping() override;
    IYAMLCollectionPtr AsCollection() override;
    void Clear() override;

    // IYAMLMapping
    const std::string& GetKey(int index) const override;
    const TYAMLMergeKeys* GetMergeKeys() const override { return FMore.Full() ? FMore.Full()->Merges.get() : nullptr; }
    TYAMLMergeKeysPtr TakeMergeKeys() override { return FMore.Full() ? std::move(FMore.Full()->Merges) : nullptr; }
    void SetMergeKeys(TYAMLMergeKeysPtr merges) override
    {
        if (merges || FMore.Full())
            More().Merges = std::move(merges);
    }
    std::string GetString(const std::string& key) override;
    std::int32_t GetInteger(const std::string& key) override;
    std::int64_t GetInt64(const std::string& key) override;
    std::uint64_t GetUInt64(const std::string& key) override;
    double GetFloat(const std::string& key) override;
    TCurrency GetCurrency(const std::string& key) override;
    TDateTime GetLocalDateTime(const std::string& key) override;
    TDateTime GetUTCDateTime(const std::string& key) override;
    bool GetBoolean(const std::string& key) override;
    IYAMLSequencePtr GetSequence(const std::string& key) override;
    IYAMLMappingPtr GetMapping(const std::string& key) override;

    using IYAMLMapping::AddOrSetValue;
    void AddOrSetValue(const std::string& key, const std::string& value) override;
    void AddOrSetValue(const std::string& key, std::int32_t value) override;
    void AddOrSetValue(const std::string& key, std::int64_t value) override;
    void AddOrSetValue(const std::string& key, std::uint64_t value) override;
    void AddOrSetValue(const std::string& key, double value) override;
    void AddOrSetValue(const std::string& key, TCurrency value) override;
    void AddOrSetValue(const std::string& key, TDateTime value) override;
    void AddOrSetValue(const std::string& key, bool value) override;
    void AddOrSetValue(const std::string& key, const IYAMLValuePtr& value) override;

    IYAMLValuePtr AddOrSetValue(const std::string& key, bool value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, bool value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::int32_t value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::int32_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint32_t value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint32_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::int64_t value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::int64_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint64_t value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, std::uint64_t value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, float value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, float value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, double value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, double value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, TCurrency value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, TCurrency value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, const std::string& value, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, const std::string& value, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, TDateTime value, bool isUTC, const std::string& tag) override;
    IYAMLValuePtr AddOrSetValue(const std::string& key, TDateTime value, bool isUTC, const IYAMLTagInfoPtr& tagInfo) override;

    IYAMLSequencePtr AddOrSetSequence(const std::string& key, const std::string& tag) override;
    IYAMLSequencePtr AddOrSetSequence(const std::string& key, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLMappingPtr AddOrSetMapping(const std::string& key, const std::string& tag) override;
    IYAMLMappingPtr AddOrSetMapping(const std::string& key, const IYAMLTagInfoPtr& tagInfo) override;
    IYAMLSetPtr AddOrSetSet(const std::string& key, const std::string& tag) override;
    IYAMLSetPtr AddOrSetSet(const std::string& key, const IYAMLTagInfoPtr& tagInfo) override;
    bool ContainsKey(const std::string& key) const override { return IndexOf(key) >= 0; }

private:
    int IndexOf(const std::string& key) const;
    // Builds the key index once the mapping holds more than a few keys.
    void IndexWhenLarge();
    IYAMLValuePtr Self();
    template <typename TagT>
    IYAMLValuePtr SetScalar(const std::string& key, TYAMLValueType type, std::string text, const TagT& tag);
    TYAMLEntry& GetOrAdd(const std::string& key, TYAMLValueType kind);
    void SetPlain(const std::string& key, TYAMLValueType type, std::string text);

    // The key index (in the block of extras) is built once a mapping grows beyond a few keys.
    TPairs FPairs;
};

// ---------------------------------------------------------------------------------------------
// Document, options, directives

class TYAMLEmitOptions final : public IYAMLEmitOptions {
public:
    TYAMLEmitOptions() = default;
    static std::shared_ptr<TYAMLEmitOptions> Create() { return std::make_shared<TYAMLEmitOptions>(); }

    TYAMLOutputFormat GetFormat() const override { return FFormat; }
    void SetFormat(TYAMLOutputFormat value) override { FFormat = value; }
    int GetIndentSize() const override { return FIndentSize; }
    void SetIndentSize(int value) override { FIndentSize = value < 1 ? 1 : value; }
    bool GetQuoteStrings() const override { return FQuoteStrings; }
    void SetQuoteStrings(bool value) override { FQuoteStrings = value; }
    bool GetEmitDocumentMarkers() const override { return FEmitDocumentMarkers; }
    void SetEmitDocumentMarkers(bool value) override { FEmitDocumentMarkers = value; }
    int GetMaxLineLength() const override { return FMaxLineLength; }
    void SetMaxLineLength(int value) override { FMaxLineLength = value < 80 ? 80 : value; }
    TYAMLEncoding GetEncoding() const override { return FEncoding; }
    void SetEncoding(TYAMLEncoding value) override { FEncoding = value; }
    bool GetWriteBOM() const override { return FWriteBOM; }
    void SetWriteBOM(bool value) override { FWriteBOM = value; }
    bool GetEmitTags() const override { return FEmitTags; }
    void SetEmitTags(bool value) override { FEmitTags = value; }
    bool GetEmitExplicitNull() const override { return FEmitExplicitNull; }
    void SetEmitExplicitNull(bool value) override { FEmitExplicitNull = value; }
    bool GetEmitTagDirectives() const override { return FEmitTagDirectives; }
    void SetEmitTagDirectives(bool value) override { FEmitTagDirectives = value; }
    bool GetEmitYAMLDirective() const override { return FEmitYAMLDirective; }
    void SetEmitYAMLDirective(bool value) override { FEmitYAMLDirective = value; }
    bool GetPrettyPrint() const override { return FPrettyPrint; }
    void SetPrettyPrint(bool value) override { FPrettyPrint = value; }
    TYAMLBlockScalarStyle GetBlockScalarStyle() const override { return FBlockScalarStyle; }
    void SetBlockScalarStyle(TYAMLBlockScalarStyle value) override { FBlockScalarStyle = value; }
    TYAMLBlockChompingIndicator GetBlockChompingIndicator() const override { return FBlockChompingIndicator; }
    void SetBlockChompingIndicator(TYAMLBlockChompingIndicator value) override { FBlockChompingIndicator = value; }
    IYAMLEmitOptionsPtr Clone() const override { return std::make_shared<TYAMLEmitOptions>(*this); }

private:
    TYAMLEncoding FEncoding = TYAMLEncoding::UTF8;
    TYAMLOutputFormat FFormat = yofBlock;
    int FIndentSize = 2;
    bool FQuoteStrings = false;
    bool FEmitDocumentMarkers = false;
    int FMaxLineLength = 80;
    bool FWriteBOM = false;
    bool FEmitTags = true;
    bool FEmitExplicitNull = false;
    bool FEmitTagDirectives = false;
    bool FEmitYAMLDirective = false;
    bool FPrettyPrint = true;
    TYAMLBlockScalarStyle FBlockScalarStyle = bssNone;
    TYAMLBlockChompingIndicator FBlockChompingIndicator = bciClip;
};

class TYAMLParserOptions final : public IYAMLParserOptions {
public:
    TYAMLParserOptions() = default;
    static std::shared_ptr<TYAMLParserOptions> Create() { return std::make_shared<TYAMLParserOptions>(); }

    TYAMLDuplicateKeyBehavior GetDuplicateKeyBehavior() const override { return FDuplicateKeyBehavior; }
    void SetDuplicateKeyBehavior(TYAMLDuplicateKeyBehavior value) override { FDuplicateKeyBehavior = value; }
    bool GetJSONMode() const override { return FJSONMode; }
    void SetJSONMode(bool value) override { FJSONMode = value; }

private:
    TYAMLDuplicateKeyBehavior FDuplicateKeyBehavior = dkOverwrite;
    bool FJSONMode = false;
};

class TYAMLVersionDirective final : public IYAMLVersionDirective {
public:
    TYAMLVersionDirective(int major, int minor) : FMajor(major), FMinor(minor) {}
    static std::shared_ptr<TYAMLVersionDirective> Create(int major, int minor)
    {
        return std::make_shared<TYAMLVersionDirective>(major, minor);
    }
    static IYAMLVersionDirectivePtr YAML_1_1() { return Create(1, 1); }
    static IYAMLVersionDirectivePtr YAML_1_2() { return Create(1, 2); }

    int GetMajor() const override { return FMajor; }
    int GetMinor() const override { return FMinor; }
    std::string ToString() const override { return std::to_string(FMajor) + "." + std::to_string(FMinor); }
    bool IsCompatible(const IYAMLVersionDirectivePtr& other) const override;

private:
    int FMajor;
    int FMinor;
};

class TYAMLTagDirective final : public IYAMLTagDirective {
public:
    TYAMLTagDirective(std::string prefix, std::string handle) : FPrefix(std::move(prefix)), FHandle(std::move(handle)) {}
    static std::shared_ptr<TYAMLTagDirective> Create(const std::string& prefix, const std::string& handle)
    {
        return std::make_shared<TYAMLTagDirective>(prefix, handle);
    }

    const std::string& GetHandle() const override { return FHandle; }
    const std::string& GetPrefix() const override { return FPrefix; }
    std::string ToString() const override { return FPrefix + " " + FHandle; }

private:
    std::string FPrefix;
    std::string FHandle;
};

class TYAMLDocument final : public IYAMLDocument, public std::enable_shared_from_this<TYAMLDocument> {
public:
    // An empty sequence as root, default options, version 1.2.
    TYAMLDocument();
    // Keeps the root; a null version stands for 1.2; a non-empty directive list is copied.
    TYAMLDocument(IYAMLValuePtr root, IYAMLVersionDirectivePtr yamlVersion, const TYAMLTagDirectives* tagDirectives);

    static std::shared_ptr<TYAMLDocument> Create();
    static std::shared_ptr<TYAMLDocument> Create(const IYAMLValuePtr& root, const IYAMLVersionDirectivePtr& yamlVersion,
                                                 const TYAMLTagDirectives* tagDirectives);

    IYAMLVersionDirectivePtr GetVersion() const override { return FYAMLVersion; }
    IYAMLEmitOptionsPtr GetOptions() const override { return FOptions; }
    IYAMLValuePtr GetRoot() const override { return FRoot; }
    bool IsMapping() const override { return FRoot && FRoot->IsMapping(); }
    bool IsSequence() const override { return FRoot && FRoot->IsSequence(); }
    bool IsSet() const override { return FRoot && FRoot->IsSet(); }
    bool IsScalar() const override { return FRoot && FRoot->IsScalar(); }
    bool IsNull() const override { return !FRoot || FRoot->IsNull(); }
    TYAMLTagDirectives& GetTagDirectives() override;
    // Whether a directive list exists (without creating one).
    bool HasTagDirectives() const { return FTagDirectives != nullptr; }
    void WriteToFile(const std::string& fileName) override;
    std::string ToYAMLString() override;
    IYAMLMappingPtr AsMapping() override;
    IYAMLSequencePtr AsSequence() override;
    IYAMLSetPtr AsSet() override;
    IYAMLSequencePtr Query(const std::string& path) override;
    bool QuerySingle(const std::string& path, IYAMLValuePtr& value) override;

private:
    IYAMLValuePtr FRoot;
    IYAMLEmitOptionsPtr FOptions;
    IYAMLVersionDirectivePtr FYAMLVersion;
    std::unique_ptr<TYAMLTagDirectives> FTagDirectives;
};

} // namespace Orvane::YAML
