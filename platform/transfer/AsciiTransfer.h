#pragma once

#include "platform/transfer/TransferEngine.h"

#include <QFile>

namespace transfer {

// No protocol: sending writes the file's bytes to the line as they are, as fast as the line
// takes them; receiving writes everything that arrives to the file until the user ends the
// run.
class AsciiTransfer : public TransferEngine
{
    Q_OBJECT
public:
    using TransferEngine::TransferEngine;

    bool start(const TransferJob &job, QString *error) override;
    void feed(const QByteArray &data) override;
    void abort() override;
    void lineTookMore() override;

private:
    void sendSome();
    // Sending: the file has gone to the line; the run ends once the line has carried it.
    void finishSend();

    QFile m_file;
    qint64 m_count = 0;
    bool m_waitingForLine = false;
    bool m_allHandedOver = false;
};

} // namespace transfer
