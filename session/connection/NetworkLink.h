#pragma once

#include "session/connection/SessionLink.h"

class NetworkClient;
struct SessionWindowState;

// The terminal control's connection half: Telnet (method 0), raw TCP (8) and SSH (9, 10,
// 11) over the window's NetworkClient. open() gives the client the logon of the session's
// logon method and starts the connect. The client's connect completion is opened() or
// failed(code, text), its end after it was up ended(), its state stateChanged() with
// NetworkClient::State, and an SSH server's host key is put as hostKeyQuestion().
class NetworkLink : public SessionLink
{
    Q_OBJECT
public:
    // state: the window's state, read at each open (TempUsername, TempPassword, objPrivateKey).
    NetworkLink(NetworkClient &client, const SessionWindowState &state, QObject *parent = nullptr);
    ~NetworkLink() override;

    void open(const clsSession &session) override;
    void close() override;
    void write(const QByteArray &bytes) override;
    void flush(QDeadlineTimer deadline) override;
    bool hasWaitingData() const override;
    bool isOpen() const override;

    NetworkClient &client() { return m_client; }

    // The values the logon method gives the client: login, password, authentication kind
    // and whether the window's key is offered. keyKept: the method leaves the key as it is.
    struct Logon {
        bool useUser = false;
        bool usePassword = false;
        int kind = 1;
        bool useKey = false;
        bool keyKept = false;
    };
    static Logon logonFor(int logonMethod, bool telnet);

signals:
    // fingerprint: the server's key; the connect goes on only when a handler sets *accept.
    void hostKeyQuestion(const QString &fingerprint, bool *accept);

protected:
    QByteArray take() override;

private:
    NetworkClient &m_client;
    const SessionWindowState &m_state;
};
