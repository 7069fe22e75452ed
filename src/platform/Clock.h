// Clock: the one source of the current time, so that tests can fix it.
#pragma once

#include <QDate>
#include <QDateTime>

namespace Clock {

// The current local date-time (the fixed time while one is set).
QDateTime now();
// The date part of now().
QDate today();

// Fixes the time that now() returns until clearFixed(). Tests only.
void setFixed(const QDateTime &t);
void clearFixed();
bool isFixed();

// Milliseconds on a clock that only goes forward, whatever is done to the wall clock (set back,
// put forward, a new time zone): for ages and intervals that must hold across such a change.
// Its zero is arbitrary; only differences mean anything. Not changed by setFixed().
qint64 steadyMs();

// RAII: moves steadyMs() on by ms for a scope, as if that much time had passed. Tests only.
class SteadyAhead
{
public:
    explicit SteadyAhead(qint64 ms);
    ~SteadyAhead();
    SteadyAhead(const SteadyAhead &) = delete;
    SteadyAhead &operator=(const SteadyAhead &) = delete;

private:
    qint64 m_ms;
};

// RAII: fixes the time for a scope, then restores what was there before.
class FixedTime
{
public:
    explicit FixedTime(const QDateTime &t);
    ~FixedTime();
    FixedTime(const FixedTime &) = delete;
    FixedTime &operator=(const FixedTime &) = delete;

private:
    bool m_hadFixed;
    QDateTime m_previous;
};

} // namespace Clock
