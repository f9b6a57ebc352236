#include "platform/ui/WindowFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>

namespace ui {

namespace {

// The layout's minimum, grown in height to what its word-wrapped texts need at that width.
QSize leastSize(QLayout &layout)
{
    QSize least = layout.totalMinimumSize();
    if (layout.hasHeightForWidth())
        least.setHeight(qMax(least.height(), layout.totalHeightForWidth(least.width())));
    return least;
}

// Keeps the window's minimum size with its layout as controls show, hide or change text:
// each layout request of the window sets it again.
class LeastSizeKeeper : public QObject
{
public:
    explicit LeastSizeKeeper(QWidget &window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
    }

    void apply()
    {
        QLayout *layout = m_window.layout();
        if (!layout)
            return;
        layout->activate();
        const QSize least = leastSize(*layout);
        if (least != m_window.minimumSize())
            m_window.setMinimumSize(least);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::LayoutRequest)
            apply();
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

void fitWindowToLayout(QWidget &window)
{
    QLayout *layout = window.layout();
    if (!layout)
        return;
    window.ensurePolished();
    LeastSizeKeeper *keeper = nullptr;
    for (QObject *child : window.children())
        if (auto *found = dynamic_cast<LeastSizeKeeper *>(child))
            keeper = found;
    if (!keeper)
        keeper = new LeastSizeKeeper(window);
    keeper->apply();
    QSize hint = layout->totalSizeHint();
    if (layout->hasHeightForWidth())
        hint.setHeight(qMax(hint.height(), layout->totalHeightForWidth(hint.width())));
    window.resize(hint.expandedTo(window.minimumSize()));
}

int textColumns(const QWidget &widget, int n)
{
    return widget.fontMetrics().averageCharWidth() * n;
}

} // namespace ui
