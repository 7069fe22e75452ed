#include "Clock.h"

#include <QtTest>

class TestClock : public QObject
{
    Q_OBJECT
private slots:
    void fixedTimeAndNesting()
    {
        QVERIFY(!Clock::isFixed());
        const QDateTime a(QDate(2026, 2, 28), QTime(23, 59, 30));
        const QDateTime b(QDate(2027, 1, 1), QTime(0, 0, 1));
        {
            Clock::FixedTime fa(a);
            QCOMPARE(Clock::now(), a);
            QCOMPARE(Clock::today(), QDate(2026, 2, 28));
            {
                Clock::FixedTime fb(b);
                QCOMPARE(Clock::today(), QDate(2027, 1, 1));
            }
            QCOMPARE(Clock::now(), a); // the outer time is back
        }
        QVERIFY(!Clock::isFixed());
    }

    void realTimeWhenNotFixed()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime n = Clock::now();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(before <= n && n <= after);
        QCOMPARE(n.timeSpec(), Qt::LocalTime);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
