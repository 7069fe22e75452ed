#include "Stats.h"

#include "FilePaths.h"
#include "YamlNode.h"
#include "fError.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

QStringList ymlFiles(const QString &folder, bool subfolders)
{
    QStringList out;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    // By the names' bytes: a name that is not UTF-8 is counted too.
    out = FilePaths::filesIn(
        folder, [](const QString &n) { return n.endsWith(QLatin1String(".yml"), Qt::CaseInsensitive); }, subfolders,
        false);
    out.sort();
    return out;
}

// True when a folder named "packages" stands between the active folder and the file.
bool underPackages(const QString &activeFolder, const QString &file)
{
    const QStringList parts = QDir(activeFolder).relativeFilePath(file).split(QLatin1Char('/'));
    for (int i = 0; i + 1 < parts.size(); ++i)
        if (parts.at(i) == QLatin1String("packages"))
            return true;
    return false;
}

QString scalarText(const TYamlNode *n)
{
    return n && n->IsScalar() ? n->Text() : QString();
}

void countFile(const TYamlNode *root, TStatsResult &r)
{
    if (!root || !root->IsMapping())
        return;
    const TYamlNode *matches = root->Value("matches");
    if (!matches || !matches->IsSequence())
        return; // a value of another kind counts nothing
    for (int i = 0; i < matches->Count(); ++i) {
        const TYamlNode *m = matches->Item(i);
        if (!m || !m->IsMapping())
            continue;
        if (m->Contains("trigger"))
            ++r.Plain;
        if (m->Contains("triggers"))
            ++r.Multi;
        if (m->Contains("regex"))
            ++r.Regex;
        if (m->Contains("form"))
            ++r.Forms;
        const TYamlNode *vars = m->Value("vars");
        if (!vars || !vars->IsSequence())
            continue;
        for (int v = 0; v < vars->Count(); ++v) {
            const TYamlNode *var = vars->Item(v);
            if (!var || !var->IsMapping())
                continue;
            const QString type = scalarText(var->Value("type"));
            if (type == QLatin1String("form"))
                ++r.Forms;
            else if (type == QLatin1String("script"))
                ++r.Scripts;
        }
    }
}

// Every document of a file; none when it fails to load (the error entry is added).
std::vector<std::unique_ptr<TYamlDocument>> load(const QString &file, TStatsResult &r)
{
    try {
        return TYamlDocument::LoadStreamFromFile(file);
    } catch (const EYamlError &e) {
        r.Errors << YamlErrorEntry(TYamlErrorHeading::Loading, native(file), e.Message(), true);
    } catch (const std::exception &e) {
        r.Errors << YamlErrorEntry(TYamlErrorHeading::Loading, native(file), QString::fromUtf8(e.what()), true);
    }
    return {};
}

} // namespace

QString StatsErrorStatus(int failed)
{
    return failed == 1 ? QStringLiteral("YAML parser error encountered in match file")
                       : QStringLiteral("YAML parser errors encountered in %1 match files").arg(failed);
}

TStatsResult GetStatsOf(TStatsMode mode, const QString &activeFolder, const QString &packagesFolder)
{
    TStatsResult r;
    QStringList heading;
    QStringList files;
    QStringList missing;
    switch (mode) {
    case TStatsMode::ActiveFolder:
        heading << QStringLiteral("Stats for active folder:") << native(activeFolder);
        files = ymlFiles(activeFolder, false);
        break;
    case TStatsMode::ActivePlus:
        heading << QStringLiteral("Stats for active folder and subfolders of:") << native(activeFolder)
                << QStringLiteral("Packages subfolder has been excluded");
        for (const QString &f : ymlFiles(activeFolder, true))
            if (!underPackages(activeFolder, f))
                files << f;
        break;
    case TStatsMode::Packages:
        heading << QStringLiteral("Stats for packages folder:") << native(packagesFolder);
        files = ymlFiles(packagesFolder, true);
        break;
    case TStatsMode::Imports: {
        heading << QStringLiteral("Stats for imported files:");
        QStringList imports;
        const QDir active(activeFolder);
        for (const QString &f : ymlFiles(activeFolder, false)) {
            const auto docs = load(f, r);
            const TYamlNode *root = docs.empty() ? nullptr : docs.front()->Root();
            if (!root || !root->IsMapping())
                continue;
            const TYamlNode *list = root->Value("imports");
            if (!list || !list->IsSequence())
                continue;
            for (int i = 0; i < list->Count(); ++i) {
                QString path = scalarText(list->Item(i));
                path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                path = QDir::fromNativeSeparators(path);
                if (path.isEmpty())
                    continue;
                // Relative paths are taken from the active folder.
                if (QDir::isRelativePath(path))
                    path = QDir::cleanPath(active.absoluteFilePath(path));
                if (!imports.contains(path))
                    imports << path;
            }
        }
        for (const QString &p : imports) {
            if (!p.endsWith(QLatin1String(".yml")))
                continue;
            if (!QFileInfo(p).isFile())
                missing << native(p);
            else
                files << p;
        }
        break;
    }
    }

    for (const QString &f : files) {
        const auto docs = load(f, r);
        if (docs.empty())
            continue;
        ++r.Files;
        // The matches of every document of the file.
        for (const auto &doc : docs)
            countFile(doc->Root(), r);
    }
    if (mode == TStatsMode::ActiveFolder)
        r.Files = int(files.size()); // failed files count here too

    QStringList lines = heading;
    lines << QStringLiteral("YML file count: %1").arg(r.Files)
          << QStringLiteral("Standard trigger count: %1").arg(r.Plain)
          << QStringLiteral("Multi trigger count: %1").arg(r.Multi)
          << QStringLiteral("Regex trigger count: %1").arg(r.Regex)
          << QStringLiteral("Total trigger count: %1").arg(r.Plain + r.Multi + r.Regex)
          << QStringLiteral("Form count: %1").arg(r.Forms) << QStringLiteral("Script count: %1").arg(r.Scripts);
    for (const QString &m : missing)
        lines << QStringLiteral("Imported file not found: ") + m;
    r.Text = lines.join(QLatin1Char('\n')).trimmed();
    return r;
}
