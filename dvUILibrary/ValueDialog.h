#pragma once

#include "platform/automation/AutomationError.h"
#include "platform/automation/DispatchObject.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSize>

#include <initializer_list>

class QLayout;

namespace dvUILibrary {

// What the seven value dialogs share: a tool window centred on the screen, the frame holding
// the prompt and the input control, and the OK and Cancel buttons. The window opens at the
// size its layout asks for and resizes down to the layout's minimum.
//
// A dialog talks to its value object only by member name (Caption, Message, Default, ...
// and ReturnValue), so the object's own reading and assignment rules apply to every value
// that passes. Every handler ignores failures: a step that fails is skipped and the next
// one runs. OK is the dialog's own (acceptValue); Cancel, Esc and any other close assign
// the empty text to ReturnValue.
class ValueDialog : public QDialog
{
    Q_OBJECT
public:
    // Keeps the value object, sets the title from Caption, the input control from the
    // object (initializeControl) and last the prompt from Message.
    void Initialize(const automation::ObjectRef &value);

    // Cancel: the empty text into ReturnValue, then the dialog closes.
    void reject() override;
    // The first show sizes the window by its layout and centres it on the screen.
    void setVisible(bool visible) override;

protected:
    ValueDialog();

    virtual void initializeControl() = 0;
    // OK: assigns ReturnValue and closes the dialog, or keeps it open.
    virtual void acceptValue() = 0;

    // Adds an input control below the prompt, in the frame; stretch as in a box layout.
    void addToFrame(QWidget *control, int stretch = 0);
    void addToFrame(QLayout *row);
    // Sets the tab order; the first control in it that can take the focus starts with it.
    void setTabOrder(std::initializer_list<QWidget *> order);

    // Runs one step of a handler: a failure skips it.
    template<typename F>
    static void step(F &&f)
    {
        try {
            f();
        } catch (const automation::AutomationError &) {
        }
    }
    automation::Variant read(const char16_t *member) const;
    void assignReturnValue(const automation::Variant &value);

    QGroupBox *Frame1 = nullptr;
    QLabel *lblCaption = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    automation::ObjectRef m_value;
    bool m_fitted = false;
};

} // namespace dvUILibrary
