// Matchsmith's YAML node layer over libyaml.
//
// libyaml's parser events are read into a tree of our own: scalars (text, style, tag), sequences
// and mappings (keys in document order, each key a node), aliases that point at their anchored
// node. The tree can be changed (remove a key, add or set a key at the end, add items) and written
// back through libyaml's emitter.
//
// Ownership: every node belongs to one TYamlDocument and lives as long as the document; node
// pointers handed out stay valid until the document is destroyed, also after a node has been
// removed from its mapping. Nodes of one document cannot be put into another.
//
// Reading follows aliases: Text(), Count(), Item(), Value() and the other read operations of an
// alias act on the node the alias points at. Kind() tells the stored kind (Alias included); the
// Is...() tests look through aliases.
//
// Aliases are never copied: an alias node points at its anchored node, and writing keeps anchors
// and aliases. A merge key ("<<: *base") is an ordinary key whose value is an alias; Value() does
// not look into merged mappings. A load refuses an alias of an anchor that is not defined before
// it, an alias inside the node it names (recursive), and a text whose aliases together would
// expand to more than MaxAliasExpansion nodes ("billion laughs").
//
// Streams: a text may hold several documents. The whole stream is parsed (an error in any document
// fails the load), the first document is built into the tree, and DocumentCount() tells how many
// documents the stream holds; LoadStream... builds every document. An empty stream gives a root that is an empty plain scalar.
//
// Memory: nodes and texts live in blocks of the document; blocks of destroyed documents are kept
// (up to 16 MB per thread) for the next load, since a folder scan loads file after file.
//
// Errors: a load failure raises EYamlParserError, whose message is "(%d:%d) %s" with the line and
// the column counted from 1 (as the editor's caret position) and libyaml's problem text. Using an
// operation on a node of the wrong kind raises EYamlError whose message names the operation (for
// example "SequenceStyle can only be used for YAML Sequences").
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

class TYamlDocument;

// Base of the layer's errors: misuse of a node, a file that cannot be read, emitter failures.
class EYamlError : public std::runtime_error {
public:
  explicit EYamlError(const QString &message);
  QString Message() const { return FMessage; }

private:
  QString FMessage;
};

// A text that is not valid YAML (or whose aliases cannot be resolved safely).
class EYamlParserError : public EYamlError {
public:
  EYamlParserError(int line, int column, const QString &problem);
  int Line() const { return FLine; }       // counted from 1
  int Column() const { return FColumn; }   // counted from 1
  QString Problem() const { return FProblem; }

private:
  int FLine;
  int FColumn;
  QString FProblem;
};

// A load that was told to stop (see TYamlLoadWatch). Not a std::exception on purpose: the
// handlers that take a file's errors for the file's own do not take it.
struct TYamlLoadCancelled {};

// While one lives, every load on its thread asks it every few thousand parser events whether to
// go on, with the share of the text read so far (0 to 100); a load it says no to ends by
// throwing TYamlLoadCancelled. Work that reads large files on a thread of its own shows its
// progress through it and ends soon after a Cancel.
class TYamlLoadWatch {
public:
  explicit TYamlLoadWatch(std::function<bool(int percent)> goOn);
  ~TYamlLoadWatch();
  TYamlLoadWatch(const TYamlLoadWatch &) = delete;
  TYamlLoadWatch &operator=(const TYamlLoadWatch &) = delete;
  // Asked by the loader: throws TYamlLoadCancelled when the watch of this thread says no.
  static void Ask(size_t read, size_t total);

private:
  std::function<bool(int percent)> FGoOn;
  TYamlLoadWatch *FOuter;
};

enum class TYamlNodeKind { Scalar, Sequence, Mapping, Alias };

// Values as libyaml numbers them (plain 1, single-quoted 2, double-quoted 3, literal 4, folded 5).
enum class TYamlScalarStyle : int { Any = 0, Plain = 1, SingleQuoted = 2, DoubleQuoted = 3, Literal = 4, Folded = 5 };

// Sequence and mapping styles as libyaml numbers them (block 1, flow 2).
enum class TYamlCollectionStyle : int { Any = 0, Block = 1, Flow = 2 };

