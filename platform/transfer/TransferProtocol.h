#pragma once

#include <QString>

namespace transfer {

// The transfer protocol numbers the serial control takes, and what each one needs.
struct TransferProtocol {
    enum Number {
        Ascii = 0,
        Xmodem = 1,
        XmodemCrc = 2,
        Xmodem1K = 3,
        Ymodem = 4,
        Zmodem = 5,
        ZmodemSave = 6, // ZMODEM that resumes a file the folder already holds in part
        YmodemG = 8,
        Kermit = 9,
        // The extended XMODEM block sizes have no number in the program's protocol list; the
        // control knows them by these.
        ExtendedXmodem128 = 10,
        ExtendedXmodem512 = 11,
        ExtendedXmodem1K = 12,
        ExtendedXmodem2K = 13,
        ExtendedXmodem8K = 14,
        ExtendedXmodem32K = 15,
        ExtendedXmodem64K = 16,
    };

    static bool isKnown(int number);
    // True for the protocols that carry file names (and so receive into a folder).
    static bool carriesNames(int number);
    // True for the protocols that may send several files in one run.
    static bool isBatch(int number) { return carriesNames(number); }
    // Data block size of the extended XMODEM numbers; 0 for the others.
    static int extendedBlockSize(int number);
};

} // namespace transfer
