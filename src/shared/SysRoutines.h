// SysRoutines: the shared system routines of both programs. None of them
// throws or shows a message: each returns its empty result (empty text, 0, -1
// or false) and leaves the decision to the caller.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Special folders by their CSIDL numbers.
constexpr int CSIDL_APPDATA = 26;       // $XDG_CONFIG_HOME or ~/.config
constexpr int CSIDL_LOCAL_APPDATA = 28; // $XDG_CACHE_HOME or ~/.cache

// The path of a special folder without trailing separator; empty for a CSIDL
// that has no counterpart here.
QString GetShellFolderPath(int csidl);

// Shows the file (or folder) selected in the file manager (D-Bus
// org.freedesktop.FileManager1.ShowItems), else opens its folder. False when
// the path does not exist or nothing could be asked to open it.
bool ShowInExplorer(const QString &path);

// ShowInExplorer for a user's command: when the path exists but nothing could
// be asked to show it (no file manager), a message box says so and shows the
// path to copy. Answers ShowInExplorer's result.
bool ShowInFolder(const QString &path, const QString &caption = QString());

// The id of a running process whose executable is exeNameOrPath: a full path
// is compared with the process's executable path, a bare name with its file
// name (the executable's, else the process name or the first word of its
// command line), ASCII case ignored. 0 when none.
qint64 FindProcessId(const QString &exeNameOrPath);

// The full path of a process's executable, or empty.
QString GetProcessImagePath(qint64 pid);

// Default bound of RunCommandLine's wait.
constexpr int RunCommandDefaultTimeoutMs = 60000;

// Starts exe with its arguments (no shell is involved). Show is accepted for
// the callers' sake (a program decides itself whether it shows a window).
// With wait, returns once the program ended or timeoutMs passed (the program
// then runs on), while the GUI keeps handling its events. Returns the process
// id, 0 when the program could not be started.
qint64 RunCommandLine(const QString &exe, const QStringList &params, bool show, bool wait,
                      int timeoutMs = RunCommandDefaultTimeoutMs);

// A new list holding the strings in order (duplicates kept, not sorted).
QStringList ArrayToStringList(const QStringList &items);
QStringList ArrayToStringList(const std::vector<QString> &items);

// The size of a file in bytes, -1 when it cannot be read (missing, a folder).
qint64 GetFileSizeByName(const QString &fileName);

// Always false on Linux.
bool IsRunningOnWine();

// True when the folder accepts a new file: creates "chk.tmp" there only when
// no such file exists yet (an existing one is left alone: false), then
// removes it. A folder given with or without trailing separator is probed
// at the same path.
bool IsFolderWriteable(const QString &folder);
