/*
 * Leaves the parsing to InterpretTokens and hands the same result first to the DataInterpreted
 * signal, then to the caller.
 */
#include "dvConverter2/Interpret.h"
#include "dvConverter2/ByteEngines.h"

namespace dvConverter2 {

Interpret::Interpret(QObject *parent)
    : QObject(parent)
{
}

QByteArray Interpret::InterpretMultiFormat(const QByteArray &data, const QByteArray &delimiter)
{
    const QByteArray result = InterpretTokens(data, delimiter);
    emit DataInterpreted(result);
    return result;
}

} // namespace dvConverter2
