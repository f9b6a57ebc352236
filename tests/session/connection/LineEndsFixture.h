#pragma once

#include "HostKeyFixture.h"

#include <QComboBox>

// Windows that talk to real shells as a user does: typed lines, a prompt no typed line
// shows, waits on what the shell answers.
class LineEndsFixture : public HostKeyFixture
{
protected:
    // w with its session's settings applied as on opening (the terminal's size fixed),
    // recording what it receives.
    static frmSession *applied(frmSession *w)
    {
        w->objSession->TerminalAutoRows = false;
        w->objSession->TerminalAutoCols = false;
        w->ApplySessionToWindow(false);
        record(w);
        return w;
    }
    frmSession *window(const std::function<void(clsSession &)> &edit, frmSession *w = nullptr)
    {
        return applied(openWindow(edit, w));
    }
    // Connects w, answering the host-key question with No.
    int connectThisTime(frmSession *w)
    {
        prompts.answerMessage(ui::vbNo);
        return connect(w);
    }
    // Once w's shell shows its first prompt: the prompt set to ":P: " (which no command
    // line typed here shows), all w received before forgotten.
    static void setPrompt(frmSession *w)
    {
        EXPECT_TRUE(waitFor([&] { return receivedJoined(w).contains("$ "); }, 20000)) << receivedJoined(w).data();
        typeLine(w, "PS1=':''P'': '");
        EXPECT_TRUE(waitUntil(w, ":P: "));
        forget(w);
    }
    // An SSH window (a new one unless given) logged on, its prompt set.
    frmSession *shellWindow(frmSession *w = nullptr)
    {
        w = applied(sshWindow(*sshd, w));
        EXPECT_EQ(connectThisTime(w), 0);
        setPrompt(w);
        return w;
    }
    // Types text into the command box and sends it with Enter (with the modifiers given),
    // as a user does.
    static void typeLine(frmSession *w, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QComboBox &box = *w->widgets().cbCMD;
        box.setFocus();
        QTest::keyClicks(&box, text);
        QTest::keyClick(&box, Qt::Key_Return, modifiers);
    }
    static bool waitUntil(frmSession *w, const QByteArray &text)
    {
        const bool seen = waitFor([&] { return receivedJoined(w).contains(text); }, 20000);
        EXPECT_TRUE(seen) << text.data() << " never came: " << receivedJoined(w).data();
        return seen;
    }
};