struct TYamlEmitOptions {
  int Indent = 2;        // libyaml takes 2 to 9; other values (0 included) fall back to 2
  int LineWidth = 80;    // -1: unlimited; 0 (or any width up to twice the indent): libyaml's 80
  bool Unicode = false;  // false: characters outside printable ASCII are written as escapes;
                         // true: every printable character is written as itself
  bool Canonical = false;
};

class TYamlNode {
public:
  TYamlNode(const TYamlNode &) = delete;
  TYamlNode &operator=(const TYamlNode &) = delete;

  TYamlDocument *Document() const { return FDoc; }
  TYamlNodeKind Kind() const { return FKind; }  // the stored kind; Alias for an alias
  bool IsAlias() const { return FKind == TYamlNodeKind::Alias; }
  bool IsScalar() const { return Target()->FKind == TYamlNodeKind::Scalar; }
  bool IsSequence() const { return Target()->FKind == TYamlNodeKind::Sequence; }
  bool IsMapping() const { return Target()->FKind == TYamlNodeKind::Mapping; }
  // The node an alias points at; any other node is its own target.
  TYamlNode *Target() const { return FKind == TYamlNodeKind::Alias ? FTarget : const_cast<TYamlNode *>(this); }

  // Start mark of the node in the loaded text, counted from 1 (0 for nodes made by the program).
  int Line() const { return FLine; }
  int Column() const { return FColumn; }
  // Where the node stands in the loaded text, in characters (code points) from the start of the
  // text, a byte-order mark not counted, a CR LF pair two: the start of its properties or its
  // own first character, and the end: after its scalar's last character (a block scalar's
  // trailing empty lines included), after the closing bracket of a flow collection, and for a
  // block collection where the next token begins (blank lines and comments after its last value
  // lie before it). 0 for nodes made by the program.
  quint32 Offset() const { return FOffset; }
  quint32 EndOffset() const { return FEndOffset; }
  QString Tag() const;     // as resolved by libyaml ("tag:yaml.org,2002:str" for "!!str"); empty: none
  QString Anchor() const;  // an anchored node's anchor; an alias's anchor name

  // Scalars. Text() of a sequence or a mapping is empty.
  QString Text() const;
  std::string_view TextUtf8() const;
  void SetText(const QString &text);
  TYamlScalarStyle ScalarStyle() const;
  void SetScalarStyle(TYamlScalarStyle style);

  // Sequences and mappings: number of items (a mapping's number of keys).
  int Count() const;

  // Sequences.
  TYamlCollectionStyle SequenceStyle() const;
  void SetSequenceStyle(TYamlCollectionStyle style);
  TYamlNode *Item(int index) const;
  void Add(TYamlNode *item);

  // Mappings: keys stay in the order of the text; a new key goes to the end.
  TYamlCollectionStyle MappingStyle() const;
  void SetMappingStyle(TYamlCollectionStyle style);
  TYamlNode *Key(int index) const;
  TYamlNode *ValueAt(int index) const;
  // The value of the first key whose text is key; nullptr when the mapping has no such key.
  TYamlNode *Value(const QString &key) const;
  TYamlNode *Value(const char *keyUtf8) const;
  bool Contains(const QString &key) const;
  bool Contains(const char *keyUtf8) const;
  bool Remove(const QString &key);  // false when the key was not there
  // Sets the value of an existing key in its place, or adds the key (a plain scalar) at the end.
  void AddOrSetValue(const QString &key, TYamlNode *value);
  TYamlNode *AddOrSetValue(const QString &key, const QString &text, TYamlScalarStyle style = TYamlScalarStyle::Plain);

private:
  friend class TYamlDocument;
  friend class TYamlLoader;
  friend class TYamlWriter;
  TYamlNode(TYamlDocument *doc, TYamlNodeKind kind) : FDoc(doc), FKind(kind) {}

  const TYamlNode *RequireScalar(const char *operation) const;
  const TYamlNode *RequireSequence(const char *operation) const;
  const TYamlNode *RequireMapping(const char *operation) const;
  int IndexOfKey(std::string_view key) const;
  void CheckOwn(const TYamlNode *node, const char *operation) const;

