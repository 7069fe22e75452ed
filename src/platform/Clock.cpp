#include "Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_mutex;
bool g_fixed = false;
QDateTime g_time;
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

FixedTime::FixedTime(const QDateTime &t)
{
    {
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
