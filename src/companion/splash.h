// The small window shown while a new file is written.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class TAnimationThread;

// The panel the bar runs on.
class TAniPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TAniPanel(QWidget *parent = nullptr);
    TAnimationThread *Animation = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TSplashDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSplashDlg(QWidget *owner);
    ~TSplashDlg() override;

    QLabel *ImgApp = nullptr;
    QPlainTextEdit *MemoLoad = nullptr;
    TAniPanel *PnlAni = nullptr;

    // Starts the bar on PnlAni (navy on the panel's colour, a frame every 25 ms).
    void StartAnimation();
    void StopAnimation();
    TAnimationThread *Animation() const;

protected:
    void showEvent(QShowEvent *event) override;
};

// The splash while it exists.
extern QPointer<TSplashDlg> SplashDlg;
