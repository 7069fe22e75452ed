// Matchsmith on large match files (1, 10, 20 and 100 MB, or the sizes in MB given as arguments):
// - opening the file into a tab with the word wrap setting on (the default), until it is shown,
//   against a bare QScintilla editor on the same bytes that shows them as the tab ended up (a
//   file above the wrap limit opens unwrapped: the peer then does not wrap either; the same
//   lexer), each side's wrap printed (sizes up to 16 MB, above which a tab shows a file as
//   plain text);
// - "Sort matches from current file" through the window, until its result tab shows the sorted
//   text, against loading the same file through the node layer;
// - each YAML tool of the Yaml button ("Add word trigger to all matches", "Apply case propagation
//   to all matches", "Indent current file with 2 spaces", "Flatten current file - no spaces",
//   "Reorder keys in all matches" with the default order) through the window, until its result
//   tab shows, against the same node-layer load;
// - saving an edited tab through the window, against a plain write of the same bytes (open,
//   write, close) and the same write followed by fsync.
// For each it also prints the longest time the window's event loop did not answer (a timer that
// should fire every 5 ms). Each figure is the median of several runs (the second argument: runs,
// default 3), every side measured in the same run. A third argument names the parts to run
// (default "open,sort,tools,save").
#include "Median.h"
#include "DM.h"
#include "EditorBench.h"
#include "Lexers.h"
#include "MatchFileGen.h"
#include "SyntaxMemo.h"
#include "YamlNode.h"
#include "fEdit.h"
#include "fMain.h"
#include "fReOrder.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// The time a piece of work takes and the longest gap between two ticks of a 5 ms timer meanwhile
// (the time the window could not answer), both in ms.
struct TTimed {
  double Ms = 0;
  double StallMs = 0;
};

