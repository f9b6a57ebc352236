/*
 * Brings the main menu bar into line with a display conversion mode and a connection state. The
 * mode number indexes a key table, and the key found there names the tool to check and to take
 * pictures from. UpdateDataFormatMenu resolves the mode asked for into the mode to show before it
 * touches the check marks, and hands that mode back. Nothing is remembered here between calls, so
 * the caller must pass the current mode in.
 */
#include "documents/modMenu.h"

#include "documents/DocumentServices.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

namespace {

CommandBar &mainBar()
{
    return documentServices().mainMenu.bar();
}

} // namespace

namespace {

// The position is the mode number, so the order must match the groups table below.
constexpr const char *kModeKeys[10] = {"ascii", "asciicc", "decimal", "hex", "hexcc",
                                       "mix", "binary", "octal", "byteanalysis", "custom"};

} // namespace

QString DataConversionModeKey(qint32 mode)
{
    return mode >= 0 && mode <= 9 ? QString::fromLatin1(kModeKeys[mode]) : QString();
}

bool DataConversionModeGroups(qint32 mode)
{
    // Indexed like kModeKeys: 3 ("hex") gives true, 5 ("mix") gives false.
    static constexpr bool groups[10] = {false, false, true, true, true, false, true, true, true, false};
    return mode >= 0 && mode <= 9 && groups[mode];
}

qint32 UpdateDataFormatMenu(qint32 mode, qint32 currentMode, qint16 groupBytes)
{
    CommandBar &bar = mainBar();
    const QString popDataType = QStringLiteral("popDataType");
    const QString groupbytes = QStringLiteral("groupbytes");
    qint32 result = 0;
    if (mode >= 0 && mode <= 9) {
        result = mode;
        bar.tool(popDataType, groupbytes)->setEnabled(DataConversionModeGroups(mode));
    } else if (mode == 10) {
        // Keeps the mode shown: with currentMode 3, "hex" is checked again. The enabled state of
        // "groupbytes" is left as it was.
        result = currentMode;
    } else if (mode == 11) {
        result = 11;
    }

    CommandTool *session = bar.tool(QStringLiteral("Menu"), QStringLiteral("mnuSession"));
    if (result == 11) {
        session->setEnabled(false);
    } else {
        session->setEnabled(true);
        // All ten marks are cleared first, because the mode checked before is not known here.
        for (const char *key : kModeKeys)
            bar.tool(popDataType, QString::fromLatin1(key))->setChecked(false);
        const QString key = DataConversionModeKey(result);
        // A currentMode outside 0 to 9 has no key: the marks stay cleared and the pictures
        // unchanged.
        if (!key.isEmpty()) {
            CommandTool *entry = bar.tool(popDataType, key);
            entry->setChecked(true);
            CommandTool *dataformat = bar.tool(QStringLiteral("popSession"), QStringLiteral("dataformat"));
            dataformat->setPicture(0, entry->picture(0));
            // Only mode 0 lends its own picture 2; the other modes use their picture 0 for both
            // places.
            dataformat->setPicture(2, entry->picture(result == 0 ? 2 : 0));
        }
    }

    bar.tool(popDataType, groupbytes)->setListIndex(groupBytes == 2 ? 1 : groupBytes == 4 ? 2 : 0);
    return result;
}

void UpdateConnectionMenu(qint32 cnState, qint16 autoReconnect)
{
    CommandBar &bar = mainBar();
    const QString popConnection = QStringLiteral("popConnection");
    // Both marks go first, so a state such as 2 leaves neither entry checked.
    bar.tool(popConnection, QStringLiteral("connect"))->setChecked(false);
    bar.tool(popConnection, QStringLiteral("disconnect"))->setChecked(false);
    if (cnState == 0 || cnState == 1) {
        CommandTool *connection = bar.tool(QStringLiteral("popSession"), QStringLiteral("connection"));
        connection->setVisible(true);
        CommandTool *state = bar.tool(popConnection, cnState == 1 ? QStringLiteral("connect") : QStringLiteral("disconnect"));
        state->setChecked(true);
        connection->setPicture(0, state->picture(0));
        connection->setPicture(2, state->picture(0));
    } else if (cnState == 4) {
        bar.tool(QStringLiteral("popSession"), QStringLiteral("connection"))->setVisible(false);
    }
    bar.tool(popConnection, QStringLiteral("autoreconnect"))->setChecked(autoReconnect != 0);
}
