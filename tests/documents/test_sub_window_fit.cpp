#include "documents/DocumentSubWindow.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// Content that asks for more room than any area has.
class LargeContent : public QWidget
{
public:
    QSize sizeHint() const override { return {4000, 4000}; }
};

// A bar change whose rows stay where they were (here the bar's font) lays the window out only
// when the toolkit next turns to it; a sub-window fitted before then still fits the area the
// change leaves.
TEST(SubWindowFit, FitsTheAreaABarChangeLeaves)
{
    QMainWindow window;
    auto *area = new QMdiArea(&window);
    window.setCentralWidget(area);
    CommandBar bar(&window);
    const BarDesignRow rows[] = {
        {.band = "tbFirst", .kind = CommandBand::Toolbar, .caption = "First"},
        {.band = "tbFirst", .key = "a", .type = CommandTool::Button, .caption = "A"},
    };
    buildBar(bar, rows);
    window.resize(640, 480);
    window.show();
    QApplication::processEvents();
    const int before = area->viewport()->height();

    QFont large = window.font();
    large.setPointSize(large.pointSize() * 5);
    bar.setMenuFont(large, 1);
    bar.recalcLayout();
    auto *sub = area->addSubWindow(new LargeContent);
    fitSubWindowToArea(*sub);
    sub->show();
    QApplication::processEvents();

    ASSERT_LT(area->viewport()->height(), before);
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
        << "area " << area->viewport()->height() << " px high, sub-window " << sub->height() << " px";
}

} // namespace
