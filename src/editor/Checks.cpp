/*
 * Runs the duplicate-trigger check and the YAML check without their dialogs, and builds the frame
 * both dialogs share. YmlFilesIn lists a folder's .yml files. DupChkReport loads each file through
 * ScanCheckFiles, feeds its triggers to a TDupTable and turns the table into report lines, while
 * YmlChkFiles only loads the files so that parser errors are collected. ForEachTrigger is the
 * single walk over a match file's triggers, used by both MatchTriggers and TDupTable.
 * BuildCheckDialogFrame lays out the buttons, error strip and status bar of a check dialog, and
 * ResetCheckDialogFrame clears them.
 */
#include "Checks.h"
#include "DialogFrame.h"

#include "FilePaths.h"
#include "YamlNode.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

QStringList YmlFilesIn(const QString &folder) {
  // An empty folder name yields no files, rather than the working directory that QDir gives for an
  // empty path.
  if (folder.isEmpty())
    return {};
  // By the names' bytes: a name that is not UTF-8 is checked too (Qt's listing leads to no file).
  const QString dir = FilePaths::withTrailingSeparator(QDir(folder).absolutePath());
  QStringList names;
  for (const QString &n : FilePaths::entryNames(dir)) {
    // The name must be longer than four characters, so a file named only ".yml" is skipped. The
    // suffix test ignores case, and folders whose names end in .yml are left out.
    if (n.size() > 4 && n.endsWith(QLatin1String(".yml"), Qt::CaseInsensitive) && FilePaths::isRegularFile(dir + n))
      names << n;
  }
  // Case-insensitive order, with an exact comparison breaking ties, so names that differ only in
  // case still sort the same way every time: "A.yml" comes before "a.yml".
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  QStringList paths;
  for (const QString &n : names)
    paths << dir + n;
  return paths;
}

namespace {

// Calls f with the UTF-8 text of every trigger of a loaded match file, in document order.
template <class F>
void ForEachTrigger(const TYamlNode *root, F &&f) {
  // A root that is not a mapping, or that has no "matches" sequence, yields no triggers.
  if (!root || !root->IsMapping())
    return;
  const TYamlNode *matches = root->Value("matches");
  if (!matches || !matches->IsSequence())
    return;
  const int count = matches->Count();
  for (int i = 0; i < count; ++i) {
    const TYamlNode *match = matches->Item(i);
    if (!match || !match->IsMapping())
      continue;
    // The three sources are independent, so a match that has both "trigger" and "triggers" reports
    // all of them.
    if (const TYamlNode *t = match->Value("trigger"); t && t->IsScalar())
      f(t->TextUtf8());
    if (const TYamlNode *r = match->Value("regex"); r && r->IsScalar())
      f(r->TextUtf8());
    if (const TYamlNode *list = match->Value("triggers"); list && list->IsSequence()) {
      const int n = list->Count();
      for (int k = 0; k < n; ++k) {
        const TYamlNode *item = list->Item(k);
        if (item && item->IsScalar())  // a nested list or mapping is no trigger
          f(item->TextUtf8());
      }
    }
  }
}

}  // namespace

QStringList MatchTriggers(const TYamlNode *root) {
  QStringList triggers;
  ForEachTrigger(root, [&triggers](std::string_view text) {
    triggers << QString::fromUtf8(text.data(), qsizetype(text.size()));
  });
  return triggers;
}

void TDupTable::Add(const QByteArray &trigger, int file) {
  // A first sighting takes the next index, so FTexts stays in order of first occurrence and
  // FCounts stays parallel to it.
  auto it = FIndex.constFind(trigger);
  if (it == FIndex.constEnd()) {
    it = FIndex.insert(trigger, int(FTexts.size()));
    FTexts.push_back(trigger);
    FCounts.push_back(0);
  }
  // Occurrences are counted, not files: a trigger that appears twice in one file counts 2, is
  // reported as a duplicate, and lists that file twice.
  ++FCounts[size_t(it.value())];
  FOccurrences.emplace_back(it.value(), file);
}

void TDupTable::AddFile(const QString &fileName, const QStringList &triggers) {
  // The new file's index is the size of FFiles before the append, which is the position of its
  // name.
  const int file = int(FFiles.size());
  FFiles << fileName;
  for (const QString &t : triggers)
    Add(t.toUtf8(), file);
}

