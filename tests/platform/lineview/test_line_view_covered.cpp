#include "platform/lineview/LineViewControl.h"
#include "tests/platform/lineview/ShownText.h"

#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Sci = QsciScintillaBase;

class LineViewCovered : public ::testing::Test
{
protected:
    LineViewCovered()
    {
        view.resize(400, 300);
        view.show();
    }

    LineViewControl view;
};

} // namespace

// Something laid over the top right of the view (the window's status marks) covers no text of
// any pane under it: when the pane's vertical scroll bar comes (the text grows past a screen)
// or goes (the text is replaced by a few lines) after the area was given, with the view alone
// and split; a pane taken away again leaves the others showing the text.
TEST_F(LineViewCovered, TheCoveredAreaShowsNoTextAsTheScrollBarComesAndGoes)
{
    QByteArray wide;
    for (int n = 0; n < 200; ++n)
        wide += QByteArray(300, char('A' + n % 26)) + '\n';
    const QByteArray few = wide.left(3 * 301);
    const QRect covered(view.width() - 60, 4, 20, 20);
    // The pane's pixels under the covered area that differ from its background there.
    const auto textUnderCover = [&](Sci *pane) {
        QWidget *port = pane->viewport();
        return lineview_test::pixelsOffBackground(*port, QRect(port->mapFrom(&view, covered.topLeft()), covered.size()));
    };
    const struct {
        const char *name;
        bool beside;
        bool below;
    } cases[] = {{"one pane", false, false},
                 {"split beside", true, false},
                 {"split below, the pane beside taken away", false, true},
                 {"one pane again", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.setCoveredArea({});
        view.setText(wide);
        view.setEnableHSplitter(c.beside);
        view.setEnableVSplitter(c.below);
        if (c.beside)
            view.setHSplitterPos(view.width() / 2);
        if (c.below)
            view.setVSplitterPos(view.height() / 2);
        view.setCoveredArea(covered);
        int coveringPanes = 0;
        for (const QByteArray &text : {wide, few, wide}) {
            view.setText(text);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.updatesEnabled(); }, 10000));
            QCoreApplication::processEvents();
            for (Sci *pane : view.findChildren<Sci *>()) {
                const bool scrolls = pane->verticalScrollBar()->isVisible();
                EXPECT_EQ(scrolls, text == wide) << "the scroll bar does not come and go with the text";
                coveringPanes += !QRect(pane->viewport()->mapTo(&view, QPoint()), pane->viewport()->size())
                                      .intersected(covered)
                                      .isEmpty();
                EXPECT_EQ(textUnderCover(pane), 0)
                    << "text under the covered area, " << text.count('\n') << " lines, scroll bar "
                    << (scrolls ? "shown" : "hidden");
            }
        }
        EXPECT_GT(coveringPanes, 0) << "no pane lies under the covered area";
        EXPECT_EQ(view.findChildren<Sci *>().size(), 1 + c.beside + c.below);
    }
}
