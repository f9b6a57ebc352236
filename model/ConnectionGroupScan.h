#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

// A quick look at the connection groups of a session document, for readers that take
// back only the connection settings of many files (the session tree reads every file it
// shows). It reads the bytes of the document in place, without building a tree, to the
// end of the document: what follows a connection group may still make the document
// unreadable or hold another group.
//
// It reads documents in the plain form that the session writer produces: printable ASCII,
// tags without attributes or blanks, the five named character references, no comments,
// instructions, CDATA sections or declarations, no text where only elements stand. For
// anything else it gives up (Unreadable) and the caller reads the document with the full
// XML reader, so that both ways give the same result for every file: the scanner never
// decides a case that the full reader would see differently.
namespace ConnectionGroupScan {

// An element directly inside a connection group ("settings/connection/<element>"), in
// document order over every such group (a later one wins, as in the full reader): its name
// as written and its text, character references not yet resolved.
struct Element
{
    QByteArrayView name;
    QByteArrayView rawText;
};

using Elements = QVarLengthArray<Element, 80>;

enum class Result {
    Done,       // elements holds what the document's connection groups hold
    NeedMore,   // the bytes ended before the scan did (only when they are not the whole file)
    Unreadable, // not in the plain form: read the document with the full reader
};

// Scans data, the first bytes of a document (the whole of it when complete). Done only
// for a complete document whose element closed, with nothing but white space after it.
Result scan(QByteArrayView data, bool complete, Elements &elements);

// The text of rawText with its character references resolved.
QString text(QByteArrayView rawText);

} // namespace ConnectionGroupScan
