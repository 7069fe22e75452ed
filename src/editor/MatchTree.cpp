// The trees of the match-list dialogs; see the header.
#include "MatchTree.h"

#include "CaseFold.h"
#include "FilePaths.h"
#include "MatchList.h"
#include "YamlNode.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct TWrappers {
  QString Open, Separator, Close;
};

TWrappers WrappersOf(TYamlScalarStyle style, TMatchDialogKind kind)
{
  static const TWrappers single{QStringLiteral("['"), QStringLiteral("','"), QStringLiteral("']")};
  static const TWrappers dbl{QStringLiteral("[\""), QStringLiteral("\",\""), QStringLiteral("\"]")};
  if (style == TYamlScalarStyle::SingleQuoted)
    return single;
  if (style == TYamlScalarStyle::DoubleQuoted || kind == TMatchDialogKind::ActiveFolder)
    return dbl;
  return {};
}

// Sorts the nodes alphabetically at every level, case ignored (then by case; each text is
// folded once): every node's children, and the roots, are listed in order in Kids.
void Finish(TMatchTree &tree)
{
  std::vector<TMatchNode> &nodes = tree.Nodes;
  const int n = int(nodes.size());
  // Group g holds the children of node g - 1 (group 0: the roots).
  std::vector<int> begin(size_t(n) + 2, 0);
  for (const TMatchNode &node : nodes)
    ++begin[size_t(node.Parent) + 2];
  for (size_t g = 1; g < begin.size(); ++g)
    begin[g] += begin[g - 1];
  std::vector<int> &kids = tree.Kids;
  kids.assign(size_t(n), 0);
  {
    std::vector<int> fill(begin.begin(), begin.end() - 1);
    for (int i = 0; i < n; ++i)
      kids[size_t(fill[size_t(nodes[size_t(i)].Parent) + 1]++)] = i;
  }
  // The first four code units of a folded text as a number decide most comparisons.
  std::vector<QStringView> folded(static_cast<size_t>(n));
  std::vector<QString> foldedStore;  // the folded texts that differ from their node's
  std::vector<quint64> head(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const QStringView text = tree.TextOf(nodes[size_t(i)]);
    bool plain = true;  // nothing to fold: lower-case ASCII
    for (QChar c : text)
      if (c.unicode() >= 0x80 || (c.unicode() >= 'A' && c.unicode() <= 'Z')) {
        plain = false;
        break;
      }
    if (!plain) {
      foldedStore.push_back(CaseFold::folded(text));
      folded[size_t(i)] = foldedStore.back();
    } else {
      folded[size_t(i)] = text;
    }
    const QStringView f = folded[size_t(i)];
    quint64 h = 0;
    for (qsizetype k = 0; k < 4; ++k)
      h = (h << 16) | (k < f.size() ? f.at(k).unicode() : 0u);
    head[size_t(i)] = h;
  }
  // Sorted as (number, node) pairs side by side; the texts are read only on equal numbers.
  struct TKey {
    quint64 Head;
    int Node;
  };
  const auto before = [&](const TKey &a, const TKey &b) {
    if (a.Head != b.Head)
      return a.Head < b.Head;
    const int c = folded[size_t(a.Node)].compare(folded[size_t(b.Node)]);
    if (c != 0)
      return c < 0;
    const int d = tree.TextOf(nodes[size_t(a.Node)]).compare(tree.TextOf(nodes[size_t(b.Node)]));
    return d != 0 ? d < 0 : a.Node < b.Node;
  };
  std::vector<TKey> keys;
  for (size_t g = 0; g + 1 < begin.size(); ++g) {
    const auto from = kids.begin() + begin[g], to = kids.begin() + begin[g + 1];
    if (to - from > 1) {
      keys.clear();
      for (auto it = from; it != to; ++it)
        keys.push_back({head[size_t(*it)], *it});
      std::sort(keys.begin(), keys.end(), before);
      for (size_t k = 0; k < keys.size(); ++k)
        from[qsizetype(k)] = keys[k].Node;
    }
    for (auto it = from; it != to; ++it)
      nodes[size_t(*it)].Row = int(it - from);
    if (g > 0) {
      TMatchNode &p = nodes[g - 1];
      p.FirstChild = begin[g];
      p.ChildCount = begin[g + 1] - begin[g];
    }
  }
  tree.RootCount = begin[1];
}

// A file that gave nothing: a parser error goes to the error report, a file not there or not
// readable to the problems.
void AddFailure(TMatchTree &tree, TYamlErrorHeading heading, const QString &path, const std::exception &e)
{
  const TMatchFileFailure failure = MatchFileFailure(path, e);
  if (failure == TMatchFileFailure::ParserError)
    tree.Errors.Add(heading, QDir::toNativeSeparators(path), QString::fromUtf8(e.what()));
  else
    tree.Problems.Add(failure, path, QString::fromUtf8(e.what()));
}

