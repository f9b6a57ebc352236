/*
 * Turns a client's signals into plain fields that a test can wait on and compare. The constructor
 * hooks up the handlers, so the probe must exist before the connection starts; the wait methods
 * then run the event loop until a field shows what is wanted or the time is up. The handlers keep
 * a pointer to the probe, so it has to stay in place while the client can still emit.
 */
#pragma once

#include "platform/transports/NetworkClient.h"

#include <QByteArray>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

// Watches a network client the way a session window does: answers the host-key question,
// reads every data arrival at once and records the events.
struct ClientProbe
{
    explicit ClientProbe(NetworkClient &client, bool acceptHostKey = true) : client(client)
    {
        QObject::connect(&client, &NetworkClient::connectCompleted, &client, [this](int code, const QString &text) {
            completed = true;
            errorCode = code;
            errorText = text;
        });
        QObject::connect(&client, &NetworkClient::disconnected, &client, [this] { ++disconnections; });
        QObject::connect(&client, &NetworkClient::dataArrived, &client, [this](qint64 count) {
            if (readOnArrival) {
                const QByteArray got = this->client.read(count);
                received += got;
            }
        });
        QObject::connect(&client, &NetworkClient::hostKeyReceived, &client,
                         [this, acceptHostKey](const QString &fp, bool *accept) {
                             fingerprint = fp;
                             *accept = acceptHostKey;
                         });
    }

    bool waitCompleted(int ms = 15000) { return QTest::qWaitFor([this] { return completed; }, ms); }
    // Connects and waits for a completion without error.
    ::testing::AssertionResult connects(const QString &host, int port)
    {
        // Nothing resets completed here, so a second connect on the same probe needs it cleared
        // first, or the wait ends at once with the earlier result.
        client.connectToHost(host, port);
        if (!waitCompleted())
            return ::testing::AssertionFailure() << "no connect completion";
        if (errorCode != 0)
            return ::testing::AssertionFailure() << "error " << errorCode << ": " << errorText.toStdString();
        return ::testing::AssertionSuccess();
    }
    bool waitFor(const QByteArray &text, int ms = 15000)
    {
        // Searches all that has been received so far, so text split over several arrivals is found
        // and text that came earlier matches at once.
        return QTest::qWaitFor([&] { return received.contains(text); }, ms);
    }
    bool waitForBytes(qsizetype count, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return received.size() >= count; }, ms);
    }
    bool waitDisconnected(int ms = 15000) { return QTest::qWaitFor([this] { return disconnections > 0; }, ms); }

    NetworkClient &client;
    bool readOnArrival = true;
    bool completed = false;
    // -1 until a completion arrives; 0 is success.
    int errorCode = -1;
    QString errorText;
    int disconnections = 0;
    QString fingerprint;
    QByteArray received;
};
