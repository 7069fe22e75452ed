// Put before Qt into a program that bench_editor_start starts (LD_PRELOAD): the program ends the
// first time its event loop is about to wait after one of its windows has painted, so that a
// start counts until the window is on the screen, whatever program it is. The program itself is
// not changed: its call of QApplication::exec() comes here first and then goes on to Qt's.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Notes the first paint of a widget of a shown window.
class TPaintProbe : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!Painted && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            Painted = widget && widget->window()->isVisible();
        }
        return false;
    }
};

} // namespace

int QApplication::exec()
{
    using TExec = int (*)();
    static const auto qtExec = reinterpret_cast<TExec>(dlsym(RTLD_NEXT, "_ZN12QApplication4execEv"));
    if (!qtExec) {
        std::fprintf(stderr, "bench_start_probe: QApplication::exec not found\n");
        ::_exit(2);
    }
    auto *probe = new TPaintProbe;
    qApp->installEventFilter(probe);
    // A paint is done once its pass has ended: the loop waits only after the whole pass (every
    // widget of the window painted and the window's picture handed to the screen).
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                     [probe] {
                         if (!probe->Painted)
                             return;
                         std::fflush(stdout);
                         ::_exit(0);
                     },
                     Qt::DirectConnection);
    return qtExec();
}
