// The Yaml button's transformations.
#include "YamlTools.h"

#include "TextCodec.h"

#include "IniFile.h"
#include "ReOrder.h"
#include "YamlNode.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>

namespace YamlTools {

namespace {

const QString kSection = QStringLiteral("Yaml");

struct TCategory {
  QString Marker;
  int Place;
};

// The entry markers in the order of their categories: single-line, basic, multi-trigger, regex.
std::array<TCategory, 4> Categories(const TSortSettings &s) {
  return {TCategory{QStringLiteral("- {trigger: "), s.Single}, TCategory{QStringLiteral("- trigger: "), s.Basic},
          TCategory{QStringLiteral("- triggers: "), s.Multi}, TCategory{QStringLiteral("- regex: "), s.Regex}};
}

int LeadingBlanks(const QString &line) {
  int i = 0;
  while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
    ++i;
  return i;
}

QString WithoutQuotes(QString text) {
  text.remove(QLatin1Char('"'));
  text.remove(QLatin1Char('\''));
  return text;
}

QStringList NotesOfCopy() {
  return {QStringLiteral("# After review of this copy update original file"),
          QStringLiteral("# PLEASE NOTE THE FOLLOWING:"),
          QStringLiteral("# Layout of multi-line scalars may have changed"),
          QStringLiteral("# Comments preceded by # have been excluded")};
}

// An item of a root-level block sequence as the emitter writes it: a dash in column 1.
bool IsRootItem(const QString &line) {
  return line == QLatin1String("-") || line.startsWith(QLatin1String("- ")) ||
         (line.startsWith(QLatin1String("-")) && line.size() > 1 && line.at(1) == QLatin1Char('\t'));
}

// A root-level line that is not a sequence item (a root key, a document marker).
bool IsRootLine(const QString &line) {
  return !line.isEmpty() && line.at(0) != QLatin1Char(' ') && line.at(0) != QLatin1Char('\t') && !IsRootItem(line);
}

// The length of the key `matches` with its colon where it starts text at `at`, written plain or
// in quotes, blanks allowed before the colon; 0 where it does not.
qsizetype MatchesKeyAt(QStringView text, qsizetype at) {
  qsizetype i = at;
  QChar quote;
  if (i < text.size() && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
    quote = text.at(i);
    ++i;
  }
  if (!text.mid(i).startsWith(QLatin1String("matches")))
    return 0;
  i += 7;
  if (!quote.isNull()) {
    if (i >= text.size() || text.at(i) != quote)
      return 0;
    ++i;
  }
  while (i < text.size() && text.at(i) == QLatin1Char(' '))
    ++i;
  return i < text.size() && text.at(i) == QLatin1Char(':') ? i + 1 - at : 0;
}

bool IsMatchesKeyLine(const QString &line) {
  return MatchesKeyAt(line, 0) > 0 && IsRootLine(line);
}

// The header of the block scalar ("|" or ">", any indicators) whose content the last lines are:
// its line, or -1 when the lines end in something else. A header line holds, in this order: its
// indentation and item dashes, a key, the node's properties (an anchor and a tag, in either
// order), the indicator with its indentation and chomping indicators (in either order), and a
// comment. Captured by name: lead (indentation and dashes), key, props, ind (the indicator),
// digit and digit2 (the indentation indicator before or after chomp), chomp, rest.
qsizetype LastBlockScalar(const QStringList &lines, QRegularExpressionMatch *header = nullptr) {
  static const QRegularExpression pattern(QStringLiteral(
      "^(?<lead>\\s*(?:-\\s+)*)(?<key>(?:[^#\\s][^#]*?:\\s+)?)(?<props>(?:(?:&\\S+|!\\S*)\\s+){0,2})(?<ind>[|>])"
      "(?<digit>[1-9]?)(?<chomp>[+-]?)(?<digit2>[1-9]?)(?<rest>\\s+#.*|\\s*)$"));
  for (qsizetype j = lines.size() - 1; j >= 0; --j) {
    const QRegularExpressionMatch m = pattern.match(lines.at(j));
    if (!m.hasMatch())
      continue;
    const int column = LeadingBlanks(lines.at(j));
    bool content = j + 1 < lines.size();
    for (qsizetype k = j + 1; content && k < lines.size(); ++k)
      content = lines.at(k).trimmed().isEmpty() || LeadingBlanks(lines.at(k)) > column;
    if (!content)
      return -1;
    if (header)
      *header = m;
    return j;
  }
  return -1;
}

// A line of nothing but spaces (none at all included).
bool OnlySpaces(const QString &line) {
  for (const QChar c : line)
    if (c != QLatin1Char(' '))
      return false;
  return true;
}

bool SameNodes(const TYamlNode *a, const TYamlNode *b) {
  if (!a || !b)
    return a == b;
  if (a->IsScalar() || b->IsScalar())
    return a->IsScalar() && b->IsScalar() && a->TextUtf8() == b->TextUtf8();
  if (a->IsSequence() != b->IsSequence() || a->Count() != b->Count())
    return false;
  for (int i = 0; i < a->Count(); ++i) {
    if (a->IsMapping() && !SameNodes(a->Key(i), b->Key(i)))
      return false;
    if (!SameNodes(a->IsMapping() ? a->ValueAt(i) : a->Item(i), b->IsMapping() ? b->ValueAt(i) : b->Item(i)))
      return false;
  }
  return true;
}

// True when text reads back as the document.
bool ReadsAs(const QByteArray &text, const TYamlDocument &doc) {
  try {
    const auto back = TYamlDocument::LoadFromBytes(text);
    return SameNodes(back->Root(), doc.Root());
  } catch (const EYamlError &) {
    return false;
  }
}


// A node as one line of YAML, without anchors, aliases written in full: flow collections, and
// scalars with a line break double-quoted. Empty when the node holds what the copy would not keep
// (a tag, a key that is not a plain scalar or that stands twice).
TYamlNode *FlowCopy(TYamlDocument &to, const TYamlNode *n, int depth) {
  n = n->Target();
  if (!n->Tag().isEmpty() || depth > TYamlDocument::MaxDepth)
    return nullptr;
  if (n->IsScalar()) {
    TYamlScalarStyle style = n->ScalarStyle();
    if (style == TYamlScalarStyle::Literal || style == TYamlScalarStyle::Folded || n->TextUtf8().find('\n') != std::string_view::npos)
      style = TYamlScalarStyle::DoubleQuoted;
    return to.NewScalar(n->Text(), style);
  }
  if (n->IsSequence()) {
    TYamlNode *copy = to.NewSequence(TYamlCollectionStyle::Flow);
    for (int i = 0; i < n->Count(); ++i) {
      TYamlNode *item = FlowCopy(to, n->Item(i), depth + 1);
      if (!item)
        return nullptr;
      copy->Add(item);
    }
    return copy;
  }
  TYamlNode *copy = to.NewMapping(TYamlCollectionStyle::Flow);
  for (int i = 0; i < n->Count(); ++i) {
    const TYamlNode *key = n->Key(i)->Target();
    if (!key->IsScalar() || key->ScalarStyle() != TYamlScalarStyle::Plain || !key->Tag().isEmpty() ||
        copy->Contains(key->Text()))
      return nullptr;
    TYamlNode *value = FlowCopy(to, n->ValueAt(i), depth + 1);
    if (!value)
      return nullptr;
    copy->AddOrSetValue(key->Text(), value);
  }
  return copy;
}

QString InFull(const TYamlNode *n) {
  TYamlDocument doc;
  TYamlNode *copy = FlowCopy(doc, n, 0);
  if (!copy)
    return QString();
  doc.SetRoot(copy);
  TYamlEmitOptions options;
  options.LineWidth = -1;
  options.Unicode = true;
  QString text = doc.Emit(options);
  if (text.startsWith(QLatin1String("--- ")))
    text.remove(0, 4);
  if (text.endsWith(QLatin1String("\n...\n")))
    text.chop(4);
  while (text.endsWith(QLatin1Char('\n')))
    text.chop(1);
  return text.contains(QLatin1Char('\n')) ? QString() : text;
}

void CollectReferences(const TYamlNode *n, QList<const TYamlNode *> &anchors, QList<const TYamlNode *> &aliases) {
  if (n->IsAlias()) {
    aliases << n;
    return;
  }
  if (!n->Anchor().isEmpty())
    anchors << n;
  if (n->IsScalar())
    return;
  for (int i = 0; i < n->Count(); ++i) {
    if (n->IsMapping()) {
      CollectReferences(n->Key(i), anchors, aliases);
      CollectReferences(n->ValueAt(i), anchors, aliases);
    } else {
      CollectReferences(n->Item(i), anchors, aliases);
    }
  }
}

// Places in a text: the characters that libyaml counts (code points, a byte-order mark left
// out) as UTF-16 units of the text, and units as the lines that SplitLines cuts.
class TTextPlaces {
public:
  explicit TTextPlaces(const QString &text) : FSize(text.size()) {
    FBom = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    FLineStarts.push_back(0);
    qsizetype point = 0;
    for (qsizetype i = FBom; i < text.size(); ++i, ++point) {
      const QChar c = text.at(i);
      if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        FPairs.push_back(point);
        ++i;
      } else if (c == QLatin1Char('\n')) {
        FLineStarts.push_back(i + 1);
      } else if (c == QLatin1Char('\r')) {
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
          ++i, ++point;
        FLineStarts.push_back(i + 1);
      }
    }
  }
  // The unit where the character numbered point (as a node's offsets count) starts.
  qsizetype Unit(quint32 point) const {
    const auto pairs = std::lower_bound(FPairs.cbegin(), FPairs.cend(), qsizetype(point)) - FPairs.cbegin();
    return qMin(FSize, qsizetype(point) + FBom + pairs);
  }
  // The line (counted from 0) that holds unit; a unit at the text's end after a final line
  // break is on the line after the last.
  qsizetype LineOf(qsizetype unit) const {
    return (std::upper_bound(FLineStarts.cbegin(), FLineStarts.cend(), unit) - FLineStarts.cbegin()) - 1;
  }
  qsizetype LineStart(qsizetype line) const { return FLineStarts.at(line); }

private:
  qsizetype FSize;
  qsizetype FBom = 0;
  std::vector<qsizetype> FPairs;       // the characters written as surrogate pairs
  std::vector<qsizetype> FLineStarts;  // the unit each line starts at
};

// An alias of a sorted text to be written as its anchored value in full: the text from unit At
// (Length units, "*" and the name) of entry Entry becomes Text.
struct TAliasEdit {
  qsizetype Entry;
  qsizetype At;
  qsizetype Length;
  QString Text;
};

// The aliases under root that no longer follow their anchor once the entries of text are in
// their new order (place tells each entry's new place; entryOf the entry that holds a unit of
// the text, or -1 outside the entries), and that no other anchor of that name stands between:
// each to be written as its value in full. Aliases whose value cannot be written on one line
// stay as they are.
QList<TAliasEdit> AliasesInFull(const TYamlNode *root, const QString &text, const TTextPlaces &places,
                                const std::function<qsizetype(qsizetype unit)> &entryOf, const QList<qsizetype> &place) {
  QList<TAliasEdit> edits;
  if (!root || !text.contains(QLatin1Char('*')) || !text.contains(QLatin1Char('&')))
    return edits;
  QList<const TYamlNode *> anchors, aliases;
  CollectReferences(root, anchors, aliases);
  for (const TYamlNode *alias : aliases) {
    const qsizetype unit = places.Unit(alias->Offset());
    const qsizetype at = entryOf(unit);
    const qsizetype anchorAt = entryOf(places.Unit(alias->Target()->Offset()));
    if (at < 0 || anchorAt < 0 || at == anchorAt)
      continue;
    bool resolves = place.at(anchorAt) < place.at(at);
    const QString name = alias->Anchor();
    for (const TYamlNode *a : anchors) {
      if (!resolves)
        break;
      const qsizetype e = entryOf(places.Unit(a->Offset()));
      if (a != alias->Target() && a->Anchor() == name && e >= 0 && place.at(e) > place.at(anchorAt) &&
          place.at(e) < place.at(at))
        resolves = false;
    }
    if (resolves)
      continue;
    const QString written = QLatin1Char('*') + name;
    if (!QStringView(text).mid(unit).startsWith(written))
      continue;
    const QString full = InFull(alias->Target());
    if (!full.isEmpty())
      edits.append({at, unit, written.size(), full});
  }
  return edits;
}

// The root `matches` of a text as the YAML reader finds it: in the first document whose root
// mapping has the key, spelt in any quoting.
struct TFoundMatches {
  enum TKind {
    NotParsed,  // the text is no YAML
    NoSection,  // no document has a root `matches`
    NoItems,    // it holds no list of items
    Found,
  } Kind = NotParsed;
  std::vector<std::unique_ptr<TYamlDocument>> Stream;
  const TYamlNode *Root = nullptr;
  const TYamlNode *Key = nullptr;
  const TYamlNode *Matches = nullptr;  // a sequence with at least one item
};

TFoundMatches FindMatches(const QString &text) {
  TFoundMatches f;
  try {
    f.Stream = TYamlDocument::LoadStreamFromBytes(text.toUtf8());
  } catch (const EYamlError &) {
    return f;
  }
  f.Kind = TFoundMatches::NoSection;
  for (const auto &doc : f.Stream) {
    const TYamlNode *root = doc->Root();
    if (!root || root->IsAlias() || !root->IsMapping())
      continue;
    for (int i = 0; i < root->Count(); ++i) {
      const TYamlNode *key = root->Key(i);
      if (key->IsAlias() || !key->IsScalar() || key->TextUtf8() != "matches")
        continue;
      f.Root = root;
      f.Key = key;
      const TYamlNode *value = root->ValueAt(i);
      f.Kind = TFoundMatches::NoItems;
      if (!value->IsAlias() && value->IsSequence() && value->Count() > 0) {
        f.Matches = value;
        f.Kind = TFoundMatches::Found;
      }
      return f;
    }
  }
  return f;
}

}  // namespace

