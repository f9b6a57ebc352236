// Tool document files: reads the input as a tool file of two groups whose readers walk
// every element and take numbers the way the tools do, then writes what was read and reads
// that back, which must give the same values.

#include "fuzz/FuzzSupport.h"

#include "foundation/XmlNode.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "tools/library/ToolDocumentFile.h"

#include <QStringList>

namespace {

const ToolDocumentKind kKind{QStringLiteral("Zelmor Variable Manager File"),
                             QStringLiteral("Error Loading Variable Manager File!"),
                             QStringLiteral("Error reading the file"),
                             QStringLiteral("Error writing the file")};

// Every element's name and own text below group, depth first, without recursion.
void collect(const XmlNode &group, QStringList &out)
{
    // An explicit stack instead of recursion, so deeply nested input cannot exhaust the call
    // stack. The pointers refer into the tree of group, which must stay unchanged during the walk.
    std::vector<const XmlNode *> pending{&group};
    while (!pending.empty()) {
        const XmlNode *node = pending.back();
        pending.pop_back();
        if (!node->isElement())
            continue;
        // Adds three entries for each element, group itself included.
        out << node->name() << node->text() << node->attribute(u"value");
        // Pushed in reverse because the last one pushed is taken first: for children a and b, b
        // goes in before a, so a and everything below it is visited before b.
        for (auto it = node->children().rbegin(); it != node->children().rend(); ++it)
            pending.push_back(&*it);
    }
}

// The readers hold references to both lists and fill them when the document is read, so the lists
// must outlive the returned vector.
std::vector<ToolDocumentGroup> groups(QStringList &texts, QList<qint32> &numbers)
{
    return {
        {QStringLiteral("variables"),
         [&texts](const XmlNode &group) {
             collect(group, texts);
             return true;
         }},
        {QStringLiteral("appearance"),
         [&numbers](const XmlNode &group) {
             // Looks at direct children only and ignores their names, which is why the copy
             // written later can call every element "n".
             for (const XmlNode &child : group.children())
                 if (child.isElement())
                     numbers << automation::CLng(automation::Variant(child.text()));
             return true;
         }},
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::initialize();
    const QString file = fuzz::writeScratchFile(QStringLiteral("tool.xml"), fuzz::bytes(data, size));
    const ToolDocumentFile document(kKind);

    QStringList texts;
    QList<qint32> numbers;
    const bool read = document.read(file, groups(texts, numbers));
    // A failed read must be remembered under the same path it was read from.
    fuzz::require(read || ToolDocumentFile::lastReadFailed(file),
                  "tool file: a read that failed is not remembered");
    if (read) {
        const QString copy = fuzz::scratchFolder() + QStringLiteral("/copy.xml");
        // Only the numbers go into the copy, one element each: 3 and -7 become two "n" elements
        // with the texts "3" and "-7", which must convert back to 3 and -7 in that order. The
        // collected texts are not written.
        const bool written = document.write(copy, [&numbers](QDomDocument &doc, QDomElement &root) {
            QDomElement appearance = doc.createElement(QStringLiteral("appearance"));
            for (qint32 n : numbers)
                appearance.appendChild(
                    ToolDocumentFile::textElement(doc, QStringLiteral("n"), QString::number(n)));
            root.appendChild(appearance);
        });
        fuzz::require(written, "tool file: writing what was read failed");
        QStringList againTexts;
        QList<qint32> againNumbers;
        // The copy has no "variables" group, so this also requires that a document without it
        // still reads. The second list of texts is there because groups() needs one; it is not
        // compared.
        fuzz::require(document.read(copy, groups(againTexts, againNumbers)),
                      "tool file: what was written does not read back");
        fuzz::require(againNumbers == numbers, "tool file: numbers changed through a write");
    }
    // The memory of failed reads is shared rather than held by document, so it would otherwise
    // carry over to the next input, which uses the same path.
    ToolDocumentFile::forgetFailedReads();
    fuzz::forgetPrompts();
    fuzz::clearScratch();
    return 0;
}
