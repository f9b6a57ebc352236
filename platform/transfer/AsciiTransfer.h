#pragma once

#include "platform/transfer/TransferEngine.h"

#include <QFile>

namespace transfer {

// No protocol: sending writes the file's bytes to the line as they are; receiving writes
// everything that arrives to the file until the user ends the run.
class AsciiTransfer : public TransferEngine
{
    Q_OBJECT
public:
    using TransferEngine::TransferEngine;

    bool start(const TransferJob &job, QString *error) override;
    void feed(const QByteArray &data) override;
    void abort() override;

private:
    void sendSome();

    QFile m_file;
    qint64 m_count = 0;
};

} // namespace transfer
