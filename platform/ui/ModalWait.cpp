#include "platform/ui/ModalWait.h"

#include <QDialog>
#include <QList>
#include <QPointer>

namespace ui {

namespace {

struct Held {
    QPointer<const QObject> context;
    std::function<void()> then;
};

int depth = 0;

QList<Held> &held()
{
    static QList<Held> list;
    return list;
}

} // namespace

ModalWait::ModalWait()
{
    ++depth;
}

ModalWait::~ModalWait()
{
    if (--depth > 0)
        return;
    // What runs now may hold something back again (a wait it opens): that waits for the
    // next end.
    const QList<Held> due = std::exchange(held(), {});
    for (const Held &h : due) {
        if (h.context)
            h.then();
    }
}

bool ModalWait::active()
{
    return depth > 0;
}

void ModalWait::afterWaits(const QObject *context, std::function<void()> then)
{
    if (depth == 0) {
        then();
        return;
    }
    held().append({context, std::move(then)});
}

void releaseLater(QObject *object)
{
    if (!object)
        return;
    ModalWait::afterWaits(object, [object] { object->deleteLater(); });
}

int execModal(QDialog &dialog)
{
    const ModalWait wait;
    return dialog.exec();
}

} // namespace ui
