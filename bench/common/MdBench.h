// What the Matchdash benches share: a private home for the program and the file they measure.
#pragma once

#include "MdPaths.h"
#include "fmMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace Bench {

// Points the settings, the program folder and the XDG folders into home, and turns the start
// advice off so that no dialog waits for an answer.
inline void PrepareMatchdashHome(const QTemporaryDir &home) {
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
  mdpaths::SetSettingsFile(home.filePath(QStringLiteral("Matchdash.ini")));
  mdpaths::SetProgramFolder(home.path());
  QFile ini(home.filePath(QStringLiteral("Matchdash.ini")));
  if (ini.open(QIODevice::WriteOnly))
    ini.write("[ComponentProps]\nShowStartAdvice=0\n");
  ini.close();
}

// The largest .yml file of the hub sample, size getting its size; empty (said on stderr) when
// there is none.
inline QString LargestHubSample(qint64 *size) {
  QString largest;
  *size = -1;
  QDirIterator it(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {QStringLiteral("*.yml")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi(it.nextFileInfo());
    if (fi.size() > *size) {
      *size = fi.size();
      largest = fi.absoluteFilePath();
    }
  }
  if (largest.isEmpty())
    std::fprintf(stderr, "no hub sample file found\n");
  return largest;
}

// Makes the file of the list with this caption the current one; false when it is not listed.
inline bool SelectListedFile(TfMain &w, const QString &caption) {
  const auto items = w.LVFile->findItems(caption, Qt::MatchExactly);
  if (items.isEmpty())
    return false;
  w.LVFile->setCurrentItem(items.first());
  return true;
}

}  // namespace Bench
