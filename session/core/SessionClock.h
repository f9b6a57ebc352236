#pragma once

#include <QDateTime>

#include <functional>

// The one source of local date and time of a session window (log names, time stamps, the
// day rollover). Tests put a fixed or stepping source in place of the system clock.
class SessionClock
{
public:
    using Source = std::function<QDateTime()>;

    // Local date and time, to the millisecond.
    QDateTime now() const;
    // The millisecond field of now(), 0 to 999.
    int millisecond() const { return now().time().msec(); }

    // nullptr (an empty function) puts the system clock back.
    void setSource(Source source) { m_source = std::move(source); }

private:
    Source m_source;
};
