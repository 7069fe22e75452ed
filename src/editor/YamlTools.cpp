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

bool IsMatchesKeyLine(const QString &line) {
  return line.startsWith(QLatin1String("matches:")) && IsRootLine(line);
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

// The sorted entries of text (each its lines, the first line without its indentation): every
// alias that no longer follows its anchor, with no other anchor of that name between, is
// replaced by its value in full. firsts tells the line of the text each entry starts on, order
// the entries in their new order. Returns the entries that were changed. A text that does not
// load is left as it is: its copy did not load before the sort either.
QList<qsizetype> WriteAliasesInFull(const QString &text, const QStringList &lines, const QList<qsizetype> &firsts,
                                    const QList<qsizetype> &blanks, const QList<QStringList *> &entryLines,
                                    const QList<qsizetype> &order) {
  QList<qsizetype> changed;
  if (firsts.isEmpty() || !text.contains(QLatin1Char('*')) || !text.contains(QLatin1Char('&')))
    return changed;
  std::unique_ptr<TYamlDocument> doc;
  try {
    doc = TYamlDocument::LoadFromText(text);
  } catch (const EYamlError &) {
    return changed;
  }
  if (!doc->Root())
    return changed;
  QList<const TYamlNode *> anchors, aliases;
  CollectReferences(doc->Root(), anchors, aliases);
  if (aliases.isEmpty())
    return changed;
  // The entry that holds line (counted from 1) of the text, or -1.
  auto entryOf = [&](int line) -> qsizetype {
    const qsizetype index = line - 1;
    const auto it = std::upper_bound(firsts.cbegin(), firsts.cend(), index);
    if (it == firsts.cbegin())
      return -1;
    const qsizetype e = (it - firsts.cbegin()) - 1;
    return index < firsts.at(e) + entryLines.at(e)->size() ? e : -1;
  };
  QList<qsizetype> place(firsts.size());
  for (qsizetype p = 0; p < order.size(); ++p)
    place[order.at(p)] = p;
  struct TEdit {
    qsizetype Entry, Line, Column, Length;
    QString Text;
  };
  QList<TEdit> edits;
  for (const TYamlNode *alias : aliases) {
    const qsizetype at = entryOf(alias->Line());
    const qsizetype anchorAt = entryOf(alias->Target()->Line());
    if (at < 0 || anchorAt < 0 || at == anchorAt)
      continue;
    bool resolves = place.at(anchorAt) < place.at(at);
    const QString name = alias->Anchor();
    for (const TYamlNode *a : anchors) {
      if (!resolves)
        break;
      const qsizetype e = entryOf(a->Line());
      if (a != alias->Target() && a->Anchor() == name && e >= 0 && place.at(e) > place.at(anchorAt) &&
          place.at(e) < place.at(at))
        resolves = false;
    }
    if (resolves)
      continue;
    // libyaml counts columns in characters; the lines count UTF-16 units.
    const QString &line = lines.at(alias->Line() - 1);
    qsizetype column = 0;
    for (int c = 1; c < alias->Column() && column < line.size(); ++c)
      column += (line.at(column).isHighSurrogate() && column + 1 < line.size()) ? 2 : 1;
    const QString written = QLatin1Char('*') + name;
    if (!QStringView(line).mid(column).startsWith(written))
      continue;
    const QString full = InFull(alias->Target());
    if (full.isEmpty())
      continue;
    const qsizetype lineInEntry = alias->Line() - 1 - firsts.at(at);
    edits.append({at, lineInEntry, lineInEntry == 0 ? column - blanks.at(at) : column, written.size(), full});
  }
  // From the end of each line, so that the columns of the others stay right.
  std::sort(edits.begin(), edits.end(), [](const TEdit &a, const TEdit &b) {
    return a.Entry != b.Entry ? a.Entry < b.Entry : a.Line != b.Line ? a.Line > b.Line : a.Column > b.Column;
  });
  for (const TEdit &e : edits) {
    (*entryLines.at(e.Entry))[e.Line].replace(e.Column, e.Length, e.Text);
    if (changed.isEmpty() || changed.constLast() != e.Entry)
      changed << e.Entry;
  }
  return changed;
}

}  // namespace

QStringList SplitLines(const QString &text) {
  return SplitTextLines(text);
}

