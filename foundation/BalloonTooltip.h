#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

// A balloon tip over one control: a pale yellow pop-up with black text, wrapped at 120
// pixels, shown by itself when the mouse rests over the control and hidden when it leaves,
// when a button is pressed on the control or on a part of it, and when any menu opens (the
// control's own context menu among them), so that it never lies over a menu.
// "&" in the text is shown as it is. It lives as long as its control.
class BalloonTooltip : public QLabel
{
    Q_OBJECT
public:
    BalloonTooltip(QWidget *control, const QString &text, bool centred);
    ~BalloonTooltip() override;

    QWidget *control() const { return m_control; }
    bool isCentred() const { return m_centred; }
    // Shows the tip now: centred below the control, or below the mouse pointer.
    void popUp();

    static constexpr int MaxTipWidth = 120;
    static constexpr int ShowDelayMs = 500;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hides the tip and stops it from showing until the mouse enters the control again.
    void close();
    // While the tip is to show or shows, it hears of every menu that opens and every press.
    void watchApplication(bool on);

    QPointer<QWidget> m_control;
    bool m_centred;
    QTimer m_delay;
    bool m_watching = false;
};
