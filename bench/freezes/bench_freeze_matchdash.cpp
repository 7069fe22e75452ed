// Matchdash on the inputs that once froze it, each against a peer in the same run:
// - a match whose replace is one line of 1 MB, shown by a double click of its file, against
//   loading the same file with the YAML library alone;
// - a folder of 2,000 files whose metadata file lists 20,000 names, its file list filled,
//   against reading the folder and the metadata file alone.
// Prints the ratios (target: under 1 s each, the ratios near the peer's cost).
#include "MdBench.h"
#include "Metadata.h"
#include "fError.h"
#include "fmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Matchsmith"), home.filePath(QStringLiteral("Matchsmith")));
    Bench::PrepareMatchdashHome(home);
    TfError viewer(TErrorViewerProgram::Matchdash);

    // 1. The 1 MB line.
    const QString folder = home.filePath(QStringLiteral("long"));
    QDir().mkpath(folder);
    QByteArray line;
    line.reserve(1 << 20);
    for (int i = 0; line.size() < (1 << 20); ++i)
        line += "word" + QByteArray::number(i) + ' ';
    writeFile(folder + QStringLiteral("/long.yml"), "matches:\n  - trigger: \":long\"\n    replace: \"" + line.trimmed() + "\"\n");
    metadata::WriteFiles({QStringLiteral("long.yml")}, metadata::PathInFolder(folder));
    {
        TfMain w;
        w.show();
        w.ActiveFlr = folder;
        w.RefillFileList();
        if (!Bench::SelectListedFile(w, QStringLiteral("long.yml")))
            return 1;
        QElapsedTimer t;
        t.start();
        auto doc = Orvane::YAML::LoadYAMLFile(QFile::encodeName(folder + QStringLiteral("/long.yml")).toStdString());
        const qint64 lib = t.nsecsElapsed();
        doc.reset();
        t.restart();
        w.LVFileDblClickToNode(nullptr, 0, true);
        QCoreApplication::processEvents();
        const qint64 form = t.nsecsElapsed();
        const qsizetype shown = w.MemoRepl->toPlainText().size();
        std::printf("1 MB one-line replace (%lld characters shown): LoadYAMLFile alone %.1f ms; Matchdash shows the "
                    "match in %.1f ms\n",
                    static_cast<long long>(shown), lib / 1e6, form / 1e6);
        std::printf("ratio (Matchdash shows the match / LoadYAMLFile): %.2f\n", double(form) / double(qMax<qint64>(1, lib)));
    }

    // 2. 20,000 listed names, 2,000 files.
    const QString many = home.filePath(QStringLiteral("many"));
    QDir().mkpath(many);
    QStringList names;
    for (int i = 0; i < 20000; ++i) {
        const QString name = QStringLiteral("file%1.yml").arg(i, 5, 10, QLatin1Char('0'));
        names << name;
        if (i % 10 == 0)
            writeFile(many + QLatin1Char('/') + name, "matches:\n");
    }
    // Written as it is kept by the program, but with every name (the writer keeps existing ones).
    {
        QByteArray json = "{\n  \"warning\": \"\",\n  \"content\": \"\",\n  \"path\": \"\",\n  \"files\": [\n";
        for (int i = 0; i < names.size(); ++i)
            json += "    \"" + names.at(i).toUtf8() + (i + 1 < names.size() ? "\",\n" : "\"\n");
        json += "  ]\n}";
        writeFile(metadata::PathInFolder(many), json);
    }
    {
        TfMain w;
        w.ActiveFlr = many;
        QElapsedTimer t;
        t.start();
        const QFileInfoList files = QDir(many).entryInfoList({QStringLiteral("*.yml")}, QDir::Files);
        const QStringList listed = metadata::ReadFiles(metadata::PathInFolder(many));
        const qint64 peer = t.nsecsElapsed();
        t.restart();
        w.RefillFileList();
        const qint64 form = t.nsecsElapsed();
        std::printf("20,000 listed names, %lld files: reading folder and metadata alone %.1f ms (%lld names); "
                    "Matchdash fills its file list in %.1f ms (%d items)\n",
                    static_cast<long long>(files.size()), peer / 1e6, static_cast<long long>(listed.size()), form / 1e6,
                    w.LVFile->count());
        std::printf("ratio (file list / reading alone): %.2f\n", double(form) / double(qMax<qint64>(1, peer)));
    }
    return 0;
}
