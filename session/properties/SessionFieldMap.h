#pragma once

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QRadioButton;
class SessionPropertiesWindow;
class clsSession;
class frmSessionProperties;

// What a fill step works on.
struct SessionFieldContext {
    frmSessionProperties &sheet;
    SessionPropertiesWindow &w;
    clsSession &s;
};

enum class SessionFieldKind {
    Check,     // check box: checked for True
    Text,      // text box: the text as stored
    Number,    // text box or editable combo box: the decimal text
    ListIndex, // drop-down list: the entry at the code
    ListText,  // drop-down list: the entry of that text; a text it does not hold leaves it
    Node,      // settings tree node n: checked for True
    Rule,      // a rule of its own
};

// One row of the sheet's field map: which control shows which member, and how.
struct SessionField {
    int row;
    QString control;
    QString member;
    SessionFieldKind kind;
    std::function<void(SessionFieldContext &)> fill;
};

// The rows in fill order.
const QList<SessionField> &SessionFieldMap();

// The entry a list shows for a stored value it does not hold (a port this computer lacks):
// "COM7 (not present)".
QString MissingEntry(const QString &stored);
// Sets a drop-down list to the entry of text; a text it does not hold leaves the selection.
void SelectListText(QComboBox *list, const QString &text);
// Sets one option button of a group: True checks it (clearing the others), False clears
// it without checking another.
void SetOption(QRadioButton *option, bool value);
