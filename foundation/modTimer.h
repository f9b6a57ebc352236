#pragma once

#include <QString>
#include <memory>

class clsTimer;

// Owns the platform timers behind every clsTimer and leads each platform tick back to its
// object through RunningTimers, a table keyed "K" + timer id that holds weak references.
class modTimer
{
public:
    // The platform's timers: start one (answer its id, 0 when refused) and stop one. Ticks
    // are delivered by calling modTimer::ApiTimerProc with the id. The default one stands
    // on the event loop's timers.
    class Platform
    {
    public:
        virtual ~Platform() = default;
        virtual int start(qint32 interval) = 0;
        // A timer whose every tick comes a whole interval or more after the start or the
        // tick before (never early, measured on the monotonic clock). The default: start().
        virtual int startPrecise(qint32 interval) { return start(interval); }
        virtual void stop(int timerId) = 0;
    };

    // The shortest period the default platform gives; shorter intervals (0 included) and
    // negative ones (a very long period) are raised or lowered to what it can give.
    static constexpr qint32 ShortestPeriod = 10;

    // Starts the platform timer of a clsTimer, a precise one when the clsTimer is precise.
    static void StartApiTimer(clsTimer &timer, qint32 interval);
    static void StopApiTimer(clsTimer &timer);
    // One tick of the platform timer timerId.
    static void ApiTimerProc(int timerId);

    // The key of a timer id in RunningTimers: K27 for 27.
    static QString key(int timerId);
    // Whether RunningTimers exists, and how many entries it holds.
    static bool hasRunningTimers();
    static int runningTimerCount();

    // Replaces the platform (tests); nullptr restores the default. Only while no timer runs.
    static void setPlatform(std::unique_ptr<Platform> platform);
};
