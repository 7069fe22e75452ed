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