bool HasMatchesLine(const QString &text) {
  return text.contains(QLatin1String("matches:"));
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
  // The matches section starts at the root key, never at a comment or a value that holds the word.
  qsizetype matchesLine = -1;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (IsMatchesKeyLine(lines.at(i))) {
      matchesLine = i;
      break;
    }
  if (matchesLine < 0)
    return result;
  // Root sections before the matches (anchors, global_vars) stay in front of them, so that
  // aliases into them still resolve; the comments and the document start above the first of
  // them give way to the copy's own header.
  QStringList before;
  for (qsizetype i = 0; i < matchesLine; ++i) {
    const QString &line = lines.at(i);
    if (before.isEmpty() && (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) ||
                             line.startsWith(QLatin1String("---")) || line.startsWith(QLatin1Char('%'))))
      continue;
    before.append(line);
  }
  while (!before.isEmpty() && before.last().trimmed().isEmpty())
    before.removeLast();

  // Markers that split entries off; by category only those with a place of 0 to 3.
  struct TActive {
    QString Marker;
    QString Mark;  // "_emt" + two digits: the place (by category) or the category (all together)
  };
  QList<TActive> active;
  const auto categories = Categories(settings);
  for (int c = 0; c < 4; ++c) {
    const int place = settings.ByType ? categories[c].Place : c;
    if (place < 0 || place > 3)
      continue;
    active.append({categories[c].Marker, QStringLiteral("_emt0") + QString::number(place)});
  }
  // The marker an entry line starts with (after its indentation), or -1.
  auto markerAt = [&](const QString &line, int blanks) -> int {
    const QStringView rest = QStringView(line).mid(blanks);
    for (int m = 0; m < active.size(); ++m)
      if (rest.startsWith(active.at(m).Marker))
        return m;
    return -1;
  };

  // An entry starts where a marker begins a line, in the column of the first entry: the items of
  // one block sequence share a column, so a marker inside a value or deeper in a block scalar is
  // text of its entry.
  int column = -1;
  struct TEntry {
    int Marker;
    QStringList Lines;
    qsizetype First;  // the line of the text it starts on
    int Blanks;       // the indentation taken off that line
  };
  QStringList leading;
  QList<TEntry> entries;
  QStringList trailing;  // the root sections after the matches section
  for (qsizetype i = matchesLine + 1; i < lines.size(); ++i) {
    if ((i & 0xFFF) == 0 && stopped(i, lines.size(), 5, 40))
      return result;
    const QString &line = lines.at(i);
    const int blanks = LeadingBlanks(line);
    // A root key after the matches ends them: what follows is kept after the sorted entries, as
    // sorting it with the entry above would put it between other entries.
    if (blanks == 0 && !line.isEmpty() && !line.startsWith(QLatin1Char('#')) && markerAt(line, 0) < 0 &&
        !IsRootItem(line)) {
      trailing = lines.mid(i);
      break;
    }
    const int m = (column < 0 || blanks == column) ? markerAt(line, blanks) : -1;
    if (m >= 0) {
      if (column < 0)
        column = blanks;
      entries.append({m, {line.mid(blanks)}, i, blanks});
    } else if (entries.isEmpty()) {
      leading.append(line);
    } else {
      entries.last().Lines.append(line);
    }
  }

  // Text between the matches line and the first entry, its lines as they are.
  while (!leading.isEmpty() && leading.first().trimmed().isEmpty())
    leading.removeFirst();
  while (!leading.isEmpty() && leading.last().trimmed().isEmpty())
    leading.removeLast();
  const QString leadingText = leading.join(QLatin1Char('\n'));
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
  if (entries.isEmpty() && leadingText.isEmpty() && trailing.isEmpty()) {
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
    const TActive &a = active.at(e.Marker);
    QString key;
    if (settings.ByType) {
      key = WithoutQuotes(a.Mark + body + QLatin1Char('\n'));
    } else {
      key = WithoutQuotes(body.mid(a.Marker.size()) + QLatin1Char('\n'));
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
  {
    QList<qsizetype> firsts, blanks;
    QList<QStringList *> entryLines;
    QList<qsizetype> order;
    for (TEntry &e : entries) {
      firsts << e.First;
      blanks << e.Blanks;
      entryLines << &e.Lines;
    }
    for (const TPiece &p : pieces)
      order << p.Entry;
    for (const qsizetype changed : WriteAliasesInFull(text, lines, firsts, blanks, entryLines, order))
      for (TPiece &p : pieces)
        if (p.Entry == changed)
          p.Text = bodyOf(entries.at(changed).Lines, p.Kept);
  }

  QStringList out{QStringLiteral("# Matches section sorted from file:"),
                  QStringLiteral("# ") + fileLabel,
                  QStringLiteral("# After review update matches section in original file"),
                  QStringLiteral("# PLEASE NOTE THE FOLLOWING:"),
                  QStringLiteral("# Comments with # above a trigger sort with preceding trigger"),
                  QStringLiteral("# Imports and global_vars sections may follow matches section"),
                  QStringLiteral("---")};
  if (!before.isEmpty())
    out << before << QString();
  out << QStringLiteral("matches:") << QString();
  // Text between the matches line and the first entry stays in front.
  if (!leadingText.isEmpty()) {
    out << leading;
    out << QString();
  }
  // Each entry in the column of the first one and an empty line after it (none after a block
  // scalar that keeps its trailing lines: it would join its text). Its lines hold no line break
  // and its last line is not empty: the text goes in as it is.
  const QString indent(qMax(column, 0), QLatin1Char(' '));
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
        RestyleScalar(match, "replace");
        RestyleScalar(match, "label");
      }
    }
  }
  TYamlEmitOptions options;
  options.Indent = 2;
  options.LineWidth = 0;
  // Characters outside ASCII are written as themselves: escapes undone afterwards by text
  // replacement would also hit backslashes of the user's own text.
  options.Unicode = true;
  // Sequences under a key two columns deeper than the key, an empty line before every match.
  // Should the layout rules ever misread a text, the emitter's own layout is written instead.
  const QByteArray emitted = doc.EmitUtf8(options);
  QByteArray laidOut = ReOrder::IndentSequences(emitted);
  if (!ReadsAs(laidOut, doc))
    laidOut = emitted;
  return SplitLines(QString::fromUtf8(laidOut));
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
