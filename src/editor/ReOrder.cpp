// The key re-orderer's work; see the header.
#include "ReOrder.h"

#include "YamlNode.h"


#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace ReOrder {

QList<TKeyEntry> DefaultKeyList()
{
  return {{QStringLiteral("label"), 1},          {QStringLiteral("replace"), 2},
          {QStringLiteral("search_terms"), 3},   {QStringLiteral("word/left_word/right_word"), 4},
          {QStringLiteral("propagate_case"), 5}, {QStringLiteral("uppercase_style"), 6},
          {QStringLiteral("force_mode"), 7}};
}

QStringList KeysOf(int number)
{
  switch (number) {
  case 1: return {QStringLiteral("label")};
  case 2: return {QStringLiteral("replace")};
  case 3: return {QStringLiteral("search_terms")};
  case 4: return {QStringLiteral("word"), QStringLiteral("left_word"), QStringLiteral("right_word")};
  case 5: return {QStringLiteral("propagate_case")};
  case 6: return {QStringLiteral("uppercase_style")};
  case 7: return {QStringLiteral("force_mode")};
  default: return {};
  }
}

namespace {

// The layout rules read the emitter's UTF-8 bytes: every character they look for is ASCII, and
// no byte of a longer UTF-8 sequence is one of them.
using TLine = std::string_view;

int Indentation(TLine line)
{
  int i = 0;
  while (size_t(i) < line.size() && line[size_t(i)] == ' ')
    ++i;
  return i;
}

bool IsBlank(TLine line)
{
  for (char c : line)
    if (c != ' ' && c != '\t')
      return false;
  return true;
}

// A block sequence item line: "-" alone or "- " at the line's indentation.
bool IsItemAt(TLine line, int indent)
{
  const size_t at = size_t(indent);
  if (line.size() <= at || line[at] != '-')
    return false;
  return line.size() == at + 1 || line[at + 1] == ' ';
}

// The column of the content after the "- " prefixes of a line.
int ContentColumn(TLine line)
{
  int c = Indentation(line);
  while (IsItemAt(line, c))
    c += 2;
  return c;
}

TLine TrimRightBlanks(TLine line)
{
  size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ')
    --end;
  return line.substr(0, end);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A line that ends with a block scalar's header ("|", ">-", "|2+" ...) after a blank or at the
// start of its content.
bool OpensBlockScalar(TLine line)
{
  const TLine t = TrimRightBlanks(line);
  size_t i = t.size();
  while (i > 0 && (IsDigit(t[i - 1]) || t[i - 1] == '+' || t[i - 1] == '-'))
    --i;
  if (i == 0 || (t[i - 1] != '|' && t[i - 1] != '>'))
    return false;
  --i;
  return i == 0 || t[i - 1] == ' ';
}

// A block scalar header with the keep indicator ("|+", ">2+" ...): the scalar's text holds the
// empty lines that follow it.
bool KeepsTrailingLines(TLine line)
{
  const TLine t = TrimRightBlanks(line);
  size_t i = t.size();
  while (i > 0 && (IsDigit(t[i - 1]) || t[i - 1] == '+' || t[i - 1] == '-'))
    --i;
  return t.substr(i).find('+') != std::string_view::npos;
}

// A line whose content (after its item prefixes) is a key whose value follows on the next
// lines: "key:" as the emitter writes it (a plain or quoted key, nothing after the colon).
bool IsOpenKeyLine(TLine line)
{
  const TLine t = TrimRightBlanks(line);
  return !t.empty() && t.back() == ':' && t.size() > size_t(ContentColumn(line)) + 1;
}

// The root's `matches` key line, the key plain or quoted ("\"matches\":", "'matches':").
bool IsMatchesKeyLine(TLine line)
{
  for (const std::string_view key : {"matches", "\"matches\"", "'matches'"}) {
    if (line.substr(0, key.size()) != key)
      continue;
    const TLine rest = line.substr(key.size());
    const size_t colon = rest.find_first_not_of(' ');
    if (colon != std::string_view::npos && rest[colon] == ':')
      return true;
  }
  return false;
}

bool SameNodes(const TYamlNode *a, const TYamlNode *b)
{
  a = a->Target();
  b = b->Target();
  if (a->Kind() != b->Kind())
    return false;
  if (a->IsScalar())
    return a->TextUtf8() == b->TextUtf8();
  if (a->Count() != b->Count())
    return false;
  for (int i = 0; i < a->Count(); ++i) {
    if (a->IsMapping() && (!SameNodes(a->Key(i), b->Key(i)) || !SameNodes(a->ValueAt(i), b->ValueAt(i))))
      return false;
    if (a->IsSequence() && !SameNodes(a->Item(i), b->Item(i)))
      return false;
  }
  return true;
}

// True when the document holds what the layout rules cannot follow: a scalar of several lines
// that the emitter may write over several lines (single-quoted or plain), or a key that is not a
// scalar.
bool NeedsCheck(const TYamlNode *n)
{
  if (n->IsAlias())
    return false;  // its node is checked where it stands
  if (n->IsScalar()) {
    const TYamlScalarStyle st = n->ScalarStyle();
    return (st != TYamlScalarStyle::Literal && st != TYamlScalarStyle::Folded && st != TYamlScalarStyle::DoubleQuoted) &&
           n->TextUtf8().find('\n') != std::string_view::npos;
  }
  for (int i = 0; i < n->Count(); ++i) {
    if (n->IsMapping()) {
      if (!n->Key(i)->IsScalar() || NeedsCheck(n->Key(i)) || NeedsCheck(n->ValueAt(i)))
        return true;
    } else if (NeedsCheck(n->Item(i))) {
      return true;
    }
  }
  return false;
}

// True when text reads back as the document.
bool ReadsAs(const QByteArray &text, const TYamlDocument &doc)
{
  try {
    const auto back = TYamlDocument::LoadFromBytes(text);
    return back->Root() && doc.Root() && SameNodes(back->Root(), doc.Root());
  } catch (const std::exception &) {
    return false;
  }
}

// Moves the listed keys of one match mapping.
void ReOrderMatch(TYamlNode *m, const std::vector<std::string> &listedUtf8)
{
  auto listedIndex = [&](std::string_view key) -> int {
    for (size_t j = 0; j < listedUtf8.size(); ++j)
      if (listedUtf8[j] == key)
        return int(j);
    return -1;
  };
  // A mapping with a key that is not a scalar, or with a key twice, is left as it is.
  const int count = m->Count();
  std::vector<std::string_view> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) {
    const TYamlNode *k = m->Key(i);
    if (!k->IsScalar())
      return;
    const std::string_view text = k->TextUtf8();
    if (std::find(keys.begin(), keys.end(), text) != keys.end())
      return;
    keys.push_back(text);
  }
  // The order wanted: block mappings keep their first other key first, then the listed keys in
  // list order, then their other keys; flow mappings get the listed keys at their end.
  std::vector<int> others, moved;
  for (int i = 0; i < count; ++i)
    (listedIndex(keys[i]) < 0 ? others : moved).push_back(i);
  if (moved.empty())
    return;
  std::sort(moved.begin(), moved.end(), [&](int a, int b) { return listedIndex(keys[a]) < listedIndex(keys[b]); });
  std::vector<int> order;
  order.reserve(count);
  const bool flow = m->MappingStyle() == TYamlCollectionStyle::Flow;
  if (flow) {
    order = others;
    order.insert(order.end(), moved.begin(), moved.end());
  } else {
    if (!others.empty())
      order.push_back(others.front());
    order.insert(order.end(), moved.begin(), moved.end());
    if (!others.empty())
      order.insert(order.end(), others.begin() + 1, others.end());
  }
  // label and replace are written double-quoted unless literal; a null stays a null.
  for (int i : moved) {
    TYamlNode *v = m->ValueAt(i);
    if (!v->IsAlias() && v->IsScalar() && (keys[i] == "label" || keys[i] == "replace") &&
        v->ScalarStyle() != TYamlScalarStyle::Literal && !IsNull(v))
      v->SetScalarStyle(TYamlScalarStyle::DoubleQuoted);
  }
  bool same = true;
  for (int i = 0; i < count && same; ++i)
    same = order[i] == i;
  if (same)
    return;
  struct TPair {
    QString Key;
    TYamlNode *Value;
  };
  QList<TPair> pairs;
  for (int i : order)
    pairs << TPair{QString::fromUtf8(keys[i].data(), qsizetype(keys[i].size())), m->ValueAt(i)};
  for (const TPair &p : pairs)
    m->Remove(p.Key);
  for (const TPair &p : pairs)
    m->AddOrSetValue(p.Key, p.Value);
}

}  // namespace