// Loads one file of the dialog's count and adds its match nodes below parent (-1: as roots); a
// failure adds an entry or a problem, and no node.
bool ReadFile(const QString &path, TYamlErrorHeading heading, TMatchTree &tree, int parent)
{
  const size_t size = tree.Nodes.size();
  const qsizetype textSize = tree.Texts.size();
  int count = 0;
  try {
    const auto doc = TYamlDocument::LoadFromFile(path);
    AddMatchNodes(*doc, int(tree.Files.size()), parent, tree, count);
  } catch (const std::exception &e) {
    tree.Nodes.resize(size);
    tree.Texts.truncate(textSize);
    AddFailure(tree, heading, path, e);
    ++tree.FailedCount;
    return false;
  }
  tree.Files << path;
  tree.MatchCount += count;
  return true;
}

// Room for the nodes and texts that files of this many bytes give as a rule (match files hold
// about one node per hundred bytes), so that the arrays are not moved as they grow.
void Reserve(TMatchTree &tree, const QStringList &files)
{
  qint64 bytes = 0;
  for (const QString &path : files)
    bytes += QFileInfo(path).size();
  bytes = std::min<qint64>(bytes, qint64(1) << 28);
  tree.Nodes.reserve(size_t(bytes / 100) + 16);
  tree.Texts.reserve(qsizetype(bytes / 10) + 256);
}

bool TooLarge(const QString &path, TMatchTree &tree)
{
  // The size by the name's bytes: Qt finds no file under a name that is not UTF-8.
  struct stat st;
  if (::stat(FilePaths::encodeName(path).constData(), &st) != 0 || st.st_size < MatchTreeSizeLimit)
    return false;
  tree.LargeFiles << FilePaths::displayPath(path);
  return true;
}

QStringList SortedFiles(const QString &folder, const QString &mask, bool subfolders)
{
  QStringList files;
  // By the names' bytes: a name that is not UTF-8 is listed too. The mask is "*.ext" or a name.
  const bool any = mask.startsWith(QLatin1Char('*'));
  const QString end = any ? mask.mid(1) : mask;
  files = FilePaths::filesIn(
      folder,
      [&](const QString &n) {
        return any ? CaseFold::endsWith(n, end) : CaseFold::equal(n, end);
      },
      subfolders, true);
  files.sort();
  return files;
}

}  // namespace

TMatchTree::TMatchTree(TMatchDialogKind kind)
    : Kind(kind),
      Errors(kind == TMatchDialogKind::Imports    ? TYamlErrorScope::ImportedFiles
             : kind == TMatchDialogKind::Packages ? TYamlErrorScope::PackageMatches
                                                  : TYamlErrorScope::MatchFiles)
{
}

int TMatchTree::ChildIndex(int parent, int row) const
{
  if (row < 0)
    return -1;
  if (parent < 0)
    return row < RootCount ? Kids[size_t(row)] : -1;
  const TMatchNode &p = Nodes.at(size_t(parent));
  return row < p.ChildCount ? Kids[size_t(p.FirstChild + row)] : -1;
}

TMatchNode &TMatchTree::AddNode(QStringView text)
{
  TMatchNode n;
  n.TextAt = int(Texts.size());
  n.TextSize = int(text.size());
  Texts.append(text);
  Nodes.push_back(n);
  return Nodes.back();
}

