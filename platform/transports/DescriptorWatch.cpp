/*
 * Holds up to one read and one write notifier for a descriptor and switches each on or off
 * separately. watch() replaces whatever was watched before, and enabling a direction that was
 * given no callback does nothing.
 */
#include "platform/transports/DescriptorWatch.h"
#include "platform/ui/ModalWait.h"

#include <QSocketNotifier>

void DescriptorWatch::watch(int descriptor, QObject *context, const std::function<void()> &onReadable,
                            const std::function<void()> &onWritable)
{
    drop();
    if (onReadable) {
        m_read = new QSocketNotifier(descriptor, QSocketNotifier::Read, context);
        QObject::connect(m_read, &QSocketNotifier::activated, context, onReadable);
    }
    if (onWritable) {
        m_write = new QSocketNotifier(descriptor, QSocketNotifier::Write, context);
        QObject::connect(m_write, &QSocketNotifier::activated, context, onWritable);
    }
}

void DescriptorWatch::setReadEnabled(bool on)
{
    if (m_read)
        m_read->setEnabled(on);
}

void DescriptorWatch::setWriteEnabled(bool on)
{
    if (m_write)
        m_write->setEnabled(on);
}

void DescriptorWatch::drop()
{
    for (QSocketNotifier *n : {m_read, m_write})
        if (n) {
            // Deletion comes later, so the notifier is disabled now to keep it from firing in
            // between.
            n->setEnabled(false);
            ui::releaseLater(n);
        }
    m_read = nullptr;
    m_write = nullptr;
}
