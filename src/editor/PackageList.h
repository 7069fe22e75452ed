// The Packages and Imports menus' texts, without widgets: the list of the matches of every
// installed package, and the import links of the active folder's match files.
//
// Lines are joined by CR LF, as in the other match lists. Files that fail to load are skipped and
// reported through the error report; the process's current folder is never changed (relative
// import paths are resolved against the active folder).
#pragma once

#include "fError.h"

#include <QString>
#include <QStringList>

struct TPackageMatchList {
  bool FolderMissing = false;  // no packages folder given, or it does not exist
  QString Text;                // the tab's text; empty when no match was found
  int MatchCount = 0;          // entries listed
  int PackageCount = 0;        // "package.yml" files found, loaded or not
  TYamlErrorReport Errors{TYamlErrorScope::PackageFiles};
};

// Every "package.yml" below packagesFolder (sorted by path), each package with matches under
// its header, then the counts. A package without matches, and one that failed to load, leave
// no header.
TPackageMatchList BuildPackageMatchList(const QString &packagesFolder);

struct TImportLinks {
  bool FolderMissing = false;  // the active folder does not exist
  QStringList Links;           // full paths, each once (exact comparison), sorted without case
  TYamlErrorReport Errors{TYamlErrorScope::ImportedFiles};
};

// The `imports` items of the "*.yml" files directly in activeFolder.
TImportLinks CollectImportLinks(const QString &activeFolder);
