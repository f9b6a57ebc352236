/*
 * Clicks the first usable button in the caller's order; null entries are skipped, and an empty
 * list gives false.
 */
#include "platform/ui/ClosingButton.h"

#include <QAbstractButton>

namespace ui {

bool pressClosingButton(std::initializer_list<QAbstractButton *> buttons)
{
    for (QAbstractButton *b : buttons) {
        if (b && b->isVisibleTo(b->window()) && b->isEnabled()) {
            b->click();
            return true;
        }
    }
    return false;
}

} // namespace ui