QStringList SplitLines(const QString &text) {
  return SplitTextLines(text);
}

bool HasMatchesLine(const QString &text) {
  for (qsizetype at = text.indexOf(QLatin1String("matches")); at >= 0;
       at = text.indexOf(QLatin1String("matches"), at + 1)) {
    const qsizetype from = at > 0 && (text.at(at - 1) == QLatin1Char('"') || text.at(at - 1) == QLatin1Char('\'')) ? at - 1 : at;
    if (MatchesKeyAt(text, from) > 0)
      return true;
  }
  return false;
}

bool FileHasMatchesLine(const QString &fileName, QString *readError) {
  if (readError)
    readError->clear();
  QByteArray bytes;
  try {
    bytes = TYamlDocument::ReadFile(fileName);
  } catch (const EYamlError &e) {
    if (readError)
      *readError = QString::fromUtf8(e.what());
    return true;
  }
  return HasMatchesLine(QString::fromUtf8(bytes));
}

bool EndsInKeptBlock(const QStringList &lines) {
  QRegularExpressionMatch m;
  return LastBlockScalar(lines, &m) >= 0 && m.captured(u"chomp") == QLatin1String("+");
}

TBlockEnd EndBlockScalar(QStringList &lines, bool lastBreak) {
  QRegularExpressionMatch m;
  const qsizetype j = LastBlockScalar(lines, &m);
  if (j < 0)
    return TBlockEnd::None;
  // The indentation of the value's text, as libyaml finds it: the indentation indicator counts
  // from the indentation of the collection that holds the block (the column of its key, or of
  // the dash of an item that is the block itself; -1 at the root); without one, the deepest of
  // the empty lines before the first line of text and that line's own.
  const QString lead = m.captured(u"lead");
  const QString digit = m.captured(u"digit") + m.captured(u"digit2");
  int parent = -2;  // unknown
  if (!m.captured(u"key").isEmpty())
    parent = int(lead.size());
  else if (lead.contains(QLatin1Char('-')))
    parent = int(lead.lastIndexOf(QLatin1Char('-')));
  else if (lead.isEmpty())
    parent = -1;
  int indent = 0;
  if (!digit.isEmpty()) {
    if (parent == -2)
      return TBlockEnd::None;  // a header on a line of its own: what it counts from is elsewhere
    indent = qMax(parent, 0) + digit.toInt();
  } else {
    int deepest = 0;
    for (qsizetype k = j + 1; k < lines.size(); ++k) {
      deepest = qMax(deepest, LeadingBlanks(lines.at(k)));
      if (!OnlySpaces(lines.at(k)))
        break;
    }
    indent = qMax(qMax(deepest, parent + 1), 1);
  }
  // The value's last line of text: a line that holds more than spaces, or more spaces than the
  // indentation (the rest are its text). Lines after it add only their line breaks, and only to
  // a block that keeps them.
  qsizetype last = j;
  for (qsizetype k = lines.size() - 1; k > j; --k)
    if (!OnlySpaces(lines.at(k)) || lines.at(k).size() > indent) {
      last = k;
      break;
    }
  const bool textBreak = last + 1 < lines.size() || lastBreak;
  const QString chomp = m.captured(u"chomp");
  if (last > j && !textBreak && chomp != QLatin1String("-")) {
    // The value has no final line break: the strip indicator keeps it so with more text after.
    lines[j] = lead + m.captured(u"key") + m.captured(u"props") + m.captured(u"ind") + m.captured(u"digit") +
               QLatin1Char('-') + m.captured(u"digit2") + m.captured(u"rest");
    return TBlockEnd::Open;
  }
  if (chomp == QLatin1String("+")) {
    // The line breaks after the text are the value's: every line followed by one stays.
    if (!lastBreak && lines.size() - 1 > last)
      lines.removeLast();
    return TBlockEnd::Kept;
  }
  lines.resize(last + 1);
  return TBlockEnd::Open;
}

