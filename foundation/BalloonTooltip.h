#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

// A balloon tip over one control: a pale yellow pop-up with black text, wrapped at 120
// pixels, shown by itself when the mouse rests over the control and hidden when it leaves.
// "&" in the text is shown as it is. It lives as long as its control.
class BalloonTooltip : public QLabel
{
    Q_OBJECT
public:
    BalloonTooltip(QWidget *control, const QString &text, bool centred);

    QWidget *control() const { return m_control; }
    bool isCentred() const { return m_centred; }
    // Shows the tip now: centred below the control, or below the mouse pointer.
    void popUp();

    static constexpr int MaxTipWidth = 120;
    static constexpr int ShowDelayMs = 500;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_control;
    bool m_centred;
    QTimer m_delay;
};