void TDupTable::AddFile(const QString &fileName, const TYamlNode *root) {
  const int file = int(FFiles.size());
  FFiles << fileName;
  ForEachTrigger(root, [this, file](std::string_view text) {
    Add(QByteArray(text.data(), qsizetype(text.size())), file);
  });
}

int TDupTable::DuplicateCount() const {
  // Counts texts that occur more than once, not the extra occurrences: a text seen three times
  // counts once.
  return int(std::count_if(FCounts.begin(), FCounts.end(), [](int n) { return n > 1; }));
}

QStringList TDupTable::Report(const QString &folder, int validFiles, const QStringList &notRead) const {
  QStringList report;
  report << QStringLiteral("DUPLICATE TRIGGER REPORT");
  report << QStringLiteral("Folder:\r\n%1").arg(FilePaths::displayPath(folder));
  report << QStringLiteral("Number of valid match files: %1").arg(validFiles);
  report << QString();
  // The files of each text, in the order of the occurrences (a counting sort by text).
  std::vector<size_t> start(FCounts.size() + 1, 0);
  for (size_t i = 0; i < FCounts.size(); ++i)
    start[i + 1] = start[i] + size_t(FCounts[i]);
  std::vector<int> files(FOccurrences.size());
  std::vector<size_t> next(start.begin(), start.end() - 1);
  // Occurrences keep their insertion order within each text's slot, so the files are listed in the
  // order they were added.
  for (const auto &[text, file] : FOccurrences)
    files[next[size_t(text)]++] = file;
  const QString bullet = QStringLiteral("  \u2022 ");
  for (size_t i = 0; i < FTexts.size(); ++i) {
    // A text seen once is left out of the listing but still counts in the summary's unique total.
    if (FCounts[i] < 2)
      continue;
    report << QStringLiteral("Trigger \"") + QString::fromUtf8(FTexts[i]) + QStringLiteral("\" appears in:");
    for (size_t k = start[i]; k < start[i + 1]; ++k)
      report << bullet + FFiles.at(files[k]);
    report << QString();
  }
  report << QStringLiteral("SUMMARY");
  report << QStringLiteral("Unique triggers: %1").arg(UniqueCount());
  report << QStringLiteral("Duplicate triggers: %1").arg(DuplicateCount());
  // The not-read section appears only when at least one file could not be read.
  if (!notRead.isEmpty()) {
    report << QStringLiteral("Files not read: %1").arg(notRead.size());
    for (const QString &name : notRead)
      report << bullet + name;
  }
  return report;
}

namespace {

// Loads each file inside an error trap: a parser error is an entry of errors, any other failure
// (the file went away or cannot be read) is told as a file not read, with the system's reason.
int ScanCheckFiles(const QStringList &paths, const std::function<void(const QString &path)> &load,
                   TYamlErrorReport &errors, TMatchFileProblems *notRead, QStringList *notReadPaths = nullptr) {
  return int(ScanYamlFiles(paths, TYamlErrorHeading::Loading, load, errors,
                           [notRead, notReadPaths](const QString &path, const std::exception &e) {
                             // A parser error answers false, leaving it to errors; any other
                             // failure is recorded in whichever of notRead and notReadPaths were
                             // given.
                             if (MatchFileFailure(path, e) == TMatchFileFailure::ParserError)
                               return false;
                             if (notRead)
                               notRead->Add(TMatchFileFailure::NotRead, path, QString::fromUtf8(e.what()));
                             if (notReadPaths)
                               *notReadPaths << path;
                             return true;
                           })
                 .size());
}

}  // namespace

int DupChkFiles(const QStringList &paths, TDupTable &table, TYamlErrorReport &errors, TMatchFileProblems *notRead,
                QStringList *notReadPaths) {
  return ScanCheckFiles(
      paths,
      [&table](const QString &path) {
        // If loading throws, the AddFile below is skipped for this file.
        const auto doc = TYamlDocument::LoadFromFile(path);
        // Added only once the whole file has loaded: a file counts entirely or not at all.
        table.AddFile(FilePaths::displayName(QFileInfo(path).fileName()), doc->Root());
      },
      errors, notRead, notReadPaths);
}

