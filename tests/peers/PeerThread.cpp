/*
 * Runs work on its own thread by queuing it to a context object that lives there.
 */
#include "tests/peers/PeerThread.h"

namespace peers {

PeerThread::PeerThread()
{
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

PeerThread::~PeerThread()
{
    m_thread.quit();
    m_thread.wait();
}

void PeerThread::run(const std::function<void()> &work)
{
    // Blocks until work returns; called from the peer thread itself, it would deadlock.
    QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

} // namespace peers
