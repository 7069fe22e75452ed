// The key re-orderer's work; see the header.
#include "ReOrder.h"

#include "YamlNode.h"


#include <algorithm>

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

int Indentation(const QString &line)
{
  int i = 0;
  while (i < line.size() && line.at(i) == QLatin1Char(' '))
    ++i;
  return i;
}

bool IsBlank(const QString &line)
{
  for (QChar c : line)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
      return false;
  return true;
}

// A block sequence item line: "-" alone or "- " at the line's indentation.
bool IsItemAt(const QString &line, int indent)
{
  if (line.size() <= indent || line.at(indent) != QLatin1Char('-'))
    return false;
  return line.size() == indent + 1 || line.at(indent + 1) == QLatin1Char(' ');
}

// The column of the content after the "- " prefixes of a line.
int ContentColumn(const QString &line)
{
  int c = Indentation(line);
  while (IsItemAt(line, c))
    c += 2;
  return c;
}

// A line that ends with a block scalar's header ("|", ">-", "|2+" ...) after a blank or at the
// start of its content.
bool OpensBlockScalar(const QString &line)
{
  qsizetype end = line.size();
  while (end > 0 && line.at(end - 1) == QLatin1Char(' '))
    --end;
  qsizetype i = end;
  while (i > 0 && (line.at(i - 1).isDigit() || line.at(i - 1) == QLatin1Char('+') || line.at(i - 1) == QLatin1Char('-')))
    --i;
  if (i == 0 || (line.at(i - 1) != QLatin1Char('|') && line.at(i - 1) != QLatin1Char('>')))
    return false;
  --i;
  return i == 0 || line.at(i - 1) == QLatin1Char(' ');
}

// A line whose content (after its item prefixes) is a key whose value follows on the next
// lines: "key:" as the emitter writes it (a plain or quoted key, nothing after the colon).
bool IsOpenKeyLine(const QString &line)
{
  QString t = line;
  while (t.endsWith(QLatin1Char(' ')))
    t.chop(1);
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
void ReOrderMatch(TYamlNode *m, const QStringList &listed)
{
  struct TPair {
    QString Key;
    TYamlNode *Value;
  };
  // A mapping with a key that is not a scalar, or with a key twice, is left as it is.
  QStringList keys;
  for (int i = 0; i < m->Count(); ++i) {
    const TYamlNode *k = m->Key(i);
    if (!k->IsScalar() || keys.contains(k->Text()))
      return;
    keys << k->Text();
  }
  QList<TPair> moved;
  for (const QString &key : listed) {
    TYamlNode *v = m->Value(key);
    if (!v)
      continue;
    if (!v->IsAlias() && v->IsScalar() && (key == QLatin1String("label") || key == QLatin1String("replace")) &&
        v->ScalarStyle() != TYamlScalarStyle::Literal)
      v->SetScalarStyle(TYamlScalarStyle::DoubleQuoted);
    moved << TPair{key, v};
  }
  if (moved.isEmpty())
    return;
  // The keys in their old order, each once; the mapping is rebuilt from them.
  QList<TPair> others;
  for (int i = 0; i < m->Count(); ++i) {
    const QString key = m->Key(i)->Text();
    if (!listed.contains(key))
      others << TPair{key, m->ValueAt(i)};
  }
  QList<TPair> order;
  if (m->MappingStyle() == TYamlCollectionStyle::Flow) {
    order << others << moved;
  } else {
    if (!others.isEmpty())
      order << others.takeFirst();
    order << moved << others;
  }
  for (const TPair &p : order)
    m->Remove(p.Key);
  for (const TPair &p : order)
    m->AddOrSetValue(p.Key, p.Value);
}

}  // namespace

QString IndentSequences(const QString &emitted)
{
  QStringList lines = emitted.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.constLast().isEmpty())
    lines.removeLast();
  QStringList out;
  QList<int> open;          // columns of the open sequences written at their key's column
  int blockParent = -1;     // inside a block scalar: the column its content must pass
  int blockShift = 0;
  int matchesColumn = -1;   // the column of the items of the root's matches, while open
  for (int i = 0; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    if (blockParent >= 0) {
      if (IsBlank(line) || Indentation(line) > blockParent) {
        out << (line.isEmpty() ? line : QString(blockShift, QLatin1Char(' ')) + line);
        continue;
      }
      blockParent = -1;
    }
    if (IsBlank(line)) {
      out << line;
      continue;
    }
    const int indent = Indentation(line);
    while (!open.isEmpty() && (indent < open.constLast() || (indent == open.constLast() && !IsItemAt(line, indent))))
      open.removeLast();
    if (matchesColumn >= 0 && !open.contains(matchesColumn))
      matchesColumn = -1;
    const int shift = 2 * int(open.size());
    if (matchesColumn >= 0 && indent == matchesColumn && IsItemAt(line, indent))
      out << QString();
    out << QString(shift, QLatin1Char(' ')) + line;
    if (OpensBlockScalar(line)) {
      // Its content stands deeper than the mapping that holds the key, or than the dash of an
      // item that is the block scalar itself.
      const int content = ContentColumn(line);
      const QString rest = line.mid(content);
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
  QString text;
  for (const QString &l : out)
    text += l + QLatin1Char('\n');
  return text;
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
    for (int i = 0; i < matches->Count(); ++i)
      ReOrderMatch(matches->Item(i)->Target(), listed);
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
