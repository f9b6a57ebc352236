#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QDateTime>
#include <QString>


// Approval blocks: the lines selected in the line view, once signed, are framed by a
// marked block that names the signature and the time, and written to the log when the
// session logs. Lines that carry the approval mark cannot be approved again.
class SessionApproval
{
public:
    SessionApproval(SessionCore &core, LogPort &log)
        : m_core(core)
        , m_log(log)
    {
    }

    void ApproveSelectedLines();

    // The locale's short date, a blank and its long time without a time zone; the date
    // alone at exactly midnight.
    static QString approvalTime(const QDateTime &when);

    static constexpr quint8 ApprovalMark = 2;

private:
    SessionCore &m_core;
    LogPort &m_log;
};