bool IsNull(const TYamlNode *v)
{
  if (!v->IsScalar() || v->ScalarStyle() != TYamlScalarStyle::Plain || !v->Tag().isEmpty())
    return false;
  const std::string_view t = v->TextUtf8();
  return t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL";
}

QByteArray IndentSequences(const QByteArray &emitted, const QByteArray &head)
{
  const std::string_view all(emitted.constData(), size_t(emitted.size()));
  std::vector<TLine> lines;
  for (size_t from = 0; from < all.size();) {
    size_t to = all.find('\n', from);
    if (to == std::string_view::npos)
      to = all.size();
    lines.push_back(all.substr(from, to - from));
    from = to + 1;
  }
  QByteArray out;
  out.reserve(head.size() + emitted.size() + emitted.size() / 4);
  out.append(head);
  auto put = [&out](int shift, TLine line) {
    if (!line.empty())
      out.append(shift, ' ');
    out.append(line.data(), qsizetype(line.size()));
    out.append('\n');
  };
  QList<int> open;          // columns of the open sequences written at their key's column
  int blockParent = -1;     // inside a block scalar: the column its content must pass
  int blockShift = 0;
  bool blockKeeps = false;  // that block scalar keeps its trailing empty lines
  bool keptBlockEnded = false;  // the line before this one ended such a block scalar
  int matchesColumn = -1;   // the column of the items of the root's matches, while open
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLine line = lines[i];
    keptBlockEnded = false;
    if (blockParent >= 0) {
      if (IsBlank(line) || Indentation(line) > blockParent) {
        put(blockShift, line);
        continue;
      }
      blockParent = -1;
      keptBlockEnded = blockKeeps;
    }
    if (IsBlank(line)) {
      put(0, line);
      continue;
    }
    const int indent = Indentation(line);
    while (!open.isEmpty() && (indent < open.constLast() || (indent == open.constLast() && !IsItemAt(line, indent))))
      open.removeLast();
    if (matchesColumn >= 0 && !open.contains(matchesColumn))
      matchesColumn = -1;
    const int shift = 2 * int(open.size());
    // An empty line after a block scalar that keeps its trailing lines would become its text.
    if (matchesColumn >= 0 && indent == matchesColumn && IsItemAt(line, indent) && !keptBlockEnded)
      out.append('\n');
    put(shift, line);
    if (OpensBlockScalar(line)) {
      // Its content stands deeper than the mapping that holds the key, or than the dash of an
      // item that is the block scalar itself.
      const int content = ContentColumn(line);
      const TLine rest = line.substr(size_t(content));
      blockParent = (!rest.empty() && (rest[0] == '|' || rest[0] == '>')) ? content - 2 : content;
      blockShift = shift;
      blockKeeps = KeepsTrailingLines(line);
      continue;
    }
    if (IsOpenKeyLine(line) && i + 1 < lines.size()) {
      const int key = ContentColumn(line);
      if (IsItemAt(lines[i + 1], key) && Indentation(lines[i + 1]) == key) {
        open << key;
        if (key == 0 && IsMatchesKeyLine(line))
          matchesColumn = 0;
      }
    }
  }
  return out;
}

