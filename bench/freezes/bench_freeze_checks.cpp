// How long Matchsmith's window goes unanswered while its folder commands run on large inputs:
// the YAML check and find in files with a 200 MB match file in the active folder, and the
// duplicate check over 3,000 files whose report has 1.5 million lines. A thread of the bench
// posts a ping to the window's thread every 50 ms; the longest time a ping waited is the
// longest the window did not answer (target: at most 1 s). Each command's time is printed
// beside its peer measured in the same run: libyaml's bare event parse of the same files for
// the checks, `grep -rlF` for find in files.
//
// Run it on a display with a window manager (Xvfb and openbox) or offscreen:
//   build/bin/bench_freeze_checks [megabytes of the large file, default 200]
#include "BenchCommon.h"
#include "DM.h"
#include "fDupChk.h"
#include "fError.h"
#include "fMain.h"
#include "fYmlChk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Pings the GUI thread every 50 ms from a thread of its own and keeps the longest wait.
class TPinger
{
public:
    void Start()
    {
        FStop = false;
        FLongest = 0;
        FThread.reset(QThread::create([this] {
            while (!FStop) {
                QElapsedTimer sent;
                sent.start();
                std::atomic<bool> answered{false};
                QMetaObject::invokeMethod(qApp, [&answered] { answered = true; }, Qt::QueuedConnection);
                while (!answered)
                    QThread::usleep(500);
                FLongest = std::max<qint64>(FLongest, sent.elapsed());
                QThread::msleep(50);
            }
        }));
        FThread->start();
    }
    qint64 Stop()
    {
        FStop = true;
        // The last ping needs the GUI thread: let it through while the thread ends.
        while (!FThread->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        FThread->wait();
        return FLongest;
    }

private:
    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FStop{false};
    std::atomic<qint64> FLongest{0};
};

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double bareParseMs(const QStringList &paths)
{
    return timeMs([&] {
        for (const QString &p : paths) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                Bench::LibyamlEvents(bytes.constData(), size_t(bytes.size()));
            }
        }
    });
}

void report(const char *what, double ms, const char *peer, double peerMs, qint64 unanswered)
{
    std::printf("%s: %.0f ms; %s: %.0f ms; ratio %.2f; window unanswered at most %lld ms (target <= 1000)\n", what, ms,
                peer, peerMs, peerMs > 0 ? ms / peerMs : 0.0, (long long)unanswered);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + QStringLiteral("/runtime")));
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    // A folder with one large match file and a small one.
    const QString big = home.path() + QStringLiteral("/big");
    QDir().mkpath(big);
    {
        QByteArray text("matches:\n");
        text.reserve(qsizetype(megabytes * 1024 * 1024 + 100));
        for (int i = 0; text.size() < megabytes * 1024 * 1024; ++i)
            text += "  - trigger: \":t" + QByteArray::number(i) + "\"\n    replace: \"text number " + QByteArray::number(i) + "\"\n";
        writeFile(big + QStringLiteral("/big.yml"), text);
        writeFile(big + QStringLiteral("/small.yml"), "matches:\n  - trigger: \":hi\"\n    replace: hello\n");
    }
    // 3,000 files holding the same 500 triggers: a report of 1.5 million lines.
    const QString many = home.path() + QStringLiteral("/many");
    QDir().mkpath(many);
    {
        QByteArray text("matches:\n");
        for (int t = 0; t < 500; ++t)
            text += "  - trigger: \":dup" + QByteArray::number(t) + "\"\n    replace: x\n";
        for (int f = 0; f < 3000; ++f)
            writeFile(many + QStringLiteral("/f%1.yml").arg(f, 4, 10, QLatin1Char('0')), text);
    }

    TDM dm;
    TfError errorViewer(TErrorViewerProgram::Matchsmith);
    const QString ini = home.path() + QStringLiteral("/Matchsmith.ini");
    writeFile(ini, QStringLiteral("[ComponentProps]\nActiveFolder=%1\n").arg(big).toUtf8());
    TfMain window(ini, {QStringLiteral("Matchsmith")});
    window.resize(1366, 768);
    window.show();
    QCoreApplication::processEvents();
    TPinger pinger;

    // YAML check of the folder with the large file.
    {
        TfYmlChk dlg(big, &window);
        dlg.show();
        QCoreApplication::processEvents();
        pinger.Start();
        const double ms = timeMs([&] { dlg.BtnChk->click(); });
        const qint64 unanswered = pinger.Stop();
        report("YAML check, large file", ms, "libyaml event parse", bareParseMs({big + "/big.yml", big + "/small.yml"}),
               unanswered);
    }
    // Find in files over the same folder.
    {
        window.EditFind->setText(QStringLiteral("text number 12345678"));
        pinger.Start();
        const double ms = timeMs([&] { window.BtnFindClick(); });
        const qint64 unanswered = pinger.Stop();
        const double grep = timeMs([&] {
            QProcess p;
            p.start(QStringLiteral("grep"), {QStringLiteral("-rlF"), QStringLiteral("--include=*.yml"),
                                             QStringLiteral("text number 12345678"), big});
            p.waitForFinished(-1);
        });
        report("find in files, large file", ms, "grep -rlF", grep, unanswered);
    }
    // Duplicate check over 3,000 files, its report shown.
    {
        TfDupChk dlg(many, &window);
        dlg.show();
        QCoreApplication::processEvents();
        pinger.Start();
        const double ms = timeMs([&] {
            dlg.BtnChk->click();
            QCoreApplication::processEvents();
        });
        const qint64 unanswered = pinger.Stop();
        QStringList paths;
        for (const QString &n : QDir(many).entryList({QStringLiteral("*.yml")}, QDir::Files))
            paths << many + QLatin1Char('/') + n;
        report("duplicate check, 3,000 files, report of 1.5 million lines", ms, "libyaml event parse", bareParseMs(paths),
               unanswered);
        std::printf("  report lines: %lld\n", (long long)dlg.ReportText().count(QStringLiteral("\r\n")));
    }
    return 0;
}
