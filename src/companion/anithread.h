// The splash's moving bar: its stepping, and a timer on the GUI thread that repaints the panel.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>

class QTimer;
class QWidget;

// The bar grows from the left edge to full width, shrinks to the right edge, grows back
// leftwards and shrinks to the left edge, by width / 50 pixels a frame.
struct TAnimationBar
{
    int W = 0;
    int step = 0;
    int x1 = 0, x2 = 0;
    int phase = 0;

    explicit TAnimationBar(int width = 0) { Reset(width); }
    void Reset(int width)
    {
        W = width;
        step = width / 50;
        x1 = x2 = 0;
        phase = 0;
    }
    void Advance();
};

// Drives a TAnimationBar on a panel: every interval the panel is repainted with the bar (the
// panel paints it through Paint from its own paint event). No other thread is involved.
class TAnimationThread : public QObject
{
    Q_OBJECT
public:
    TAnimationThread(QWidget *paintsurface, const QRect &paintrect, const QColor &bkColor,
                     const QColor &barcolor, int interval, QObject *parent = nullptr);
    ~TAnimationThread() override;

    void Terminate();
    // Paints the current frame (called by the panel's paint event).
    void Paint(QWidget *surface);
    const TAnimationBar &Bar() const { return FBar; }

private:
    void Frame();

    QPointer<QWidget> FWnd;
    QRect FPaintRect;
    QColor FbkColor, FfgColor;
    int FInterval;
    TAnimationBar FBar;
    QTimer *FTimer = nullptr;
};
