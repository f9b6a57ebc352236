#pragma once

#include <QString>

class BalloonTooltip;
class QWidget;

// Gives control a balloon tip with text (centred below it when centred is true). There is
// never more than one: the tip of an earlier call goes first.
void ShowBalloonTooltip(QWidget *control, const QString &text, bool centred);

// The tip of the last call, or null once its control has gone.
BalloonTooltip *CurrentBalloonTooltip();