QString JoinLines(const QStringList &lines) {
  QString text;
  for (const QString &line : lines)
    text += line + QLatin1Char('\n');
  return text;
}

TSortSettings TSortSettings::FromIni(const QString &iniPath) {
  TSortSettings s;
  if (iniPath.isEmpty())
    return s;
  IniFile ini(iniPath);
  s.ByType = ini.readBool(kSection, QStringLiteral("SortTypes"), false);
  s.Single = ini.readInteger(kSection, QStringLiteral("SortSingle"), 0);
  s.Basic = ini.readInteger(kSection, QStringLiteral("SortBasic"), 1);
  s.Multi = ini.readInteger(kSection, QStringLiteral("SortMulti"), 2);
  s.Regex = ini.readInteger(kSection, QStringLiteral("SortRegex"), 3);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Sort

namespace {

const QStringList &SortHeader() {
  static const QStringList header{QStringLiteral("# Matches section sorted from file:"),
                                  QString(),  // the file line
                                  QStringLiteral("# After review update matches section in original file"),
                                  QStringLiteral("# PLEASE NOTE THE FOLLOWING:"),
                                  QStringLiteral("# Comments with # above a trigger sort with preceding trigger"),
                                  QStringLiteral("# Imports and global_vars sections may follow matches section"),
                                  QStringLiteral("---")};
  return header;
}

bool AllBlanks(QStringView text) {
  for (const QChar c : text)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
      return false;
  return true;
}

// A line that holds no content: blanks, a comment, a directive or a document start alone.
bool IsPreamble(const QString &line) {
  const QString t = line.trimmed();
  return t.isEmpty() || t.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('%')) ||
         (line.startsWith(QLatin1String("---")) && (t.size() == 3 || t.at(3) == QLatin1Char(' ')) &&
          (t.size() == 3 || t.mid(3).trimmed().startsWith(QLatin1Char('#'))));
}

// A trigger as the sort reads it: a scalar's text, a list as "[a, b]".
QString TriggerText(const TYamlNode *v) {
  if (!v || v->IsMapping())
    return QString();
  if (v->IsScalar())
    return v->Text();
  QStringList parts;
  for (int i = 0; i < v->Count(); ++i)
    parts << TriggerText(v->Item(i));
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// What a match sorts by: its category (an index of Categories: single-line for a flow mapping,
// basic, multi-trigger for `triggers`, regex for `regex`), and its trigger (`trigger`, else
// `triggers`, else `regex`) without quote marks.
struct TMatchOrder {
  int Category = 1;
  QString Trigger;
};
TMatchOrder OrderOf(const TYamlNode *item) {
  const TYamlNode *m = item->Target();
  TMatchOrder o;
  if (!m->IsMapping())
    return o;
  const bool flow = m->MappingStyle() == TYamlCollectionStyle::Flow;
  o.Category = flow ? 0 : 1;
  if (const TYamlNode *t = m->Value("trigger"))
    o.Trigger = TriggerText(t);
  else if (const TYamlNode *ts = m->Value("triggers"))
    o.Category = 2, o.Trigger = TriggerText(ts);
  else if (const TYamlNode *r = m->Value("regex"))
    o.Category = 3, o.Trigger = TriggerText(r);
  o.Trigger = WithoutQuotes(o.Trigger);
  return o;
}

// The matches section of a text cut into entries, each of its lines as they stand.
struct TEntry {
  int Place;          // "_emt" mark: by category its place, else its category
  QStringList Lines;  // the first without its indentation
  qsizetype First;    // the line of the text it starts on
  int Blanks;         // the indentation taken off that line
  int Marker = 0;     // read by text rules: the marker it starts with (an index of the active ones)
  QString Trigger;    // read by the YAML reader: what it sorts by
};
struct TSection {
  bool Read = false;    // cut where the YAML reader found the items (else by the text rules)
  QStringList Before;   // root sections kept before the matches
  QString KeyLine;      // the line of the matches key
  QStringList Leading;  // between the key and the first entry
  QList<TEntry> Entries;
  QStringList Trailing;  // the root sections after the matches section
  int Column = -1;       // of the first entry
};

// Root sections before the matches (anchors, global_vars) stay in front of them, so that
// aliases into them still resolve; the comments and the document start above the first of them
// give way to the copy's own header.
QStringList SectionsBefore(const QStringList &lines, qsizetype keyLine) {
  QStringList before;
  for (qsizetype i = 0; i < keyLine; ++i) {
    const QString &line = lines.at(i);
    if (before.isEmpty() && (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) ||
                             line.startsWith(QLatin1String("---")) || line.startsWith(QLatin1Char('%'))))
      continue;
    before.append(line);
  }
  while (!before.isEmpty() && before.last().trimmed().isEmpty())
    before.removeLast();
  return before;
}

// The place of each category for the sort (-1: none, its matches stay with the entry before).
std::array<int, 4> PlacesOf(const TSortSettings &settings) {
  std::array<int, 4> places{};
  const auto categories = Categories(settings);
  for (int c = 0; c < 4; ++c) {
    const int place = settings.ByType ? categories[c].Place : c;
    places[c] = place < 0 || place > 3 ? -1 : place;
  }
  return places;
}

// Cuts the block list of matches that the reader found into entries: each runs from the line of
// its dash to the line of the next dash, the last to where the reader says the list ends, so
// that a line is the list's end only where the YAML ends it. False where the text does not have
// the shape the cut relies on (the text rules then take over).
bool CutReadEntries(const TFoundMatches &found, const QString &text, const TTextPlaces &places,
                    const QStringList &lines, const std::array<int, 4> &placeOf, TSection &s) {
  const TYamlNode *matches = found.Matches;
  const qsizetype keyUnit = places.Unit(found.Key->Offset());
  const qsizetype keyLine = places.LineOf(keyUnit);
  const qsizetype startUnit = places.Unit(matches->Offset());
  const qsizetype startLine = places.LineOf(startUnit);
  if (keyLine >= lines.size() || startLine >= lines.size() || startLine <= keyLine ||
      !AllBlanks(QStringView(lines.at(keyLine)).left(keyUnit - places.LineStart(keyLine))))
    return false;
  const int column = int(startUnit - places.LineStart(startLine));
  auto isDashLine = [&](const QString &line) {
    return line.size() > column && line.at(column) == QLatin1Char('-') && AllBlanks(QStringView(line).left(column)) &&
           (line.size() == column + 1 || line.at(column + 1) == QLatin1Char(' ') || line.at(column + 1) == QLatin1Char('\t'));
  };
  s.Read = true;
  s.Column = column;
  s.Before = SectionsBefore(lines, keyLine);
  // the key as it is written: its quoting, properties and comment stay
  s.KeyLine = lines.at(keyLine);
  qsizetype previous = keyLine;
  QList<qsizetype> dashes;
  QList<TMatchOrder> orders;
  for (int k = 0; k < matches->Count(); ++k) {
    const TYamlNode *item = matches->Item(k);
    const qsizetype unit = places.Unit(item->Offset());
    const qsizetype line = places.LineOf(unit);
    if (line >= lines.size())
      return false;
    const QString &at = lines.at(line);
    const qsizetype c = unit - places.LineStart(line);
    qsizetype dash = -1;
    if (c > column && isDashLine(at) && AllBlanks(QStringView(at).mid(column + 1, c - column - 1))) {
      dash = line;
    } else if (AllBlanks(QStringView(at).left(c))) {
      // The item starts on a line below its dash: only blank lines and comments stand between.
      qsizetype l = line - 1;
      while (l > previous && (lines.at(l).trimmed().isEmpty() || lines.at(l).trimmed().startsWith(QLatin1Char('#'))))
        --l;
      const QString rest = l > previous ? lines.at(l).mid(column + 1).trimmed() : QString();
      if (l > previous && isDashLine(lines.at(l)) && (rest.isEmpty() || rest.startsWith(QLatin1Char('#'))))
        dash = l;
    }
    if (dash <= previous)
      return false;
    dashes << dash;
    orders << OrderOf(item);
    previous = dash;
  }
  const qsizetype endUnit = places.Unit(matches->EndOffset());
  qsizetype end = places.LineOf(endUnit);
  if (QStringView(text).mid(endUnit).trimmed().isEmpty())
    end = lines.size();  // the list ends the text: its last lines are the last entry's
  else if (end >= lines.size() || !AllBlanks(QStringView(lines.at(end)).left(endUnit - places.LineStart(end))))
    return false;
  if (end <= previous)
    return false;
  s.Leading = lines.mid(keyLine + 1, dashes.first() - keyLine - 1);
  for (qsizetype k = 0; k < dashes.size(); ++k) {
    const qsizetype to = k + 1 < dashes.size() ? dashes.at(k + 1) : qMin(end, lines.size());
    const int place = placeOf[orders.at(k).Category];
    QStringList entryLines = lines.mid(dashes.at(k), to - dashes.at(k));
    // A match of a category without a place stays with the entry before it.
    if (place < 0) {
      if (s.Entries.isEmpty())
        s.Leading << entryLines;
      else
        s.Entries.last().Lines << entryLines;
      continue;
    }
    entryLines.first().remove(0, column);
    TEntry e{place, entryLines, dashes.at(k), column, 0, orders.at(k).Trigger};
    s.Entries.append(std::move(e));
  }
  s.Trailing = lines.mid(end);
  return true;
}

// Cuts the matches section into entries by text rules, for a text that does not read as YAML:
// an entry starts where a marker begins a line in the column of the first entry (the items of
// one block sequence share a column, so a marker inside a value or deeper in a block scalar is
// text of its entry), and a root key after the matches ends them.
bool CutByMarkers(const QStringList &lines, const QList<QString> &markers, TSection &s,
                  const std::function<bool(qsizetype)> &stopped) {
  qsizetype keyLine = -1;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (IsMatchesKeyLine(lines.at(i))) {
      keyLine = i;
      break;
    }
  if (keyLine < 0)
    return false;
  s.Before = SectionsBefore(lines, keyLine);
  s.KeyLine = QStringLiteral("matches:");
  auto markerAt = [&](const QString &line, int blanks) -> int {
    const QStringView rest = QStringView(line).mid(blanks);
    for (int m = 0; m < markers.size(); ++m)
      if (!markers.at(m).isEmpty() && rest.startsWith(markers.at(m)))
        return m;
    return -1;
  };
  for (qsizetype i = keyLine + 1; i < lines.size(); ++i) {
    if ((i & 0xFFF) == 0 && stopped(i))
      return true;
    const QString &line = lines.at(i);
    const int blanks = LeadingBlanks(line);
    // What follows a root key is kept after the sorted entries, as sorting it with the entry
    // above would put it between other entries.
    if (blanks == 0 && !line.isEmpty() && !line.startsWith(QLatin1Char('#')) && markerAt(line, 0) < 0 &&
        !IsRootItem(line)) {
      s.Trailing = lines.mid(i);
      break;
    }
    const int m = (s.Column < 0 || blanks == s.Column) ? markerAt(line, blanks) : -1;
    if (m >= 0) {
      if (s.Column < 0)
        s.Column = blanks;
      TEntry e{0, {line.mid(blanks)}, i, blanks, m, QString()};
      s.Entries.append(std::move(e));
    } else if (s.Entries.isEmpty()) {
      s.Leading.append(line);
    } else {
      s.Entries.last().Lines.append(line);
    }
  }
  return true;
}

// Sorts a list of matches written in flow style ("matches: [...]", a root "{matches: [...]}"):
// the items' texts change places, the commas, line breaks and comments between them stay, and so
// does every other part of the text.
TSortResult SortFlowMatches(const TFoundMatches &found, const QString &text, const TTextPlaces &places,
                            const QStringList &lines, const std::array<int, 4> &placeOf, bool byType,
                            const QString &fileLabel) {
  TSortResult result;
  const TYamlNode *matches = found.Matches;
  struct TUnit {
    qsizetype From, To;  // its items' text in the text
    int Place;
    QString Trigger;
    QString Key;
  };
  QList<TUnit> units;
  qsizetype lastEnd = places.Unit(matches->Offset());
  for (int k = 0; k < matches->Count(); ++k) {
    const TYamlNode *item = matches->Item(k);
    const qsizetype from = places.Unit(item->Offset());
    qsizetype to = places.Unit(item->EndOffset());
    // A pair without braces ("[trigger: a, ...]") ends where the next token begins, comments
    // included: its text ends with its value's.
    if (!item->IsAlias() && item->IsMapping() && item->Count() == 1 && from < text.size() &&
        text.at(from) != QLatin1Char('{'))
      to = qMax(places.Unit(item->Key(0)->EndOffset()), places.Unit(item->ValueAt(0)->EndOffset()));
    while (to > from && text.at(to - 1).isSpace())
      --to;
    if (from < lastEnd || to <= from)
      return result;  // no shape to cut: nothing is sorted
    lastEnd = to;
    const TMatchOrder o = OrderOf(item);
    const int place = placeOf[o.Category];
    // A match of a category without a place stays with the item before it; before the first
    // item with a place, where it stands.
    if (place < 0) {
      if (!units.isEmpty())
        units.last().To = to;
      continue;
    }
    units.append({from, to, place, o.Trigger, QString()});
  }
  if (units.isEmpty()) {
    result.Outcome = TSortOutcome::NoEntries;
    return result;
  }
  // Aliases that would come before their anchor are written in full.
  QList<qsizetype> order(units.size());
  auto entryOf = [&units](qsizetype unit) -> qsizetype {
    const auto it = std::upper_bound(units.cbegin(), units.cend(), unit,
                                     [](qsizetype at, const TUnit &u) { return at < u.From; });
    if (it == units.cbegin())
      return -1;
    const qsizetype u = (it - units.cbegin()) - 1;
    return unit < units.at(u).To ? u : -1;
  };
  QList<QString> texts;
  for (const TUnit &u : units)
    texts << text.mid(u.From, u.To - u.From);
  for (qsizetype u = 0; u < units.size(); ++u)
    units[u].Key = (byType ? QString(QChar(u'0' + units.at(u).Place)) : QString()) + units.at(u).Trigger +
                   QLatin1Char('\n') + WithoutQuotes(texts.at(u));
  QList<qsizetype> sorted(units.size());
  for (qsizetype u = 0; u < units.size(); ++u)
    sorted[u] = u;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&units](qsizetype a, qsizetype b) { return units.at(a).Key < units.at(b).Key; });
  for (qsizetype p = 0; p < sorted.size(); ++p)
    order[sorted.at(p)] = p;
  QList<TAliasEdit> edits = AliasesInFull(found.Root, text, places, entryOf, order);
  std::sort(edits.begin(), edits.end(), [](const TAliasEdit &a, const TAliasEdit &b) { return a.At > b.At; });
  for (const TAliasEdit &e : edits)
    texts[e.Entry].replace(e.At - units.at(e.Entry).From, e.Length, e.Text);

  // The copy: the header, then the text from its first content on, the items in their new order.
  qsizetype first = 0;
  while (first < lines.size() && IsPreamble(lines.at(first)))
    ++first;
  const qsizetype start = first < lines.size() ? places.LineStart(first) : text.size();
  QStringList head = SortHeader();
  head[1] = QStringLiteral("# ") + fileLabel;
  if (QStringView(text).mid(start).startsWith(QLatin1String("---")))
    head.removeLast();
  QString out = JoinLines(head);
  out += QStringView(text).mid(start, units.first().From - start);
  for (qsizetype u = 0; u < units.size(); ++u) {
    out += texts.at(sorted.at(u));
    const qsizetype gapEnd = u + 1 < units.size() ? units.at(u + 1).From : text.size();
    out += QStringView(text).mid(units.at(u).To, gapEnd - units.at(u).To);
  }
  if (!out.endsWith(QLatin1Char('\n')) && !out.endsWith(QLatin1Char('\r')))
    out += QLatin1Char('\n');
  result.Text = std::move(out);
  result.Outcome = TSortOutcome::Sorted;
  return result;
}

}  // namespace

