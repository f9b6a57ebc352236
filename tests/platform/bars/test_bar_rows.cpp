// The rows of a window's toolbars: a row wider than the window goes on over further rows
// with each toolbar whole, and joins again as the window widens; the rows the bands' dock
// lines make stay, and so do the user's rows in the window's stored state; a toolbar that
// widens with what it shows moves no toolbar to another row. A list that fits
// its entries shows the widest of them whole, in whatever font.

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QStyle>
#include <QToolBar>
#include <gtest/gtest.h>

#include <set>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

class BarRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.setRowsWrap(true);
        // Three bands on the first row, one on a row of its own below them.
        for (const char *name : {"tbA", "tbB", "tbC", "tbD"}) {
            CommandBand *band = bar.addBand(QLatin1String(name), CommandBand::Toolbar);
            for (int i = 0; i < 4; ++i)
                band->tools().add(QStringLiteral("t%1").arg(i), QStringLiteral("Tool %1 of %2").arg(i).arg(name));
            bands.push_back(band);
        }
        CommandTool *field = bands[1]->tools().add(QStringLiteral("field"), QString(), CommandTool::ComboBox);
        field->setWidth(200);
        bands[3]->setDockLine(1);
        bar.recalcLayout();
        window.show();
        settle();
    }

    QToolBar *row(int band) const { return bands[size_t(band)]->toolBar(); }
    int hint(int band) const { return row(band)->sizeHint().width(); }

    // Sets the window's width and lets it lay itself out.
    void setWidth(int width)
    {
        window.resize(width, 500);
        settle();
    }

    // Where a toolbar does not show whole within the window.
    std::string cut() const
    {
        std::string out;
        for (size_t i = 0; i < bands.size(); ++i) {
            const QToolBar *t = row(int(i));
            if (t->width() < t->sizeHint().width() || !window.rect().contains(t->geometry()))
                out += bands[i]->name().toStdString() + " is " + std::to_string(t->width()) + " wide at "
                       + std::to_string(t->x()) + ", needs " + std::to_string(t->sizeHint().width()) + "; ";
        }
        return out;
    }

    QMainWindow window;
    CommandBar bar{&window};
    std::vector<CommandBand *> bands;
};

} // namespace

TEST_F(BarRowsTest, ARowWiderThanTheWindowGoesOnOverFurtherRowsAndJoinsAgain)
{
    const int first = hint(0) + hint(1) + hint(2);
    const struct {
        const char *name;
        int width;
        int rowsOfTheFirstLine; // the rows the bands of the first dock line take
    } cases[] = {
        {"room for the whole row", first + 40, 1},
        {"room for two of its bars", hint(0) + hint(1) + 10, 2},
        {"room for one bar at a time", std::max({hint(0), hint(1), hint(2), hint(3)}) + 10, 3},
        {"room for the whole row again", first + 40, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setWidth(c.width);
        EXPECT_EQ(cut(), "");
        std::set<int> tops;
        for (int b = 0; b < 3; ++b)
            tops.insert(row(b)->y());
        EXPECT_EQ(int(tops.size()), c.rowsOfTheFirstLine);
        // In their order, and the band of the second dock line below them all.
        EXPECT_LE(row(0)->y(), row(1)->y());
        EXPECT_LE(row(1)->y(), row(2)->y());
        EXPECT_GT(row(3)->y(), row(2)->y());
        EXPECT_TRUE(window.toolBarBreak(row(3)));
    }
}

TEST_F(BarRowsTest, TheStoredStateKeepsTheUsersRowsNotTheWrappedOnes)
{
    setWidth(std::max({hint(0), hint(1), hint(2), hint(3)}) + 10);
    ASSERT_NE(row(0)->y(), row(2)->y());
    const QByteArray state = bar.windowStateUnwrapped();
    // Taking the state leaves the window as it was.
    settle();
    EXPECT_EQ(cut(), "");
    EXPECT_NE(row(0)->y(), row(2)->y());

    // Put back into a window wide enough for the first row, the bars share it again.
    ASSERT_TRUE(window.restoreState(state));
    bar.rowsRestored();
    setWidth(hint(0) + hint(1) + hint(2) + 40);
    EXPECT_EQ(cut(), "");
    EXPECT_EQ(row(0)->y(), row(2)->y());
    EXPECT_GT(row(3)->y(), row(2)->y());
}

// A toolbar whose width changes with what it shows keeps the rows as they are: the toolbars
// after it on its row stay there and give way when it is at its widest (a box of theirs down
// to its least width), and it shows whole.
TEST_F(BarRowsTest, AToolbarThatWidensMovesNoToolbarToAnotherRow)
{
    CommandBand &grows = *bands[0];
    std::vector<CommandTool *> more;
    for (int i = 0; i < 4; ++i)
        more.push_back(grows.tools().add(QStringLiteral("more%1").arg(i), QStringLiteral("More tool %1").arg(i)));
    CommandTool *field = bands[1]->tools().item(bands[1]->tools().count() - 1);
    field->setLeastWidth(60);
    bar.recalcLayout();
    settle();
    const int widest = hint(0);
    const auto show = [&](bool on) {
        for (CommandTool *tool : more)
            tool->setVisible(on);
        bar.recalcLayout();
        settle();
    };
    show(false);
    const int narrowest = hint(0);
    ASSERT_LT(narrowest, widest);
    grows.setWidthForRows([widest] { return widest; });
    // Room for the row at its narrowest, and at its widest only with the others giving way.
    const int whole = narrowest + hint(1) + hint(2);
    const int least = widest + row(1)->minimumSizeHint().width() + row(2)->minimumSizeHint().width();
    ASSERT_LT(least + 10, whole + (widest - narrowest));
    setWidth(std::max(least + 10, whole + 4));
    ASSERT_EQ(cut(), "");
    const int barsHeight = row(3)->geometry().bottom();
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "widest" : "narrowest");
        show(on);
        EXPECT_EQ(row(0)->y(), row(1)->y());
        EXPECT_EQ(row(1)->y(), row(2)->y());
        EXPECT_EQ(row(3)->geometry().bottom(), barsHeight);
        EXPECT_GE(row(0)->width(), row(0)->sizeHint().width());
        const QWidget *box = bands[1]->widgetFor(field);
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->width(), 60);
        if (on)
            EXPECT_LT(box->width(), 200);
        else
            EXPECT_EQ(box->width(), 200);
    }
}

