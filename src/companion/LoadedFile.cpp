#include "LoadedFile.h"

#include "FilePaths.h"
#include "MatchFile.h"
#include "ReadableFile.h"
#include "YAMLIO.h"

#include <algorithm>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>
#include <unordered_map>
#include <vector>

using namespace Orvane::YAML;

IYAMLSequencePtr TLoadedFile::MatchesOf(const IYAMLDocumentPtr &doc)
{
    const IYAMLValuePtr root = doc ? doc->GetRoot() : nullptr;
    const IYAMLValuePtr matches =
        (root && root->IsMapping() && root->AsMapping()->ContainsKey("matches")) ? root->GetValue("matches") : nullptr;
    return (matches && matches->IsSequence()) ? matches->AsSequence() : nullptr;
}

TLoadedFile::TEncoding TLoadedFile::EncodingOf(const QByteArray &head)
{
    const QByteArrayView v(head);
    if (v.startsWith("\xFF\xFE"))
        return TEncoding::UTF16LE;
    if (v.startsWith("\xFE\xFF"))
        return TEncoding::UTF16BE;
    if (v.startsWith("\xEF\xBB\xBF"))
        return TEncoding::UTF8BOM;
    return TEncoding::UTF8;
}

void TLoadedFile::Load(const QString &path)
{
    Clear();
    const FileWriter::TDiskState disk = FileWriter::ReadDiskState(path);
    {
        QFile file;
        if (ReadableFile::open(file, path)) {
            const QByteArray head = file.read(1 << 16);
            Encoding = EncodingOf(head);
            if (Encoding == TEncoding::UTF8 || Encoding == TEncoding::UTF8BOM) {
                LineEnd = matchfile::LineEndOf(head);
            } else {
                QStringDecoder decode(Encoding == TEncoding::UTF16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
                const QString text = decode(QByteArrayView(head).sliced(2));
                LineEnd = matchfile::LineEndOf(text.toUtf8());
            }
        }
    }
    Doc = LoadYAMLFile(FilePaths::encodeName(path).toStdString());
    Matches = MatchesOf(Doc);
    DiskPath = path;
    Disk = disk;
}

void TLoadedFile::Reload(const QString &path)
{
    IYAMLDocumentPtr doc;
    // Only a file the one rule reads (a named pipe in its place would hold the window).
    if (!ReadableFile::refusal(path).isEmpty())
        return;
    const FileWriter::TDiskState disk = FileWriter::ReadDiskState(path);
    try {
        doc = LoadYAMLFile(FilePaths::encodeName(path).toStdString());
    } catch (...) {
        return;
    }
    Var.reset();
    Match.reset();
    Doc = doc;
    Matches = MatchesOf(Doc);
    DiskPath = path;
    Disk = disk;
}

void TLoadedFile::Adopt(const IYAMLDocumentPtr &doc, const QByteArray &lineEnd, TEncoding encoding,
                        const QString &diskPath, const FileWriter::TDiskState &disk)
{
    Adopt(doc, lineEnd, encoding);
    DiskPath = diskPath;
    Disk = disk;
}

void TLoadedFile::Adopt(const IYAMLDocumentPtr &doc, const QByteArray &lineEnd, TEncoding encoding)
{
    Clear();
    Doc = doc;
    LineEnd = lineEnd;
    Encoding = encoding;
    Matches = MatchesOf(Doc);
}

void TLoadedFile::Clear()
{
    Var.reset();
    Match.reset();
    Matches.reset();
    Doc.reset();
    LineEnd = QByteArrayLiteral("\n");
    Encoding = TEncoding::UTF8;
    DiskPath.clear();
    Disk = FileWriter::TDiskState();
}

namespace {

// Iterates the entries of a collection: f(child, put), where put(node) puts another node in the
// child's place.
template <typename F>
void ForEachChild(const IYAMLValuePtr &node, F &&f)
{
    if (node->IsMapping()) {
        const IYAMLMappingPtr m = node->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i) {
            const std::string key = m->GetKey(i);
            f(m->GetValue(key), [&](const IYAMLValuePtr &other) { m->AddOrSetValue(key, other); });
        }
    } else if (node->IsSequence()) {
        const IYAMLSequencePtr s = node->AsSequence();
        for (int i = 0; i < s->GetCount(); ++i)
            f(s->GetItem(i), [&](const IYAMLValuePtr &other) { s->SetValue(i, other); });
    } else if (node->IsSet()) {
        const IYAMLSetPtr s = node->AsSet();
        for (int i = 0; i < s->GetCount(); ++i)
            f(s->GetItem(i), [&](const IYAMLValuePtr &) {});
    }
}

// How many places of the tree each collection stands in (an alias is a second place); below a
// node met again the walk does not go on: its entries share its places.
void CountPlaces(const IYAMLValuePtr &node, std::unordered_map<const IYAMLValue *, int> &places)
{
    if (!node || !IsCollectionType(node->GetValueType()))
        return;
    if (places[node.get()]++ > 0)
        return;
    ForEachChild(node, [&](const IYAMLValuePtr &child, auto &&) { CountPlaces(child, places); });
}

// The entries of a match that stand in other places too (aliases, merged keys) get a copy of
// their own, so that rewriting the match changes no other place.
void OwnCopies(const IYAMLValuePtr &node, const std::unordered_map<const IYAMLValue *, int> &places)
{
    ForEachChild(node, [&](const IYAMLValuePtr &child, auto &&put) {
        if (!child || !IsCollectionType(child->GetValueType()))
            return;
        const auto it = places.find(child.get());
        if (it != places.end() && it->second > 1)
            put(CopyValue(child, node));
        else
            OwnCopies(child, places);
    });
}

bool HoldsAnchor(const IYAMLValuePtr &node)
{
    if (!node)
        return false;
    if (!AnchorOf(*node).empty())
        return true;
    bool found = false;
    if (IsCollectionType(node->GetValueType()))
        ForEachChild(node, [&](const IYAMLValuePtr &child, auto &&) { found = found || HoldsAnchor(child); });
    return found;
}

void KeepAnchored(const IYAMLValuePtr &old, const IYAMLValuePtr &now);

using TPairs = std::vector<std::pair<std::string, IYAMLValuePtr>>;

TPairs PairsOf(const IYAMLMappingPtr &m)
{
    TPairs pairs;
    for (int k = 0; k < m->GetCount(); ++k)
        pairs.emplace_back(m->GetKey(k), m->GetValue(m->GetKey(k)));
    return pairs;
}

// After a rewrite: an entry that holds an anchor (or is an alias) and came out with the same
// data is the old node again, so its anchor and its aliases elsewhere stay as they were.
void KeepAnchoredPairs(const TPairs &old, const IYAMLMappingPtr &n)
{
    for (const auto &[key, was] : old) {
        if (!n->ContainsKey(key) || !HoldsAnchor(was))
            continue;
        const IYAMLValuePtr is = n->GetValue(key);
        if (SameData(was, is))
            n->AddOrSetValue(key, was);
        else
            KeepAnchored(was, is);
    }
}

void KeepAnchored(const IYAMLValuePtr &old, const IYAMLValuePtr &now)
{
    if (!old || !now || old == now || old->GetValueType() != now->GetValueType())
        return;
    if (now->IsMapping()) {
        KeepAnchoredPairs(PairsOf(old->AsMapping()), now->AsMapping());
    } else if (now->IsSequence()) {
        const IYAMLSequencePtr o = old->AsSequence();
        const IYAMLSequencePtr n = now->AsSequence();
        for (int i = 0; i < n->GetCount() && i < o->GetCount(); ++i) {
            const IYAMLValuePtr was = o->GetItem(i);
            const IYAMLValuePtr is = n->GetItem(i);
            if (!HoldsAnchor(was))
                continue;
            if (!SameData(was, is)) {
                KeepAnchored(was, is);
                continue;
            }
            n->SetValue(i, was);
            // the lines that stood before the item stand before it still
            if (n->GetCommentPlaces()) {
                for (auto &[item, lines] : n->CommentPlaces().BeforeItem) {
                    if (item == is.get())
                        item = was.get();
                }
            }
        }
    }
}

} // namespace

