#pragma once

#include <QList>
#include <QtGlobal>

namespace peers {

// A listening socket on 127.0.0.1 whose accept queue is full: the kernel drops further
// SYNs, so a connect to it neither succeeds nor fails until the client gives up.
class SilentListener
{
public:
    SilentListener() = default;
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    bool start();
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QList<int> m_fillers;
};

} // namespace peers