TSortResult SortMatches(const QString &text, const TSortSettings &settings, const QString &fileLabel,
                        const TSortProgress &progress) {
  TSortResult result;
  // How far the sort has come; true once the caller wants it stopped.
  int lastPercent = -1;
  auto stopped = [&](qint64 done, qint64 total, int from, int to) {
    if (!progress)
      return false;
    const int percent = from + int(total > 0 ? (to - from) * done / total : 0);
    if (percent == lastPercent)
      return false;
    lastPercent = percent;
    if (progress(percent))
      return false;
    result = TSortResult{TSortOutcome::Cancelled, QString()};
    return true;
  };
  if (stopped(0, 1, 0, 0))
    return result;
  const QStringList lines = SplitLines(text);
  if (stopped(1, 1, 0, 5))
    return result;
  const std::array<int, 4> placeOf = PlacesOf(settings);

  // The matches are the items of the root `matches` as the YAML reader finds them, whatever
  // their keys' order or quoting; a text that does not read as YAML is cut by text rules.
  const TFoundMatches found = FindMatches(text);
  if (stopped(1, 1, 5, 20))
    return result;
  switch (found.Kind) {
  case TFoundMatches::NoSection:
    return result;
  case TFoundMatches::NoItems:
    result.Outcome = TSortOutcome::NoEntries;
    return result;
  default:
    break;
  }
  std::unique_ptr<TTextPlaces> places;
  TSection s;
  if (found.Kind == TFoundMatches::Found) {
    places = std::make_unique<TTextPlaces>(text);
    if (found.Matches->SequenceStyle() == TYamlCollectionStyle::Flow) {
      result = SortFlowMatches(found, text, *places, lines, placeOf, settings.ByType, fileLabel);
      if (result.Outcome == TSortOutcome::Sorted || result.Outcome == TSortOutcome::NoEntries)
        return result;
      // a shape the cut does not know: not sorted
      result.Outcome = TSortOutcome::NoEntries;
      return result;
    }
    if (!CutReadEntries(found, text, *places, lines, placeOf, s))
      s = TSection();
  }
  // The markers that split entries off by text rules; by category only those with a place.
  const auto categories = Categories(settings);
  QList<QString> markers;
  for (int c = 0; c < 4; ++c)
    markers << (placeOf[c] < 0 ? QString() : categories[c].Marker);
  if (!s.Read) {
    if (!CutByMarkers(lines, markers, s, [&](qsizetype i) { return stopped(i, lines.size(), 20, 40); }))
      return result;
    if (result.Outcome == TSortOutcome::Cancelled)
      return result;
  }
  if (stopped(1, 1, 40, 40))
    return result;

  // Text between the matches line and the first entry, its lines as they are.
  QStringList &leading = s.Leading;
  while (!leading.isEmpty() && leading.first().trimmed().isEmpty())
    leading.removeFirst();
  while (!leading.isEmpty() && leading.last().trimmed().isEmpty())
    leading.removeLast();
  QList<TEntry> &entries = s.Entries;
  QStringList &trailing = s.Trailing;
  // The text's last lines go elsewhere and get a line break after them; when they end in a block
  // scalar, its value stays as it is (see EndBlockScalar). Else blank lines at the end go.
  const bool lastBreak = text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
  if (!trailing.isEmpty()) {
    if (EndBlockScalar(trailing, lastBreak) == TBlockEnd::None)
      while (!trailing.isEmpty() && trailing.last().trimmed().isEmpty())
        trailing.removeLast();
  } else if (!entries.isEmpty()) {
    // with the indentation of its first line, which the value's indentation may count from
    TEntry &last = entries.last();
    last.Lines.first().prepend(QString(last.Blanks, QLatin1Char(' ')));
    EndBlockScalar(last.Lines, lastBreak);
    last.Lines.first().remove(0, last.Blanks);
  }
  // Without an entry nothing would be sorted: the sort does not say it was.
  if (entries.isEmpty()) {
    result.Outcome = TSortOutcome::NoEntries;
    return result;
  }

  // Empty lines at the end of an entry go; a line of blanks stays, as it may be text of a block
  // scalar, and so do the empty lines of a block scalar that keeps them ("|+"): they are its text.
  auto bodyOf = [](const QStringList &entryLines, bool kept) {
    qsizetype count = entryLines.size();
    while (!kept && count > 1 && entryLines.at(count - 1).isEmpty())
      --count;
    QString body;
    for (qsizetype k = 0; k < count; ++k) {
      if (k > 0)
        body += QLatin1Char('\n');
      body += entryLines.at(k);
    }
    return body;
  };
  struct TPiece {
    QString Key;
    QString Text;  // from the marker on
    qsizetype Entry;
    bool Kept;     // ends in a block scalar that keeps its trailing lines
  };
  QList<TPiece> pieces;
  pieces.reserve(entries.size());
  for (const TEntry &e : entries) {
    if ((pieces.size() & 0xFFF) == 0 && stopped(pieces.size(), entries.size(), 40, 60))
      return result;
    const bool kept = EndsInKeptBlock(e.Lines);
    const QString body = bodyOf(e.Lines, kept);
    QString key;
    if (s.Read) {
      // by its trigger, then by its text
      key = (settings.ByType ? QString(QChar(u'0' + e.Place)) : QString()) + e.Trigger + QLatin1Char('\n') +
            WithoutQuotes(body);
    } else if (settings.ByType) {
      key = WithoutQuotes(QStringLiteral("_emt0") + QString::number(placeOf[e.Marker]) + body + QLatin1Char('\n'));
    } else {
      key = WithoutQuotes(body.mid(markers.at(e.Marker).size()) + QLatin1Char('\n'));
      for (int p = 0; p < 4; ++p)
        key.remove(QStringLiteral("_emt0") + QString::number(p));
    }
    pieces.append({key, body, pieces.size(), kept});
  }
  if (stopped(1, 1, 60, 60))
    return result;
  std::stable_sort(pieces.begin(), pieces.end(), [](const TPiece &a, const TPiece &b) { return a.Key < b.Key; });
  if (stopped(1, 1, 60, 75))
    return result;
  // An alias that now stands before its anchor takes the value in full.
  if (s.Read) {
    QList<qsizetype> order(entries.size());
    for (qsizetype p = 0; p < pieces.size(); ++p)
      order[pieces.at(p).Entry] = p;
    auto entryOf = [&](qsizetype unit) -> qsizetype {
      const qsizetype line = places->LineOf(unit);
      const auto it = std::upper_bound(entries.cbegin(), entries.cend(), line,
                                       [](qsizetype l, const TEntry &e) { return l < e.First; });
      if (it == entries.cbegin())
        return -1;
      const qsizetype e = (it - entries.cbegin()) - 1;
      return line < entries.at(e).First + entries.at(e).Lines.size() ? e : -1;
    };
    QList<TAliasEdit> edits = AliasesInFull(found.Root, text, *places, entryOf, order);
    // From the end of the text, so that the columns of the others stay right.
    std::sort(edits.begin(), edits.end(), [](const TAliasEdit &a, const TAliasEdit &b) { return a.At > b.At; });
    QList<qsizetype> changed;
    for (const TAliasEdit &edit : edits) {
      TEntry &e = entries[edit.Entry];
      const qsizetype line = places->LineOf(edit.At);
      const qsizetype inEntry = line - e.First;
      const qsizetype column = edit.At - places->LineStart(line) - (inEntry == 0 ? e.Blanks : 0);
      e.Lines[inEntry].replace(column, edit.Length, edit.Text);
      if (!changed.contains(edit.Entry))
        changed << edit.Entry;
    }
    for (const qsizetype c : changed)
      for (TPiece &p : pieces)
        if (p.Entry == c)
          p.Text = bodyOf(entries.at(c).Lines, p.Kept);
  }

  QStringList out = SortHeader();
  out[1] = QStringLiteral("# ") + fileLabel;
  if (!s.Before.isEmpty())
    out << s.Before << QString();
  out << s.KeyLine << QString();
  // Text between the matches line and the first entry stays in front.
  if (!leading.isEmpty()) {
    out << leading;
    out << QString();
  }
  // Each entry in the column of the first one and an empty line after it (none after a block
  // scalar that keeps its trailing lines: it would join its text). Its lines hold no line break
  // and its last line is not empty: the text goes in as it is.
  const QString indent(qMax(s.Column, 0), QLatin1Char(' '));
  QString sorted = JoinLines(out);
  qsizetype size = sorted.size();
  for (const TPiece &p : pieces)
    size += indent.size() + p.Text.size() + 2;
  sorted.reserve(size + 1);
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if ((i & 0xFFF) == 0 && stopped(i, pieces.size(), 75, 95))
      return result;
    sorted += indent;
    sorted += pieces.at(i).Text;
    sorted += pieces.at(i).Kept ? QLatin1String("\n") : QLatin1String("\n\n");
  }
  sorted += JoinLines(trailing);
  result.Text = std::move(sorted);
  if (stopped(1, 1, 95, 100))
    return result;
  result.Outcome = TSortOutcome::Sorted;
  return result;
}


