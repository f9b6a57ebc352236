#pragma once

#include "dvUILibrary/ValueDialog.h"

class QLabel;
class QSlider;

namespace dvUILibrary {

// Asks for a whole number picked on a slider; the label under it follows the thumb.
class frmSlider : public ValueDialog
{
    Q_OBJECT
public:
    frmSlider();

protected:
    void initializeControl() override;
    void acceptValue() override;

private:
    void showValue();

    QSlider *SLD;
    QLabel *lblValue;
};

} // namespace dvUILibrary
