// Shared set-up of the check dialog suites: their fixture folder and a private home.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace checktest {

// A file or folder of tests/fixtures/checks.
inline QString Fixture(const QString &name) { return QStringLiteral(MS_FIXTURES_DIR "/checks/") + name; }

// Points the XDG config and cache folders into home.
inline void PointXdgInto(const QTemporaryDir &home) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
}

}  // namespace checktest
