/*
 * Keeps the one current tip in a weak QPointer, which turns null by itself when the tip is
 * destroyed, so neither function here can touch a dead object.
 */
#include "foundation/modTooltip.h"

#include "foundation/BalloonTooltip.h"

#include <QPointer>

namespace {

QPointer<BalloonTooltip> lastTooltip;

} // namespace

void ShowBalloonTooltip(QWidget *control, const QString &text, bool centred)
{
    if (lastTooltip) {
        lastTooltip->hide();
        if (QWidget *old = lastTooltip->control())
            old->removeEventFilter(lastTooltip);
        // Deferred to the event loop, so a call made from within the old tip's own event handling
        // does not destroy it mid-call.
        lastTooltip->deleteLater();
        lastTooltip = nullptr;
    }
    if (control)
        lastTooltip = new BalloonTooltip(control, text, centred);
}

BalloonTooltip *CurrentBalloonTooltip()
{
    return lastTooltip;
}
