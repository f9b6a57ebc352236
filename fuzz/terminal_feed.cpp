// The terminal view's feed: received bytes taken in by the screen model, through the view's
// own steps, in the pieces they may arrive in. The first byte picks the emulation, whether the
// host may switch the columns, and the size of the pieces; the second a screen size the view
// takes halfway through (as when the window is made smaller or larger). Whatever came, the
// view must still show text that follows a cancel.

#include "fuzz/FuzzSupport.h"

#include "platform/terminal/TerminalViewControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    fuzz::initialize();
    const uint8_t how = data[0];
    const uint8_t resize = data[1];
    const QByteArray bytes = fuzz::bytes(data + 2, size - 2);

    TerminalViewControl view;
    const auto emulation = TerminalEmulation(how & 3);
    view.setEmulation(emulation);
    view.setHostMayChangeColumns(how & 4);
    view.setScreenSize(24, 80);
    view.setBackLogSize(50);
    const qsizetype piece = qsizetype(1) << ((how >> 3) % 13);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (at >= bytes.size() / 2 && at < bytes.size() / 2 + piece)
            view.setScreenSize(1 + (resize & 0x1f), 1 + (resize >> 5) * 19);
        view.feed(bytes.mid(at, piece));
        view.flushAnswers();
    }
    if (emulation == TerminalEmulation::VT100 || emulation == TerminalEmulation::Ansi) {
        view.feed("\x18\r\nZ");
        fuzz::require(view.screenText().contains(QLatin1Char('Z')),
                      "terminal feed: text after a cancel is not shown");
    }
    return 0;
}
