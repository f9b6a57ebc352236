#pragma once

#include <QString>

#include <functional>

class XmlNode;

// What makes one kind of tool document: the detail text its header carries and the first
// lines of its three messages.
struct ToolDocumentKind {
    QString detail;         // "Zelmor Variable Manager File"
    QString detailMismatch; // the detail box: "Error Loading Variable Manager File!"
    QString readFailure;    // the reader's failure box
    QString writeFailure;   // the writer's failure box
};

// One group of a kind's document as its reader takes it: the group's name in lower case and
// what is done with the element, in document order; true when the group gave the tool
// something it knows (an entry, a setting, a colour), false when it held nothing the tool
// reads. A value that cannot be taken raises (automation::AutomationError), which ends the
// read with the failure box.
struct ToolDocumentGroup {
    QString name;
    std::function<bool(const XmlNode &group)> read;
};