void AddMatchNodes(const TYamlDocument &doc, int file, int parent, TMatchTree &tree, int &matchCount)
{
  const TYamlNode *root = doc.Root();
  if (!root || !root->IsMapping())
    return;
  const TYamlNode *matches = root->Value("matches");
  if (!matches || !matches->IsSequence())
    return;
  std::vector<TMatchNode> &nodes = tree.Nodes;
  const size_t size = nodes.size();
  const qsizetype textSize = tree.Texts.size();
  const TMatchDialogKind kind = tree.Kind;
  int count = 0;
  for (int i = 0; i < matches->Count(); ++i) {
    const TYamlNode *m = matches->Item(i);
    if (!m->IsMapping())
      continue;
    // One pass over the keys; the first of a key twice counts.
    const TYamlNode *trigger = nullptr, *regex = nullptr, *list = nullptr, *label = nullptr;
    for (int k = 0; k < m->Count(); ++k) {
      const TYamlNode *key = m->Key(k);
      if (!key->IsScalar())
        continue;
      const std::string_view name = key->TextUtf8();
      const TYamlNode **slot = name == "trigger"    ? &trigger
                               : name == "regex"    ? &regex
                               : name == "triggers" ? &list
                               : name == "label"    ? &label
                                                    : nullptr;
      if (slot && !*slot)
        *slot = m->ValueAt(k);
    }
    const TYamlNode *place = m->Target();
    // A text goes straight into the tree's texts (as Latin-1 when it is ASCII).
    auto add = [&](const auto &text, int under) {
      TMatchNode &n = tree.AddNode(text);
      n.File = file;
      n.Line = place->Line();
      n.Column = place->Column();
      n.Parent = under;
    };
    auto addScalar = [&](const TYamlNode *v, int under) {
      const std::string_view utf8 = v->TextUtf8();
      bool ascii = true;
      for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
          ascii = false;
          break;
        }
      if (ascii) {
        TMatchNode &n = tree.AddNode(QStringView());
        n.TextSize = int(utf8.size());
        tree.Texts.append(QLatin1StringView(utf8.data(), qsizetype(utf8.size())));
        n.File = file;
        n.Line = place->Line();
        n.Column = place->Column();
        n.Parent = under;
      } else {
        add(QStringView(v->Text()), under);
      }
    };
    int last = -1;
    for (const TYamlNode *v : {trigger, regex}) {
      if (v && v->IsScalar() && !v->TextUtf8().empty()) {
        addScalar(v, parent);
        last = int(nodes.size()) - 1;
        ++count;
      }
    }
    if (list && list->IsSequence()) {
      QString text;
      TWrappers close;
      bool any = false;
      const TYamlNode *first = nullptr;
      for (int j = 0; j < list->Count(); ++j) {
        const TYamlNode *t = list->Item(j);
        if (!t->IsScalar()) {
          nodes.resize(size);
          tree.Texts.truncate(textSize);
          throw EYamlParserError(t->Line(), t->Column(), QStringLiteral("a triggers item is not a scalar"));
        }
        if (t->TextUtf8().empty())
          continue;
        const TWrappers w = WrappersOf(t->ScalarStyle(), kind);
        text += (any ? w.Separator : w.Open) + t->Text();
        close = w;
        if (!any)
          first = t;
        any = true;
      }
      if (any) {
        text += close.Close;
        add(QStringView(text), parent);
        last = int(nodes.size()) - 1;
        ++count;
        // A double click marks the list's first trigger, at its own place.
        TMatchNode &n = nodes.back();
        n.Line = first->Line();
        n.Column = first->Column();
        n.ItemAt = int(tree.Texts.size());
        const QString item = first->Text();
        n.ItemSize = int(item.size());
        tree.Texts.append(item);
      }
    }
    if (label && last >= 0 && label->IsScalar() && !label->TextUtf8().empty())
      addScalar(label, last);
  }
  matchCount += count;
}

TMatchTree BuildImportTree(const QString &activeFolder)
{
  TMatchTree tree(TMatchDialogKind::Imports);
  QStringList imported;
  for (const QString &path : SortedFiles(activeFolder, QStringLiteral("*.yml"), false)) {
    try {
      const auto doc = TYamlDocument::LoadFromFile(path);
      const TYamlNode *root = doc->Root();
      const TYamlNode *imports = root && root->IsMapping() ? root->Value("imports") : nullptr;
      for (int i = 0; imports && imports->IsSequence() && i < imports->Count(); ++i) {
        const TYamlNode *item = imports->Item(i);
        if (!item->IsScalar())
          continue;
        const QString file = MatchListImportPath(activeFolder, item->Text());
        if (!file.isEmpty() && !imported.contains(file))
          imported << file;
      }
    } catch (const std::exception &e) {
      AddFailure(tree, TYamlErrorHeading::Loading, path, e);
    }
  }
  tree.FileCount = int(imported.size());
  for (const QString &file : imported) {
    if (TooLarge(file, tree))
      continue;
    const qsizetype textSize = tree.Texts.size();
    tree.AddNode(QDir::toNativeSeparators(file)).File = int(tree.Files.size());
    if (!ReadFile(file, TYamlErrorHeading::PackageNotLoaded, tree, int(tree.Nodes.size()) - 1)) {
      tree.Nodes.pop_back();
      tree.Texts.truncate(textSize);
    }
  }
  Finish(tree);
  return tree;
}