// The width a plain list box of the toolkit asks for to show box's entries whole, in box's
// font and style.
int entriesNeed(const QComboBox &box)
{
    QComboBox plain;
    plain.setStyle(box.style());
    plain.setFont(box.font());
    plain.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int i = 0; i < box.count(); ++i)
        plain.addItem(box.itemText(i));
    return plain.sizeHint().width();
}

// A list of short entries made narrower than they need (a design width for one font) shows
// them whole in a larger font, and takes the width of entries added later; a list with no
// such need keeps its width.
TEST(BarLists, AListThatFitsItsEntriesShowsTheWidestWhole)
{
    const struct {
        const char *name;
        qreal fontScale;
        QStringList entries, added;
    } cases[] = {
        {"one letter each", 1.0, {"N", "E", "O", "M", "S"}, {}},
        {"one letter each, larger font", 1.5, {"N", "E", "O", "M", "S"}, {}},
        {"numbers, then a longer one", 1.0, {"1200", "9600"}, {"921600"}},
        {"numbers, larger font, then a longer one", 1.5, {"1200", "9600"}, {"921600"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow window;
        CommandBar bar(&window);
        CommandBand *band = bar.addBand(QStringLiteral("tb"), CommandBand::Toolbar);
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * c.fontScale);
        CommandTool *fitting = band->tools().add(QStringLiteral("fitting"), QString(), CommandTool::ComboBox);
        fitting->setWidth(20);
        fitting->setFitsEntries(true);
        CommandTool *fixed = band->tools().add(QStringLiteral("fixed"), QString(), CommandTool::ComboBox);
        fixed->setWidth(20);
        for (CommandTool *t : {fitting, fixed}) {
            t->setEditable(false);
            t->comboBox()->setFont(font);
            for (const QString &entry : c.entries)
                t->addItem(entry);
        }
        bar.recalcLayout();
        window.show();
        settle();
        QComboBox &box = *fitting->comboBox();
        ASSERT_TRUE(box.isVisible());
        EXPECT_GE(box.width(), entriesNeed(box));
        for (const QString &entry : c.added)
            fitting->addItem(entry);
        settle();
        EXPECT_GE(box.width(), entriesNeed(box));
        EXPECT_EQ(fixed->comboBox()->width(), 20);
    }
}
