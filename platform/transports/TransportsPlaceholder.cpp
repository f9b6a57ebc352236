// The transports library's own translation unit; the transports live beside it.
namespace transports { }