// ---------------------------------------------------------------------------------------------
// Word triggers and case propagation

namespace {

// A scalar value is written literal when it was literal, else double-quoted, with the same text;
// a null stays a null and an alias stays an alias.
void RestyleScalar(TYamlNode *match, const char *key) {
  TYamlNode *value = match->Value(key);
  if (!value || value->IsAlias() || !value->IsScalar() || ReOrder::IsNull(value))
    return;
  if (value->ScalarStyle() != TYamlScalarStyle::Literal)
    value->SetScalarStyle(TYamlScalarStyle::DoubleQuoted);
}

}  // namespace

namespace {

// Moves `replace`, `label` and `search_terms` of a match to its end, in this order, each with
// its value as it is. A mapping with a key that is not a scalar, or with a key twice, keeps its
// order: which of two keys would move is not for the tool to guess.
void MoveTextKeysToEnd(TYamlNode *match) {
  std::vector<std::string_view> keys;
  for (int i = 0; i < match->Count(); ++i) {
    const TYamlNode *k = match->Key(i);
    if (!k->IsScalar() || std::find(keys.begin(), keys.end(), k->TextUtf8()) != keys.end())
      return;
    keys.push_back(k->TextUtf8());
  }
  for (const char *keyText : {"replace", "label", "search_terms"}) {
    const QString key = QString::fromLatin1(keyText);
    TYamlNode *value = match->Value(key);
    if (!value)
      continue;
    match->Remove(key);
    match->AddOrSetValue(key, value);
  }
}

// The emitter's lines with each item of the root's `matches` ("-   key: ..." at column 0, its
// content at column 4) given its dash at column 2 ("  - key: ...", the content where it was),
// and an empty line before each; none after a block scalar that keeps its trailing lines ("|+"):
// the line would join its text.
QStringList WithMatchItemsAtColumn2(const QStringList &emitted) {
  QStringList out;
  bool inMatches = false;
  qsizetype itemStart = -1;  // the line of out where the last match began
  for (const QString &line : emitted) {
    if (IsRootLine(line)) {
      inMatches = IsMatchesKeyLine(line);
      itemStart = -1;
      out << line;
      continue;
    }
    if (!inMatches || !IsRootItem(line)) {
      out << line;
      continue;
    }
    if (itemStart < 0 || !EndsInKeptBlock(out.mid(itemStart)))
      out << QString();
    itemStart = out.size();
    qsizetype content = 1;
    while (content < line.size() && content < 4 && line.at(content) == QLatin1Char(' '))
      ++content;
    out << (content >= line.size() ? QStringLiteral("  -") : QStringLiteral("  - ") + line.mid(content));
  }
  return out;
}

// The lines of one document after the word or case tool.
QStringList AddKeyToDocument(TYamlDocument &doc, const QString &name) {
  TYamlNode *root = doc.Root();
  if (root && root->IsMapping()) {
    TYamlNode *matches = root->Value("matches");
    if (matches && matches->IsSequence()) {
      for (int i = 0; i < matches->Count(); ++i) {
        TYamlNode *match = matches->Item(i)->Target();
        if (!match->IsMapping())
          continue;
        // search_terms must be a list (SequenceStyle raises for any other value).
        if (const TYamlNode *terms = match->Value("search_terms"))
          (void)terms->SequenceStyle();
        if (!match->Contains("regex") && !match->Contains(name))
          match->AddOrSetValue(name, QStringLiteral("true"));
        MoveTextKeysToEnd(match);
        RestyleScalar(match, "replace");
        RestyleScalar(match, "label");
      }
    }
  }
  TYamlEmitOptions options;
  options.Indent = 4;
  options.LineWidth = 0;
  // Characters outside ASCII are written as themselves: escapes undone afterwards by text
  // replacement would also hit backslashes of the user's own text.
  options.Unicode = true;
  // Should the layout pass ever misread a text, the emitter's own layout is written instead.
  const QByteArray emitted = doc.EmitUtf8(options);
  const QStringList emittedLines = SplitLines(QString::fromUtf8(emitted));
  const QStringList laidOut = WithMatchItemsAtColumn2(emittedLines);
  return ReadsAs(JoinLines(laidOut).toUtf8(), doc) ? laidOut : emittedLines;
}

// The lines of one document written again by the indent or flatten tool.
QStringList IndentOneDocument(TYamlDocument &doc, bool standard) {
  TYamlNode *root = doc.Root();
  if (root && root->IsMapping()) {
    TYamlNode *matches = root->Value("matches");
    // A one-line list of matches would stay on its line; write it as a block.
    if (matches && matches->IsSequence() && matches->Count() > 0)
      matches->Target()->SetSequenceStyle(TYamlCollectionStyle::Block);
  }
  TYamlEmitOptions options;
  options.Indent = 0;
  options.LineWidth = -1;
  options.Unicode = true;
  const QStringList emitted = SplitLines(doc.Emit(options));

  QStringList body;
  bool inSequence = false;  // the lines of a root-level block sequence
  bool inMatches = false;
  qsizetype itemStart = -1;  // the line of body where the last match began
  for (const QString &line : emitted) {
    if (IsRootLine(line)) {
      inSequence = false;
      inMatches = IsMatchesKeyLine(line);
      itemStart = -1;
      if (inMatches && line.mid(8).trimmed() == QLatin1String("[]"))
        body << QStringLiteral("matches:");
      else
        body << line;
      continue;
    }
    if (IsRootItem(line)) {
      inSequence = true;
      // An empty line between two matches, unless the one above ends in a block scalar that
      // keeps its trailing lines: the line would join its text.
      if (inMatches && (itemStart < 0 || !EndsInKeptBlock(body.mid(itemStart))))
        body << QString();
      itemStart = body.size();
    }
    body << ((standard && inSequence && !line.isEmpty()) ? QStringLiteral("  ") + line : line);
  }
  return body;
}

// The documents' lines one after the other; a document after the first starts with its marker.
QStringList JoinDocuments(const QList<QStringList> &documents) {
  QStringList out;
  for (qsizetype d = 0; d < documents.size(); ++d) {
    const QStringList &lines = documents.at(d);
    if (d > 0 && (lines.isEmpty() || !lines.first().startsWith(QLatin1String("---"))) &&
        (out.isEmpty() || out.last() != QLatin1String("...")))
      out << QStringLiteral("---");
    out << lines;
  }
  return out;
}

}  // namespace

