/*
 * Builds a small always-on-top tool window with the program image, a "Please wait" note and a
 * panel that carries a progress animation. TAniPanel fills a white background and then lets its
 * current TAnimationThread, if there is one, draw over it. The dialog manages the animation
 * through the panel's Animation pointer: StartAnimation replaces any running animation,
 * StopAnimation deletes it and clears the pointer, and the destructor stops it. SplashDlg is a
 * QPointer, so it reads as null once the dialog is destroyed.
 */
#include "splash.h"

#include "Glyphs.h"
#include "anithread.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QPointer<TSplashDlg> SplashDlg;

TAniPanel::TAniPanel(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TAniPanel::paintEvent(QPaintEvent *event)
{
    // Base painting comes first, so the animation draws on top of the filled background.
    QWidget::paintEvent(event);
    if (Animation)
        Animation->Paint(this);
}

TSplashDlg::TSplashDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SplashDlg"));
    setWindowTitle(QStringLiteral("Matchdash"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(194, 113);

    ImgApp = new QLabel(this);
    ImgApp->setObjectName(QStringLiteral("ImgApp"));
    ImgApp->setPixmap(Glyphs::ILSml()->pixmap(3, 32));
    MemoLoad = new QPlainTextEdit(this);
    MemoLoad->setObjectName(QStringLiteral("MemoLoad"));
    MemoLoad->setReadOnly(true);
    MemoLoad->setFrameShape(QFrame::NoFrame);
    MemoLoad->setPlainText(QStringLiteral("Please wait...\nloading file"));
    MemoLoad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PnlAni = new TAniPanel(this);
    PnlAni->setObjectName(QStringLiteral("PnlAni"));
    PnlAni->setFixedSize(145, 23);

    auto *top = new QHBoxLayout;
    top->addWidget(ImgApp);
    top->addWidget(MemoLoad, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PnlAni, 0, Qt::AlignHCenter);
}

TSplashDlg::~TSplashDlg()
{
    StopAnimation();
}

void TSplashDlg::StartAnimation()
{
    // Stopping first means a repeated call never leaves two animations on the panel.
    StopAnimation();
    // A one-pixel inset on each side keeps the bar inside the panel's edge: on the 145 x 23 panel
    // it covers 143 x 21, starting at (1,1).
    const QRect rect = PnlAni->rect().adjusted(1, 1, -1, -1);
    PnlAni->Animation = new TAnimationThread(PnlAni, rect, PnlAni->palette().color(QPalette::Window),
                                             QColor(0x00, 0x00, 0x80), 25, this);
}

void TSplashDlg::StopAnimation()
{
    if (PnlAni && PnlAni->Animation) {
        delete PnlAni->Animation;
        PnlAni->Animation = nullptr;
    }
}

TAnimationThread *TSplashDlg::Animation() const
{
    return PnlAni ? PnlAni->Animation : nullptr;
}

void TSplashDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Raised and activated on every show, so it comes in front of the main window.
    raise();
    activateWindow();
}
