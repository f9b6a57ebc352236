#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's name, version and what it does, and the maker's web address
// (not shown while none is set). The logo and the address open the address in the browser.
// Shown modally without an owner; OK and Escape close it.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *lblName = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *linkHomepage = nullptr;
    QLabel *imageLogo = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows the About box modally, without an owner window.
void ShowAboutBox();