  TYamlDocument *FDoc;
  TYamlNodeKind FKind;
  int FStyle = 0;  // scalar or collection style, as libyaml numbers it
  int FLine = 0;
  int FColumn = 0;
  quint32 FOffset = 0;
  quint32 FEndOffset = 0;
  std::string_view FText;    // scalar text, UTF-8
  std::string_view FTag;
  std::string_view FAnchor;
  TYamlNode *FTarget = nullptr;       // alias: the anchored node
  std::vector<TYamlNode *> FItems;    // sequence: items; mapping: key, value, key, value ...
};

class TYamlDocument {
public:
  TYamlDocument();
  ~TYamlDocument();
  TYamlDocument(const TYamlDocument &) = delete;
  TYamlDocument &operator=(const TYamlDocument &) = delete;

  // Loads a file (UTF-8 with or without signature, UTF-16 with a signature; any line breaks).
  // Raises EYamlParserError for a text that is not YAML and EYamlError when the file cannot be read.
  static std::unique_ptr<TYamlDocument> LoadFromFile(const QString &fileName);
  static std::unique_ptr<TYamlDocument> LoadFromText(const QString &text);
  static std::unique_ptr<TYamlDocument> LoadFromBytes(QByteArrayView bytes);
  // Every document of the stream, each built into a document of its own (in their order; at
  // least one). Errors as the loads above.
  static std::vector<std::unique_ptr<TYamlDocument>> LoadStreamFromFile(const QString &fileName);
  static std::vector<std::unique_ptr<TYamlDocument>> LoadStreamFromBytes(QByteArrayView bytes);
  // The bytes of a file as the loads above read them: never waiting on a named pipe, nor
  // reading a file above the size limit. Raises EYamlError, naming the file, when it is not read.
  static QByteArray ReadFile(const QString &fileName);

  // The root of the first document; a document made with the constructor has none (nullptr)
  // until SetRoot.
  TYamlNode *Root() const { return FRoot; }
  void SetRoot(TYamlNode *root);
  int DocumentCount() const { return FDocumentCount; }

  TYamlNode *NewScalar(const QString &text, TYamlScalarStyle style = TYamlScalarStyle::Plain);
  TYamlNode *NewSequence(TYamlCollectionStyle style = TYamlCollectionStyle::Block);
  TYamlNode *NewMapping(TYamlCollectionStyle style = TYamlCollectionStyle::Block);

  // Writes the document through libyaml's emitter (UTF-8, line feeds). An anchored node is
  // written with its anchor at the first place that writes it, the node itself or an alias of it
  // (an alias that now stands before its anchor takes the node over), and as an alias at every
  // later place; an alias whose node is no longer in the document is written as that node. An
  // empty value of a flow mapping is written as nothing ("{x: }").
  QByteArray EmitUtf8(const TYamlEmitOptions &options = {}) const;
  QString Emit(const TYamlEmitOptions &options = {}) const;

  // Limits that keep hostile texts from exhausting the program.
  static constexpr int MaxDepth = 1000;                        // nesting of collections
  static constexpr unsigned long long MaxAliasExpansion = 1000000;  // nodes reachable through aliases

private:
  friend class TYamlNode;
  friend class TYamlLoader;
  friend class TYamlWriter;
  TYamlNode *NewNode(TYamlNodeKind kind);
  std::string_view Store(const char *data, size_t size);
  std::string_view Store(const QString &text);

  struct TTextBlock {
    char *Data;
    size_t Size;
  };
  std::vector<unsigned char *> FNodeBlocks;  // nodes are built in place here
  size_t FNodesInLastBlock = 0;
  std::vector<TTextBlock> FBlocks;           // scalar texts, tags and anchors
  char *FBlockPos = nullptr;
  size_t FBlockLeft = 0;
  TYamlNode *FRoot = nullptr;
  int FDocumentCount = 0;
  bool FStartImplicit = true;
  bool FEndImplicit = true;
};
