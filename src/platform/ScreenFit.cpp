/*
 * Keeps every top-level window inside the usable area of its screen. FrameOf estimates the title
 * bar and borders the window manager adds. RoomFor takes those margins off the screen's available
 * geometry. Fit lowers the minimum size, shrinks the window and moves it into that room. Install
 * puts one ShowFilter on the application, so Fit runs whenever a top-level window other than a
 * popup, tooltip or splash screen receives its Show event.
 */
#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A usual title bar and borders, for a window the window manager has not framed yet.
const QMargins UsualFrame(4, 30, 4, 4);

// Uses the platform window's own frame margins when they are known. Before the window is framed
// they are null, so it falls back to the gap between frameGeometry and geometry, and then to
// UsualFrame when that gap is null too.
QMargins FrameOf(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull())
            return m;
    }
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                     frame.bottom() - inner.bottom());
    return m.isNull() ? UsualFrame : m;
}

class ShowFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
                ScreenFit::Fit(w);
        }
        // Never consumes the event, so the show goes on as usual after the fit.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QRect ScreenFit::RoomFor(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    // With UsualFrame and an available area of 1920x1040 at (0,0), the room is x=4, y=30,
    // 1912x1006. Having no screen at all gives an invalid rectangle, and Fit then does nothing.
    return screen->availableGeometry() - FrameOf(window);
}

void ScreenFit::Fit(QWidget *window)
{
    const QRect room = RoomFor(window);
    if (!room.isValid())
        return;
    const QSize least = window->minimumSize();
    // The minimum is lowered before the resize, because Qt would otherwise hold the window at its
    // old minimum. For example, 1200x900 in a 1912x800 room becomes 1200x800.
    if (least.width() > room.width() || least.height() > room.height())
        window->setMinimumSize(std::min(least.width(), room.width()), std::min(least.height(), room.height()));
    const QSize size = window->size().boundedTo(room.size());
    if (size != window->size())
        window->resize(size);
    // A window the program placed is moved in; the window manager places the others.
    if (window->testAttribute(Qt::WA_Moved)) {
        QRect r = window->geometry();
        // The max keeps the lower bound of the clamp at or below the upper bound, even when the
        // window is wider than the room. With room left 4, right 1915 and width 1000, left is held
        // between 4 and 916.
        r.moveLeft(std::clamp(r.left(), room.left(), std::max(room.left(), room.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() - r.height() + 1)));
        // move() places the frame, not the client area, so the frame's offset is taken off the
        // client position.
        if (r.topLeft() != window->geometry().topLeft())
            window->move(r.topLeft() - QPoint(window->geometry().left() - window->frameGeometry().left(),
                                              window->geometry().top() - window->frameGeometry().top()));
    }
}

void ScreenFit::Install()
{
    // A static pointer turns later calls into no-ops. qApp owns the filter.
    static ShowFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ShowFilter(qApp);
    qApp->installEventFilter(filter);
}
