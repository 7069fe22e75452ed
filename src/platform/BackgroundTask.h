// Work that would hold the window up (the Yaml button's tools on a large text or file, the write
// of a large file) runs on a thread of its own while the window keeps painting. Meanwhile the window takes no input, so
// the tabs and texts that the work started from stay as they were; after a moment a progress
// dialog shows how far the work has come, with Cancel where the work can stop.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace BackgroundTask {

// Told how far the work has come (0 to 100); answers false once the user has cancelled. It may
// be called from the work's thread.
using TProgress = std::function<bool(int percent)>;

struct TOptions {
  QString Title;       // the progress dialog's caption
  QString Label;       // its text
  QString ObjectName;  // its objectName
  bool Cancellable = false;
  int ShowAfterMs = 300;  // work that ends sooner shows no dialog
  // Cancel returns at once instead of waiting for the work to reach its next look at its
  // progress function: the work is told to stop and ends on its own thread, what it makes
  // dropped. Such work holds its inputs and outputs itself (copies, shared pointers), never a
  // reference into its caller. Before the program ends it waits for such work still running.
  bool LeaveOnCancel = false;
  // Work that cannot tell how far it has come (an outside program's run): the bar shows that the
  // work goes on instead of a percentage.
  bool Busy = false;
  // Work that builds large passing structures (a check of a large file): what it freed on its
  // thread goes back to the system at its end, so that the window does not keep it.
  bool GiveBackMemory = false;
};

// The options of work that the user may cancel and that is left to end on its own thread
// (LeaveOnCancel); busy when it cannot tell how far it has come.
inline TOptions CancellableWork(const QString &title, const QString &label, const QString &objectName, bool busy)
{
  TOptions o;
  o.Title = title;
  o.Label = label;
  o.ObjectName = objectName;
  o.Cancellable = true;
  o.LeaveOnCancel = true;
  o.Busy = busy;
  return o;
}

// Runs work on its own thread and waits for it, handling the window's events meanwhile. Returns
// true when the work ran to its end, false when the user cancelled (the work was told through
// its progress function and has ended; what it made is not to be used). The work must touch no
// widget. An exception that the work throws is thrown again here.
bool Run(QWidget *window, const TOptions &options, const std::function<void(const TProgress &progress)> &work);

// Gives the memory that the C library holds freed back to the system (all threads' heaps).
void GiveBackFreedMemory();

// Lets the C library give back the free end of a thread's heap as it is freed (a fixed threshold
// of a few MB), for work whose memory is to go back as it goes; it makes many large allocations
// slower.
void KeepHeapThresholdLow();

// True while a Run waits for its work (on the GUI thread): requests from outside (a second
// start, a hand-over) wait until the window is free again.
bool IsRunning();
// While one lives (tests only), the work's first look at its progress function waits until the
// user cancels: a test sees the progress dialog and its Cancel whatever the size of the work.
class HoldForTests {
public:
  HoldForTests();
  ~HoldForTests();
  HoldForTests(const HoldForTests &) = delete;
  HoldForTests &operator=(const HoldForTests &) = delete;
};

}  // namespace BackgroundTask
