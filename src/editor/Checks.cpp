#include "Checks.h"

#include "YamlNode.h"

#include <QDir>
#include <QFileInfo>

QStringList YmlFilesIn(const QString &folder) {
  if (folder.isEmpty())
    return {};
  const QDir dir(folder);
  QStringList paths;
  const QFileInfoList files =
      dir.entryInfoList({QStringLiteral("*.yml")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &fi : files)
    paths << fi.absoluteFilePath();
  return paths;
}

QStringList MatchTriggers(const TYamlNode *root) {
  QStringList triggers;
  if (!root || !root->IsMapping())
    return triggers;
  const TYamlNode *matches = root->Value("matches");
  if (!matches || !matches->IsSequence())
    return triggers;
  const int count = matches->Count();
  for (int i = 0; i < count; ++i) {
    const TYamlNode *match = matches->Item(i);
    if (!match || !match->IsMapping())
      continue;
    if (const TYamlNode *t = match->Value("trigger"); t && t->IsScalar())
      triggers << t->Text();
    if (const TYamlNode *r = match->Value("regex"); r && r->IsScalar())
      triggers << r->Text();
    if (const TYamlNode *list = match->Value("triggers"); list && list->IsSequence()) {
      const int n = list->Count();
      for (int k = 0; k < n; ++k) {
        const TYamlNode *item = list->Item(k);
        if (item && item->IsScalar())  // a nested list or mapping is no trigger
          triggers << item->Text();
      }
    }
  }
  return triggers;
}

void TDupTable::AddFile(const QString &fileName, const QStringList &triggers) {
  for (const QString &t : triggers) {
    auto it = FIndex.constFind(t);
    if (it == FIndex.constEnd()) {
      it = FIndex.insert(t, int(FEntries.size()));
      FEntries.emplace_back(t, QStringList());
    }
    FEntries[size_t(it.value())].second << fileName;
  }
}

int TDupTable::DuplicateCount() const {
  int n = 0;
  for (const auto &e : FEntries)
    if (e.second.size() > 1)
      ++n;
  return n;
}

QStringList TDupTable::Report(const QString &folder, int validFiles) const {
  QStringList report;
  report << QStringLiteral("DUPLICATE TRIGGER REPORT");
  report << QStringLiteral("Folder:\r\n%1").arg(QDir::toNativeSeparators(folder));
  report << QStringLiteral("Number of valid match files: %1").arg(validFiles);
  report << QString();
  for (const auto &e : FEntries) {
    if (e.second.size() < 2)
      continue;
    report << QStringLiteral("Trigger \"%1\" appears in:").arg(e.first);
    for (const QString &name : e.second)
      report << QStringLiteral("  \u2022 ") + name;
    report << QString();
  }
  report << QStringLiteral("SUMMARY");
  report << QStringLiteral("Unique triggers: %1").arg(UniqueCount());
  report << QStringLiteral("Duplicate triggers: %1").arg(DuplicateCount());
  return report;
}

int DupChkFiles(const QStringList &paths, TDupTable &table, TYamlErrorReport &errors) {
  const QStringList loaded = ScanYamlFiles(
      paths, TYamlErrorHeading::Loading,
      [&table](const QString &path) {
        const auto doc = TYamlDocument::LoadFromFile(path);
        // Collected whole before adding, so a file counts entirely or not at all.
        const QStringList triggers = MatchTriggers(doc->Root());
        table.AddFile(QFileInfo(path).fileName(), triggers);
      },
      errors);
  return int(loaded.size());
}

QStringList DupChkReport(const QString &folder, TYamlErrorReport &errors) {
  TDupTable table;
  const QStringList paths = YmlFilesIn(folder);
  const int valid = DupChkFiles(paths, table, errors);
  return table.Report(folder, valid);
}

int YmlChkFiles(const QStringList &paths, TYamlErrorReport &errors) {
  const QStringList loaded = ScanYamlFiles(
      paths, TYamlErrorHeading::Loading, [](const QString &path) { (void)TYamlDocument::LoadFromFile(path); },
      errors);
  return int(loaded.size());
}
