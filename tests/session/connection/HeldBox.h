#pragma once

#include "platform/ui/ModalWait.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Test boxes. The one whose text holds holdWith (a box that opens while received data is
// handled) waits in an event loop of its own, as the program's own box does, until
// answerWhen() holds, and some turns more, as a user reads it; then it is answered OK.
// Every other box is answered at once.
class HeldBox : public ui::ScriptedPrompts
{
public:
    QString holdWith;                 // a piece of the held box's text
    std::function<bool()> answerWhen; // the held box is answered (some turns) after this holds
    std::function<void()> onShown;    // runs once the held box is up, if set
    int boundMs = 60000;              // the longest the held box waits
    int held = 0;
    bool timedOut = false;

    int messageBox(const ui::MessageBoxRequest &request) override
    {
        if (holdWith.isEmpty() || !request.text.contains(holdWith))
            return ScriptedPrompts::messageBox(request);
        ++held;
        const ui::ModalWait wait;
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        int settle = 25;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (clock.hasExpired(boundMs)) {
                timedOut = true;
                loop.quit();
            } else if (answerWhen() && --settle == 0) {
                loop.quit();
            }
        });
        poll.start(20);
        if (onShown)
            QTimer::singleShot(0, &loop, onShown);
        loop.exec();
        return ScriptedPrompts::messageBox(request);
    }
};
