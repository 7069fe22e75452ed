#include "anithread.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

void TAnimationBar::Advance()
{
    switch (phase) {
    case 0:
        x2 += step;
        if (x2 > W) {
            x2 = W;
            phase = 1;
        }
        break;
    case 1:
        x1 += step;
        if (x1 >= x2) {
            x1 = x2;
            phase = 2;
        }
        break;
    case 2:
        x1 -= step;
        if (x1 < 1) {
            x1 = 0;
            phase = 3;
        }
        break;
    default:
        x2 -= step;
        if (x2 < 1) {
            x2 = 0;
            phase = 0;
        }
        break;
    }
}

TAnimationThread::TAnimationThread(QWidget *paintsurface, const QRect &paintrect, const QColor &bkColor,
                                   const QColor &barcolor, int interval, QObject *parent)
    : QObject(parent), FWnd(paintsurface), FPaintRect(paintrect), FbkColor(bkColor), FfgColor(barcolor),
      FInterval(interval), FBar(paintrect.width())
{
    FTimer = new QTimer(this);
    FTimer->setInterval(FInterval);
    connect(FTimer, &QTimer::timeout, this, &TAnimationThread::Frame);
    FTimer->start();
}

TAnimationThread::~TAnimationThread()
{
    Terminate();
}

void TAnimationThread::Terminate()
{
    if (FTimer)
        FTimer->stop();
    if (FWnd)
        FWnd->update();
}

void TAnimationThread::Frame()
{
    FBar.Advance();
    if (FWnd)
        FWnd->update(FPaintRect);
}

void TAnimationThread::Paint(QWidget *surface)
{
    QPainter p(surface);
    p.fillRect(FPaintRect, FbkColor);
    if (FBar.x2 > FBar.x1)
        p.fillRect(QRect(FPaintRect.left() + FBar.x1, FPaintRect.top(), FBar.x2 - FBar.x1, FPaintRect.height()),
                   FfgColor);
}