int TLoadedFile::PutMatch(const TMatchPanelValues &values, int index, const TMatchPanelValues *shown)
{
    if (!Doc)
        throw std::runtime_error("No match file is loaded");
    IYAMLMappingPtr target;
    if (index < 0) {
        shown = nullptr; // a new match is written whole: nothing of it was shown
        // A new match is appended to `matches` in the model, wherever that key stands.
        if (!Matches) {
            const IYAMLValuePtr root = Doc->GetRoot();
            if (!root || !root->IsMapping())
                throw std::runtime_error("The file holds no matches section");
            Matches = root->AsMapping()->AddOrSetSequence("matches", std::string());
        }
        target = Matches->AddMapping(std::string());
        index = Matches->GetCount() - 1;
    } else {
        if (!Matches || index >= Matches->GetCount())
            throw std::runtime_error("No match is selected");
        target = Matches->GetItem(index)->AsMapping();
    }
    // What the match holds that stands in other places too (an alias of it, a value merged
    // into other matches) is copied first: the rewrite below changes nodes in place.
    const TPairs oldPairs = PairsOf(target);
    // the comments after its aliases, which the rewrite does not carry
    std::vector<std::pair<std::string, std::string>> afterAlias;
    if (const TYAMLCommentPlaces *p = target->GetCommentPlaces())
        afterAlias = p->AfterAlias;
    std::unordered_map<const IYAMLValue *, int> places;
    CountPlaces(Doc->GetRoot(), places);
    if (places[target.get()] > 1) {
        target = CopyValue(target, Matches)->AsMapping();
        Matches->SetValue(index, target);
    }
    OwnCopies(target, places);
    Match = target;
    RebuildMatch(values, target, shown);
    // the old entries, which other places may still name, as they were read
    KeepAnchoredPairs(oldPairs, target);
    // An anchored value the edit replaced stands at the next place that names it: the comment
    // of the edited line stays there (with the new value), the next place keeps its own.
    for (const auto &[key, was] : oldPairs) {
        if (was && !AnchorOf(*was).empty() && !IsCollectionType(was->GetValueType()) && !was->GetComment().empty()
            && target->ContainsKey(key) && target->GetValue(key) != was) {
            was->SetComment(std::string());
            SetCommentSource(*was, std::string());
        }
    }
    for (const auto &[key, source] : afterAlias) {
        if (target->ContainsKey(key) && !(target->GetCommentPlaces() && target->GetCommentPlaces()->CommentAfterAlias(key)))
            target->CommentPlaces().AfterAlias.emplace_back(key, source);
    }
    return index;
}

