#pragma once

#include "tests/peers/PeerProcess.h"

#include <QString>

namespace peers {

// The far end of a file transfer: a tool on pipes (never on the pty itself) bridged by socat
// to the pty end tty, run in folder. The command is built by the callers from their own
// file names only.
bool startToolAtFarEnd(PeerProcess &far, const QString &tty, const QString &folder, const QString &command,
                       const QString &logPath, QString *error);

// How a tool at the far end ends its work, as a device does: its last bytes go after a
// pause, and its end of the line stays open and silent afterwards (until it is stopped).
// The last bytes are told by a pattern (a Perl regular expression): output that matches
// before, or output that answers input matching after (all the input since its last
// output). Lost, they never reach the line, as a tool's own flush at its exit can lose them.
struct Ending {
    const char *before = nullptr;
    const char *after = nullptr;
    bool lost = false;
};

// The lrzsz and gkermit tools' last words.
namespace lastWords {
inline constexpr Ending xmodemSender{"^\\x04$"};                      // EOT
inline constexpr Ending xmodemReceiver{nullptr, "^\\x04$"};           // the answer to EOT
inline constexpr Ending ymodemSender{"^\\x01\\x00\\xff\\x00"};        // the empty block 0 ending the batch
inline constexpr Ending ymodemReceiver{nullptr, "^\\x01\\x00\\xff\\x00"}; // the answer to it
inline constexpr Ending zmodemSender{"^OO$"};                         // "over and out"
inline constexpr Ending zmodemReceiver{"^\\*\\*\\x18B08"};            // the receiver's ZFIN
inline constexpr Ending kermitSender{"^\\x01..B"};                    // the B packet
inline constexpr Ending kermitReceiver{nullptr, "\\x01..B"};          // the answer to it
} // namespace lastWords

// The far end as above, ending as ending says: the pause is pauseMs, the silence after the
// end keepMs. The marks file records each pause, and the moment the tool had ended and all
// its output had gone.
bool startToolEndingLikeADevice(PeerProcess &far, const QString &tty, const QString &folder, const QString &command,
                                const Ending &ending, const QString &marks, const QString &logPath, QString *error,
                                int pauseMs = 1200, int keepMs = 10000);

// A sender at the far end that the line holds back, so that a run is certainly under way
// when it is aborted, whatever the machine's speed: the tool's first passBytes bytes go out
// at once (by default more than any receiver keeps in its buffers before it writes, and few
// enough for XMODEM's short blocks), the rest only once the line has brought the other end's
// cancel (lrzsz's CANs or a KERMIT error packet); then the tool reads the cancel and gives
// up by itself. The file must be larger than passBytes.
bool startToolHeldUntilCancel(PeerProcess &far, const QString &tty, const QString &folder, const QString &command,
                              const QString &logPath, QString *error, qint64 passBytes = 64 * 1024);

// What the marks file of such a far end says.
struct FarEnd {
    int pauses = 0;
    int lost = 0;        // last bytes that never reached the line
    qint64 endedAt = -1; // on the monotonic clock of QElapsedTimer::msecsSinceReference(), ms
    int status = -1;     // the tool's exit status
};
FarEnd readFarEnd(const QString &marks);

} // namespace peers
