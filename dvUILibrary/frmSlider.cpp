/*
 * Loads the slider's limits, start value and steps from the value object, mirrors its position in
 * a label and hands back a 32-bit whole number on OK.
 */
#include "dvUILibrary/frmSlider.h"

#include "platform/automation/Conversions.h"

#include <QLabel>
#include <QSlider>

using namespace automation;

namespace dvUILibrary {

frmSlider::frmSlider() : ValueDialog()
{
    SLD = new QSlider(Qt::Horizontal, Frame1);
    SLD->setObjectName(QStringLiteral("SLD"));
    addToFrame(SLD);
    SLD->setTickPosition(QSlider::TicksBelow);
    lblValue = new QLabel(QStringLiteral("0"), Frame1);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    addToFrame(lblValue);
    lblValue->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Change (the value changed) and Scroll (the thumb is dragged).
    connect(SLD, &QSlider::valueChanged, this, &frmSlider::showValue);
    connect(SLD, &QSlider::sliderMoved, this, &frmSlider::showValue);
    setTabOrder({cmdOK, cmdCancel, SLD});
}

void frmSlider::initializeControl()
{
    // May raise, so it is called only inside a step; a member that is no number leaves that slider
    // setting as it was.
    auto whole = [&](const char16_t *member) { return toInt32(CDbl(read(member))); };
    // The range comes before the value because QSlider clamps to its current range: with Max 500,
    // a Default of 150 set first would be cut to 99, Qt's initial maximum.
    step([&] { SLD->setMaximum(whole(u"Max")); });
    step([&] { SLD->setMinimum(whole(u"Min")); });
    step([&] { SLD->setValue(whole(u"Default")); });
    step([&] { SLD->setTickInterval(whole(u"TickFrequency")); });
    step([&] { SLD->setPageStep(whole(u"LargeChange")); });
    step([&] { SLD->setSingleStep(whole(u"SmallChange")); });
    // valueChanged stays silent when the value does not change, so the label is written once here
    // in any case.
    showValue();
}

void frmSlider::showValue()
{
    lblValue->setText(QString::number(SLD->value()));
}

void frmSlider::acceptValue()
{
    // A picked 0 reads back as the text "0", which is not empty, so Execute still answers True.
    step([&] { assignReturnValue(Variant(std::int32_t(SLD->value()))); });
    accept();
}

} // namespace dvUILibrary
