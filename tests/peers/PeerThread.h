#pragma once

#include <QThread>

#include <functional>

namespace peers {

// A thread of its own with an event loop, for peers built on Qt objects (a paced line, the
// test modem) that must go on while the test's thread is blocked (a sleep of the program
// under test). The objects are made, used and destroyed on it through run(); run them down
// before the thread goes.
class PeerThread
{
public:
    PeerThread();
    ~PeerThread();
    PeerThread(const PeerThread &) = delete;
    PeerThread &operator=(const PeerThread &) = delete;

    // Runs work on the thread and returns when it is done.
    void run(const std::function<void()> &work);

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on the thread
};

} // namespace peers
