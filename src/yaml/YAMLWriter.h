// The YAML emitter: writes a value or a document as YAML text under a set of emit options.
//
// Every text it writes reads back as the same tree: a scalar is written as its source text when
// that reads back as its kind, strings are quoted whenever their plain form would read back
// differently, and block scalars choose their chomping so that their text comes back exactly.
// Every line ends with CR LF.
#pragma once

#include "YAML.h"
#include "YAMLStreamWriter.h"

#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Orvane::YAML {

class TYAMLWriterImpl {
public:
    // Works on its own copy of the options (null: the defaults).
    explicit TYAMLWriterImpl(const IYAMLEmitOptionsPtr& options);

    const IYAMLEmitOptionsPtr& Options() const { return FOptions; }

    std::string WriteToString(const IYAMLValuePtr& value);
    std::string WriteToString(const IYAMLDocumentPtr& doc);
    void WriteToStream(const IYAMLValuePtr& value, std::ostream& stream);
    void WriteToStream(const IYAMLDocumentPtr& doc, std::ostream& stream);
    void WriteToFile(const IYAMLValuePtr& value, const std::string& fileName);
    void WriteToFile(const IYAMLDocumentPtr& doc, const std::string& fileName);

    // The scalar rules, open for tests and tools.
    // Whether a string must be quoted to read back as this string.
    bool NeedsQuotes(std::string_view text) const;
    // The string as written: plain, single-quoted or double-quoted.
    std::string QuoteString(std::string_view text) const;
    void AppendQuoted(std::string_view text, std::string& out) const;

private:
    struct TPairLayout;

    template <typename F>
    void EmitThrough(TYAMLWriter& writer, F&& emit);
    void EmitDocument(const IYAMLDocumentPtr& doc);
    void EmitValue(const IYAMLValuePtr& value, int col);
    // lines: the comment lines before the mapping are written here (else the caller wrote them)
    void EmitMapping(const IYAMLValuePtr& mapping, int col, bool lines = true);
    void EmitSequence(const IYAMLValuePtr& sequence, int col);
    void EmitSet(const IYAMLValuePtr& set, int col);
    void EmitMappingItem(const IYAMLValuePtr& mapping, int col, bool allowGap);
    void EmitPair(const std::string& key, const IYAMLValuePtr& value, const TPairLayout& layout, bool inItem,
                  const IYAMLValuePtr& mapping);
    // The pairs of a mapping as they are written: its merge keys where the text wrote them, the
    // pairs they give left out while they hold what the merge gives.
    template <typename F>
    void ForEachWrittenPair(const IYAMLValuePtr& mapping, F&& f);
    // The comment on a key's line that its value does not carry (after an alias, after a colon
    // whose value starts on the next line): " #" and the source's text.
    void AppendKeyLineComment(const IYAMLValuePtr& mapping, const std::string& key, std::string& out) const;
    void EmitCollectionAt(const IYAMLValuePtr& value, int col);
    // The lines before a collection; answers whether a blank line parted them (allowGap false:
    // none is written).
    bool EmitCommentLines(const IYAMLValuePtr& collection, int col, bool allowGap = true);
    // Comment lines as they stood in the source; right after a block scalar none as deep as
    // its content (those move to col, or left of the content).
    void EmitSourceLines(const TYAMLStrings& lines, int col);
    // The same for lines kept as one text, parted by line feeds.
    void EmitSourceLines(std::string_view lines, int col);
    void EmitSourceLine(std::string_view line, int col, int blockCol);
    // The comment of a collection written in block form, as a line above its entries (the reader
    // gives it back as one of the collection's comment lines).
    // One own-line comment: "# " and the text at the column.
    void EmitHashLine(std::string_view text, int col);
    void EmitOwnCommentLine(const IYAMLValuePtr& collection, int col);
    void EmitKeyLines(const IYAMLValuePtr& mapping, const std::string& key, int col);
    void EmitTrailingLines(const IYAMLValuePtr& collection, int col);
    // An empty mapping or sequence as `empty`, or one the flow rules choose, on one line at col;
    // false (and nothing written) when the collection takes block form.
    bool EmitOnOneLine(const IYAMLValuePtr& collection, int col, std::string_view empty);
    void EmitBlockScalar(std::string_view text, int contentCol);

    bool FlowChosen(const IYAMLValuePtr& value) const;
    // A collection with a comment of its own is written on one line, the comment after it.
    bool KeepsItsLine(const IYAMLValuePtr& value) const;
    bool FlowPossible(const IYAMLValuePtr& value, int depth) const;
    void AppendFlow(const IYAMLValuePtr& value, std::string& out, int depth) const;
    void AppendScalar(const IYAMLValue& value, std::string& out, bool inFlow) const;
    void AppendTagPrefix(const IYAMLValue& value, std::string& out) const; // "&a !tag " or nothing
    void AppendTag(const IYAMLValue& value, std::string& out) const;       // "&a !tag" or nothing
    void AppendTagText(const IYAMLValue& value, std::string& out) const;   // "!tag" or nothing
    // A node's anchor where the node is written first ("&a"); it claims the name for the node.
    void AppendAnchor(const IYAMLValue& value, std::string& out) const;
    // The anchor name of a node written earlier under its anchor, which an alias names here;
    // null for a node to be written in full.
    const std::string* AliasFor(const IYAMLValue& value) const;
    void AppendComment(const IYAMLValue& value, std::string& out) const;
    bool UsesBlock(const IYAMLValue& value) const;
    // An empty set, or an empty collection with a tag, in one piece ("!!set {}", "!t []").
    bool AppendEmptyTagged(const IYAMLValue& value, std::string& out) const;
    char ChompFor(std::string_view text) const;

    void BeginLine(int col);
    void EndLine();
    void Enter();
    void Leave();

    IYAMLEmitOptionsPtr FOptions;
    TYAMLWriter* FWriter = nullptr;
    std::string FLine;
    int FIndentSize = 2;
    int FDepth = 0;
    int FBlockCol = -1; // the content column of a block scalar just written, else -1
    bool FMergeKey = false; // the pair being written is a merge key ("<<", never quoted)
    // The anchors written so far, each with its node: a later place of the same node is an
    // alias, a node of another with the same name is written without one (it would take the
    // name from the nodes written before it).
    mutable std::unordered_map<std::string, const IYAMLValue*> FAnchors;
};

} // namespace Orvane::YAML
