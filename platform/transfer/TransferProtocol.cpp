/*
 * Answers questions about a protocol number from fixed ranges and lists, which have to be kept in
 * step with the enum.
 */
#include "platform/transfer/TransferProtocol.h"

namespace transfer {

bool TransferProtocol::isKnown(int number)
{
    // 0 to 9 without 7, which has no enumerator, then 10 to 16: 9 and 10 pass, 7 and 17 do not.
    return (number >= Ascii && number <= Kermit && number != 7)
           || (number >= ExtendedXmodem128 && number <= ExtendedXmodem64K);
}

bool TransferProtocol::carriesNames(int number)
{
    return number == Ymodem || number == Zmodem || number == ZmodemSave || number == YmodemG
           || number == Kermit;
}

int TransferProtocol::extendedBlockSize(int number)
{
    switch (number) {
    case ExtendedXmodem128: return 128;
    case ExtendedXmodem512: return 512;
    case ExtendedXmodem1K: return 1024;
    case ExtendedXmodem2K: return 2048;
    case ExtendedXmodem8K: return 8192;
    case ExtendedXmodem32K: return 32768;
    case ExtendedXmodem64K: return 65536;
    default: return 0;
    }
}

} // namespace transfer
