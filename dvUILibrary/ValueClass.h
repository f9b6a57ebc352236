#pragma once

#include "dvUILibrary/ValueDialog.h"

#include "platform/automation/DispatchClass.h"

#include <QString>

#include <functional>
#include <memory>

namespace dvUILibrary {

// Shows the dialog that make() builds for object, modally, and answers whether a value came
// back: whether the text form of object's ReturnValue, read after the dialog closed, is not
// empty. While the dialog is open the user's time is not counted against the time limit of
// running scripts. There is one dialog per kind: while `open` is set (a script ran again
// while the dialog is open) it answers False at once and changes nothing. Never raises.
bool executeDialog(bool &open, const std::function<std::unique_ptr<ValueDialog>()> &make,
                   automation::DispatchObject &object);

// The current date and time, in whole seconds, as a date value.
automation::Variant currentDate();

// What the seven value classes share: the dialog's title and prompt, and Execute, which
// opens the class's Dialog with the object's values. Properties only hold values.
template<typename T, typename Dialog>
class ValueClass : public automation::DispatchClass<T>
{
public:
    QString Caption() const { return m_caption; }
    void setCaption(const QString &text) { m_caption = text; }
    QString Message() const { return m_message; }
    void setMessage(const QString &text) { m_message = text; }

    bool Execute()
    {
        return executeDialog(s_open, [] { return std::make_unique<Dialog>(); }, *this);
    }

protected:
    ValueClass(const QString &caption, const QString &message) : m_caption(caption), m_message(message) {}

private:
    QString m_caption;
    QString m_message;
    static inline thread_local bool s_open = false;
};

} // namespace dvUILibrary
