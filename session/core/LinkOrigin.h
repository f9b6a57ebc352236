#pragma once

#include <QHostAddress>
#include <QMetaType>

// Where received bytes came from: the link's main source or the serial pass-through port,
// and the peer that sent them where the transport tells one (a datagram's sender, the
// listening socket's client).
struct LinkOrigin {
    enum Source { Main, PassThrough };
    Source source = Main;
    bool hasSender = false;
    QHostAddress senderAddress{};
    quint16 senderPort = 0;
};
Q_DECLARE_METATYPE(LinkOrigin)
