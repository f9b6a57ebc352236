#pragma once

#include "dvUILibrary/ValueDialog.h"

class QLineEdit;

namespace ui {
class UpDownControl;
}

namespace dvUILibrary {

// Asks for a number typed into a text box with up and down arrows, checked against the
// bounds Min and Max (as whole numbers) when OK is pressed.
class frmRange : public ValueDialog
{
    Q_OBJECT
public:
    frmRange();

protected:
    void initializeControl() override;
    void acceptValue() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuse(const QString &text);

    QLineEdit *txtValue;
    ui::UpDownControl *UpDown1;
};

} // namespace dvUILibrary