TMatchTree BuildFolderTree(const QString &activeFolder, bool subfolders)
{
  TMatchTree tree(TMatchDialogKind::ActiveFolder);
  const QDir base(activeFolder);
  QStringList files;
  for (const QString &path : SortedFiles(activeFolder, QStringLiteral("*.yml"), subfolders)) {
    // Espanso's packages below the active folder are the packages dialog's.
    if (!(QLatin1Char('/') + base.relativeFilePath(path)).contains(QLatin1String("/packages/")))
      files << path;
  }
  tree.FileCount = int(files.size());
  Reserve(tree, files);
  for (const QString &path : files)
    ReadFile(path, TYamlErrorHeading::Loading, tree, -1);
  Finish(tree);
  return tree;
}

TMatchTree BuildPackageTree(const QString &packagesFolder)
{
  TMatchTree tree(TMatchDialogKind::Packages);
  if (packagesFolder.isEmpty() || !QFileInfo(packagesFolder).isDir()) {
    Finish(tree);
    return tree;
  }
  const QStringList files = SortedFiles(packagesFolder, QStringLiteral("package.yml"), true);
  tree.FileCount = int(files.size());
  for (const QString &path : files)
    if (!TooLarge(path, tree))
      ReadFile(path, TYamlErrorHeading::PackageNotLoaded, tree, -1);
  Finish(tree);
  return tree;
}

QString MatchTreeEmptyText(TMatchDialogKind kind)
{
  switch (kind) {
  case TMatchDialogKind::Imports: return QStringLiteral("No matches found in imported files");
  case TMatchDialogKind::ActiveFolder: return QStringLiteral("No matches found in the active folder");
  case TMatchDialogKind::Packages: return QStringLiteral("No matches found in packages");
  }
  return QString();
}

namespace {

QString StatusCounts(const TMatchTree &tree)
{
  const QString n = QString::number(tree.MatchCount);
  const QString f = QString::number(tree.FileCount);
  const int nodes = tree.NodeCount();
  const bool one = tree.FileCount == 1;
  switch (tree.Kind) {
  case TMatchDialogKind::Imports:
    if (nodes == 1)
      return "Found " + n + " matches from " + f + " imported files";
    if (nodes > 0)
      return one ? "Found " + n + " matches from 1 imported YML file"
                 : "Found " + n + " matches from " + f + " imported YML files";
    if (tree.FileCount == 0)
      return QStringLiteral("No matches found - there are no imported YML files");
    return one ? QStringLiteral("Found no matches from 1 imported file") : "Found no matches from " + f + " imported files";
  case TMatchDialogKind::ActiveFolder:
    if (nodes == 1)
      return one ? QStringLiteral("Found 1 match from 1 YML file in the active folder")
                 : "Found " + n + " matches from " + f + " YML files in the active folder";
    if (nodes > 0)
      return one ? "Found " + n + " matches from 1 YML file in the active folder"
                 : "Found " + n + " matches from " + f + " YML files in the active folder";
    if (tree.FileCount == 0)
      return QStringLiteral("No matches found - there are no YML files in the active folder");
    return one ? QStringLiteral("Found no matches from 1 YML file in the active folder")
               : "Found no matches from " + f + " YML files in the active folder";
  case TMatchDialogKind::Packages:
    if (nodes == 1)
      return "Found " + n + " matches from " + f + " packages";
    if (nodes > 0)
      return one ? "Found " + n + " matches from 1 package" : "Found " + n + " matches from " + f + " packages";
    if (tree.FileCount == 0)
      return QStringLiteral("No matches found - there are no YML files in packages");
    return one ? QStringLiteral("Found no matches from 1 package file") : "Found no matches from " + f + " package files";
  }
  return QString();
}

}  // namespace

QString MatchTreeStatus(const TMatchTree &tree)
{
  // Files that were counted but gave nothing are said to be so: those read that are not YAML
  // apart from those not there or not readable, as the error report and the messages tell them.
  const QString counts = StatusCounts(tree);
  if (tree.FailedCount <= 0 || tree.FileCount <= 0)
    return counts;
  QStringList parts;
  const int parsed = tree.Errors.Count();
  const int unread = tree.Problems.Count();
  if (parsed > 0)
    parts << (parsed == 1 ? QStringLiteral("1 with a YAML parser error")
                          : QString::number(parsed) + QStringLiteral(" with YAML parser errors"));
  if (unread > 0)
    parts << QString::number(unread) + QStringLiteral(" could not be read");
  if (parts.isEmpty())
    parts << QString::number(tree.FailedCount) + QStringLiteral(" could not be read");
  return counts + " (" + parts.join(QStringLiteral(", ")) + ")";
}

QString LargeFilesMessage(const QStringList &files)
{
  if (files.isEmpty())
    return QString();
  return QStringLiteral("Found a package file with size greater than 128 KB") + kCrLf +
         QStringLiteral("Such files will be excluded to preserve performance") + kCrLf + kCrLf + files.join(kCrLf);
}
