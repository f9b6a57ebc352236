/*
 * Listens on a loopback port the kernel picks, never accepts, and keeps its own connections in the
 * queue until the destructor closes them.
 */
#include "tests/peers/SilentListener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

bool SilentListener::start()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), size) != 0 || ::listen(m_fd, 0) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &size) != 0)
        return false;
    m_port = ntohs(addr.sin_port);
    for (int i = 0; i < 2; ++i) {
        // Linux queues one connection at a backlog of 0, so a second filler finds it full;
        // nonblocking, it does not hold up start().
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        m_fillers.append(fd);
    }
    return true;
}

SilentListener::~SilentListener()
{
    for (int fd : m_fillers)
        ::close(fd);
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace peers
