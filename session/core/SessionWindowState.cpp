/*
 * Defines what the state's header leaves open.
 */
#include "session/core/SessionWindowState.h"

#include "dvConverter2/Convert.h"
#include "foundation/clsTimer.h"
#include "platform/script/ScriptControl.h"
#include "platform/transports/SshPrivateKey.h"

#include <QTcpSocket>

// Defined here, where the types held by unique_ptr are complete; the header only declares them,
// and deleting needs more.
SessionWindowState::SessionWindowState() = default;
SessionWindowState::~SessionWindowState() = default;

QString SessionWindowState::sentLineEnd() const
{
    if (bPseudoTerminalLink && TerminatingCharacter == QLatin1String("\r\n"))
        return QStringLiteral("\r");
    return TerminatingCharacter;
}
