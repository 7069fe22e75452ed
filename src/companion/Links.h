// Addresses the program opens in the browser.
#pragma once

#include <QString>

namespace links {

// Espanso's documentation site.
inline const QString EspansoDocs = QStringLiteral("https://espanso.org");
// Matchdash's own web site (download, help pages).
inline const QString ProgramSite = QStringLiteral("https://matchsmith.github.io/matchdash");
// The strftime reference of the chrono date library.
inline const QString ChronoFormat = QStringLiteral("https://docs.rs/chrono/latest/chrono/format/strftime/index.html");

inline QString Docs(const QString &path) { return EspansoDocs + path; }
inline QString Program(const QString &path) { return ProgramSite + path; }

} // namespace links
