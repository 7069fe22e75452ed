#include "MatchList.h"
#include "FilePaths.h"

#include "Checks.h"
#include "YamlNode.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The text of a key of a match; a missing key (or one that is not a scalar) gives an empty text.
QString KeyText(const TYamlNode *match, const char *key) {
  const TYamlNode *node = match->Value(key);
  return node && node->IsScalar() ? node->Text() : QString();
}

QString FileHeader(const QString &path, bool inActiveFolder) {
  if (inActiveFolder)
    return QStringList{QStringLiteral("---"), QStringLiteral("Match file: "), QFileInfo(path).fileName(),
                       QStringLiteral("---")}
        .join(kCrLf);
  return QStringList{QStringLiteral("---"), QStringLiteral("Imported match file: "), path, QStringLiteral("---")}
      .join(kCrLf);
}

// Loads the files of one run; a file that fails adds one error entry (a parser error) or one
// problem (not there, not read), and a file that failed before is not tried (nor reported) again.
class TListLoader {
public:
  TListLoader(TYamlErrorReport &errors, TMatchFileProblems &problems) : FErrors(errors), FProblems(problems) {}

  std::unique_ptr<TYamlDocument> Load(const QString &path) {
    if (FFailed.contains(path))
      return nullptr;
    try {
      return TYamlDocument::LoadFromFile(path);
    } catch (const std::exception &e) {
      FFailed.insert(path);
      const TMatchFileFailure failure = MatchFileFailure(path, e);
      if (failure == TMatchFileFailure::ParserError)
        FErrors.Add(TYamlErrorHeading::Loading, path, QString::fromUtf8(e.what()));
      else
        FProblems.Add(failure, path, QString::fromUtf8(e.what()));
      return nullptr;
    }
  }

private:
  TYamlErrorReport &FErrors;
  TMatchFileProblems &FProblems;
  QSet<QString> FFailed;
};

// The items of the root's sequence under key; nullptr when the root is no mapping or the key
// holds no sequence.
const TYamlNode *RootSequence(const TYamlDocument &doc, const char *key) {
  const TYamlNode *root = doc.Root();
  if (!root || !root->IsMapping())
    return nullptr;
  const TYamlNode *seq = root->Value(key);
  return seq && seq->IsSequence() ? seq : nullptr;
}

}  // namespace

TMatchFileFailure MatchFileFailure(const QString &path, const std::exception &error) {
  if (dynamic_cast<const EYamlParserError *>(&error))
    return TMatchFileFailure::ParserError;
  const QFileInfo info(path);
  return info.exists() || info.isSymLink() ? TMatchFileFailure::NotRead : TMatchFileFailure::NotFound;
}

void TMatchFileProblems::Add(TMatchFileFailure failure, const QString &path, const QString &message) {
  if (failure == TMatchFileFailure::NotFound)
    NotFound << FilePaths::displayPath(path);
  else
    NotRead << message;
}

QString TMatchFileProblems::NotFoundText() const {
  if (NotFound.isEmpty())
    return QString();
  return (NotFound.size() == 1 ? QStringLiteral("Imported file not found:") : QStringLiteral("Imported files not found:")) +
         kCrLf + NotFound.join(kCrLf);
}

QString TMatchFileProblems::NotReadCaption() const {
  return NotRead.size() == 1 ? QStringLiteral("File not read") : QStringLiteral("Files not read");
}

QString TMatchFileProblems::NotReadText() const {
  if (NotRead.isEmpty())
    return QString();
  return (NotRead.size() == 1 ? QStringLiteral("This file could not be read:")
                              : QStringLiteral("These files could not be read:")) +
         kCrLf + NotRead.join(kCrLf);
}

QString MatchListEntry(TMatchEntryKind kind, const QString &value, const QString &replace, const QString &label,
                       bool sortedByTrigger) {
  QString prefix;
  switch (kind) {
  case TMatchEntryKind::Trigger:
    prefix = QStringLiteral("Trigger  = ");
    break;
  case TMatchEntryKind::Regex:
    prefix = label.isEmpty() && sortedByTrigger ? QStringLiteral("Regex    =   ") : QStringLiteral("Regex    = ");
    break;
  case TMatchEntryKind::Multi:
    prefix = QStringLiteral("Multi    = ");
    break;
  }
  QString entry = prefix + value + kCrLf + QStringLiteral(" Replace = ") + replace;
  if (!label.isEmpty())
    entry += kCrLf + QStringLiteral("   Label = ") + label;
  return entry;
}

QString MatchListImportPath(const QString &activeFolder, const QString &importText) {
  QString path = importText;
  path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  // Written the Windows way; a backslash separates nothing here.
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (path.isEmpty())
    return QString();
  if (QDir::isRelativePath(path))
    return QDir::cleanPath(QDir(activeFolder).absoluteFilePath(path));
  return path;
}

