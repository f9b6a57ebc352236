#pragma once

#include "tests/peers/PeerProcess.h"

#include <QTemporaryDir>

namespace peers {

// Two linked pseudo-terminals standing in for the two ends of a serial cable: every byte
// written on one end arrives on the other, all 256 values both ways.
class SocatPtyPair
{
public:
    bool start(QString *error);
    void stop() { m_process.stop(); }
    QString endA() const { return m_dir.path() + "/ttyA"; }
    QString endB() const { return m_dir.path() + "/ttyB"; }
    PeerProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    PeerProcess m_process;
};

// Opens a pty end raw (no echo, no line discipline); -1 on failure.
int openRawTty(const QString &path);
// Drops whatever is waiting on a tty in both directions.
void flushTty(int fd);

} // namespace peers
