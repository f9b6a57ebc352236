/*
 * Shows one picker for either the date or the time of day, while the value taken in and given back
 * is a full date and time counted in days. m_given remembers the full starting value, so that
 * acceptValue can supply the part the picker does not display.
 */
#include "dvUILibrary/PickerDialog.h"

#include "platform/automation/Conversions.h"

#include <QDateTimeEdit>

#include <cmath>

using namespace automation;

namespace dvUILibrary {

namespace {

const QDateTime StartValue(QDate(2005, 5, 29), QTime(0, 0, 0));
const QDateTime Earliest(QDate(1601, 1, 1), QTime(0, 0, 0));
const QDateTime Latest(QDate(9999, 12, 31), QTime(23, 59, 59));

QDateTime fromDays(double days)
{
    const DateParts p = dateToParts(days);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

double toDays(const QDateTime &t)
{
    return dateFromParts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                         t.time().second());
}

} // namespace

PickerDialog::PickerDialog(Part part)
    : dtPick(new QDateTimeEdit(StartValue, Frame1)), m_part(part), m_given(StartValue)
{
    dtPick->setObjectName(QStringLiteral("dtPick"));
    addToFrame(dtPick);
    dtPick->setDateTimeRange(Earliest, Latest);
    if (part == Part::Date) {
        dtPick->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        dtPick->setCalendarPopup(true);
    } else {
        dtPick->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
    }
    dtPick->setDateTime(StartValue);
    setTabOrder({cmdOK, cmdCancel, dtPick});
}

void PickerDialog::initializeControl()
{
    step([&] {
        const QDateTime value = fromDays(CDate(read(u"Default")));
        // Returning here also leaves m_given alone, so it still agrees with what the picker holds.
        if (!value.isValid() || value < Earliest || value > Latest)
            return; // the picker cannot take it: it stays where it was
        m_given = value;
        dtPick->setDateTime(value);
    });
}

void PickerDialog::acceptValue()
{
    const QDateTime picked = dtPick->dateTime();
    // With a Default of noon on the 14th, picking the 20th gives noon on the 20th; a time picker
    // keeps the 14th and takes the new time.
    const QDateTime value = m_part == Part::Date ? QDateTime(picked.date(), m_given.time())
                                                 : QDateTime(m_given.date(), picked.time());
    step([&] { assignReturnValue(Variant::fromDate(toDays(value))); });
    accept();
}

} // namespace dvUILibrary
