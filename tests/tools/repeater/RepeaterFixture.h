#pragma once

#include "tests/tools/library/ToolTestKit.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/repeater/RepeaterEngine.h"
#include "tools/repeater/frmCommandRepeater.h"

#include "foundation/clsTimer.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Sessions for the repeater: one active terminal session and one open document unless told
// otherwise; every text handed to the send services is kept, after the repeater's
// substitution, as the session's send path does it.
class RecordingLinks : public ToolSessionLinks
{
public:
    qint32 active = 1;
    qint32 documents = 1;
    qint32 current = 1;
    frmCommandRepeater *repeater = nullptr;
    QStringList sent;
    QStringList sentToAll;
    // Runs after each send (a test's "click" during the cycle).
    std::function<void()> afterSend;

    qint32 activeTerminalSession() const override { return active; }
    qint32 documentCount() const override { return documents; }
    qint32 currentDocID() const override { return current; }
    bool ActiveSessionSendData(const QString &text) override { return record(sent, text); }
    bool AllSessionSendData(const QString &text) override { return record(sentToAll, text); }

private:
    bool record(QStringList &list, QString text)
    {
        if (repeater && repeater->GetVariableCount() > 0)
            repeater->ProcessString(text);
        list.append(text);
        if (afterSend)
            afterSend();
        return !text.isEmpty();
    }
};

class RepeaterTest : public ::testing::Test
{
protected:
    // Long enough that only the test's own ticks run cycles.
    static constexpr qint32 kDelay = 600000;

    RepeaterTest()
    {
        links.repeater = &w;
        w.setDelay(kDelay);
        objPreferences.FileCommandRepeater = files.filePath("My Command Repeater.zcr");
    }

    void commands(const QList<QStringList> &rows) { tooltest::fillRows(w.grid(0), rows); }
    void variables(const QList<QStringList> &rows) { tooltest::fillRows(w.grid(1), rows); }
    QString current(int row) { return w.grid(1).text(row, 6); }

    // Waits until no cycle runs (and its last steps are over).
    bool settle()
    {
        QSignalSpy ended(&w.engine(), &RepeaterEngine::cycleEnded);
        for (int i = 0; i < 100 && w.engine().cycleRunning(); ++i)
            ended.wait(2000);
        return !w.engine().cycleRunning();
    }
    void start(qint32 n = 0)
    {
        w.StartRepeater(n);
        ASSERT_TRUE(settle());
    }
    void tick()
    {
        emit w.tmrCycle().Timer();
        ASSERT_TRUE(settle());
    }
    // A manual step, run to its end.
    void step(bool forward)
    {
        QSignalSpy ended(&w.engine(), &RepeaterEngine::manualStepEnded);
        forward ? w.NextCMDRepeaterCMD() : w.PrevCMDRepeaterCMD();
        ASSERT_TRUE(ended.count() > 0 || ended.wait(2000));
    }

    QTemporaryDir files;
    ui::ScriptedPrompts prompts;
    RecordingLinks links;
    frmCommandRepeater w{links};
};
