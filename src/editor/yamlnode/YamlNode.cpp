/*
 * Holds a YAML document as a tree of nodes that live in blocks owned by the document, loads it
 * with libyaml's parser and writes it back through libyaml's emitter. TYamlLoader turns parser
 * events into nodes: it keeps a stack of open collections whose children gather on one shared
 * pending list, and it bounds alias expansion and nesting depth. TYamlWriter walks the tree, turns
 * nodes back into emitter events and then post-processes the emitter's output. Node and text
 * blocks are taken from and given back to a per-thread TBlockCache, and no node or stored string
 * is freed before its document, so string views into the store stay valid that long. A
 * TYamlLoadWatch set up on the loading thread is consulted every 4096 events and can cancel the
 * load by returning false.
 */
#include "YamlNode.h"

#include "FilePaths.h"
#include "ReadableFile.h"

#include <QFile>
#include <QString>

#include <yaml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Size of a shared text block. Store gives any string above a quarter of this (16384 bytes) an
// exact block of its own.
constexpr size_t kTextBlockSize = 64 * 1024;
// A node block holds sizeof(TYamlNode) * 256 bytes of raw memory, and NewNode constructs nodes in
// it one after another.
constexpr size_t kNodesPerBlock = 256;

// Blocks of freed documents are kept for the next load on the same thread: a folder scan loads
// file after file, and fresh memory costs a page fault per page on first touch.
class TBlockCache {
public:
  // Runs when the thread ends and frees every block still cached for it.
  ~TBlockCache() {
    for (unsigned char *b : FNodeBlocks)
      delete[] b;
    for (char *b : FTextBlocks)
      delete[] b;
  }
  // Hands out the most recently returned block, or new memory when none is cached. Callers pass
  // the same size they give blocks back with, because FBytes counts those sizes. A reused block
  // holds old bytes, so its contents must be constructed or overwritten before use.
  unsigned char *TakeNodeBlock(size_t size) {
    if (FNodeBlocks.empty())
      return new unsigned char[size];
    unsigned char *b = FNodeBlocks.back();
    FNodeBlocks.pop_back();
    FBytes -= size;
    return b;
  }
  // Same as TakeNodeBlock, for text blocks; both kinds are taken from one shared byte count.
  char *TakeTextBlock(size_t size) {
    if (FTextBlocks.empty())
      return new char[size];
    char *b = FTextBlocks.back();
    FTextBlocks.pop_back();
    FBytes -= size;
    return b;
  }
  // Keeps a returned block unless that would take the cache past kMaxBytes. Past that limit the
  // block is freed at once, and node and text blocks share the one budget.
  void GiveNodeBlock(unsigned char *b, size_t size) {
    if (FBytes + size > kMaxBytes) {
      delete[] b;
      return;
    }
    FNodeBlocks.push_back(b);
    FBytes += size;
  }
  void GiveTextBlock(char *b, size_t size) {
    if (FBytes + size > kMaxBytes) {
      delete[] b;
      return;
    }
    FTextBlocks.push_back(b);
    FBytes += size;
  }

private:
  // 16 MiB across both kinds. With no node blocks cached, that is 256 text blocks of 64 KiB.
  static constexpr size_t kMaxBytes = 16 * 1024 * 1024;
  std::vector<unsigned char *> FNodeBlocks;
  std::vector<char *> FTextBlocks;
  size_t FBytes = 0;
};

// One cache per thread, so blocks pass between documents of the same thread without locking. A
// document destroyed on another thread gives its blocks to that thread's cache.
TBlockCache &BlockCache() {
  thread_local TBlockCache cache;
  return cache;
}

