#include "PackageList.h"

#include "FilePaths.h"
#include "MatchList.h"
#include "YamlNode.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A key of a package's match: the capitalised form when the match holds it, else the lower-case.
const TYamlNode *MatchKey(const TYamlNode *match, const QString &key) {
  QString upper = key;
  upper[0] = upper.at(0).toUpper();
  if (match->Contains(upper))
    return match->Value(upper);
  return match->Value(key);
}

QString KeyText(const TYamlNode *match, const QString &key) {
  const TYamlNode *node = MatchKey(match, key);
  return node && node->IsScalar() ? node->Text() : QString();
}

QString MultiText(const TYamlNode *match) {
  const TYamlNode *node = MatchKey(match, QStringLiteral("triggers"));
  if (!node || !node->IsSequence() || node->Count() == 0)
    return QString();
  QStringList items;
  for (int i = 0; i < node->Count(); ++i) {
    const TYamlNode *item = node->Item(i);
    items << (item && item->IsScalar() ? item->Text() : QString());
  }
  return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

TPackageMatchList BuildPackageMatchList(const QString &packagesFolder) {
  TPackageMatchList list;
  if (packagesFolder.isEmpty() || !QFileInfo(packagesFolder).isDir()) {
    list.FolderMissing = true;
    return list;
  }
  QStringList files;
  // By the names' bytes: a folder or file name that is not UTF-8 is listed too.
  files = FilePaths::filesIn(
      packagesFolder,
      [](const QString &n) { return n.compare(QLatin1String("package.yml"), Qt::CaseInsensitive) == 0; }, true, true);
  std::sort(files.begin(), files.end());
  list.PackageCount = int(files.size());

  QStringList output;
  for (const QString &path : files) {
    std::unique_ptr<TYamlDocument> doc;
    try {
      doc = TYamlDocument::LoadFromFile(path);
    } catch (const std::exception &e) {
      list.Errors.Add(TYamlErrorHeading::Loading, QDir::toNativeSeparators(path), QString::fromUtf8(e.what()));
      continue;
    }
    QStringList entries;
    const TYamlNode *root = doc ? doc->Root() : nullptr;
    if (root && root->IsMapping()) {
      const TYamlNode *matches =
          root->Contains("Matches") ? root->Value("Matches") : root->Value("matches");
      if (matches && matches->IsSequence()) {
        for (int i = 0; i < matches->Count(); ++i) {
          const TYamlNode *match = matches->Item(i);
          if (!match || !match->IsMapping())
            continue;
          const QString trigger = KeyText(match, QStringLiteral("trigger"));
          const QString regex = KeyText(match, QStringLiteral("regex"));
          const QString label = KeyText(match, QStringLiteral("label"));
          const QString replace = KeyText(match, QStringLiteral("replace"));
          const QString multi = MultiText(match);
          if (!trigger.isEmpty())
            entries << MatchListEntry(TMatchEntryKind::Trigger, trigger, replace, label, false);
          if (!regex.isEmpty())
            entries << MatchListEntry(TMatchEntryKind::Regex, regex, replace, label, false);
          if (!multi.isEmpty())
            entries << MatchListEntry(TMatchEntryKind::Multi, multi, replace, label, false);
        }
      }
    }
    if (entries.isEmpty())
      continue;
    output << QStringList{QStringLiteral("---"), QStringLiteral("Package folder: "),
                          QDir::toNativeSeparators(FilePaths::displayName(QFileInfo(path).absolutePath())),
                          QStringLiteral("---")}
                  .join(kCrLf);
    output << entries;
    list.MatchCount += int(entries.size());
  }
  if (output.isEmpty())
    return list;
  QString text = QStringLiteral("Match list for packages") + kCrLf;
  for (const QString &line : output)
    text += line + kCrLf;
  text += QStringLiteral("---") + kCrLf + QStringLiteral("Match count: ") + QString::number(list.MatchCount) +
          QStringLiteral("; ") + QStringLiteral("package count: ") + QString::number(list.PackageCount) + kCrLf +
          QStringLiteral("---");
  list.Text = text;
  return list;
}

TImportLinks CollectImportLinks(const QString &activeFolder) {
  TImportLinks links;
  if (activeFolder.isEmpty() || !QFileInfo(activeFolder).isDir()) {
    links.FolderMissing = true;
    return links;
  }
  const QDir dir(activeFolder);
  // By the names' bytes: a name that is not UTF-8 is read too.
  QStringList names;
  for (const QString &path :
       FilePaths::filesIn(activeFolder, [](const QString &n) { return n.endsWith(QLatin1String(".yml"), Qt::CaseInsensitive); },
                          false, true))
    names << QFileInfo(path).fileName();
  names.sort();
  for (const QString &name : names) {
    const QString path = dir.filePath(name);
    std::unique_ptr<TYamlDocument> doc;
    try {
      doc = TYamlDocument::LoadFromFile(path);
    } catch (const std::exception &e) {
      links.Errors.Add(TYamlErrorHeading::CheckingImports, QDir::toNativeSeparators(path),
                       QString::fromUtf8(e.what()));
      continue;
    }
    const TYamlNode *root = doc ? doc->Root() : nullptr;
    if (!root || !root->IsMapping())
      continue;
    const TYamlNode *imports = root->Value("imports");
    if (!imports || !imports->IsSequence())
      continue;
    for (int i = 0; i < imports->Count(); ++i) {
      const TYamlNode *item = imports->Item(i);
      if (!item || !item->IsScalar())
        continue;
      const QString link = MatchListImportPath(activeFolder, item->Text());
      if (!link.isEmpty() && !links.Links.contains(link))
        links.Links << link;
    }
  }
  std::stable_sort(links.Links.begin(), links.Links.end(), [](const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  return links;
}
