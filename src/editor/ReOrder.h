// The key re-orderer's work, without widgets: the chosen top-level keys of every match are moved
// into the chosen order in the loaded document, which is then written once more as a whole.
//
// Nothing but the order of keys changes: every value is the node it was (a `label` or `replace`
// scalar that is not literal or a null is written double-quoted, the same text; anchors and
// aliases stay, an alias moved ahead of its anchor taking the anchor over); root sections before and
// after `matches` stay where they were. Block matches get the listed keys right after their first
// key that is not listed, followed by their other keys in their old order; single-line (flow)
// matches get them at their end. A match with none of the listed keys is left as it is. A file of
// several documents keeps every one of them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TYamlDocument;
class TYamlNode;

namespace ReOrder {

// One entry of the key list: its text and its number, which selects the keys it moves.
struct TKeyEntry {
  QString Text;
  int Number = 0;
};
// "label", "replace", "search_terms", "word/left_word/right_word", "propagate_case",
// "uppercase_style", "force_mode", numbered 1 to 7.
QList<TKeyEntry> DefaultKeyList();
// The keys that entry number moves, in their order.
QStringList KeysOf(int number);

enum class TOutcome { Done, NoMatchesSection, NotAMapping };
struct TResult {
  TOutcome Outcome = TOutcome::Done;
  QString Text;        // the new tab's text (Done)
  int Line = 0;        // NotAMapping: where the item starts, counted from 1
  int Column = 0;
};

// Moves the keys of the entries numbered in order (top first) in every match of doc and returns
// the whole text with its header; fileName is named in the header. doc is changed.
TResult ReOrderDocument(TYamlDocument &doc, const QList<int> &order, const QString &fileName);
// The same over every document of a file, in their order: one header, then each document
// (those without `matches` as they are). NoMatchesSection when none has `matches`; NotAMapping
// names the first item that is not a mapping, and then no document is changed.
TResult ReOrderDocuments(const std::vector<TYamlDocument *> &docs, const QList<int> &order, const QString &fileName);

// A null as a file writes it: a plain scalar without a tag that is empty, "~" or "null".
bool IsNull(const TYamlNode *v);

// Block sequences that the emitter writes at the column of their key are indented two columns
// deeper, with every line of their items; an empty line goes before every item of the root's
// `matches`, except after a block scalar that keeps its trailing lines ("|+"), whose text it
// would join. Lines of block scalars move with their item, so their text is kept. emitted is the
// emitter's UTF-8; the result starts with head.
QByteArray IndentSequences(const QByteArray &emitted, const QByteArray &head = QByteArray());

}  // namespace ReOrder
