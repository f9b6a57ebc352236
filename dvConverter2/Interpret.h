#pragma once

#include <QObject>

namespace dvConverter2 {

// Reads notated text ("'Hi',13,10", "0x41,42h,101o") and returns the bytes it stands for;
// a byte of value 0 comes back as "%NULL%". Raises DataInterpreted before it returns.
class Interpret : public QObject
{
    Q_OBJECT
public:
    explicit Interpret(QObject *parent = nullptr);

    QByteArray InterpretMultiFormat(const QByteArray &data, const QByteArray &delimiter);

signals:
    void DataInterpreted(const QByteArray &asciiString);
    // Declared for callers that connect to it; never raised.
    void Error(const QByteArray &errorDescription, int errorBytePos, const QByteArray &errorByte);
};

} // namespace dvConverter2
