#pragma once

#include <functional>

class QObject;
class QSocketNotifier;

// Read and write notifiers on one socket descriptor. drop() may be called from inside their
// own signals: the notifiers are disabled at once and deleted by the event loop.
class DescriptorWatch
{
public:
    DescriptorWatch() = default;
    ~DescriptorWatch() { drop(); }
    DescriptorWatch(const DescriptorWatch &) = delete;
    DescriptorWatch &operator=(const DescriptorWatch &) = delete;

    // Watches descriptor for the kinds given a callback (an empty one: not watched); the
    // notifiers belong to context and start enabled.
    void watch(int descriptor, QObject *context, const std::function<void()> &onReadable,
               const std::function<void()> &onWritable);
    void setReadEnabled(bool on);
    void setWriteEnabled(bool on);
    void drop();

private:
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
};
