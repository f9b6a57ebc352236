/*
 * Checks how a data format mode chosen for a session window reaches its converter, the menu on its
 * own bar and the menu on the main window's bar. DC_SET_CONVERSION and DC_SET_GROUP_BYTES are
 * driven on the window, while UpdateDataFormatMenu is also called directly to test the main bar by
 * itself. The session's nGroupBytes, the converter's group size and the list index of the two
 * combos are separate values, and the tests pin down when they agree and when they may differ.
 * Modes build on the one before, so the order of calls within a test matters.
 */
#include "tests/session/display/DisplayFixture.h"

#include "documents/modMenu.h"
#include "dvConverter2/Convert.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"

#include <QComboBox>

namespace {

// The position is the mode number: kKeys[3] is "hex" and kKeys[6] is "binary". Reordering the list
// breaks the lookup by answer in the table test. Modes 10 and 11 have no key here.
const char *const kKeys[] = {"ascii", "asciicc", "decimal", "hex", "hexcc",
                             "mix", "binary", "octal", "byteanalysis", "custom"};

// The keys of the checked mode entries of a bar's data-format menu.
QStringList checkedEntries(const CommandBar &bar)
{
    QStringList keys;
    for (const char *key : kKeys) {
        if (bar.tool("popDataType", key)->checked())
            keys << key;
    }
    return keys;
}

// Compares identity, not pixels: copies of one QIcon share a cache key. The null check keeps two
// missing pictures from passing as equal.
bool samePicture(const QIcon &a, const QIcon &b)
{
    return !a.isNull() && a.cacheKey() == b.cacheKey();
}

TEST_F(DisplayFixture, ConversionModesAgainstGroupSizes)
{
    // The order of the steps counts, because call 10 keeps the mode already set: it answers 3
    // after a 3, 7 after a 7 and 11 after an 11. Calls outside the range, 12 and -1, fall back to
    // mode 0.
    const struct {
        qint32 call, answer, method;
        QByteArray delimiter;
        bool groups;
    } steps[] = {
        {3, 3, 1, ",", true},   {10, 3, 1, ",", true},  {0, 0, 0, "", false},   {1, 1, 5, "", false},
        {2, 2, 2, ",", true},   {4, 4, 6, ",", true},   {5, 5, 7, ",", false},  {6, 6, 4, ",", true},
        {7, 7, 3, ",", true},   {10, 7, 3, ",", true},  {8, 8, 9, "", true},    {9, 9, 11, ",", false},
        {11, 11, 11, ",", false}, {10, 11, 11, ",", false}, {12, 0, 0, "", false}, {3, 3, 1, ",", true},
        {-1, 0, 0, "", false},
    };
    CommandBar &bar = windowBar();
    CommandTool *group = bar.tool("popDataType", "groupbytes");
    CommandTool *datatype = bar.tool("tbS", "datatype");
    // Bound once for all steps, so the test relies on objConv staying the same object through
    // every mode change.
    const dvConverter2::Convert &conv = *w->state().objConv;
    for (qint16 size : {1, 2, 3, 4}) {
        // Written straight to the session; the next DC_SET_CONVERSION has to pick it up.
        session->nGroupBytes = size;
        for (const auto &s : steps) {
            const QString at = QString("size %1, call %2").arg(size).arg(s.call);
            ASSERT_EQ(w->DC_SET_CONVERSION(s.call), s.answer) << at.toStdString();
            EXPECT_EQ(w->state().cmDataConversion, s.answer);
            EXPECT_EQ(w->state().cmDataConversion2, s.method) << at.toStdString();
            EXPECT_EQ(conv.Delimiter, s.delimiter) << at.toStdString();
            EXPECT_EQ(group->enabled(), s.groups) << at.toStdString();
            // A mode without grouping puts the converter back to 1 byte, whatever size the session
            // holds.
            EXPECT_EQ(conv.groupBytes(), s.groups ? size : 1) << at.toStdString();
            // The list offers only 1, 2 and 4 as index 0, 1 and 2. Size 3 therefore reaches the
            // converter as 3 while the combo shows index 0, just as for size 1.
            EXPECT_EQ(group->listIndex(), size == 2 ? 1 : size == 4 ? 2 : 0) << at.toStdString();
            EXPECT_EQ(mainBar().tool("popDataType", "groupbytes")->listIndex(), group->listIndex());
            EXPECT_EQ(mainBar().tool("Menu", "mnuSession")->enabled(), s.answer != 11) << at.toStdString();
            if (s.answer == 11) {
                EXPECT_EQ(checkedEntries(bar), QStringList()) << at.toStdString();
                EXPECT_TRUE(samePicture(datatype->picture(0), bar.tool("popDataType", "custom")->picture(0)));
                // Mode 11 must stop here, since kKeys ends at index 9.
                continue;
            }
            const char *key = kKeys[s.answer];
            EXPECT_EQ(checkedEntries(bar), QStringList{key}) << at.toStdString();
            EXPECT_EQ(checkedEntries(mainBar()), QStringList{key}) << at.toStdString();
            const QIcon picture = bar.tool("popDataType", key)->picture(0);
            EXPECT_TRUE(samePicture(datatype->picture(0), picture)) << at.toStdString();
            EXPECT_TRUE(samePicture(datatype->picture(2), picture)) << at.toStdString();
        }
    }

    // The fixed settings, and the custom table handed over whole.
    EXPECT_EQ(conv.HexSuffix, "h");
    EXPECT_EQ(conv.ByteCounterPrefix, "Byte:");
    EXPECT_EQ(conv.TabSpaces, 2);
    EXPECT_TRUE(conv.ByteCounter);
    EXPECT_TRUE(conv.ForceLeadingZeros);
    EXPECT_FALSE(conv.ExcludeAsciiLF);
    EXPECT_EQ(conv.customDataType()[0], dvConverter2::typCustomDataType{});
}

// A size of 7 is stored in the session, but the converter stays at the 2 it took with mode 3, and
// the list falls back to index 0.
TEST_F(DisplayFixture, GroupSizeTheConverterRefusesKeepsItsOwn)
{
    session->nGroupBytes = 2;
    ASSERT_EQ(w->DC_SET_CONVERSION(3), 3);
    w->DC_SET_GROUP_BYTES(7);
    EXPECT_EQ(session->nGroupBytes, 7);
    EXPECT_EQ(w->state().objConv->groupBytes(), 2);
    EXPECT_EQ(windowBar().tool("popDataType", "groupbytes")->listIndex(), 0);
}

TEST_F(DisplayFixture, TheWindowsComboReachesTheMainCombo)
{
    ASSERT_EQ(w->DC_SET_CONVERSION(3), 3);
    CommandTool *combo = windowBar().tool("popDataType", "groupbytes");
    combo->listIndex();
    QComboBox *box = combo->comboBox();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it itself.
    emit box->activated(2);
    EXPECT_EQ(session->nGroupBytes, 4);
    EXPECT_EQ(w->state().objConv->groupBytes(), 4);
    EXPECT_EQ(mainBar().tool("popDataType", "groupbytes")->listIndex(), 2);

    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(session->nGroupBytes, 1);
    EXPECT_EQ(mainBar().tool("popDataType", "groupbytes")->listIndex(), 0);
}

// The arguments are the mode asked for, the current mode and the group size; the answer is the
// mode that results.
TEST_F(DisplayFixture, MainMenuStates)
{
    CommandBar &bar = mainBar();
    CommandTool *group = bar.tool("popDataType", "groupbytes");
    CommandTool *dataformat = bar.tool("popSession", "dataformat");
    const auto entry = [&](const char *key) { return bar.tool("popDataType", key); };

    EXPECT_EQ(UpdateDataFormatMenu(3, 0, 2), 3);
    // Switched off by hand to show that the update leaves the enabled state alone, even for hex, a
    // mode that allows grouping.
    group->setEnabled(false);
    EXPECT_EQ(UpdateDataFormatMenu(10, 3, 2), 3);
    EXPECT_EQ(checkedEntries(bar), QStringList{"hex"});
    EXPECT_TRUE(samePicture(dataformat->picture(0), entry("hex")->picture(0)));
    EXPECT_TRUE(samePicture(dataformat->picture(2), entry("hex")->picture(0)));
    EXPECT_FALSE(group->enabled());

    EXPECT_EQ(UpdateDataFormatMenu(11, 11, 0), 11);
    EXPECT_FALSE(bar.tool("Menu", "mnuSession")->enabled());
    // Unlike the window's own bar, which clears its checks in mode 11, the main bar keeps the
    // earlier entry checked.
    EXPECT_EQ(checkedEntries(bar), QStringList{"hex"});
    EXPECT_EQ(group->listIndex(), 0);

    EXPECT_EQ(UpdateDataFormatMenu(0, 3, 3), 0);
    EXPECT_TRUE(bar.tool("Menu", "mnuSession")->enabled());
    EXPECT_EQ(checkedEntries(bar), QStringList{"ascii"});
    EXPECT_FALSE(group->enabled());
    EXPECT_EQ(group->listIndex(), 0);
    EXPECT_TRUE(samePicture(dataformat->picture(0), entry("ascii")->picture(0)));
    // Ascii supplies its own picture for slot 2, whereas hex above uses its picture 0 in both
    // slots.
    EXPECT_TRUE(samePicture(dataformat->picture(2), entry("ascii")->picture(2)));
    EXPECT_FALSE(samePicture(entry("ascii")->picture(2), entry("ascii")->picture(0)));

    for (qint32 mode : {12, -1}) {
        // Starts from mode 5 with grouping on, so that the fall back to ascii shows as a change
        // while the enabled state does not.
        UpdateDataFormatMenu(5, 0, 1);
        group->setEnabled(true);
        EXPECT_EQ(UpdateDataFormatMenu(mode, 5, 4), 0);
        EXPECT_EQ(checkedEntries(bar), QStringList{"ascii"});
        EXPECT_TRUE(group->enabled()) << mode;
        EXPECT_EQ(group->listIndex(), 2);
    }

    // A current mode out of range: no entry checked, the pictures as they were.
    EXPECT_EQ(UpdateDataFormatMenu(10, 42, 1), 42);
    EXPECT_EQ(checkedEntries(bar), QStringList());
    EXPECT_TRUE(samePicture(dataformat->picture(0), entry("ascii")->picture(0)));
}

// With mnuSession gone the main bar update throws. The direct call proves that, and
// DC_SET_CONVERSION must then answer the old mode 3 and leave the converter method and the
// window's checked entry as they were, without letting the error out.
TEST_F(DisplayFixture, AMissingMainToolKeepsTheWindowsMode)
{
    ASSERT_EQ(w->DC_SET_CONVERSION(3), 3);
    CommandBand *menu = mainBar().band("Menu");
    for (int i = 0; i < menu->tools().count(); ++i) {
        if (menu->tools().item(i)->key() == "mnuSession")
            menu->tools().remove(i);
    }
    try {
        UpdateDataFormatMenu(0, 3, 1);
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError &) {
    }
    EXPECT_EQ(w->DC_SET_CONVERSION(0), 3);
    EXPECT_EQ(w->state().cmDataConversion2, 1);
    EXPECT_EQ(checkedEntries(windowBar()), QStringList{"hex"});
}

TEST_F(DisplayFixture, TheMainMenuFollowsTheActiveWindow)
{
    ASSERT_EQ(w->DC_SET_CONVERSION(3), 3);
    frmSession *other = openWindow();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->DC_SET_CONVERSION(6), 6);
    // The main bar still shows binary from the other window's change, so only this activation can
    // bring hex back.
    w->Form_Activate();
    EXPECT_EQ(checkedEntries(mainBar()), QStringList{"hex"});
    other->Form_Activate();
    EXPECT_EQ(checkedEntries(mainBar()), QStringList{"binary"});
}

} // namespace
