// Screenshots of the programs' windows, for looking at them under a real window manager: each
// window that an action opens is saved as a PNG (with its frame and a few pixels around it) and
// then closed, so the action goes on to its next window or ends. Used by the shot tools that
// scripts/screenshots runs; not a test.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

class Shooter
{
public:
    Shooter(const QString &folder, const QString &prefix) : m_folder(folder), m_prefix(prefix)
    {
        QDir().mkpath(folder);
    }

    // Lets the window manager and the event loop settle.
    static void settle(int ms = 600)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The whole screen.
    void screen(const QString &name)
    {
        settle();
        save(QGuiApplication::primaryScreen()->grabWindow(0), name);
    }

    // A window that is showing now.
    void window(const QString &name, QWidget *w)
    {
        settle();
        grab(w, name);
    }

    // Runs open; each window that shows meanwhile (or is left showing after it returned) is
    // saved as name, name-2, name-3, ... and closed. prepare runs on each before it is saved.
    void shoot(const QString &name, const std::function<void()> &open,
               const std::function<void(QWidget *, int)> &prepare = {})
    {
        const QSet<QWidget *> before = shownWindows();
        int count = 0;
        QPointer<QWidget> pending;
        QElapsedTimer since;
        auto step = [&] {
            QWidget *w = newest(before);
            if (!w || count >= 8)
                return;
            if (w != pending) {
                pending = w;
                since.start();
                return;
            }
            if (since.elapsed() < 700)
                return;
            ++count;
            if (prepare)
                prepare(w, count);
            settle(300);
            grab(w, count == 1 ? name : name + QStringLiteral("-%1").arg(count));
            pending = nullptr;
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(QDialog::Rejected);
            else
                w->close();
        };
        QTimer timer;
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, step);
        timer.start();
        open();
        QElapsedTimer left;
        left.start();
        while (left.elapsed() < 3000 && count < 8) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!newest(before) && left.elapsed() > 800)
                break;
        }
        timer.stop();
        if (count == 0)
            std::fprintf(stderr, "shots: %s showed no window\n", qPrintable(name));
    }

private:
    static bool isShotWindow(QWidget *w)
    {
        if (!w->isWindow() || !w->isVisible())
            return false;
        const Qt::WindowType t = w->windowType();
        return t != Qt::Popup && t != Qt::ToolTip && t != Qt::SplashScreen;
    }
    static QSet<QWidget *> shownWindows()
    {
        QSet<QWidget *> s;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (isShotWindow(w))
                s.insert(w);
        return s;
    }
    static QWidget *newest(const QSet<QWidget *> &before)
    {
        if (QWidget *m = QApplication::activeModalWidget(); m && !before.contains(m) && isShotWindow(m))
            return m;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (isShotWindow(w) && !before.contains(w))
                return w;
        return nullptr;
    }
    void grab(QWidget *w, const QString &name)
    {
        const QRect r = w->frameGeometry().adjusted(-6, -6, 6, 6);
        save(w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()), name);
        std::printf("%s: %s \"%s\" %dx%d (frame %dx%d)\n", qPrintable(m_prefix + name),
                    w->metaObject()->className(), qPrintable(w->windowTitle()), w->width(), w->height(),
                    w->frameGeometry().width(), w->frameGeometry().height());
        std::fflush(stdout);
    }
    void save(const QPixmap &p, const QString &name)
    {
        p.save(m_folder + QLatin1Char('/') + m_prefix + name + QStringLiteral(".png"));
    }

    QString m_folder, m_prefix;
};