TResult ReOrderDocuments(const std::vector<TYamlDocument *> &docs, const QList<int> &order, const QString &fileName)
{
  TResult r;
  // Every document is checked before any is changed.
  bool any = false;
  for (TYamlDocument *doc : docs) {
    TYamlNode *root = doc->Root();
    if (!root || !root->IsMapping() || !root->Contains("matches"))
      continue;
    any = true;
    const TYamlNode *matches = root->Value("matches");
    for (int i = 0; matches->IsSequence() && i < matches->Count(); ++i) {
      if (!matches->Item(i)->IsMapping()) {
        r.Outcome = TOutcome::NotAMapping;
        r.Line = matches->Item(i)->Line();
        r.Column = matches->Item(i)->Column();
        return r;
      }
    }
  }
  if (!any) {
    r.Outcome = TOutcome::NoMatchesSection;
    return r;
  }
  std::vector<std::string> listedUtf8;
  for (int n : order)
    for (const QString &key : KeysOf(n))
      listedUtf8.push_back(key.toStdString());
  for (TYamlDocument *doc : docs) {
    TYamlNode *root = doc->Root();
    if (!root || !root->IsMapping() || !root->Contains("matches"))
      continue;
    TYamlNode *matches = root->Value("matches");
    for (int i = 0; matches->IsSequence() && i < matches->Count(); ++i)
      ReOrderMatch(matches->Item(i)->Target(), listedUtf8);
  }
  TYamlEmitOptions options;
  options.Indent = 2;
  options.LineWidth = -1;
  options.Unicode = true;
  QByteArray text;
  for (size_t d = 0; d < docs.size(); ++d) {
    const QByteArray emitted = docs[d]->EmitUtf8(options);
    if (d == 0) {
      QStringList head{QStringLiteral("# Top-level keys reordered for all matches in file:"),
                       QStringLiteral("# ") + fileName,
                       QStringLiteral("# After review of this copy update original file"),
                       QStringLiteral("# PLEASE NOTE THE FOLLOWING:"),
                       QStringLiteral("# Every section and document of the file is included"),
                       QStringLiteral("# Layout of multi-line scalars may have changed"),
                       QStringLiteral("# Comments preceded by # have been excluded")};
      if (!emitted.startsWith("---"))
        head << QStringLiteral("---");
      text = (head.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    } else if (!emitted.startsWith("---") && !text.endsWith("...\n")) {
      text += "---\n";  // a document after the first always starts with its marker
    }
    const qsizetype at = text.size();
    QByteArray laidOut = IndentSequences(emitted, text);
    // Should the layout rules ever misread a text, the emitter's own layout is written instead.
    if (docs[d]->Root() && NeedsCheck(docs[d]->Root()) && !ReadsAs(laidOut.mid(at), *docs[d]))
      laidOut = text + emitted;
    text = std::move(laidOut);
  }
  r.Text = QString::fromUtf8(text);
  return r;
}

TResult ReOrderDocument(TYamlDocument &doc, const QList<int> &order, const QString &fileName)
{
  return ReOrderDocuments({&doc}, order, fileName);
}

}  // namespace ReOrder
