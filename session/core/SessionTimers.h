#pragma once

#include "foundation/clsTimer.h"

#include <array>

// The thirteen timers of a session window, each created disabled with its name and the
// interval it keeps unless its owner changes it. Those that time a wait for the user or the
// peer (a logon step, the start commands, a reconnect, a modem re-arm, a pause) are precise:
// they never tick early. The parts that own a timer connect to its
// Timer() signal; the window only creates, stops and positions them.
struct SessionTimers {
    SessionTimers();

    clsTimer tmrProcessData;      //    75 ms  drains the polled-receive buffer
    clsTimer tmrPoll;             //    60 ms  polls the serial ports
    clsTimer tmrLog;              // 60000 ms  day rollover of the session log
    clsTimer tmrAutoConnect;      //   100 ms  connects once after binding
    clsTimer tmrAutoLogon;        //   500 ms  steps of the automatic logon
    clsTimer tmrPromptLogin;      //   500 ms  shows the SSH credential prompt
    clsTimer tmrAutoSendCommands; //   500 ms  start commands after connecting
    clsTimer tmrAutoReconnect;    // 30000 ms  reconnects while disconnected
    clsTimer tmrRC;               //  1000 ms  reboot and reconnect cycle
    clsTimer tmrModemPoll;        //   250 ms  watches the modem's carrier
    clsTimer tmrModemReListen;    //  3000 ms  re-arms answering after a call
    clsTimer tmrPauseCommands;    //  1000 ms  resumes a paused command line
    clsTimer tmrFocus;            //    50 ms  gives the focus back

    // Every timer, in the order above.
    std::array<clsTimer *, 13> all();
};
