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

int Indentation(QStringView line)
{
  int i = 0;
  while (i < line.size() && line.at(i) == QLatin1Char(' '))
    ++i;
  return i;
}

bool IsBlank(QStringView line)
{
  for (QChar c : line)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
      return false;
  return true;
}

// A block sequence item line: "-" alone or "- " at the line's indentation.
bool IsItemAt(QStringView line, int indent)
{
  if (line.size() <= indent || line.at(indent) != QLatin1Char('-'))
    return false;
  return line.size() == indent + 1 || line.at(indent + 1) == QLatin1Char(' ');
}

// The column of the content after the "- " prefixes of a line.
int ContentColumn(QStringView line)
{
  int c = Indentation(line);
  while (IsItemAt(line, c))
    c += 2;
  return c;
}

QStringView TrimRightBlanks(QStringView line)
{
  qsizetype end = line.size();
  while (end > 0 && line.at(end - 1) == QLatin1Char(' '))
    --end;
  return line.left(end);
}

// A line that ends with a block scalar's header ("|", ">-", "|2+" ...) after a blank or at the
// start of its content.
bool OpensBlockScalar(QStringView line)
{
  const QStringView t = TrimRightBlanks(line);
  qsizetype i = t.size();
  while (i > 0 && (t.at(i - 1).isDigit() || t.at(i - 1) == QLatin1Char('+') || t.at(i - 1) == QLatin1Char('-')))
    --i;
  if (i == 0 || (t.at(i - 1) != QLatin1Char('|') && t.at(i - 1) != QLatin1Char('>')))
    return false;
  --i;
  return i == 0 || t.at(i - 1) == QLatin1Char(' ');
}

// A line whose content (after its item prefixes) is a key whose value follows on the next
// lines: "key:" as the emitter writes it (a plain or quoted key, nothing after the colon).
bool IsOpenKeyLine(QStringView line)
{
  const QStringView t = TrimRightBlanks(line);
  return t.endsWith(QLatin1Char(':')) && t.size() > ContentColumn(line) + 1;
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
bool ReadsAs(const QString &text, const TYamlDocument &doc)
{
  try {
    const auto back = TYamlDocument::LoadFromText(text);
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
  // label and replace are written double-quoted unless literal.
  for (int i : moved) {
    TYamlNode *v = m->ValueAt(i);
    if (!v->IsAlias() && v->IsScalar() && (keys[i] == "label" || keys[i] == "replace") &&
        v->ScalarStyle() != TYamlScalarStyle::Literal)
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

QString IndentSequences(const QString &emitted)
{
  QList<QStringView> lines;
  for (qsizetype from = 0; from < emitted.size();) {
    qsizetype to = emitted.indexOf(QLatin1Char('\n'), from);
    if (to < 0)
      to = emitted.size();
    lines << QStringView(emitted).mid(from, to - from);
    from = to + 1;
  }
  QString out;
  out.reserve(emitted.size() + emitted.size() / 4);
  auto put = [&out](int shift, QStringView line) {
    if (!line.isEmpty())
      out.resize(out.size() + shift, QLatin1Char(' '));
    out.append(line);
    out.append(QLatin1Char('\n'));
  };
  QList<int> open;          // columns of the open sequences written at their key's column
  int blockParent = -1;     // inside a block scalar: the column its content must pass
  int blockShift = 0;
  int matchesColumn = -1;   // the column of the items of the root's matches, while open
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringView line = lines.at(i);
    if (blockParent >= 0) {
      if (IsBlank(line) || Indentation(line) > blockParent) {
        put(blockShift, line);
        continue;
      }
      blockParent = -1;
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
    if (matchesColumn >= 0 && indent == matchesColumn && IsItemAt(line, indent))
      out.append(QLatin1Char('\n'));
    put(shift, line);
    if (OpensBlockScalar(line)) {
      // Its content stands deeper than the mapping that holds the key, or than the dash of an
      // item that is the block scalar itself.
      const int content = ContentColumn(line);
      const QStringView rest = line.mid(content);
      blockParent = (rest.startsWith(QLatin1Char('|')) || rest.startsWith(QLatin1Char('>'))) ? content - 2 : content;
      blockShift = shift;
      continue;
    }
    if (IsOpenKeyLine(line) && i + 1 < lines.size()) {
      const int key = ContentColumn(line);
      if (IsItemAt(lines.at(i + 1), key) && Indentation(lines.at(i + 1)) == key) {
        open << key;
        if (key == 0 && line.startsWith(QLatin1String("matches:")))
          matchesColumn = 0;
      }
    }
  }
  return out;
}

TResult ReOrderDocument(TYamlDocument &doc, const QList<int> &order, const QString &fileName)
{
  TResult r;
  TYamlNode *root = doc.Root();
  if (!root || !root->IsMapping() || !root->Contains("matches")) {
    r.Outcome = TOutcome::NoMatchesSection;
    return r;
  }
  QStringList listed;
  for (int n : order)
    listed << KeysOf(n);
  TYamlNode *matches = root->Value("matches");
  if (matches->IsSequence()) {
    for (int i = 0; i < matches->Count(); ++i) {
      if (!matches->Item(i)->IsMapping()) {
        r.Outcome = TOutcome::NotAMapping;
        r.Line = matches->Item(i)->Line();
        r.Column = matches->Item(i)->Column();
        return r;
      }
    }
    std::vector<std::string> listedUtf8;
    for (const QString &key : listed)
      listedUtf8.push_back(key.toStdString());
    for (int i = 0; i < matches->Count(); ++i)
      ReOrderMatch(matches->Item(i)->Target(), listedUtf8);
  }
  TYamlEmitOptions options;
  options.Indent = 2;
  options.LineWidth = -1;
  options.Unicode = true;
  const QString emitted = doc.Emit(options);
  QString body = IndentSequences(emitted);
  // Should the layout rules ever misread a text, the emitter's own layout is written instead.
  if (doc.Root() && NeedsCheck(doc.Root()) && !ReadsAs(body, doc))
    body = emitted;
  QStringList head{QStringLiteral("# Top-level keys reordered for all matches in file:"),
                   QStringLiteral("# ") + fileName,
                   QStringLiteral("# After review of this copy update original file"),
                   QStringLiteral("# PLEASE NOTE THE FOLLOWING:"),
                   QStringLiteral("# Layout of multi-line scalars may have changed"),
                   QStringLiteral("# Comments preceded by # have been excluded")};
  if (!body.startsWith(QLatin1String("---")))
    head << QStringLiteral("---");
  r.Text = head.join(QLatin1Char('\n')) + QLatin1Char('\n') + body;
  return r;
}

}  // namespace ReOrder
