/*
 * Keeps a process-wide time that tests may fix, guarded by one mutex because now() can be called
 * from any thread, plus a separate millisecond offset that tests add to the steady clock.
 */
#include "Clock.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>

namespace {
QMutex g_mutex;
bool g_fixed = false;
QDateTime g_time;
// Atomic rather than under the mutex; each SteadyAhead adds its amount and takes it back, so
// nested scopes sum.
std::atomic<qint64> g_steadyAhead{0};
} // namespace

namespace Clock {

QDateTime now()
{
    QMutexLocker lock(&g_mutex);
    if (g_fixed)
        return g_time;
    return QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime &t)
{
    QMutexLocker lock(&g_mutex);
    g_fixed = true;
    // Stored as local time so that now() gives the same kind of value as currentDateTime.
    g_time = t.toLocalTime();
}

void clearFixed()
{
    QMutexLocker lock(&g_mutex);
    g_fixed = false;
    g_time = QDateTime();
}

bool isFixed()
{
    QMutexLocker lock(&g_mutex);
    return g_fixed;
}

qint64 steadyMs()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) + g_steadyAhead.load();
}

SteadyAhead::SteadyAhead(qint64 ms) : m_ms(ms)
{
    g_steadyAhead += ms;
}

SteadyAhead::~SteadyAhead()
{
    g_steadyAhead -= m_ms;
}

FixedTime::FixedTime(const QDateTime &t)
{
    {
        // The old state is read under the lock, which is released before setFixed takes the same
        // non-recursive mutex.
        QMutexLocker lock(&g_mutex);
        m_hadFixed = g_fixed;
        m_previous = g_time;
    }
    setFixed(t);
}

FixedTime::~FixedTime()
{
    if (m_hadFixed)
        setFixed(m_previous);
    else
        clearFixed();
}

} // namespace Clock
