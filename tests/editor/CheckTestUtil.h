// Shared set-up of the check dialog suites: their fixture folder and a private home.
#pragma once

#include <QAbstractButton>
#include <QFile>
#include <QProgressDialog>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "../common/SpecialFiles.h"

#include <QtTest>

#include <functional>
#include <optional>

namespace checktest {

// A file or folder of tests/fixtures/checks.
inline QString Fixture(const QString &name) { return QStringLiteral(MS_FIXTURES_DIR "/checks/") + name; }

// Points the XDG config and cache folders into home.
inline void PointXdgInto(const QTemporaryDir &home) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
}

// A match file of about bytes bytes: matches ":t0", ":t1", ... with a text each; loading it
// takes the check a while.
inline bool WriteLargeMatchFile(const QString &path, qint64 bytes) {
  QByteArray text("matches:\n");
  for (int i = 0; text.size() < bytes; ++i)
    text += "  - trigger: \":t" + QByteArray::number(i) + "\"\n    replace: \"text " + QByteArray::number(i) + "\"\n";
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Runs start (which returns once the check is over) and presses Cancel on the check's progress
// dialog, the child of owner named progressName, as soon as it shows. True when it was pressed.
inline bool CancelWhenProgressShows(QWidget *owner, const QString &progressName, const std::function<void()> &start) {
  bool pressed = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *progress = owner->findChild<QProgressDialog *>(progressName);
    if (!progress || !progress->isVisible())
      return;
    for (QAbstractButton *b : progress->findChildren<QAbstractButton *>())
      if (b->text() == QStringLiteral("Cancel")) {
        poll.stop();
        pressed = true;
        b->click();
        return;
      }
  });
  poll.start();
  start();
  poll.stop();
  return pressed;
}

// The kilobytes of resident memory that the process holds once the check of dialog type TDialog
// over folder is over, beyond what it held before; with warmUpBytes the same check first runs
// over a file of that size, which loads what such a check loads once. The dialog is handed to
// done before it goes. Answers std::nullopt when the system does not tell.
template <typename TDialog>
std::optional<qint64> KeptAfterCheck(const QString &folder, qint64 warmUpBytes,
                                     const std::function<void(TDialog &)> &done) {
  QTemporaryDir warm;
  if (warmUpBytes > 0) {
    if (!WriteLargeMatchFile(warm.filePath(QStringLiteral("warm.yml")), warmUpBytes))
      return std::nullopt;
    TDialog first(warm.path());
    first.show();
    QTest::mouseClick(first.BtnChk, Qt::LeftButton);
  }
  TDialog dlg(folder);
  dlg.show();
  const qint64 before = specialfiles::PeakGrowth::resident();
  QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
  const qint64 after = specialfiles::PeakGrowth::resident();
  done(dlg);
  if (before < 0 || after < 0)
    return std::nullopt;
  return after - before;
}

}  // namespace checktest
