/*
 * Hands a transport's waiting bytes to the link's owner, arrival by arrival, unless the hold keeps
 * them back.
 */
#include "session/connection/SessionLink.h"

#include <QPointer>

SessionLink::~SessionLink() = default;

void SessionLink::arrived()
{
    if (held())
        return;
    const QByteArray bytes = take();
    emit received(bytes, origin());
}

void SessionLink::resume()
{
    const QPointer<SessionLink> self(this);
    while (self && !held() && hasWaitingData())
        arrived();
}