TTimed timed(const std::function<void()> &work) {
  QElapsedTimer clock, sinceTick;
  double stall = 0;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.restart();
  });
  tick.start();
  clock.start();
  sinceTick.start();
  work();
  QApplication::processEvents();
  TTimed t;
  t.Ms = double(clock.nsecsElapsed()) / 1e6;
  t.StallMs = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
  return t;
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double plainWrite(const QString &path, const QByteArray &bytes, bool sync) {
  QElapsedTimer t;
  t.start();
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    std::fprintf(stderr, "plain write of %s failed\n", qPrintable(path));
  f.flush();
  if (sync)
    ::fsync(f.handle());
  f.close();
  return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  for (const char *d : {"config", "cache", "runtime", "work"})
    QDir(home.path()).mkpath(QLatin1String(d));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
  QApplication app(argc, argv);

  std::vector<int> sizes{1, 10, 20, 100};
  if (argc > 1) {
    sizes.clear();
    for (const QByteArray &s : QByteArray(argv[1]).split(','))
      if (s.toInt() > 0)
        sizes.push_back(s.toInt());
  }
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  const QByteArrayList parts = QByteArray(argc > 3 ? argv[3] : "open,sort,tools,save").split(',');

  const QString work = home.filePath(QStringLiteral("work"));
  const QString ini = home.filePath(QStringLiteral("Matchsmith.ini"));
  {
    // The default settings (word wrap on), with the work folder active.
    QFile f(ini);
    if (f.open(QIODevice::WriteOnly))
      f.write("[ComponentProps]\nActiveFolder=" + QFile::encodeName(work) + "\n");
  }
  TDM dm;
  TfMain window(ini, {QStringLiteral("Matchsmith")});
  window.resize(1366, 768);
  window.show();
  QApplication::processEvents();

  for (const int mb : sizes) {
    const QString path = work + QStringLiteral("/big%1.yml").arg(mb);
    const int matches = Bench::WriteMatchFile(path, qint64(mb) * 1024 * 1024);
    if (matches == 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    const qint64 size = QFileInfo(path).size();
    std::printf("%d MB file: %lld bytes, %d matches\n", mb, static_cast<long long>(size), matches);
    std::fflush(stdout);

    // --- open with word wrap on -----------------------------------------------------------------
    if (mb <= 16 && parts.contains("open")) {
      std::vector<double> open, openStall, bare;
      Bench::TLook tabLook, bareLook;
      for (int r = 0; r < runs; ++r) {
        const TTimed o = timed([&] { Bench::ShowAndStyle(window.OpenFile(path)->Memo1); });
        open.push_back(o.Ms);
        openStall.push_back(o.StallMs);
        const QString status = window.StatusBar->currentMessage();
        if (r == 0 && !status.isEmpty())
          std::printf("  status after the open: %s\n", qPrintable(status));
        // The peer shows the text as the tab ended up: a file above the wrap limit is shown
        // unwrapped whatever the setting.
        tabLook = Bench::LookOf(window.AFrame()->Memo1);
        window.CloseFrame(window.AFrame());
        QApplication::processEvents();

        QsciScintilla editor;
        Bench::SetLook(&editor, tabLook);
        bareLook = Bench::LookOf(&editor);
        editor.resize(1100, 650);
        editor.show();
        QApplication::processEvents();
        const TTimed b = timed([&] {
          const QByteArray bytes = readAll(path);
          editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
          Bench::ShowAndStyle(&editor);
        });
        bare.push_back(b.Ms);
      }
      const double openMs = Bench::Median(open), bareMs = Bench::Median(bare);
      std::printf("  open, word wrap setting on: %.0f ms (tab: %s; window unanswered at most %.0f ms); bare QScintilla "
                  "(%s): %.0f ms; ratio %.2f\n",
                  openMs, Bench::LookName(tabLook).constData(), Bench::Median(openStall),
                  Bench::LookName(bareLook).constData(), bareMs, bareMs > 0 ? openMs / bareMs : 0.0);
      std::fflush(stdout);
    }

    // --- sort -------------------------------------------------------------------------------
    std::vector<double> load, sort, sortStall;
    TfEdit *source = window.OpenFile(path);
    Bench::ShowAndStyle(source->Memo1);
    for (int r = 0; r < runs && parts.contains("sort"); ++r) {
      QElapsedTimer t;
      t.start();
      try {
        const auto doc = TYamlDocument::LoadFromFile(path);
        if (!doc->Root())
          std::fprintf(stderr, "empty document\n");
      } catch (const EYamlError &e) {
        std::fprintf(stderr, "node layer: %s\n", e.what());
      }
      load.push_back(double(t.nsecsElapsed()) / 1e6);

      window.SetAFrame(source);
      window.SetCurrentEditor(source->Memo1);
      const int tabs = window.FrameCount();
      const TTimed s = timed([&] {
        window.iSortFile->trigger();
        if (window.FrameCount() == tabs + 1)
          Bench::ShowAndStyle(window.AFrame()->Memo1);
      });
      if (window.FrameCount() != tabs + 1) {
        std::fprintf(stderr, "the sort opened no tab\n");
        return 1;
      }
      sort.push_back(s.Ms);
      sortStall.push_back(s.StallMs);
      window.AFrame()->SetModified(false);
      window.CloseFrame(window.AFrame());
      QApplication::processEvents();
    }
    const double sortMs = Bench::Median(sort);
    double loadMs = Bench::Median(load);
    if (parts.contains("sort"))
      std::printf("  sort: %.0f ms (window unanswered at most %.0f ms); node-layer load: %.0f ms; ratio %.2f "
                "(target <= 1.5, or off the GUI thread)\n",
                sortMs, Bench::Median(sortStall), loadMs, loadMs > 0 ? sortMs / loadMs : 0.0);
    std::fflush(stdout);

    // --- the YAML tools -----------------------------------------------------------------------
    if (parts.contains("tools")) {
      if (load.empty()) {
        for (int r = 0; r < runs; ++r) {
          QElapsedTimer t;
          t.start();
          const auto doc = TYamlDocument::LoadFromFile(path);
          load.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        loadMs = Bench::Median(load);
        std::printf("  node-layer load: %.0f ms\n", loadMs);
      }
      struct TTool {
        const char *Name;
        QAction *Item;
      };
      const TTool tools[] = {{"add word trigger", window.iAllWord},   {"apply case propagation", window.iAllCase},
                             {"indent with 2 spaces", window.iIndentStd}, {"flatten", window.iIndentMax},
                             {"reorder keys", window.iReOrder}};
      for (const TTool &tool : tools) {
        std::vector<double> ms, stall;
        for (int r = 0; r < runs; ++r) {
          window.SetAFrame(source);
          window.SetCurrentEditor(source->Memo1);
          const int tabs = window.FrameCount();
          if (tool.Item == window.iReOrder) {
            // The re-orderer's dialog: Reorder is pressed as soon as it shows.
            QTimer::singleShot(0, &window, [&window] {
              if (auto *dlg = window.findChild<TfReOrder *>())
                dlg->BtnReOrder->click();
            });
          }
          const TTimed t = timed([&] {
            tool.Item->trigger();
            if (window.FrameCount() == tabs + 1)
              Bench::ShowAndStyle(window.AFrame()->Memo1);
          });
          if (window.FrameCount() != tabs + 1) {
            std::fprintf(stderr, "%s opened no tab\n", tool.Name);
            return 1;
          }
          ms.push_back(t.Ms);
          stall.push_back(t.StallMs);
          window.AFrame()->SetModified(false);
          window.CloseFrame(window.AFrame());
          QApplication::processEvents();
        }
        const double toolMs = Bench::Median(ms);
        std::printf("  %s: %.0f ms (window unanswered at most %.0f ms); ratio %.2f to the node-layer load\n", tool.Name,
                    toolMs, Bench::Median(stall), loadMs > 0 ? toolMs / loadMs : 0.0);
        std::fflush(stdout);
      }
    }

    // --- save -------------------------------------------------------------------------------
    std::vector<double> save, saveStall, plain, synced;
    for (int r = 0; r < runs && parts.contains("save"); ++r) {
      window.SetAFrame(source);
      source->Memo1->insertAt(QStringLiteral("# edit %1\n").arg(r), 0, 0);
      const TTimed s = timed([&] { window.actSave->trigger(); });
      if (source->Modified())
        std::fprintf(stderr, "the save left the tab modified\n");
      save.push_back(s.Ms);
      saveStall.push_back(s.StallMs);
      const QByteArray bytes = readAll(path);
      const QString peer = work + QStringLiteral("/plain.yml");
      plain.push_back(plainWrite(peer, bytes, false));
      synced.push_back(plainWrite(peer, bytes, true));
      QFile::remove(peer);
    }
    const double saveMs = Bench::Median(save), plainMs = Bench::Median(plain), syncMs = Bench::Median(synced);
    if (parts.contains("save"))
      std::printf("  save: %.0f ms (window unanswered at most %.0f ms); plain write: %.0f ms, ratio %.2f (target <= 1.5, "
                "or off the GUI thread); plain write + fsync: %.0f ms, ratio %.2f\n",
                saveMs, Bench::Median(saveStall), plainMs, plainMs > 0 ? saveMs / plainMs : 0.0, syncMs,
                syncMs > 0 ? saveMs / syncMs : 0.0);
    std::fflush(stdout);
    source->SetModified(false);
    window.CloseFrame(source);
    QApplication::processEvents();
    QFile::remove(path);
  }
  return 0;
}
