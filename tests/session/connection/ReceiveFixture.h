#pragma once

#include "ConnectionFixture.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"

#include <QPlainTextEdit>
#include <QTest>

// A connection fixture whose windows record every text that reaches ReceiveData, through
// a post-processing script whose Host_Receive keeps the text and returns it unchanged.
class ReceiveFixture : public ConnectionFixture
{
protected:
    static void record(frmSession *w)
    {
        SessionWindowState &st = w->stateForWrite();
        st.PostProcessingScriptHost = std::make_unique<script::ScriptControl>();
        script::ScriptControl &host = *st.PostProcessingScriptHost;
        ASSERT_TRUE(host.setLanguage("JScript"));
        ASSERT_TRUE(host.addCode("var got = []; function Host_Receive(s) { got.push(s); return s; }"));
        st.bHasHostReceive = true;
    }
    // The texts ReceiveData got, in order, as bytes.
    static QList<QByteArray> received(frmSession *w)
    {
        script::ScriptControl &host = *w->state().PostProcessingScriptHost;
        QList<QByteArray> out;
        const int n = automation::CLng(host.eval("got.length"));
        for (int i = 0; i < n; ++i)
            out.append(automation::CStr(host.eval(QString("got[%1]").arg(i))).toLatin1());
        return out;
    }
    static void forget(frmSession *w) { w->state().PostProcessingScriptHost->eval("got = []"); }
    static QByteArray receivedJoined(frmSession *w) { return received(w).join(); }
    static bool waitFor(const std::function<bool()> &done, int ms = 5000) { return QTest::qWaitFor(done, ms); }
    // The error panel's text.
    static QString panelText(frmSession *w)
    {
        // The panel shows each line of the message on a line of its own.
        return w->widgets().txtErrorMessage->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    // What the line view shows.
    static QByteArray shown(frmSession *w) { return w->widgets().RT->text(); }
};
