// A 100 MB match file in Matchsmith against a bare QScintilla editor on the same text, each in
// a process of its own: the time until the window shows the file, the memory it took, and how
// long Ctrl+End takes to answer. Prints the ratios (target: at most 2, Ctrl+End at once).
#include "DM.h"
#include "SyntaxMemo.h"
#include "TextCodec.h"
#include "fEdit.h"
#include "fMain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Resident and peak resident memory of this process, in kB.
qint64 statusKb(const char *key)
{
    // Reads /proc/self/status, whose lines look like "VmRSS:   12345 kB": the key's length is cut
    // off, and the rest trims to "12345 kB", whose first word gives 12345. It returns -1 when the
    // file cannot be opened or no line starts with the key.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Five rounds rather than one, so that events queued while a round runs, such as a repaint after a
// layout, are handled as well.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Ctrl+End on the editor, answered: the time until the event was handled and painted.
qint64 ctrlEnd(QWidget *editor, QsciScintilla *sci)
{
    // The timing covers the press, the release and the settling rounds; the cursor check below
    // comes after the time is taken, so it is not counted.
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(editor, &release);
    settle();
    const qint64 ns = t.nsecsElapsed();
    int line = 0, index = 0;
    sci->getCursorPosition(&line, &index);
    // The cursor line is 0-based, so the last line is lines() - 1; a cursor short of it only
    // prints a warning and the run still returns its time.
    if (line + 1 < sci->lines())
        std::fprintf(stderr, "Ctrl+End did not reach the end (line %d of %d)\n", line + 1, sci->lines());
    return ns;
}

// The measuring process. It points the XDG folders into the bench's temporary home before any
// window is made, so Matchsmith reads and writes its settings and cache there.
int child(const QString &mode, const QString &file, const QString &homePath)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(homePath + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(homePath + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(homePath + QStringLiteral("/runtime")));
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfMain> w;
    std::unique_ptr<QsciScintilla> bare;
    if (mode == QLatin1String("matchsmith")) {
        dm = std::make_unique<TDM>();
        w = std::make_unique<TfMain>(homePath + QStringLiteral("/Matchsmith.ini"), QStringList{QStringLiteral("Matchsmith")});
        w->resize(1366, 768);
        w->show();
    } else {
        bare = std::make_unique<QsciScintilla>();
        bare->resize(1366, 768);
        bare->show();
    }
    settle();
    // Taken after the empty window has settled, so the peak growth measured later counts only what
    // opening the file added.
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    QWidget *editor = nullptr;
    QsciScintilla *sci = nullptr;
    if (w) {
        TfEdit *f = w->OpenFile(file);
        sci = f->Memo1;
        editor = f->Memo1;
    } else {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        bare->setText(DecodeText(in.readAll()));
        sci = bare.get();
        editor = bare.get();
    }
    settle();
    // The open time covers reading the file and the settling rounds after it, until the editor
    // shows the text.
    const qint64 open = t.nsecsElapsed();
    editor->setFocus();
    const qint64 end = ctrlEnd(editor, sci);
    const qint64 peak = statusKb("VmHWM:");
    // Four numbers separated by spaces, in this order: open time in ns, peak memory growth in kB,
    // Ctrl+End time in ns, and line count. The parent's run parses them in the same order.
    std::printf("%lld %lld %lld %d\n", static_cast<long long>(open), static_cast<long long>(peak - before),
                static_cast<long long>(end), sci->lines());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Four arguments (the program plus mode, file and home) make this process a child; with any
    // other count it is the parent that writes the files and starts the children.
    if (args.size() == 4)
        return child(args.at(1), args.at(2), args.at(3));

    QTemporaryDir home;
    for (const char *d : {"config", "cache", "runtime", "work"})
        QDir(home.path()).mkpath(QLatin1String(d));
    // Owner-only access, as the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = home.filePath(QStringLiteral("work/big.yml"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        QByteArray chunk;
        qint64 written = 0;
        out.write("matches:\n");
        // written counts only the flushed chunks; a chunk is flushed once it passes 1 MiB, so the
        // file ends a little above 100 MiB once the last partial chunk is written.
        for (int i = 0; written < 100LL * 1024 * 1024; ++i) {
            chunk += "  - trigger: \":t" + QByteArray::number(i) + "\"\n    replace: \"caf\xC3\xA9 number "
                     + QByteArray::number(i) + " of a very large match file\"\n";
            if (chunk.size() > (1 << 20)) {
                written += out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
    }
    {
        QFile ini(home.filePath(QStringLiteral("Matchsmith.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[ComponentProps]\nActiveFolder=" + QFile::encodeName(home.filePath(QStringLiteral("work"))) + "\n");
    }
    // Starts this same executable as a child, forwarding its stderr so that the Ctrl+End warning
    // shows. It waits up to 10 minutes and fails on a timeout or a nonzero exit code; a missing
    // field parses as 0.
    auto run = [&](const QString &mode, qint64 out[4]) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {mode, file, home.path()});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return false;
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        for (int i = 0; i < 4; ++i)
            out[i] = f.value(i).toLongLong();
        return true;
    };
    qint64 bare[4], ms[4];
    // The bare run goes first; if it fails, the Matchsmith run is never started.
    if (!run(QStringLiteral("bare"), bare) || !run(QStringLiteral("matchsmith"), ms)) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("file: %.1f MB, %lld lines\n", QFileInfo(file).size() / 1048576.0, static_cast<long long>(ms[3]));
    std::printf("bare QScintilla: shown in %.0f ms, %lld MB more memory, Ctrl+End %.1f ms\n", bare[0] / 1e6,
                static_cast<long long>(bare[1] / 1024), bare[2] / 1e6);
    std::printf("Matchsmith: shown in %.0f ms, %lld MB more memory, Ctrl+End %.1f ms\n", ms[0] / 1e6,
                static_cast<long long>(ms[1] / 1024), ms[2] / 1e6);
    // qMax keeps each divisor at least 1, so a bare figure of 0 cannot divide by zero.
    std::printf("ratio time (Matchsmith / bare QScintilla): %.2f (target: at most 2)\n", double(ms[0]) / double(qMax<qint64>(1, bare[0])));
    std::printf("ratio memory (Matchsmith / bare QScintilla): %.2f (target: at most 2)\n", double(ms[1]) / double(qMax<qint64>(1, bare[1])));
    std::printf("ratio Ctrl+End (Matchsmith / bare QScintilla): %.2f\n", double(ms[2]) / double(qMax<qint64>(1, bare[2])));
    return 0;
}