QString AddKeyToAllMatches(const std::vector<TYamlDocument *> &docs, TMatchKey key, const QString &fileName) {
  const QString name = key == TMatchKey::Word ? QStringLiteral("word") : QStringLiteral("propagate_case");
  QList<QStringList> documents;
  for (TYamlDocument *doc : docs)
    documents << AddKeyToDocument(*doc, name);
  QStringList out{key == TMatchKey::Word ? QStringLiteral("# Word triggers applied to all matches in file:")
                                         : QStringLiteral("# Case propagation applied to all matches in file:"),
                  QStringLiteral("# ") + fileName};
  out << NotesOfCopy() << JoinDocuments(documents);
  return JoinLines(out);
}

QString AddKeyToAllMatches(TYamlDocument &doc, TMatchKey key, const QString &fileName) {
  return AddKeyToAllMatches(std::vector<TYamlDocument *>{&doc}, key, fileName);
}

// ---------------------------------------------------------------------------------------------
// Indentation

QString IndentDocuments(const std::vector<TYamlDocument *> &docs, bool standard, const QString &fileName) {
  QList<QStringList> documents;
  for (TYamlDocument *doc : docs)
    documents << IndentOneDocument(*doc, standard);
  QStringList out{standard ? QStringLiteral("# Standard indentation applied to file:")
                           : QStringLiteral("# Maximum indentation applied to file:"),
                  QStringLiteral("# ") + fileName};
  out << NotesOfCopy() << JoinDocuments(documents);
  return JoinLines(out);
}

QString IndentDocument(TYamlDocument &doc, bool standard, const QString &fileName) {
  return IndentDocuments(std::vector<TYamlDocument *>{&doc}, standard, fileName);
}

std::vector<TYamlDocument *> Documents(const std::vector<std::unique_ptr<TYamlDocument>> &stream) {
  std::vector<TYamlDocument *> docs;
  for (const auto &d : stream)
    docs.push_back(d.get());
  return docs;
}

}  // namespace YamlTools
