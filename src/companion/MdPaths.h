// Where Matchdash finds its settings file and its program folder (both can be set by tests).
#pragma once

#include <QString>

namespace mdpaths {

// The settings file: "<executable name>.ini" by the platform's rule, unless set.
QString SettingsFile();
void SetSettingsFile(const QString &path); // empty: back to the rule

// The folder of Matchdash's executable: Matchsmith must stand here, and it is the last
// fallback of the active folder. Unless set: the application's folder.
QString ProgramFolder();
void SetProgramFolder(const QString &folder); // empty: back to the application's folder

// Matchsmith's executable beside Matchdash.
QString EditorExecutable();

} // namespace mdpaths
