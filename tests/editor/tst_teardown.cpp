// Tearing the main window down: deleting its children moves the focus, and
// the window's focus handler must be detached by then (it would otherwise run
// on a window whose own part is already destroyed).
#include "EditorTestEnv.h"

#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QApplication>
#include <QPointer>

namespace {

// The application, with a count of who listens to its focus changes.
class App : public QApplication
{
public:
    using QApplication::QApplication;
    static int focusListeners()
    {
        return static_cast<App *>(qApp)->receivers(SIGNAL(focusChanged(QWidget *, QWidget *)));
    }
};

// A child deleted with the window's other children: counts who still listens
// to the application's focus changes at that moment.
class Probe : public QObject
{
public:
    Probe(QObject *parent, int *listeners) : QObject(parent), m_listeners(listeners) {}
    ~Probe() override
    {
        *m_listeners = App::focusListeners();
    }

private:
    int *m_listeners;
};

} // namespace

class TestTeardown : public QObject
{
    Q_OBJECT

private slots:
    void focusHandlerDetachedBeforeChildren()
    {
        EditorTestEnv env;
        env.writeIni();
        const int before = App::focusListeners();
        int atChildren = -1;
        {
            auto w = env.window();
            w->show();
            TfEdit *f = w->actNewFileExecute();
            f->Memo1->setFocus();
            QCoreApplication::processEvents();
            QVERIFY(App::focusListeners() > before);
            new Probe(w.get(), &atChildren);
        }
        QCOMPARE(atChildren, before);
        QCOMPARE(App::focusListeners(), before);
    }
};

int main(int argc, char **argv)
{
    App app(argc, argv);
    TestTeardown t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_teardown.moc"
