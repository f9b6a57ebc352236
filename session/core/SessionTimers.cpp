/*
 * Gives each timer its name, interval and precision at construction; nothing here starts a timer
 * or connects to its signal, and all() lets a caller treat them alike.
 */
#include "session/core/SessionTimers.h"

namespace {

void setUp(clsTimer &timer, const char *name, qint32 interval, bool precise = false)
{
    timer.setName(QString::fromLatin1(name));
    timer.setInterval(interval);
    timer.setPrecise(precise);
}

constexpr bool Precise = true;

} // namespace

SessionTimers::SessionTimers()
{
    setUp(tmrProcessData, "tmrProcessData", 75);
    setUp(tmrPoll, "tmrPoll", 60);
    setUp(tmrLog, "tmrLog", 60000);
    setUp(tmrAutoConnect, "tmrAutoConnect", 100);
    setUp(tmrAutoLogon, "tmrAutoLogon", 500, Precise);
    setUp(tmrPromptLogin, "tmrPromptLogin", 500);
    setUp(tmrAutoSendCommands, "tmrAutoSendCommands", 500, Precise);
    setUp(tmrAutoReconnect, "tmrAutoReconnect", 30000, Precise);
    setUp(tmrRC, "tmrRC", 1000, Precise);
    setUp(tmrModemPoll, "tmrModemPoll", 250);
    setUp(tmrModemReListen, "tmrModemReListen", 3000, Precise);
    setUp(tmrPauseCommands, "tmrPauseCommands", 1000, Precise);
    setUp(tmrFocus, "tmrFocus", 50);
}

// The pointers lead into this struct, so they hold only while it lives. A timer added to the
// struct must also be added here and counted in the array size.
std::array<clsTimer *, 13> SessionTimers::all()
{
    return {&tmrProcessData, &tmrPoll, &tmrLog, &tmrAutoConnect, &tmrAutoLogon, &tmrPromptLogin,
            &tmrAutoSendCommands, &tmrAutoReconnect, &tmrRC, &tmrModemPoll, &tmrModemReListen,
            &tmrPauseCommands, &tmrFocus};
}
