// The trees of the match-list dialogs; see the header.
#include "MatchTree.h"

#include "MatchList.h"
#include "YamlNode.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <vector>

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

// Alphabetical at every level, case ignored (then by case); each text is folded once.
void SortNodes(QList<TMatchNode> &nodes)
{
  if (nodes.size() > 1) {
    struct TKey {
      QString Folded;
      qsizetype Index;
    };
    std::vector<TKey> keys;
    keys.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i)
      keys.push_back({nodes.at(i).Text.toCaseFolded(), i});
    std::sort(keys.begin(), keys.end(), [&](const TKey &a, const TKey &b) {
      const int c = a.Folded.compare(b.Folded);
      if (c != 0)
        return c < 0;
      const int d = nodes.at(a.Index).Text.compare(nodes.at(b.Index).Text);
      return d != 0 ? d < 0 : a.Index < b.Index;
    });
    QList<TMatchNode> sorted;
    sorted.reserve(nodes.size());
    for (const TKey &k : keys)
      sorted << std::move(nodes[k.Index]);
    nodes = std::move(sorted);
  }
  for (TMatchNode &n : nodes)
    SortNodes(n.Children);
}

int CountNodes(const QList<TMatchNode> &nodes)
{
  int n = 0;
  for (const TMatchNode &node : nodes)
    n += 1 + CountNodes(node.Children);
  return n;
}

// Loads one file and adds its match nodes; a failure adds an entry and no node.
bool ReadFile(const QString &path, TYamlErrorHeading heading, TMatchTree &tree, QList<TMatchNode> &nodes)
{
  QList<TMatchNode> own;
  int count = 0;
  try {
    const auto doc = TYamlDocument::LoadFromFile(path);
    AddMatchNodes(*doc, path, tree.Kind, own, count);
  } catch (const std::exception &e) {
    tree.Errors.Add(heading, QDir::toNativeSeparators(path), QString::fromUtf8(e.what()));
    return false;
  }
  nodes.append(std::move(own));
  tree.MatchCount += count;
  return true;
}

bool TooLarge(const QString &path, TMatchTree &tree)
{
  if (QFileInfo(path).size() < MatchTreeSizeLimit)
    return false;
  tree.LargeFiles << QDir::toNativeSeparators(path);
  return true;
}

QStringList SortedFiles(const QString &folder, const QString &mask, bool subfolders)
{
  QStringList files;
  QDirIterator it(folder, {mask}, QDir::Files | QDir::Hidden,
                  subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext())
    files << it.next();
  files.sort();
  return files;
}

void Finish(TMatchTree &tree)
{
  SortNodes(tree.Roots);
}

}  // namespace

TMatchTree::TMatchTree(TMatchDialogKind kind)
    : Kind(kind),
      Errors(kind == TMatchDialogKind::Imports    ? TYamlErrorScope::ImportedFiles
             : kind == TMatchDialogKind::Packages ? TYamlErrorScope::PackageMatches
                                                  : TYamlErrorScope::MatchFiles)
{
}

int TMatchTree::NodeCount() const { return CountNodes(Roots); }

void AddMatchNodes(const TYamlDocument &doc, const QString &file, TMatchDialogKind kind, QList<TMatchNode> &nodes,
                   int &matchCount)
{
  const TYamlNode *root = doc.Root();
  if (!root || !root->IsMapping())
    return;
  const TYamlNode *matches = root->Value("matches");
  if (!matches || !matches->IsSequence())
    return;
  for (int i = 0; i < matches->Count(); ++i) {
    const TYamlNode *m = matches->Item(i);
    if (!m->IsMapping())
      continue;
    const TYamlNode *place = m->Target();
    auto node = [&](const QString &text) {
      TMatchNode n;
      n.Text = text;
      n.File = file;
      n.Line = place->Line();
      n.Column = place->Column();
      return n;
    };
    const int first = int(nodes.size());
    for (const char *key : {"trigger", "regex"}) {
      const TYamlNode *v = m->Value(key);
      if (v && v->IsScalar() && !v->Text().isEmpty()) {
        nodes << node(v->Text());
        ++matchCount;
      }
    }
    if (const TYamlNode *list = m->Value("triggers"); list && list->IsSequence()) {
      QStringList items;
      QList<TWrappers> wrappers;
      for (int j = 0; j < list->Count(); ++j) {
        const TYamlNode *t = list->Item(j);
        if (!t->IsScalar())
          throw EYamlParserError(t->Line(), t->Column(), QStringLiteral("a triggers item is not a scalar"));
        if (t->Text().isEmpty())
          continue;
        items << t->Text();
        wrappers << WrappersOf(t->ScalarStyle(), kind);
      }
      if (!items.isEmpty()) {
        QString text = wrappers.first().Open + items.first();
        for (int j = 1; j < items.size(); ++j)
          text += wrappers.at(j).Separator + items.at(j);
        text += wrappers.last().Close;
        nodes << node(text);
        ++matchCount;
      }
    }
    if (const TYamlNode *label = m->Value("label"); label && label->IsScalar() && !label->Text().isEmpty() &&
                                                    nodes.size() > first)
      nodes.last().Children << node(label->Text());
  }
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
      tree.Errors.Add(TYamlErrorHeading::Loading, QDir::toNativeSeparators(path), QString::fromUtf8(e.what()));
    }
  }
  tree.FileCount = int(imported.size());
  for (const QString &file : imported) {
    if (TooLarge(file, tree))
      continue;
    TMatchNode fileNode;
    fileNode.Text = QDir::toNativeSeparators(file);
    fileNode.File = file;
    if (ReadFile(file, TYamlErrorHeading::PackageNotLoaded, tree, fileNode.Children))
      tree.Roots << fileNode;
  }
  Finish(tree);
  return tree;
}

TMatchTree BuildFolderTree(const QString &activeFolder, bool subfolders)
{
  TMatchTree tree(TMatchDialogKind::ActiveFolder);
  const QDir base(activeFolder);
  for (const QString &path : SortedFiles(activeFolder, QStringLiteral("*.yml"), subfolders)) {
    // Espanso's packages below the active folder are the packages dialog's.
    if ((QLatin1Char('/') + base.relativeFilePath(path)).contains(QLatin1String("/packages/")))
      continue;
    ++tree.FileCount;
    ReadFile(path, TYamlErrorHeading::Loading, tree, tree.Roots);
  }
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
  for (const QString &path : files) {
    if (TooLarge(path, tree))
      continue;
    ReadFile(path, TYamlErrorHeading::PackageNotLoaded, tree, tree.Roots);
  }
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

QString MatchTreeStatus(const TMatchTree &tree)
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

QString LargeFilesMessage(const QStringList &files)
{
  if (files.isEmpty())
    return QString();
  return QStringLiteral("Found a package file with size greater than 128 KB") + kCrLf +
         QStringLiteral("Such files will be excluded to preserve performance") + kCrLf + kCrLf + files.join(kCrLf);
}
