/*
 * Setter calls become text in a State that the test owns and shares by pointer, so the test can
 * read the log and change the answers while the object is in use.
 */
#pragma once

#include "platform/transports/SerialLines.h"

#include <QStringList>

// Line signals for tests: records what the control sets and reports the inputs a test gives.
class FakeSerialLines : public transports::SerialLines
{
public:
    struct State {
        QStringList calls;
        Inputs inputs {true, true, true, true, false};
        bool rs485 = true;
    };
    explicit FakeSerialLines(State *state) : m_state(state) {}

    // Descriptor 0 logs "attach", -1 logs "detach".
    void attach(int fd) override { m_state->calls << (fd >= 0 ? "attach" : "detach"); }
    bool setDtr(bool on) override { return record("dtr", on); }
    bool setRts(bool on) override { return record("rts", on); }
    bool setBreak(bool on) override { return record("break", on); }
    Inputs inputs() override { return m_state->inputs; }
    bool setRs485(bool on) override
    {
        // Logged before answering, so a refused request (rs485 false) still shows in calls.
        record("rs485", on);
        return m_state->rs485;
    }

private:
    bool record(const char *what, bool on)
    {
        m_state->calls << QStringLiteral("%1=%2").arg(what).arg(on ? 1 : 0);
        return true;
    }
    // Not owned; must outlive this object.
    State *m_state;
};
