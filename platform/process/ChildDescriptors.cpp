#include "platform/process/ChildDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace ChildDescriptors {

void closeAboveStandardStreamsOnExec()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel without close_range's flag: each descriptor in turn.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace ChildDescriptors
