// The cookbook's sample frames, one per group of the Cookbook page, and the sample store.
//
// Each frame holds three flat buttons; a button opens its sample match file in a new untitled
// editor tab of the main window (fMain) and shows the sample's triggers in the trigger tree.
#pragma once

#include <QFrame>
#include <QToolButton>

class QToolButton;
class QString;
class TextStore;
class TfEdit;

// The samples compiled into the program, items "cb11.yml" .. "cb43.yml".
TextStore &CookbookStore();

// Opens the sample title of the store in a new untitled tab of fMain: its lines go into the
// new memo and the trigger tree is bound to it. Returns the new frame; nullptr when there is no
// main window, when the tab limit refused a new tab (the new-file action showed its message) or
// when the store has no such sample (an error message says so, no tab is opened).
TfEdit *OpenCookbookSample(const QString &title);

// The shared look of the four frames: a column of flat full-width buttons.
class TCookbookFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TCookbookFrame(const QString &name, QWidget *parent = nullptr);

protected:
    // A flat button named name with caption; a click calls handler.
    template <typename Frame>
    QToolButton *AddSampleButton(const QString &name, const QString &caption, void (Frame::*handler)())
    {
        QToolButton *b = MakeButton(name, caption);
        // The second click of a double click opens nothing more.
        connect(b, &QToolButton::clicked, static_cast<Frame *>(this), [this, b, handler] {
            if (TakeDoubleClick(b))
                return;
            (static_cast<Frame *>(this)->*handler)();
        });
        return b;
    }
    void FinishLayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *MakeButton(const QString &name, const QString &caption);
    // True (once) when the click that ends now is the second click of a double click.
    bool TakeDoubleClick(QToolButton *b);
};

class Tframe1 : public TCookbookFrame
{
    Q_OBJECT
public:
    explicit Tframe1(QWidget *parent = nullptr);
    QToolButton *BtnCB11 = nullptr, *BtnCB12 = nullptr, *BtnCB13 = nullptr;

public slots:
    void BtnCB11Click();
    void BtnCB12Click();
    void BtnCB13Click();
};

class Tframe2 : public TCookbookFrame
{
    Q_OBJECT
public:
    explicit Tframe2(QWidget *parent = nullptr);
    QToolButton *BtnCB21 = nullptr, *BtnCB22 = nullptr, *BtnCB23 = nullptr;

public slots:
    void BtnCB21Click();
    void BtnCB22Click();
    void BtnCB23Click();
};

class Tframe3 : public TCookbookFrame
{
    Q_OBJECT
public:
    explicit Tframe3(QWidget *parent = nullptr);
    QToolButton *BtnCB31 = nullptr, *BtnCB32 = nullptr, *BtnCB33 = nullptr;

public slots:
    void BtnCB31Click();
    void BtnCB32Click();
    void BtnCB33Click();
};

class Tframe4 : public TCookbookFrame
{
    Q_OBJECT
public:
    explicit Tframe4(QWidget *parent = nullptr);
    QToolButton *BtnCB41 = nullptr, *BtnCB42 = nullptr, *BtnCB43 = nullptr, *BtnCB44 = nullptr;

public slots:
    void BtnCB41Click();
    void BtnCB42Click();
    void BtnCB43Click();
    void BtnCB44Click(); // sh, bash and Python on Linux
};

// The frame of cookbook group index (0 to 3), without owner; nullptr for any other index.
QWidget *CreateCookbookFrame(int index);