// QString::fromUtf8 drops a leading byte-order mark; a scalar's text keeps it.
QString FromUtf8(std::string_view v) {
  // Example: bytes EF BB BF 41 give U+FEFF followed by 'A', so the byte-order mark survives as
  // part of the text.
  if (v.size() >= 3 && v.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return QChar(0xFEFF) + QString::fromUtf8(v.data() + 3, qsizetype(v.size() - 3));
  return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// libyaml leaves absent anchors and tags as null pointers. These become an empty view instead of
// being handed to the string_view constructor.
std::string_view ViewOf(const yaml_char_t *s) {
  return s ? std::string_view(reinterpret_cast<const char *>(s)) : std::string_view();
}

// Adds without wrapping, clamping at one above MaxAliasExpansion. Any sum past the limit,
// including an unsigned overflow (sum < a), yields the cap, and the cap still compares as over the
// limit.
unsigned long long SaturatingAdd(unsigned long long a, unsigned long long b) {
  const unsigned long long cap = TYamlDocument::MaxAliasExpansion + 1;
  const unsigned long long sum = a + b;
  return (sum < a || sum > cap) ? cap : sum;
}

// libyaml's reader errors carry a byte offset instead of a mark: count lines and characters
// up to it the way the scanner's marks count them (a CR LF pair is one break).
void MarkFromOffset(QByteArrayView bytes, size_t offset, int &line, int &column) {
  // Lines and columns start at 1, and a leading UTF-8 byte-order mark is not counted, so a fault
  // on the first character after it reports 1:1.
  line = 1;
  column = 1;
  size_t i = 0;
  if (bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF)
    i = 3;
  // An offset past the end is clamped to the length of the data.
  const size_t end = std::min(offset, size_t(bytes.size()));
  for (; i < end; ++i) {
    const uchar c = uchar(bytes[i]);
    if (c == '\n' || (c == '\r' && (i + 1 >= size_t(bytes.size()) || bytes[i + 1] != '\n'))) {
      ++line;
      column = 1;
    } else if (c != '\r' && (c & 0xC0) != 0x80) {
      ++column;
    }
  }
}

// Example: ("Item", "Sequences") gives "Item can only be used for YAML Sequences".
QString KindOperationMessage(const char *operation, const char *kinds) {
  return QString::fromLatin1("%1 can only be used for YAML %2").arg(QLatin1String(operation), QLatin1String(kinds));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Errors

EYamlError::EYamlError(const QString &message)
    : std::runtime_error(message.toStdString()), FMessage(message) {}

// The message starts with the 1-based position, as in "(3:7) found undefined alias *x", while
// FProblem keeps the text without it.
EYamlParserError::EYamlParserError(int line, int column, const QString &problem)
    : EYamlError(QString::asprintf("(%d:%d) ", line, column) + problem),
      FLine(line), FColumn(column), FProblem(problem) {}

// ---------------------------------------------------------------------------------------------
// Loader: parser events into the tree

namespace {
// The innermost watch on this thread. Watches nest, and each one remembers the watch it replaced
// in FOuter.
thread_local TYamlLoadWatch *CurrentLoadWatch = nullptr;
}  // namespace

// Becomes this thread's current watch until it is destroyed. Watches must be destroyed in the
// reverse order of their creation, or the destructor restores the wrong outer watch.
TYamlLoadWatch::TYamlLoadWatch(std::function<bool(int percent)> goOn) : FGoOn(std::move(goOn)), FOuter(CurrentLoadWatch) {
  CurrentLoadWatch = this;
}

TYamlLoadWatch::~TYamlLoadWatch() { CurrentLoadWatch = FOuter; }

// Static: it asks this thread's current watch rather than a particular one, and does nothing when
// no watch is set or the watch has no callback.
void TYamlLoadWatch::Ask(size_t read, size_t total) {
  TYamlLoadWatch *w = CurrentLoadWatch;
  if (!w || !w->FGoOn)
    return;
  // Example: 30000 of 120000 bytes read gives 25. An empty input reports 100 instead of dividing
  // by zero.
  const int percent = total == 0 ? 100 : int(std::min<size_t>(100, read * 100 / total));
  // A false answer aborts the load. The exception leaves Run, the loader's destructor frees the
  // parser, and the unique_ptr owning the partly built document frees it.
  if (!w->FGoOn(percent))
    throw TYamlLoadCancelled();
}

// Drives libyaml's parser over one byte buffer and builds FFirst, or with FMore one document per
// stream document. The byte view must outlive the loader, because libyaml reads it in place and
// error positions are recounted from it.
class TYamlLoader {
public:
  // more: when given, every document after the first is built into a document of its own there.
  TYamlLoader(TYamlDocument &doc, QByteArrayView bytes, std::vector<std::unique_ptr<TYamlDocument>> *more = nullptr)
      : FFirst(doc), FDocRef(&doc), FMore(more), FBytes(bytes) {
    // A failure here throws before the object is complete, so the destructor never calls
    // yaml_parser_delete on a parser that was not initialised.
    if (!yaml_parser_initialize(&FParser))
      throw EYamlError(QStringLiteral("Cannot initialise the YAML parser"));
    // The bytes of an empty file may have no address at all; libyaml asserts on a null input.
    static const unsigned char NoBytes[1] = {0};
    yaml_parser_set_input_string(
        &FParser, bytes.isEmpty() ? NoBytes : reinterpret_cast<const unsigned char *>(bytes.data()),
        bytes.isEmpty() ? 0 : size_t(bytes.size()));
  }
  ~TYamlLoader() { yaml_parser_delete(&FParser); }
  TYamlLoader(const TYamlLoader &) = delete;
  TYamlLoader &operator=(const TYamlLoader &) = delete;

  // Pulls events until the stream ends. Each event is deleted after it is handled, also when
  // Handle throws, so libyaml's event memory is freed on every path.
  void Run() {
    bool done = false;
    for (unsigned events = 1; !done; ++events) {
      // Every 4096th event the watch is told how far the parser's mark has got through the bytes,
      // which keeps the callback cost low.
      if (events % 4096 == 0)
        TYamlLoadWatch::Ask(FParser.mark.index, size_t(FBytes.size()));
      yaml_event_t event;
      // A failed parse yields no event to delete, so the error is thrown at once.
      if (!yaml_parser_parse(&FParser, &event))
        ThrowParserError();
      try {
        done = Handle(event);
      } catch (...) {
        yaml_event_delete(&event);
        throw;
      }
      yaml_event_delete(&event);
    }
    if (!FFirst.FRoot) {  // no document in the stream
      // The root is a plain empty scalar, which reads as a null. FDocumentCount stays 0, so
      // EmitUtf8 writes nothing for such a document.
      FFirst.FRoot = FFirst.NewNode(TYamlNodeKind::Scalar);
      FFirst.FRoot->FStyle = int(TYamlScalarStyle::Plain);
    }
  }

private:
  // What an anchor name maps to while its document is read. Size is added to FExpansion by each
  // alias of the anchor, and Open marks a collection an alias may not refer to yet, because that
  // would form a cycle.
  struct TAnchor {
    TYamlNode *Node;
    unsigned long long Size;  // nodes reachable from the anchored node, aliases expanded
    bool Open;                // its collection has not ended yet
  };
  // An open collection. Size counts the collection itself plus every node below it with aliases
  // expanded, and First is the index where its children begin in FPending.
  struct TFrame {
    TYamlNode *Node;
    unsigned long long Size;
    size_t First;  // its children start here in FPending
  };

  // Turns libyaml's error state into an EYamlParserError with a 1-based position. Reader errors
  // carry only a byte offset and the offending value, which is added in hex. Memory errors use the
  // current mark, and every other error uses its problem mark.
  [[noreturn]] void ThrowParserError() {
    int line = 1, column = 1;
    QString problem = FParser.problem ? QString::fromUtf8(FParser.problem) : QStringLiteral("unknown error");
    switch (FParser.error) {
    case YAML_READER_ERROR:
      MarkFromOffset(FBytes, FParser.problem_offset, line, column);
      // A problem_value of -1 means libyaml has no offending value to report.
      if (FParser.problem_value != -1)
        problem += QString::asprintf(" #x%02X", unsigned(FParser.problem_value) & 0xFFFFu);
      break;
    case YAML_MEMORY_ERROR:
      line = int(FParser.mark.line) + 1;
      column = int(FParser.mark.column) + 1;
      problem = QStringLiteral("out of memory");
      break;
    default:
      line = int(FParser.problem_mark.line) + 1;
      column = int(FParser.problem_mark.column) + 1;
      break;
    }
    // Any context libyaml gives follows the problem in parentheses.
    if (FParser.context)
      problem += QStringLiteral(" (") + QString::fromUtf8(FParser.context) + QLatin1Char(')');
    throw EYamlParserError(line, column, problem);
  }

  // Errors found by the loader itself point at the start of the offending event.
  [[noreturn]] static void Fail(const yaml_event_t &event, const QString &problem) {
    throw EYamlParserError(int(event.start_mark.line) + 1, int(event.start_mark.column) + 1, problem);
  }

  // Returns true at the end of the stream.
  bool Handle(const yaml_event_t &event) {
    switch (event.type) {
    case YAML_STREAM_END_EVENT:
      return true;
    case YAML_DOCUMENT_START_EVENT:
      // The first document's FDocumentCount counts every document in the stream, including those
      // handed to FMore.
      ++FFirst.FDocumentCount;
      // With FMore, each document after the first gets a fresh TYamlDocument, and FDocRef points
      // at it so that Build and Attach write into it.
      if (FMore && FFirst.FDocumentCount > 1) {
        FMore->push_back(std::make_unique<TYamlDocument>());
        FDocRef = FMore->back().get();
        FDocRef->FDocumentCount = 1;
      }
      // Without FMore, only the first document is built, and later ones go to Check.
      FBuilding = FFirst.FDocumentCount == 1 || FMore;
      if (FBuilding)
        FDocRef->FStartImplicit = event.data.document_start.implicit != 0;
      break;
    case YAML_DOCUMENT_END_EVENT:
      if (FBuilding)
        FDocRef->FEndImplicit = event.data.document_end.implicit != 0;
      FBuilding = false;
      // Anchors belong to one document. Clearing them here makes an alias to a name from an
      // earlier document fail as undefined.
      FAnchors.clear();
      FLaterAnchors.clear();
      FLaterDepth = 0;
      break;
    case YAML_SCALAR_EVENT:
    case YAML_SEQUENCE_START_EVENT:
    case YAML_MAPPING_START_EVENT:
    case YAML_ALIAS_EVENT:
      if (FBuilding)
        Build(event);
      else
        Check(event);
      break;
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT:
      if (FBuilding)
        EndCollection(event);
      else
        --FLaterDepth;
      break;
    default:
      break;
    }
    return false;
  }

  // Creates the node for a scalar, collection start or alias in FDocRef. The node is attached to
  // the innermost open collection, or becomes the root when none is open.
  void Build(const yaml_event_t &event) {
    if (event.type == YAML_ALIAS_EVENT) {
      const std::string_view name = ViewOf(event.data.alias.anchor);
      // The map holds the latest node for each name, because a repeated anchor overwrites the
      // entry in Build.
      const auto it = FAnchors.find(name);
      if (it == FAnchors.end())
        Fail(event, QStringLiteral("found undefined alias *") + FromUtf8(name));
      // An alias inside the collection it names would make the tree cyclic, so it is refused.
      if (it->second.Open)
        Fail(event, QStringLiteral("found recursive alias *") + FromUtf8(name));
      // Every alias adds its target's full size to one running total for the whole load. Example:
      // an anchored sequence of 10 scalars has size 11, so aliasing it 3 times adds 33.
      FExpansion = SaturatingAdd(FExpansion, it->second.Size);
      if (FExpansion > TYamlDocument::MaxAliasExpansion)
        Fail(event, QStringLiteral("aliases expand to more than %1 nodes").arg(TYamlDocument::MaxAliasExpansion));
      TYamlNode *node = FDocRef->NewNode(TYamlNodeKind::Alias);
      SetMark(node, event);
      // The alias reuses the anchor name already held in the document's store (the map key points
      // there), so no second copy is made.
      node->FAnchor = it->first;
      node->FTarget = it->second.Node;
      // Attached with its target's size, so enclosing frames count the alias as the nodes it
      // expands to.
      Attach(node, it->second.Size);
      return;
    }

    const yaml_char_t *anchor = nullptr;
    const yaml_char_t *tag = nullptr;
    TYamlNode *node = nullptr;
    if (event.type == YAML_SCALAR_EVENT) {
      node = FDocRef->NewNode(TYamlNodeKind::Scalar);
      node->FStyle = int(event.data.scalar.style);
      // The text is copied into the document's store, because the event's buffer is freed after
      // Handle returns.
      node->FText = FDocRef->Store(reinterpret_cast<const char *>(event.data.scalar.value), event.data.scalar.length);
      anchor = event.data.scalar.anchor;
      tag = event.data.scalar.tag;
    } else {
      // Depth is checked before the new collection is pushed, so at most MaxDepth collections are
      // ever open.
      if (int(FStack.size()) >= TYamlDocument::MaxDepth)
        Fail(event, QStringLiteral("collections are nested deeper than %1 levels").arg(TYamlDocument::MaxDepth));
      const bool isSequence = event.type == YAML_SEQUENCE_START_EVENT;
      node = FDocRef->NewNode(isSequence ? TYamlNodeKind::Sequence : TYamlNodeKind::Mapping);
      if (isSequence) {
        node->FStyle = int(event.data.sequence_start.style);
        anchor = event.data.sequence_start.anchor;
        tag = event.data.sequence_start.tag;
      } else {
        node->FStyle = int(event.data.mapping_start.style);
        anchor = event.data.mapping_start.anchor;
        tag = event.data.mapping_start.tag;
      }
    }
    SetMark(node, event);
    if (tag) {
      const std::string_view t = ViewOf(tag);
      node->FTag = FDocRef->Store(t.data(), t.size());
    }
    if (anchor) {
      const std::string_view a = ViewOf(anchor);
      node->FAnchor = FDocRef->Store(a.data(), a.size());
      // Registered with size 1. For a collection, EndCollection replaces the size once the
      // children are known and clears Open. A reused name replaces the earlier entry, so later
      // aliases refer to the newer node.
      FAnchors[node->FAnchor] = TAnchor{node, 1, event.type != YAML_SCALAR_EVENT};
    }
    if (event.type == YAML_SCALAR_EVENT) {
      Attach(node, 1);
    } else {
      Attach(node, 0);  // its size is added when the collection ends
      // The frame's size starts at 1 for the collection node itself.
      FStack.push_back(TFrame{node, 1, FPending.size()});
    }
  }

  void EndCollection(const yaml_event_t &event) {
    const TFrame frame = FStack.back();
    FStack.pop_back();
    // The end offset comes from the end event, replacing the value SetMark took from the start
    // event.
    frame.Node->FEndOffset = OffsetOf(event.end_mark);
    // the children were collected on one shared stack: one exact allocation per collection
    frame.Node->FItems.assign(FPending.begin() + std::ptrdiff_t(frame.First), FPending.end());
    // Cutting the copied children off leaves FPending holding exactly the parent's children
    // collected so far.
    FPending.resize(frame.First);
    if (!frame.Node->FAnchor.empty()) {
      const auto it = FAnchors.find(frame.Node->FAnchor);
      // The entry is updated only while it still names this node, because a node inside the
      // collection may have reused the anchor name meanwhile.
      if (it != FAnchors.end() && it->second.Node == frame.Node) {
        it->second.Size = frame.Size;
        it->second.Open = false;
      }
    }
    // The finished collection's total size goes to its parent, since Attach added 0 for it when it
    // started.
    if (!FStack.empty())
      FStack.back().Size = SaturatingAdd(FStack.back().Size, frame.Size);
  }

  // Children are queued on FPending in event order until their collection ends. A mapping's items
  // therefore alternate between key and value.
  void Attach(TYamlNode *node, unsigned long long size) {
    // With no collection open, the node becomes the document's root.
    if (FStack.empty()) {
      FDocRef->FRoot = node;
      return;
    }
    TFrame &parent = FStack.back();
    FPending.push_back(node);
    parent.Size = SaturatingAdd(parent.Size, size);
  }

  // Offsets above 32 bits are clamped, so every node past 4 GiB reports 0xFFFFFFFF.
  static quint32 OffsetOf(const yaml_mark_t &mark) {
    return mark.index > 0xFFFFFFFFu ? 0xFFFFFFFFu : quint32(mark.index);
  }

  // libyaml marks count from 0, while nodes keep lines and columns counted from 1.
  static void SetMark(TYamlNode *node, const yaml_event_t &event) {
    node->FLine = int(event.start_mark.line) + 1;
    node->FColumn = int(event.start_mark.column) + 1;
    node->FOffset = OffsetOf(event.start_mark);
    node->FEndOffset = OffsetOf(event.end_mark);
  }

  // Documents after the first are parsed for errors only.
  void Check(const yaml_event_t &event) {
    // Only names and depth are checked. Anchors are kept as a set of names without sizes, so alias
    // expansion is not bounded in these documents.
    const yaml_char_t *anchor = nullptr;
    switch (event.type) {
    case YAML_ALIAS_EVENT: {
      // A std::string copy is needed because the set owns its keys, unlike FAnchors, whose names
      // live in a document's store.
      const std::string name(ViewOf(event.data.alias.anchor));
      if (!FLaterAnchors.count(name))
        Fail(event, QStringLiteral("found undefined alias *") + QString::fromStdString(name));
      return;
    }
    case YAML_SCALAR_EVENT:
      anchor = event.data.scalar.anchor;
      break;
    case YAML_SEQUENCE_START_EVENT:
      anchor = event.data.sequence_start.anchor;
      ++FLaterDepth;
      break;
    case YAML_MAPPING_START_EVENT:
      anchor = event.data.mapping_start.anchor;
      ++FLaterDepth;
      break;
    default:
      break;
    }
    // Here the depth is counted before the check, so the test is > rather than Build's >=. Both
    // allow MaxDepth levels.
    if (FLaterDepth > TYamlDocument::MaxDepth)
      Fail(event, QStringLiteral("collections are nested deeper than %1 levels").arg(TYamlDocument::MaxDepth));
    if (anchor)
      FLaterAnchors.insert(std::string(ViewOf(anchor)));
  }

  TYamlDocument &FFirst;
  TYamlDocument *FDocRef;  // the document being built
  // Null when only the first document is built.
  std::vector<std::unique_ptr<TYamlDocument>> *FMore;
  // Kept for MarkFromOffset and as the progress total.
  QByteArrayView FBytes;
  yaml_parser_t FParser;
  bool FBuilding = false;
  std::vector<TFrame> FStack;
  std::vector<TYamlNode *> FPending;
  std::unordered_map<std::string_view, TAnchor> FAnchors;  // names point into the document's store
  // Summed over the whole load and never reset between documents.
  unsigned long long FExpansion = 0;
  std::unordered_set<std::string> FLaterAnchors;
  // Depth of open collections in a document that is not built.
  int FLaterDepth = 0;
};

// ---------------------------------------------------------------------------------------------
// Writer: the tree through libyaml's emitter

class TYamlWriter {
public:
  // Options go straight to libyaml's emitter. The output is always UTF-8 with LF line breaks.
  explicit TYamlWriter(const TYamlEmitOptions &options) {
    if (!yaml_emitter_initialize(&FEmitter))
      throw EYamlError(QStringLiteral("Cannot initialise the YAML emitter"));
    // Write appends each chunk the emitter produces to FOutput.
    yaml_emitter_set_output(&FEmitter, &TYamlWriter::Write, &FOutput);
    yaml_emitter_set_encoding(&FEmitter, YAML_UTF8_ENCODING);
    yaml_emitter_set_canonical(&FEmitter, options.Canonical ? 1 : 0);
    yaml_emitter_set_indent(&FEmitter, options.Indent);
    yaml_emitter_set_width(&FEmitter, options.LineWidth);
    yaml_emitter_set_unicode(&FEmitter, options.Unicode ? 1 : 0);
    FCanonical = options.Canonical;
    FUnicode = options.Unicode;
    yaml_emitter_set_break(&FEmitter, YAML_LN_BREAK);
  }
  ~TYamlWriter() { yaml_emitter_delete(&FEmitter); }
  TYamlWriter(const TYamlWriter &) = delete;
  TYamlWriter &operator=(const TYamlWriter &) = delete;

  // Prepare runs first so the replacement tokens exist before Node writes scalars. Restored runs
  // after the flush, on the complete output.
  QByteArray Run(const TYamlDocument &doc) {
    Prepare(doc);
    yaml_event_t event;
    yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
    Send(event);
    // libyaml writes a tag that starts with the prefix of "!" or "!!" as that
    // handle and the rest, and any other whole ("!<...>"), with "!", ",", "["
    // and "]" as they are; none of them loads back in a shorthand's rest, nor
    // "[" and "]" in a whole tag ("!![str" does not load). Such a tag gets a
    // handle of its own whose prefix ends at its last such character, so
    // that what stands after the handle holds none of them.
    std::vector<std::string> prefixes;
    CollectTagPrefixes(doc.FRoot, 0, prefixes);
    // Prefixes are ordered longest first, and handles are numbered in that order, so the longest
    // prefix gets "!t0!".
    std::sort(prefixes.begin(), prefixes.end(),
              [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    std::vector<std::string> handles;
    std::vector<yaml_tag_directive_t> directives;
    for (std::size_t i = 0; i < prefixes.size(); ++i)
      handles.push_back("!t" + std::to_string(i) + "!");
    // Pointers are taken only after both vectors are complete, so no reallocation can move the
    // strings they point to.
    for (std::size_t i = 0; i < prefixes.size(); ++i)
      directives.push_back({reinterpret_cast<yaml_char_t *>(handles[i].data()),
                            reinterpret_cast<yaml_char_t *>(prefixes[i].data())});
    // With tag directives the document start is written explicitly, since directives need a "---".
    // Otherwise the loaded document's own implicit flag is kept.
    if (!directives.empty()) {
      if (!yaml_document_start_event_initialize(&event, nullptr, directives.data(),
                                                directives.data() + directives.size(), 0))
        Fail();
    } else {
      yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, doc.FStartImplicit ? 1 : 0);
    }
    Send(event);
    Node(doc.FRoot, 0);
    yaml_document_end_event_initialize(&event, doc.FEndImplicit ? 1 : 0);
    Send(event);
    yaml_stream_end_event_initialize(&event);
    Send(event);
    if (!yaml_emitter_flush(&FEmitter))
      Fail();
    // Restored returns FOutput as it is when no replacement was used.
    return Restored();
  }

private:
  // Returns 1 to tell libyaml the write succeeded. Appending to a QByteArray has no failure to
  // report.
  static int Write(void *data, unsigned char *buffer, size_t size) {
    static_cast<QByteArray *>(data)->append(reinterpret_cast<const char *>(buffer), qsizetype(size));
    return 1;
  }

  // libyaml writes an empty value in a flow mapping as '' (an empty text, not the null it is),
  // and a character beyond the basic plane as a "\U" escape, which forces the double-quoted
  // style on its scalar even with Unicode on. Both are written as stand-ins that libyaml writes
  // as they are and that no text of the document holds; Restored() turns them into what they
  // stand for: nothing for the empty value, the character itself for the stand-in of a
  // character (one of the private-use area that the document does not use).
  static char32_t DecodeAt(std::string_view s, size_t i, int &length) {
    // Decodes one UTF-8 sequence from its lead byte without checking the continuation bytes. A
    // sequence cut off by the end comes back as its lead byte alone. Example: F0 9F 98 80 gives
    // length 4 and 0x1F600.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + size_t(length) > s.size()) {
      length = 1;
      return c;
    }
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < length; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    return cp;
  }
  // Gathers every text, tag and anchor reachable from the root, so the tokens can be chosen to
  // appear in none of them. Each alias target is walked once through seen.
  void Collect(const TYamlNode *node, int depth, std::vector<std::string_view> &texts,
               std::unordered_set<const TYamlNode *> &seen) {
    // The walk stops past MaxDepth, the same depth at which Node refuses to write.
    if (!node || depth > TYamlDocument::MaxDepth)
      return;
    if (node->FKind == TYamlNodeKind::Alias) {
      if (seen.insert(node->FTarget).second)
        Collect(node->FTarget, depth + 1, texts, seen);
      return;
    }
    texts.push_back(node->FText);
    texts.push_back(node->FTag);
    texts.push_back(node->FAnchor);
    for (const TYamlNode *item : node->FItems)
      Collect(item, depth + 1, texts, seen);
  }
  // Canonical output sets up neither the empty-value token nor any character replacement, so Node
  // writes those scalars the way libyaml does.
  void Prepare(const TYamlDocument &doc) {
    if (FCanonical || !doc.FRoot)
      return;
    std::vector<std::string_view> texts;
    std::unordered_set<const TYamlNode *> seen;
    Collect(doc.FRoot, 0, texts, seen);
    auto used = [&texts](std::string_view token) {
      return std::any_of(texts.begin(), texts.end(),
                         [&](std::string_view t) { return t.find(token) != std::string_view::npos; });
    };
    // Tries MsEmptyValue0, MsEmptyValue1 and so on until one appears in no collected text.
    for (unsigned n = 0; FEmptyToken.empty(); ++n) {
      const std::string token = "MsEmptyValue" + std::to_string(n);
      if (!used(token))
        FEmptyToken = token;
    }
    // Characters beyond the basic plane are replaced only when Unicode output is on.
    if (!FUnicode)
      return;
    std::unordered_set<char32_t> privateUse;
    std::vector<char32_t> wide;
    for (std::string_view t : texts) {
      for (size_t i = 0; i < t.size();) {
        int length = 1;
        // Only lead bytes from E0 up are decoded. Every other byte, continuation bytes included,
        // steps by one.
        const char32_t cp = static_cast<unsigned char>(t[i]) >= 0xE0 ? DecodeAt(t, i, length) : 0;
        // Each distinct character beyond the basic plane is recorded once, in order of first
        // appearance. Each private-use character already in the texts is noted, so no replacement
        // collides with it.
        if (length == 4 && cp >= 0x10000 && cp <= 0x10FFFF && !FWide.count(cp)) {
          FWide[cp] = std::string();
          wide.push_back(cp);
        } else if (length == 3 && cp >= 0xE000 && cp <= 0xF8FF) {
          privateUse.insert(cp);
        }
        i += size_t(length);
      }
    }
    // Replacements are taken in order from the private-use area U+E000 to U+F8FF, skipping those
    // the document uses. Example: if a text holds U+E000, the first wide character gets U+E001.
    char32_t next = 0xE000;
    for (const char32_t cp : wide) {
      while (next <= 0xF8FF && privateUse.count(next))
        ++next;
      if (next > 0xF8FF) {
        FWide.erase(cp);  // more characters than stand-ins: these keep libyaml's escapes
        continue;
      }
      // Each pair is kept both ways: FWide is used for writing, and FStandIns maps the three-byte
      // UTF-8 of the replacement back to the four-byte character.
      const std::string standIn = QString::fromUcs4(&next, 1).toStdString();
      FWide[cp] = standIn;
      FStandIns[standIn] = QString::fromUcs4(&cp, 1).toStdString();
      ++next;
    }
  }
  // A scalar's text with its wide characters replaced by their stand-ins.
  std::string WithStandIns(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      int length = 1;
      // Only lead bytes from F0 up can start a four-byte sequence. A character without a
      // replacement, such as one erased for lack of room, keeps its own bytes.
      const char32_t cp = static_cast<unsigned char>(text[i]) >= 0xF0 ? DecodeAt(text, i, length) : 0;
      const auto it = length == 4 ? FWide.find(cp) : FWide.end();
      if (it != FWide.end() && !it->second.empty())
        out += it->second;
      else
        out.append(text.substr(i, size_t(length)));
      i += size_t(length);
    }
    return out;
  }
  // A quick test for any byte F0 or above. True does not mean a replacement exists; WithStandIns
  // sorts that out.
  bool HasWide(std::string_view text) const {
    if (FWide.empty())
      return false;
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
  }
  // Rebuilds the output byte by byte. Each occurrence of the empty-value token is dropped, and
  // each known three-byte replacement becomes its four-byte character. U+E000 to U+F8FF all encode
  // with lead byte EE or EF, so only those bytes need a lookup.
  QByteArray Restored() const {
    if (!FUsedEmptyToken && FStandIns.empty())
      return FOutput;
    QByteArray out;
    out.reserve(FOutput.size());
    const std::string_view all(FOutput.constData(), size_t(FOutput.size()));
    for (size_t i = 0; i < all.size();) {
      // The token appears in no text of the document, so each match in the output is one that Node
      // wrote.
      if (FUsedEmptyToken && all.compare(i, FEmptyToken.size(), FEmptyToken) == 0) {
        i += FEmptyToken.size();
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(all[i]);
      if ((c == 0xEE || c == 0xEF) && i + 3 <= all.size()) {
        const auto it = FStandIns.find(std::string(all.substr(i, 3)));
        if (it != FStandIns.end()) {
          out.append(it->second.data(), qsizetype(it->second.size()));
          i += 3;
          continue;
        }
      }
      out.append(all[i]);
      ++i;
    }
    return out;
  }

  // The prefix a tag needs a handle for (see Run), empty when libyaml writes
  // it so that it loads. A tag that ends in such a character has no form
  // libyaml can write: it is refused rather than written so that it does
  // not load.
  static std::string TagPrefixNeeded(std::string_view tag) {
    bool bad = false;
    bool shorthand = false;
    // A tag under the local "!" prefix or the core schema prefix is a shorthand, and in its rest
    // any of "!", ",", "[" or "]" needs a handle. Example: "tag:yaml.org,2002:a!b" needs the
    // prefix "tag:yaml.org,2002:a!", leaving only "b" after the handle.
    for (const std::string_view prefix : {std::string_view("!"), std::string_view("tag:yaml.org,2002:")}) {
      if (tag.size() > prefix.size() && tag.compare(0, prefix.size(), prefix) == 0) {
        shorthand = true;
        bad = tag.find_first_of("!,[]", prefix.size()) != std::string_view::npos;
        break;
      }
    }
    // Any other tag is written whole, and there only "[" and "]" need a handle.
    if (!shorthand)
      bad = tag.find_first_of("[]") != std::string_view::npos;
    if (!bad)
      return std::string();
    const std::size_t k = tag.find_last_of("!,[]");
    // Example: "!a!" ends in such a character, so nothing would follow a handle and the tag is
    // refused.
    if (k + 1 >= tag.size())
      throw EYamlError(QStringLiteral("YAML emitter error: the tag \"%1\" cannot be written so that it loads again")
                           .arg(QString::fromUtf8(tag.data(), qsizetype(tag.size()))));
    return std::string(tag.substr(0, k + 1));
  }
  // Aliases are skipped, so a target's tag is gathered only where the target itself stands in the
  // tree.
  static void CollectTagPrefixes(const TYamlNode *node, int depth, std::vector<std::string> &out) {
    if (!node || node->FKind == TYamlNodeKind::Alias || depth > TYamlDocument::MaxDepth)
      return;
    if (!node->FTag.empty()) {
      std::string p = TagPrefixNeeded(node->FTag);
      if (!p.empty())
        out.push_back(std::move(p));
    }
    for (const TYamlNode *item : node->FItems)
      CollectTagPrefixes(item, depth + 1, out);
  }

  // Reports the emitter's own problem text, or "unknown error" when it has none.
  [[noreturn]] void Fail() {
    throw EYamlError(QStringLiteral("YAML emitter error: ") +
                     (FEmitter.problem ? QString::fromUtf8(FEmitter.problem) : QStringLiteral("unknown error")));
  }

  void Send(yaml_event_t &event) {
    // yaml_emitter_emit takes the event over, also when it fails.
    if (!yaml_emitter_emit(&FEmitter, &event))
      Fail();
  }

  void Node(const TYamlNode *node, int depth) {
    // Each collection level adds one to the depth, and an alias is written at the same depth as
    // itself.
    if (depth > TYamlDocument::MaxDepth)
      throw EYamlError(QStringLiteral("YAML emitter error: collections are nested deeper than %1 levels")
                           .arg(TYamlDocument::MaxDepth));
    yaml_event_t event;
    // An anchored node is written whole, with its anchor, at the first place that writes it (the
    // node itself or an alias of it, when keys have moved an alias ahead of its anchor); every
    // later place writes an alias. An alias whose node is no longer written, or whose anchor
    // name now names another node, writes the node itself.
    const TYamlNode *target = node->FKind == TYamlNodeKind::Alias ? node->FTarget : node;
    // FBound records the node each anchor name was last written for. A match means the target
    // already stands earlier in the output, so only an alias is written.
    if (!target->FAnchor.empty()) {
      const std::string name(target->FAnchor);
      const auto it = FBound.find(name);
      if (it != FBound.end() && it->second == target) {
        if (!yaml_alias_event_initialize(&event, reinterpret_cast<const yaml_char_t *>(name.c_str())))
          Fail();
        Send(event);
        return;
      }
    }
    // An alias whose target was not written yet, or whose name now belongs to another node, writes
    // its target in its place, anchor included, so later aliases can refer to it.
    if (node->FKind == TYamlNodeKind::Alias) {
      Node(node->FTarget, depth);
      return;
    }
    const std::string anchor(node->FAnchor);
    const std::string tag(node->FTag);
    const yaml_char_t *anchorPtr = anchor.empty() ? nullptr : reinterpret_cast<const yaml_char_t *>(anchor.c_str());
    const yaml_char_t *tagPtr = tag.empty() ? nullptr : reinterpret_cast<const yaml_char_t *>(tag.c_str());
    // A tag turns off both implicit flags so that libyaml writes the tag.
    const int implicit = tag.empty() ? 1 : 0;
    // The anchor is bound before the children are written, so an alias to this node inside its own
    // subtree writes an alias instead of recursing.
    if (!anchor.empty())
      FBound[anchor] = node;
    switch (node->FKind) {
    case TYamlNodeKind::Scalar: {
      // An empty plain scalar is a null. Inside a flow collection libyaml's emitter cannot write
      // it as nothing and would quote it (''), which reads back as an empty text: as the value of
      // a flow mapping it is written as nothing (see Restored), elsewhere as the null it is.
      const bool plain = node->FStyle == int(TYamlScalarStyle::Plain) || node->FStyle == int(TYamlScalarStyle::Any);
      // flowNull covers an untagged empty scalar with plain or unset style anywhere inside a flow
      // collection.
      const bool flowNull = FFlow > 0 && plain && node->FText.empty() && tag.empty();
      // Written as nothing only as a flow mapping value without an anchor, and only when a token
      // was prepared, which canonical output never has. Every other flow null is written as
      // "null".
      const bool asNothing = flowNull && FFlowValue && anchor.empty() && !FEmptyToken.empty();
      std::string own;
      if (asNothing) {
        own = FEmptyToken;
        FUsedEmptyToken = true;
      } else if (flowNull) {
        own = "null";
      } else if (HasWide(node->FText)) {
        own = WithStandIns(node->FText);
      }
      const bool mine = asNothing || flowNull || !own.empty();
      // An empty stored text may have a null data pointer, because Store returns an empty view, so
      // an empty literal is passed instead.
      const char *text = mine ? own.c_str() : (node->FText.data() ? node->FText.data() : "");
      const int length = mine ? int(own.size()) : int(node->FText.size());
      if (!yaml_scalar_event_initialize(&event, anchorPtr, tagPtr, reinterpret_cast<const yaml_char_t *>(text), length,
                                        implicit, implicit, yaml_scalar_style_t(node->FStyle)))
        Fail();
      Send(event);
      break;
    }
    case TYamlNodeKind::Sequence:
      if (!yaml_sequence_start_event_initialize(&event, anchorPtr, tagPtr, implicit,
                                                yaml_sequence_style_t(node->FStyle)))
        Fail();
      Send(event);
      // FFlow grows by one for a flow collection and for any collection inside one. The same
      // expression after the children takes the one off again, because FFlow > 0 still holds then.
      FFlow += node->FStyle == int(TYamlCollectionStyle::Flow) || FFlow > 0;
      for (const TYamlNode *item : node->FItems) {
        // Sequence items are never mapping values, so the flag is cleared for each item, also
        // inside a sequence that is itself a flow mapping value.
        FFlowValue = false;
        Node(item, depth + 1);
      }
      FFlow -= node->FStyle == int(TYamlCollectionStyle::Flow) || FFlow > 0;
      yaml_sequence_end_event_initialize(&event);
      Send(event);
      break;
    case TYamlNodeKind::Mapping:
      if (!yaml_mapping_start_event_initialize(&event, anchorPtr, tagPtr, implicit,
                                               yaml_mapping_style_t(node->FStyle)))
        Fail();
      Send(event);
      FFlow += node->FStyle == int(TYamlCollectionStyle::Flow) || FFlow > 0;
      for (size_t i = 0; i < node->FItems.size(); ++i) {
        // Items alternate between key and value, so odd indexes are values. Example: in {a: , b:
        // c}, item 1 is the empty value of a.
        FFlowValue = FFlow > 0 && i % 2 == 1;
        Node(node->FItems[i], depth + 1);
        // Cleared after each item so the flag does not carry over to a sibling the parent writes
        // next.
        FFlowValue = false;
      }
      FFlow -= node->FStyle == int(TYamlCollectionStyle::Flow) || FFlow > 0;
      yaml_mapping_end_event_initialize(&event);
      Send(event);
      break;
    case TYamlNodeKind::Alias:
      break;
    }
  }

  yaml_emitter_t FEmitter;
  int FFlow = 0;  // depth of flow collections around the node being written
  bool FFlowValue = false;  // the node being written is a value of a flow mapping
  bool FCanonical = false;
  bool FUnicode = false;
  std::string FEmptyToken;  // stands in for an empty value of a flow mapping
  bool FUsedEmptyToken = false;
  std::unordered_map<char32_t, std::string> FWide;      // character -> UTF-8 of its stand-in
  std::unordered_map<std::string, std::string> FStandIns;  // UTF-8 of a stand-in -> of its character
  QByteArray FOutput;
  std::unordered_map<std::string, const TYamlNode *> FBound;  // anchor name -> node it names now
};

// ---------------------------------------------------------------------------------------------
// Document

TYamlDocument::TYamlDocument() = default;

// Ends the life of each constructed node: every node in the full blocks and FNodesInLastBlock
// nodes in the last one. Node blocks then go to this thread's cache. A text block of exactly 64
// KiB is cached however it was made, and any other text block is freed.
TYamlDocument::~TYamlDocument() {
  TBlockCache &cache = BlockCache();
  for (size_t b = 0; b < FNodeBlocks.size(); ++b) {
    const size_t used = (b + 1 == FNodeBlocks.size()) ? FNodesInLastBlock : kNodesPerBlock;
    auto *nodes = reinterpret_cast<TYamlNode *>(FNodeBlocks[b]);
    for (size_t i = 0; i < used; ++i)
      nodes[i].~TYamlNode();
    cache.GiveNodeBlock(FNodeBlocks[b], sizeof(TYamlNode) * kNodesPerBlock);
  }
  for (const TTextBlock &block : FBlocks) {
    if (block.Size == kTextBlockSize)
      cache.GiveTextBlock(block.Data, block.Size);
    else
      delete[] block.Data;
  }
}

TYamlNode *TYamlDocument::NewNode(TYamlNodeKind kind) {
  // A block is added when none exists or the last one is full. Nodes never move, so pointers to
  // them stay valid as long as the document lives.
  if (FNodeBlocks.empty() || FNodesInLastBlock == kNodesPerBlock) {
    // Reserving first means push_back cannot throw once the block has been taken, so the block
    // cannot be lost.
    FNodeBlocks.reserve(FNodeBlocks.size() + 1);
    FNodeBlocks.push_back(BlockCache().TakeNodeBlock(sizeof(TYamlNode) * kNodesPerBlock));
    FNodesInLastBlock = 0;
  }
  void *place = FNodeBlocks.back() + sizeof(TYamlNode) * FNodesInLastBlock;
  // Placement new into raw block memory, which is why the destructor calls ~TYamlNode by hand.
  TYamlNode *node = new (place) TYamlNode(this, kind);
  ++FNodesInLastBlock;
  return node;
}

// Copies bytes into memory the document owns and returns a view of them, valid until the document
// is destroyed. The copy has no terminating zero. Empty input stores nothing and returns an empty
// view with a null pointer.
std::string_view TYamlDocument::Store(const char *data, size_t size) {
  if (size == 0)
    return {};
  char *target;
  // A string over 16384 bytes gets an exact block of its own rather than using up a shared block.
  // Example: a 20000-byte scalar takes a 20000-byte block.
  if (size > kTextBlockSize / 4) {
    FBlocks.reserve(FBlocks.size() + 1);
    FBlocks.push_back(TTextBlock{new char[size], size});
    target = FBlocks.back().Data;
  } else {
    // When the rest of the current block is too small, that rest is left unused and a fresh 64 KiB
    // block is started.
    if (size > FBlockLeft) {
      FBlocks.reserve(FBlocks.size() + 1);
      FBlocks.push_back(TTextBlock{BlockCache().TakeTextBlock(kTextBlockSize), kTextBlockSize});
      FBlockPos = FBlocks.back().Data;
      FBlockLeft = kTextBlockSize;
    }
    target = FBlockPos;
    FBlockPos += size;
    FBlockLeft -= size;
  }
  std::memcpy(target, data, size);
  return std::string_view(target, size);
}

std::string_view TYamlDocument::Store(const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  return Store(utf8.constData(), size_t(utf8.size()));
}

// Throws EYamlParserError on bad input. Documents after the first are only checked for errors and
// are not kept.
std::unique_ptr<TYamlDocument> TYamlDocument::LoadFromBytes(QByteArrayView bytes) {
  auto doc = std::make_unique<TYamlDocument>();
  TYamlLoader loader(*doc, bytes);
  loader.Run();
  return doc;
}

QByteArray TYamlDocument::ReadFile(const QString &fileName) {
  // Never waits on a named pipe nor reads a file above the size limit: either is a file not read.
  QFile file;
  QString why;
  if (!ReadableFile::open(file, fileName, &why))
    throw EYamlError(QStringLiteral("Cannot open file \"%1\": %2").arg(FilePaths::displayPath(fileName), why));
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EYamlError(QStringLiteral("Cannot read file \"%1\": %2").arg(FilePaths::displayPath(fileName), file.errorString()));
  // A file that is no text is refused as every other file not read, never parsed.
  if (ReadableFile::holdsNul(bytes))
    throw EYamlError(QStringLiteral("Cannot open file \"%1\": %2").arg(FilePaths::displayPath(fileName), ReadableFile::notTextReason()));
  return bytes;
}

// The first document exists before the loader, which builds it and appends the later ones to more.
// An empty stream yields one document whose root is an empty plain scalar and whose document count
// is 0.
std::vector<std::unique_ptr<TYamlDocument>> TYamlDocument::LoadStreamFromBytes(QByteArrayView bytes) {
  std::vector<std::unique_ptr<TYamlDocument>> docs;
  docs.push_back(std::make_unique<TYamlDocument>());
  std::vector<std::unique_ptr<TYamlDocument>> more;
  TYamlLoader loader(*docs.front(), bytes, &more);
  loader.Run();
  for (auto &d : more)
    docs.push_back(std::move(d));
  return docs;
}

std::vector<std::unique_ptr<TYamlDocument>> TYamlDocument::LoadStreamFromFile(const QString &fileName) {
  return LoadStreamFromBytes(ReadFile(fileName));
}

std::unique_ptr<TYamlDocument> TYamlDocument::LoadFromText(const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  return LoadFromBytes(utf8);
}

std::unique_ptr<TYamlDocument> TYamlDocument::LoadFromFile(const QString &fileName) {
  return LoadFromBytes(ReadFile(fileName));
}

// Only a node from this document can become the root. A document with no document in its stream
// counts as one from now on, so EmitUtf8 writes it.
void TYamlDocument::SetRoot(TYamlNode *root) {
  if (!root || root->FDoc != this)
    throw EYamlError(QStringLiteral("SetRoot needs a node of the same document"));
  FRoot = root;
  if (FDocumentCount == 0)
    FDocumentCount = 1;
}

TYamlNode *TYamlDocument::NewScalar(const QString &text, TYamlScalarStyle style) {
  TYamlNode *node = NewNode(TYamlNodeKind::Scalar);
  node->FText = Store(text);
  node->FStyle = int(style);
  return node;
}

TYamlNode *TYamlDocument::NewSequence(TYamlCollectionStyle style) {
  TYamlNode *node = NewNode(TYamlNodeKind::Sequence);
  node->FStyle = int(style);
  return node;
}

TYamlNode *TYamlDocument::NewMapping(TYamlCollectionStyle style) {
  TYamlNode *node = NewNode(TYamlNodeKind::Mapping);
  node->FStyle = int(style);
  return node;
}

QByteArray TYamlDocument::EmitUtf8(const TYamlEmitOptions &options) const {
  // A document that was neither loaded from a stream document nor given a root writes as empty
  // bytes.
  if (FDocumentCount == 0)
    return {};
  TYamlWriter writer(options);
  return writer.Run(*this);
}

QString TYamlDocument::Emit(const TYamlEmitOptions &options) const { return QString::fromUtf8(EmitUtf8(options)); }

// ---------------------------------------------------------------------------------------------
// Node

QString TYamlNode::Tag() const { return FromUtf8(FTag); }
QString TYamlNode::Anchor() const { return FromUtf8(FAnchor); }

// Resolves the node through Target() and returns it only if it is a scalar. The callers that
// const_cast it change the target, so editing an alias edits the node it names.
const TYamlNode *TYamlNode::RequireScalar(const char *operation) const {
  const TYamlNode *t = Target();
  if (t->FKind != TYamlNodeKind::Scalar)
    throw EYamlError(KindOperationMessage(operation, "Scalars"));
  return t;
}

const TYamlNode *TYamlNode::RequireSequence(const char *operation) const {
  const TYamlNode *t = Target();
  if (t->FKind != TYamlNodeKind::Sequence)
    throw EYamlError(KindOperationMessage(operation, "Sequences"));
  return t;
}

const TYamlNode *TYamlNode::RequireMapping(const char *operation) const {
  const TYamlNode *t = Target();
  if (t->FKind != TYamlNodeKind::Mapping)
    throw EYamlError(KindOperationMessage(operation, "Mappings"));
  return t;
}

// Refuses a null node and a node of another document, since nodes live in their own document's
// blocks and are destroyed with it.
void TYamlNode::CheckOwn(const TYamlNode *node, const char *operation) const {
  if (!node)
    throw EYamlError(QStringLiteral("%1 needs a node").arg(QLatin1String(operation)));
  if (node->FDoc != FDoc)
    throw EYamlError(QStringLiteral("%1 needs a node of the same document").arg(QLatin1String(operation)));
}

QString TYamlNode::Text() const {
  const TYamlNode *t = Target();
  // Returns an empty text both for an empty scalar and for any other kind of node; unlike the
  // Require methods it does not throw.
  return t->FKind == TYamlNodeKind::Scalar ? FromUtf8(t->FText) : QString();
}

std::string_view TYamlNode::TextUtf8() const {
  const TYamlNode *t = Target();
  return t->FKind == TYamlNodeKind::Scalar ? t->FText : std::string_view();
}

void TYamlNode::SetText(const QString &text) {
  auto *t = const_cast<TYamlNode *>(RequireScalar("SetText"));
  // The new text goes into the document's store, and the old bytes stay there until the document
  // is destroyed.
  t->FText = FDoc->Store(text);
}

TYamlScalarStyle TYamlNode::ScalarStyle() const { return TYamlScalarStyle(RequireScalar("ScalarStyle")->FStyle); }

void TYamlNode::SetScalarStyle(TYamlScalarStyle style) {
  const_cast<TYamlNode *>(RequireScalar("SetScalarStyle"))->FStyle = int(style);
}

int TYamlNode::Count() const {
  const TYamlNode *t = Target();
  // A mapping counts pairs. Its items alternate between key and value, so 6 items make 3.
  if (t->FKind == TYamlNodeKind::Sequence)
    return int(t->FItems.size());
  if (t->FKind == TYamlNodeKind::Mapping)
    return int(t->FItems.size() / 2);
  throw EYamlError(KindOperationMessage("Count", "Sequences and Mappings"));
}

TYamlCollectionStyle TYamlNode::SequenceStyle() const {
  return TYamlCollectionStyle(RequireSequence("SequenceStyle")->FStyle);
}

void TYamlNode::SetSequenceStyle(TYamlCollectionStyle style) {
  const_cast<TYamlNode *>(RequireSequence("SetSequenceStyle"))->FStyle = int(style);
}

TYamlNode *TYamlNode::Item(int index) const {
  const TYamlNode *t = RequireSequence("Item");
  if (index < 0 || size_t(index) >= t->FItems.size())
    throw EYamlError(QStringLiteral("Item index %1 out of range (count %2)").arg(index).arg(t->FItems.size()));
  return t->FItems[size_t(index)];
}

void TYamlNode::Add(TYamlNode *item) {
  auto *t = const_cast<TYamlNode *>(RequireSequence("Add"));
  CheckOwn(item, "Add");
  t->FItems.push_back(item);
}

TYamlCollectionStyle TYamlNode::MappingStyle() const {
  return TYamlCollectionStyle(RequireMapping("MappingStyle")->FStyle);
}

void TYamlNode::SetMappingStyle(TYamlCollectionStyle style) {
  const_cast<TYamlNode *>(RequireMapping("SetMappingStyle"))->FStyle = int(style);
}

TYamlNode *TYamlNode::Key(int index) const {
  const TYamlNode *t = RequireMapping("Key");
  if (index < 0 || size_t(index) >= t->FItems.size() / 2)
    throw EYamlError(QStringLiteral("Key index %1 out of range (count %2)").arg(index).arg(t->FItems.size() / 2));
  return t->FItems[size_t(index) * 2];
}

TYamlNode *TYamlNode::ValueAt(int index) const {
  const TYamlNode *t = RequireMapping("ValueAt");
  if (index < 0 || size_t(index) >= t->FItems.size() / 2)
    throw EYamlError(QStringLiteral("ValueAt index %1 out of range (count %2)").arg(index).arg(t->FItems.size() / 2));
  return t->FItems[size_t(index) * 2 + 1];
}

int TYamlNode::IndexOfKey(std::string_view key) const {
  // this is the mapping itself (aliases already followed)
  for (size_t i = 0; i + 1 < FItems.size(); i += 2) {
    const TYamlNode *k = FItems[i]->Target();
    if (k->FKind == TYamlNodeKind::Scalar && k->FText == key)
      return int(i / 2);
  }
  return -1;
}

TYamlNode *TYamlNode::Value(const char *keyUtf8) const {
  const TYamlNode *t = RequireMapping("Value");
  // A null key is looked up as the empty text and matches a key whose stored text is empty.
  const int i = t->IndexOfKey(keyUtf8 ? std::string_view(keyUtf8) : std::string_view());
  return i < 0 ? nullptr : t->FItems[size_t(i) * 2 + 1];
}

TYamlNode *TYamlNode::Value(const QString &key) const {
  const TYamlNode *t = RequireMapping("Value");
  const QByteArray k = key.toUtf8();
  const int i = t->IndexOfKey(std::string_view(k.constData(), size_t(k.size())));
  return i < 0 ? nullptr : t->FItems[size_t(i) * 2 + 1];
}

bool TYamlNode::Contains(const char *keyUtf8) const {
  const TYamlNode *t = RequireMapping("Contains");
  return t->IndexOfKey(keyUtf8 ? std::string_view(keyUtf8) : std::string_view()) >= 0;
}

bool TYamlNode::Contains(const QString &key) const {
  const TYamlNode *t = RequireMapping("Contains");
  const QByteArray k = key.toUtf8();
  return t->IndexOfKey(std::string_view(k.constData(), size_t(k.size()))) >= 0;
}

bool TYamlNode::Remove(const QString &key) {
  auto *t = const_cast<TYamlNode *>(RequireMapping("Remove"));
  const QByteArray k = key.toUtf8();
  const int i = t->IndexOfKey(std::string_view(k.constData(), size_t(k.size())));
  if (i < 0)
    return false;
  // Removes only the first pair with that key.
  t->FItems.erase(t->FItems.begin() + 2 * i, t->FItems.begin() + 2 * i + 2);
  return true;
}

void TYamlNode::AddOrSetValue(const QString &key, TYamlNode *value) {
  auto *t = const_cast<TYamlNode *>(RequireMapping("AddOrSetValue"));
  // The value is checked before anything changes, so a null or foreign value leaves the mapping as
  // it was.
  CheckOwn(value, "AddOrSetValue");
  const QByteArray k = key.toUtf8();
  const int i = t->IndexOfKey(std::string_view(k.constData(), size_t(k.size())));
  if (i >= 0) {
    t->FItems[size_t(i) * 2 + 1] = value;
    return;
  }
  // A missing key becomes a new plain scalar, appended with its value at the end of the mapping.
  TYamlNode *keyNode = FDoc->NewNode(TYamlNodeKind::Scalar);
  keyNode->FStyle = int(TYamlScalarStyle::Plain);
  keyNode->FText = FDoc->Store(k.constData(), size_t(k.size()));
  t->FItems.push_back(keyNode);
  t->FItems.push_back(value);
}

TYamlNode *TYamlNode::AddOrSetValue(const QString &key, const QString &text, TYamlScalarStyle style) {
  // The scalar is created first. If this is not a mapping, AddOrSetValue throws and the new scalar
  // stays unused in the document's store.
  TYamlNode *value = FDoc->NewScalar(text, style);
  AddOrSetValue(key, value);
  return value;
}
