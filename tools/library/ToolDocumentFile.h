#pragma once

#include "tools/library/ToolDocumentKind.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>
#include <vector>

// Reading and writing the XML document files of the tools: the common header, the order of
// the checks, the messages of a kind, and the care for a file that could not be read.
//
// Reading a file of a kind, in this order:
//   - no file at the path: false, no message;
//   - a file that does not load (empty, not XML, too deep): the failure box with the reason;
//   - a document element not named "root" (with case): the "<root> tag" box, then the
//     failure box with an empty last line;
//   - the children of root in document order, by lower-case name: "header" is checked (a
//     foreign product name warns and reading goes on; another detail text, a file of another
//     kind, shows the detail box alone and the read ends); a name of the given groups runs its
//     reader where it stands (twice for a group that stands twice); others are passed over.
//     A child that is not an element, or a group reader that raises, ends the read with the
//     failure box and its reason. What was applied before the failure stays applied.
//   - a file that holds something besides its header (a group with content) of which no
//     group gave the tool anything it knows (only foreign or misspelt groups, or entries the
//     tool does not read) is a failed read too: the failure box names the file and its groups,
//     so that the file is not taken for empty and written over.
//
// A file whose last read failed or was refused is remembered by its path: the shut-down
// asks lastReadFailed() and leaves such a file alone, and the first write over it keeps the
// old bytes as "<path>.bad" (debug-log line), so the part that could not be read is not lost.
//
// Writing: the document is root, the header of the kind, then what build() appends; saved
// whole (no declaration, no white space between elements, UTF-8) or not at all. Any failure
// shows the writer's failure box with its reason and leaves the file on disk as it was.
class ToolDocumentFile
{
public:
    explicit ToolDocumentFile(ToolDocumentKind kind);

    const ToolDocumentKind &kind() const { return m_kind; }

    // True when the file was read to its end.
    bool read(const QString &path, const std::vector<ToolDocumentGroup> &groups) const;

    // Appends the kind's groups to root; raises to fail the write.
    using Builder = std::function<void(QDomDocument &doc, QDomElement &root)>;
    // True when the file was saved.
    bool write(const QString &path, const Builder &build) const;

    // An element holding text. Raises for text that XML cannot hold (the control codes other
    // than tab, line feed and carriage return), naming the character.
    static QDomElement textElement(QDomDocument &doc, const QString &name, const QString &text);
    // text without the characters that XML cannot hold.
    static QString withoutNonXmlCharacters(const QString &text);

    // Whether the last read of the file at path failed or was refused (a missing file is not
    // a failure) and no write has replaced the file since.
    static bool lastReadFailed(const QString &path);
    // Forgets every failed read (tests).
    static void forgetFailedReads();
    // A window's Open tried the file tried in place of its own file own, and the read failed:
    // the window keeps its own file and writes nothing over the one tried, so the failure is
    // forgotten again, unless the file tried is the window's own or its last read had failed
    // before the try (markedBefore). Another window's own file stays its to write.
    static void triedInstead(const QString &tried, const QString &own, bool markedBefore);

private:
    ToolDocumentKind m_kind;
};
