#pragma once

#include "dvUILibrary/ValueDialog.h"

#include <QDateTime>

class QDateTimeEdit;

namespace dvUILibrary {

// A date or a time picked in a date-time picker (frmDate, frmTime). The picker shows only
// its part of the value; OK gives the picked part joined with the other part of the value
// the dialog was given, so a date picked for a value with a time of day keeps that time.
class PickerDialog : public ValueDialog
{
    Q_OBJECT
public:
    enum class Part { Date, Time };

protected:
    explicit PickerDialog(Part part);

    void initializeControl() override;
    void acceptValue() override;

private:
    QDateTimeEdit *dtPick;
    Part m_part;
    QDateTime m_given;
};

} // namespace dvUILibrary
