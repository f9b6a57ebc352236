/*
 * Lets the user pick one of five layout slots, name it and choose whether position and size are
 * kept. Choosing a row loads that slot's current name from objPreferences, and OK passes the slot
 * number, the name and the two check boxes to SaveWindowSlot. Rows count from 0 and slots from 1,
 * so each crossing between the two adds or subtracts one.
 */
#include "preferences/frmWindowSlot.h"

#include "platform/ui/Prompts.h"
#include "preferences/MainWindowLinks.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/modFormSlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmWindowSlot::frmWindowSlot(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Window Size/Position"));
    setModal(true);
    auto *group = new QGroupBox(QStringLiteral("Select Window State"), this);
    auto *form = new QFormLayout(group);
    m_comboSlot = new QComboBox(group);
    for (int i = 1; i <= 5; ++i)
        m_comboSlot->addItem(QString::number(i));
    m_txtName = new QLineEdit(group);
    form->addRow(QStringLiteral("State:"), m_comboSlot);
    form->addRow(QStringLiteral("Name:"), m_txtName);
    m_chkPosition = new QCheckBox(QStringLiteral("Window Position"), this);
    m_chkSize = new QCheckBox(QStringLiteral("Window Size"), this);
    m_chkPosition->setChecked(true);
    m_chkSize->setChecked(true);
    m_cmdSave = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdSave->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_chkPosition);
    layout->addWidget(m_chkSize);
    layout->addLayout(buttons);

    connect(m_comboSlot, &QComboBox::currentIndexChanged, this, &frmWindowSlot::slotChosen);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmWindowSlot::save);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_txtName->installEventFilter(this);

    // The combo box moved to its first row when the items were added, before the connect, so
    // setCurrentIndex(0) emits nothing and slotChosen(0) is called directly to load the name of
    // slot 1.
    m_comboSlot->setCurrentIndex(0);
    slotChosen(0);
}

void frmWindowSlot::setIndex(qint16 index)
{
    // Index 3 selects row 2; 0 or 6 gives row -1, which leaves no slot chosen and makes save()
    // wait for a choice.
    m_comboSlot->setCurrentIndex(index >= 1 && index <= 5 ? index - 1 : -1);
}

void frmWindowSlot::slotChosen(int position)
{
    const clsWindowSlot *slot = position >= 0 ? objPreferences.GetWindowsSlot(qint16(position + 1)) : nullptr;
    m_txtName->setText(slot ? slot->Name : QString());
}

bool frmWindowSlot::eventFilter(QObject *watched, QEvent *event)
{
    // The selection waits for the event loop because the mouse click that gave the focus would
    // otherwise clear it when it places the cursor.
    if (watched == m_txtName && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_txtName, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void frmWindowSlot::save()
{
    // ApplyWindowSlot takes an empty name to mean an unassigned slot, so a name of blanks alone is
    // refused here.
    const QString name = m_txtName->text().trimmed();
    if (name.isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("You must enter a name for this state:"), ui::vbInformation,
                             QStringLiteral("Zelmor Terminal Emulator"));
        m_txtName->setFocus();
        return;
    }
    // No slot chosen yet (opened from the slot menu): the dialog waits for one.
    if (m_comboSlot->currentIndex() < 0) {
        m_comboSlot->setFocus();
        return;
    }
    WindowSlotOptions options;
    options.Position = m_chkPosition->isChecked();
    options.Size = m_chkSize->isChecked();
    // The layout is read from the main window, not from this dialog; the parent stands in when no
    // main window is linked.
    QWidget *mainWindow = mainWindowLinks().mainWindow ? mainWindowLinks().mainWindow.data() : parentWidget();
    SaveWindowSlot(qint16(m_comboSlot->currentIndex() + 1), name, mainWindow, options);
    accept();
}
