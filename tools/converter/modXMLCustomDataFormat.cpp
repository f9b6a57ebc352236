/*
 * Moves the custom data format table between memory and an XML document. Reading hands readBytes
 * to the document reader as handler of the "bytes" group; it passes the "byte" elements to
 * readByte, which writes straight into the global table. Saving walks that table and builds the
 * same elements, so the names used in the two directions must stay in step. The handlers' bool
 * tells whether something recognisable was found, while bad content leaves them as an exception.
 */
#include "tools/converter/modXMLCustomDataFormat.h"

#include "tools/converter/CustomDataFormatTable.h"
#include "tools/library/ToolDocumentFile.h"

#include "foundation/XmlNode.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "preferences/clsProgramPreferences.h"

#include <limits>

using namespace automation;

namespace {

const ToolDocumentKind kKind{
    QStringLiteral("Zelmor Custom Data Format File"), QStringLiteral("Error Loading Custom Data Format File!"),
    QStringLiteral("RecallCustomDataFormatFile: Unable to open this Custom Data Format File, The file may be corrupted! "),
    QStringLiteral("Unable to save Custom Data Format File, Internal Error! ")};

void requireElement(const XmlNode &node)
{
    if (!node.isElement())
        raiseError(Errors::TypeMismatch);
}

// The entry a byte's value names, checked when a child is applied.
dvConverter2::typCustomDataType &entryOf(qint32 value)
{
    // Has to come before the cast below, which would turn -1 into a huge index.
    if (value < 0 || value > 256)
        throw AutomationError(Errors::SubscriptOutOfRange,
                              QStringLiteral("Byte value %1 lies outside 0 to 256").arg(value));
    return CustomDataFormatTable[std::size_t(value)];
}

bool readByte(const XmlNode &byte)
{
    if (!byte.hasAttribute(u"value"))
        throw AutomationError(Errors::TypeMismatch, QStringLiteral("A byte has no value"));
    const std::optional<double> number = parseNumber(byte.attribute(u"value"));
    if (!number)
        raiseError(Errors::TypeMismatch);
    const qint32 value = toInt32(*number);
    // The range of value is not tested here, so an empty element with value 300 still counts as
    // known; only a format or data child brings the check in entryOf.
    bool known = byte.children().empty(); // an empty entry holds nothing to lose
    for (const XmlNode &child : byte.children()) {
        requireElement(child);
        const QString name = child.localName().toLower();
        if (name == u"format") {
            // Rounding comes before the range check: "32767.4" becomes 32767 and is stored,
            // "32767.6" becomes 32768 and raises Overflow.
            const double format = roundHalfEven(leadingNumber(child.text()));
            if (format < std::numeric_limits<qint16>::min() || format > std::numeric_limits<qint16>::max())
                raiseError(Errors::Overflow);
            entryOf(value).Format = qint16(format);
            known = true;
        } else if (name == u"data") {
            entryOf(value); // a value outside the table raises
            setCustomDataEntryText(value, child.text());
            known = true;
        }
    }
    // Children with other names are passed over without an error, but an element holding nothing
    // else reports false.
    return known;
}

bool readBytes(const XmlNode &group)
{
    bool known = false;
    for (const XmlNode &child : group.children()) {
        requireElement(child);
        if (child.localName().toLower() == u"byte")
            known = readByte(child) || known;
    }
    return known;
}

} // namespace

bool RecallCustomDataFormatFile(QString &path)
{
    if (path.isEmpty()) {
        // Set before the file is tried, so the new path stays in the preferences even when the
        // read fails.
        objPreferences.FileCustomData = objPreferences.ConfigurationDirectory + QStringLiteral("/MyCustomDataFormat.zcd");
        path = objPreferences.FileCustomData;
    }
    return ToolDocumentFile(kKind).read(path, {{QStringLiteral("bytes"), readBytes}});
}

bool SaveCustomDataFormatFile(const QString &path)
{
    return ToolDocumentFile(kKind).write(path, [](QDomDocument &doc, QDomElement &root) {
        QDomElement bytes = doc.createElement(QStringLiteral("bytes"));
        // Untouched entries are written too, so reading the file back sets every entry from 0 to
        // 255.
        for (int n = 0; n < 256; ++n) {
            const dvConverter2::typCustomDataType &entry = CustomDataFormatTable[std::size_t(n)];
            QDomElement byte = doc.createElement(QStringLiteral("byte"));
            byte.setAttribute(QStringLiteral("value"), QString::number(n));
            byte.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("format"), QString::number(entry.Format)));
            byte.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("data"), customDataEntryText(n)));
            bytes.appendChild(byte);
        }
        root.appendChild(bytes);
    });
}
