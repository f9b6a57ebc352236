#pragma once

#include <QObject>

#include <functional>

class QDialog;

namespace ui {

// A wait for the user in an event loop of its own (a message box, a question, a modal
// dialog). Whoever opened it stays on the stack below it while other events run: a peer's
// disconnect, a timer, a window's close. Qt deletes an object given to deleteLater() in
// such a loop before the loop ends, even while a frame of that object (the socket whose
// data a script is handling when it opened the box) is below the wait. So what may be on
// the stack is released through releaseLater(), and what would take a whole window away
// waits with afterWaits(): both are held back while any wait lives and handed on when the
// last one ends, and so happen once the frames below the waits have returned.
//
// Every prompt of the real prompts and every modal dialog of the program (execModal) waits
// inside one. The count is the process's (this library is shared). UI thread only.
class ModalWait
{
public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait &) = delete;
    ModalWait &operator=(const ModalWait &) = delete;

    // True while some wait lives.
    static bool active();
    // Runs then at once while no wait lives; else right after the last one ends, unless
    // context has gone by then. Runs in the order they were given.
    static void afterWaits(const QObject *context, std::function<void()> then);
};

// object->deleteLater() at once while no wait lives, else once the last one has ended.
// An object that goes meanwhile (with its parent) is forgotten.
void releaseLater(QObject *object);

// dialog.exec() inside a ModalWait.
int execModal(QDialog &dialog);

} // namespace ui