QStringList DupChkReport(const QString &folder, TYamlErrorReport &errors, TMatchFileProblems *notRead,
                         const TCheckProgress &progress) {
  TDupTable table;
  const QStringList paths = YmlFilesIn(folder);
  QStringList unread;
  int valid = 0;
  // Without a progress callback, every file is scanned in one call.
  if (!progress) {
    valid = DupChkFiles(paths, table, errors, notRead, &unread);
  } else {
    try {
      for (qsizetype i = 0; i < paths.size(); ++i) {
        // The percent reached before file i: with 4 files, file 2 starts at 50. A false answer
        // ends the check with an empty list.
        if (!progress(int(i * 100 / paths.size())))
          return {};
        // A large file shows how far its load has come, and a Cancel ends it.
        const TYamlLoadWatch watch([&progress, i, n = paths.size()](int percent) {
          // The overall percent inside file i: with 4 files, halfway through file 1 gives (100 +
          // 50) / 4 = 37.
          return progress(int((i * 100 + percent) / n));
        });
        // One file per call, so the loaded-file counts add up to the same total as a single call
        // would give.
        valid += DupChkFiles({paths.at(i)}, table, errors, notRead, &unread);
      }
    } catch (const TYamlLoadCancelled &) {
      return {};
    }
    // A false answer even at 100 discards the finished report.
    if (!progress(100))
      return {};
  }
  // The report names its files without their folder, as the duplicates' lines do.
  for (QString &path : unread)
    path = FilePaths::displayName(QFileInfo(path).fileName());
  // valid counts only the files that loaded, so files with parser errors and unread files are not
  // included in "Number of valid match files".
  return table.Report(folder, valid, unread);
}

int YmlChkFiles(const QStringList &paths, TYamlErrorReport &errors, TMatchFileProblems *notRead) {
  return ScanCheckFiles(
      paths, [](const QString &path) { (void)TYamlDocument::LoadFromFile(path); }, errors, notRead);
}

Qt::WindowFlags CheckDialogFlags() {
  return DialogFrame::KeptFlags();
}

TCheckDialogFrame BuildCheckDialogFrame(QDialog *dialog, QWidget *memo, int width, int height) {
  TCheckDialogFrame f;
  QHBoxLayout *strip = nullptr;
  f.PopError = MakeErrorStrip(dialog, f.PnlError, strip);

  f.BtnChk = new QPushButton(QStringLiteral("&Check"), dialog);
  f.BtnChk->setObjectName(QStringLiteral("BtnChk"));
  f.BtnClose = new QPushButton(QStringLiteral("Cl&ose"), dialog);
  f.BtnClose->setObjectName(QStringLiteral("BtnClose"));
  // Neither button is auto-default, so Enter does not press whichever of them has focus.
  f.BtnChk->setAutoDefault(false);
  f.BtnClose->setAutoDefault(false);

  f.StatusBar = new QStatusBar(dialog);
  f.StatusBar->setObjectName(QStringLiteral("StatusBar"));
  f.StatusBar->setSizeGripEnabled(false);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(f.PnlError, 1);
  buttons->addWidget(f.BtnChk);
  buttons->addWidget(f.BtnClose);
  auto *layout = new QVBoxLayout(dialog);
  // No bottom margin, so the status bar sits on the dialog's lower edge.
  layout->setContentsMargins(8, 8, 8, 0);
  layout->addWidget(memo, 1);
  layout->addLayout(buttons);
  layout->addWidget(f.StatusBar);
  // The requested size is a floor: if the layout's size hint is wider, say 500 where 420 was
  // asked, the hint wins, and the dialog cannot be resized afterwards.
  dialog->setFixedSize(QSize(width, height).expandedTo(dialog->sizeHint()));

  QObject::connect(f.BtnClose, &QPushButton::clicked, dialog, &QDialog::reject);
  return f;
}

void ResetCheckDialogFrame(const TCheckDialogFrame &frame) {
  // Hides the popup and clears the status message, so a dialog shown again starts without an
  // earlier message.
  frame.PopError->hide();
  frame.StatusBar->clearMessage();
}
