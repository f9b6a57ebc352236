#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace ui {

// An up-down control: two arrows that step a whole value (by 1 unless told) between two bounds and write
// it into a buddy text box. Unlike a spin box it never touches what is typed into the buddy:
// typed values are not clamped and are read only when an arrow is pressed (a whole number
// within the bounds is taken as the value to step from; any other text leaves the control's
// own value). The bounds may be given in either order; the value is kept between them.
//
// The control stands beside its buddy and is no stop of the Tab key: Tab from the buddy goes
// on to the next control of the window, and the Up and Down keys pressed in the buddy step the
// value as the arrows do. A window whose order of controls names the arrows gives them the
// focus policy Qt::TabFocus; with the focus the Up and Down keys step.
class UpDownControl : public QWidget
{
    Q_OBJECT
public:
    explicit UpDownControl(QWidget *parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    int value() const { return m_value; }
    void setValue(int value);
    void setBuddy(QLineEdit *buddy);
    QLineEdit *buddy() const { return m_buddy; }
    void setSingleStep(int step) { m_step = step; }
    int singleStep() const { return m_step; }

    // Arrow presses: +1 up, -1 down, each moving the value by the single step.
    void stepBy(int steps);

    // As high as its buddy's one line (a line of the font without one), in every layout.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int clamped(int value) const;
    // +1 for Up, -1 for Down (no modifier but the keypad's), 0 for any other key.
    static int stepOfKey(const QKeyEvent *event);

    QToolButton *m_up;
    QToolButton *m_down;
    QPointer<QLineEdit> m_buddy;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    int m_step = 1;
};

} // namespace ui
