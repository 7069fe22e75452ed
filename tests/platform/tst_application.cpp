#include "Application.h"
#include "Dialogs.h"

#include <QEvent>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

namespace {
class Thrower : public QObject
{
public:
    int kind = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (kind == 0)
            throw std::runtime_error("File does not exist");
        if (kind == 1)
            throw 42;
        throw std::logic_error("");
    }
};
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void uncaughtExceptionsShowTheErrorBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("std exception") << 0 << "File does not exist";
        QTest::newRow("other exception") << 1 << "An unknown error occurred.";
        QTest::newRow("empty message") << 2 << "An unknown error occurred.";
    }
    void uncaughtExceptionsShowTheErrorBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        Thrower t;
        t.kind = kind;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&t, &e); // returns instead of ending the program
        QCOMPARE(script.questions().size(), 1);
        const Dialogs::Question q = script.questions().first();
        QCOMPARE(q.caption, QString("Matchsmith"));
        QCOMPARE(q.text, text);
        QCOMPARE(q.kind, Dialogs::Kind::Error);
        QCOMPARE(q.buttons, Dialogs::Buttons::OK);
    }

    void exceptionFromASlotThroughAPostedEvent()
    {
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        QPushButton b;
        bool after = false;
        connect(&b, &QPushButton::clicked, this, []() { throw std::runtime_error("Failed to reload file"); });
        QMetaObject::invokeMethod(&b, [&b]() { b.click(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, [&after]() { after = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(after); // the loop runs on after the error
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().text, QString("Failed to reload file"));
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    app.setApplicationDisplayName("Matchsmith");
    TestApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_application.moc"