void TLoadedFile::RemoveMatch(int index)
{
    if (!Doc || !Matches)
        throw std::runtime_error("No match file is loaded");
    // The item leaves the sequence in the model: `matches` is rebuilt in its place with the
    // other items.
    const IYAMLMappingPtr root = Doc->GetRoot()->AsMapping();
    std::vector<IYAMLValuePtr> items;
    for (int i = 0; i < Matches->GetCount(); ++i) {
        if (i != index)
            items.push_back(Matches->GetItem(i));
    }
    // the sequence's own comment lines stay with it
    const TYAMLStrings comments = Matches->HasComments() ? Matches->GetComments() : TYAMLStrings();
    TYAMLCommentPlacesPtr places = Matches->TakeCommentPlaces();
    const std::string own = Matches->GetComment();
    if (items.empty()) {
        // The last match gone, `matches` holds nothing (no "[]"); the list's comment lines stand
        // after it, before the next root key.
        TYAMLStrings lines;
        if (places) {
            lines.insert(lines.end(), places->Before.begin(), places->Before.end());
            lines.insert(lines.end(), places->After.begin(), places->After.end());
        }
        root->AddOrSetValue("matches", std::string(), std::string());
        if (!lines.empty()) {
            TYAMLCommentPlaces &rootPlaces = root->CommentPlaces();
            std::string next;
            for (int k = 0; k + 1 < root->GetCount(); ++k) {
                if (root->GetKey(k) == "matches")
                    next = root->GetKey(k + 1);
            }
            if (next.empty()) {
                rootPlaces.After.insert(rootPlaces.After.begin(), lines.begin(), lines.end());
            } else {
                auto it = std::find_if(rootPlaces.BeforeKey.begin(), rootPlaces.BeforeKey.end(),
                                       [&](const auto &p) { return p.first == next; });
                if (it == rootPlaces.BeforeKey.end())
                    rootPlaces.BeforeKey.emplace_back(next, lines);
                else
                    it->second.insert(it->second.begin(), lines.begin(), lines.end());
            }
        }
        Matches.reset();
        Match.reset();
        return;
    }
    Matches = root->AddOrSetSequence("matches", std::string());
    for (const IYAMLValuePtr &m : items)
        Matches->AddValue(m);
    if (!comments.empty())
        Matches->SetComments(&comments);
    Matches->SetCommentPlaces(std::move(places));
    Matches->SetComment(own);
    Match.reset();
}

QByteArray TLoadedFile::SaveBytes(const QString &productVersion, const QDateTime &localTime) const
{
    if (!Doc)
        throw std::runtime_error("No match file is loaded");
    const IYAMLEmitOptionsPtr options = Doc->GetOptions();
    options->SetEncoding(TYAMLEncoding::UTF8);
    options->SetIndentSize(2);
    options->SetBlockScalarStyle(bssLiteral);
    options->SetBlockChompingIndicator(bciKeep);
    const QByteArray utf8 = matchfile::HeaderedBytes(Doc->ToYAMLString(), productVersion, localTime, LineEnd);
    if (Encoding == TEncoding::UTF8)
        return utf8;
    if (Encoding == TEncoding::UTF8BOM)
        return QByteArrayLiteral("\xEF\xBB\xBF") + utf8;
    QStringEncoder encode(Encoding == TEncoding::UTF16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                          QStringEncoder::Flag::WriteBom);
    return encode(QString::fromUtf8(utf8));
}
