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

    // The steady clock goes on whatever wall time is fixed, and is moved on only as told.
    void steadyIgnoresTheWallClock()
    {
        constexpr qint64 TenYears = 10LL * 365 * 24 * 3600 * 1000;
        const qint64 start = Clock::steadyMs();
        qint64 back = 0, ahead = 0;
        {
            Clock::FixedTime wallBack(QDateTime::currentDateTime().addSecs(-3600));
            back = Clock::steadyMs();
            Clock::SteadyAhead moved(TenYears);
            ahead = Clock::steadyMs();
        }
        const qint64 after = Clock::steadyMs();
        QVERIFY(back >= start);
        QVERIFY(ahead - back >= TenYears);
        QVERIFY(after >= back);
        QVERIFY(after < ahead);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
