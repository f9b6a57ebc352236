#include "ConverterFixture.h"

#include "tools/converter/frmCustomDataEditor.h"
#include "tools/converter/modXMLCustomDataFormat.h"

#include "dvConverter2/Convert.h"
#include "platform/grid/FlexGrid.h"

using namespace convertertest;

namespace {

// Texts above U+00FF stay as they were written, through reading, the editor and any
// number of saves; only the conversion output takes them as their UTF-8 bytes.
TEST_F(Fixture, CustomDataTextsAreKeptAsWritten)
{
    const QString texts[] = {QString::fromUtf8("中"), QString::fromUtf8("€ and é"), QString::fromUtf8("\xf0\x9f\x98\x80"),
                             QString::fromLatin1("plain \xe9")};
    QByteArray body;
    for (int i = 0; i < 4; ++i)
        body += "<byte value=\"" + QByteArray::number(65 + i) + "\"><format>5</format><data>" + texts[i].toUtf8()
                + "</data></byte>";
    const QString file = path("t.zcd");
    writeBytes(file, document("<bytes>" + body + "</bytes>"));
    for (int round = 0; round < 3; ++round) {
        QString p = file;
        ASSERT_TRUE(RecallCustomDataFormatFile(p)) << round;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(customDataEntryText(65 + i), texts[i]) << round << " " << i;
            EXPECT_EQ(custom(QByteArray(1, char(65 + i))), customDataBytes(texts[i]) + ",") << "shown by the byte rule";
        }
        ASSERT_TRUE(SaveCustomDataFormatFile(file));
        const QByteArray saved = readBytes(file);
        for (const QString &t : texts)
            EXPECT_TRUE(saved.contains("<data>" + t.toUtf8() + "</data>")) << round << " " << t.toStdString();
    }

    // The editor shows the text and keeps what is typed.
    frmCustomDataEditor editor;
    const int col = frmCustomDataEditor::gridColumn(cdfCustom);
    EXPECT_EQ(editor.grid().text(65, col), texts[0]);
    editor.grid().setText(66, col, QString::fromUtf8("→x"));
    emit editor.grid().afterEdit(66, col);
    EXPECT_EQ(CustomDataFormatTable[66].CData, QByteArray("\xe2\x86\x92x"));
    ASSERT_TRUE(SaveCustomDataFormatFile(file));
    EXPECT_TRUE(readBytes(file).contains(QString::fromUtf8("<data>→x</data>").toUtf8()));
}

} // namespace