QString MatchListNothingFoundText(int failedFiles) {
  QString text = QStringLiteral("Using the currently selected options") + kCrLf +
                 QStringLiteral("no matches found in the active folder");
  if (failedFiles == 1)
    text += kCrLf + QStringLiteral("1 file could not be loaded because of a YAML parser error");
  else if (failedFiles > 1)
    text += kCrLf + QString::number(failedFiles) + QStringLiteral(" files could not be loaded because of YAML parser errors");
  return text;
}

TMatchList BuildMatchList(const QString &activeFolder, const TMatchListOptions &options) {
  TMatchList list;
  if (!options.Standard && !options.Multi && !options.Regex) {
    list.Outcome = TMatchListOutcome::NoKindSelected;
    return list;
  }
  QStringList files = YmlFilesIn(activeFolder);
  const int folderFiles = int(files.size());
  TListLoader loader(list.Errors, list.Problems);

  if (options.Imports) {
    QStringList imports;
    for (int i = 0; i < folderFiles; ++i) {
      const auto doc = loader.Load(files.at(i));
      if (!doc)
        continue;
      const TYamlNode *seq = RootSequence(*doc, "imports");
      if (!seq)
        continue;
      const int count = seq->Count();
      for (int k = 0; k < count; ++k) {
        const TYamlNode *item = seq->Item(k);
        if (!item->IsScalar())
          continue;
        const QString path = MatchListImportPath(activeFolder, item->Text());
        if (!path.isEmpty() && !imports.contains(path))
          imports << path;
      }
    }
    files += imports;
  }
  list.FileCount = int(files.size());

  const bool byTrigger = !options.ByFile;
  QStringList items;          // file headers and entries, in order
  QList<bool> headers;        // items[i] is a file header
  auto addEntry = [&](TMatchEntryKind kind, const QString &value, const QString &replace, const QString &label) {
    QString entry;
    switch (options.Labels) {
    case TMatchListLabels::With:
      if (label.isEmpty())
        return;
      entry = MatchListEntry(kind, value, replace, label, byTrigger);
      break;
    case TMatchListLabels::Without:
      if (!label.isEmpty())
        return;
      entry = MatchListEntry(kind, value, replace, QString(), byTrigger);
      break;
    case TMatchListLabels::All:
      entry = MatchListEntry(kind, value, replace, label, byTrigger);
      break;
    }
    items << entry;
    headers << false;
    ++list.EntryCount;
  };

  for (int i = 0; i < files.size(); ++i) {
    const QString &path = files.at(i);
    if (options.ByFile) {
      items << FileHeader(path, i < folderFiles);
      headers << true;
    }
    const auto doc = loader.Load(path);
    if (!doc)
      continue;
    const TYamlNode *matches = RootSequence(*doc, "matches");
    if (!matches)
      continue;
    const int count = matches->Count();
    for (int m = 0; m < count; ++m) {
      const TYamlNode *match = matches->Item(m);
      if (!match->IsMapping())
        continue;
      const QString trigger = KeyText(match, "trigger");
      const QString regex = KeyText(match, "regex");
      const QString label = KeyText(match, "label");
      const QString replace = KeyText(match, "replace");
      QStringList triggers;
      if (const TYamlNode *seq = match->Value("triggers"); seq && seq->IsSequence()) {
        const int n = seq->Count();
        for (int k = 0; k < n; ++k)
          triggers << seq->Item(k)->Text();
      }
      if (!trigger.isEmpty() && options.Standard)
        addEntry(TMatchEntryKind::Trigger, trigger, replace, label);
      if (!regex.isEmpty() && options.Regex)
        addEntry(TMatchEntryKind::Regex, regex, replace, label);
      if (!triggers.isEmpty() && options.Multi)
        addEntry(TMatchEntryKind::Multi, QLatin1Char('[') + triggers.join(QStringLiteral(", ")) + QLatin1Char(']'),
                 replace, label);
    }
  }

  if (list.EntryCount == 0) {
    list.Outcome = TMatchListOutcome::NothingFound;
    return list;
  }

  QStringList lines;
  if (options.ByFile) {
    // Files without listed entries do not appear: a header followed by another header or by
    // nothing goes.
    for (int i = 0; i < items.size(); ++i) {
      if (headers.at(i) && (i + 1 == items.size() || headers.at(i + 1)))
        continue;
      lines << items.at(i);
    }
  } else {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    lines = items;
    std::stable_sort(lines.begin(), lines.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
  }

  const QString counts = QStringLiteral("Match count: ") + QString::number(list.EntryCount) +
                         (options.ByFile ? QStringLiteral("; ") : QStringLiteral(": ")) +
                         QStringLiteral("YML file count: ") + QString::number(list.FileCount);
  QString text = options.ByFile ? QStringLiteral("Match list sorted by YML file for folder: ") + kCrLf + activeFolder + kCrLf
                                : QStringLiteral("Match list sorted by trigger for folder: ") + kCrLf + activeFolder + kCrLf +
                                      QStringLiteral("---") + kCrLf;
  for (const QString &line : lines)
    text += line + kCrLf;
  text += QStringLiteral("---") + kCrLf + counts + kCrLf + QStringLiteral("---");
  list.Text = text;
  list.Outcome = TMatchListOutcome::Listed;
  return list;
}
