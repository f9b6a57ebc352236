/*
 * Edits a working copy of the port-to-device names and hands it to ComPortFlags when asked to
 * save. load() fills the copy, Set and Remove change it and mark it as changed, and the table is
 * rebuilt from it after each change, so m_mappings and not the table is the source of truth.
 * Choosing a row copies it back into the port and device fields for editing.
 */
#include "preferences/ComPortDevicesEditor.h"

#include "platform/ui/Prompts.h"
#include "preferences/ComPortFlags.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

const QString kTitle = QStringLiteral("Serial Device Names");

} // namespace

ComPortDevicesEditor::ComPortDevicesEditor(QWidget *parent)
    : QGroupBox(QStringLiteral("Serial Device Names"), parent)
{
    tblDevices = new QTableWidget(0, 2);
    tblDevices->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("Device")});
    tblDevices->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tblDevices->horizontalHeader()->setStretchLastSection(true);
    tblDevices->verticalHeader()->hide();
    tblDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    tblDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);

    spnPort = new QSpinBox;
    spnPort->setRange(1, ComPortFlags::kHighestPort);
    spnPort->setPrefix(QStringLiteral("COM"));
    cboDevice = new QComboBox;
    cboDevice->setEditable(true);
    // Pressing Enter on a typed path does not add it to the list, which keeps to the paths load()
    // was given.
    cboDevice->setInsertPolicy(QComboBox::NoInsert);
    // The width follows the 24 characters set below, not the longest entry, so long by-id paths do
    // not widen the page.
    cboDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboDevice->setMinimumContentsLength(24);
    cmdSet = new QPushButton(QStringLiteral("&Set"));
    cmdRemove = new QPushButton(QStringLiteral("Re&move"));
    lblDevicesNotify = new QLabel(QStringLiteral(
        "A port number stands for the device named here (any path: a pseudo-terminal, a /dev/serial/by-id "
        "link, /dev/rfcomm0), in place of its usual device. The names are kept in Config/com.ini."));
    lblDevicesNotify->setWordWrap(true);

    // The widgets above were made without a parent; the layout gives them this box as parent,
    // which then owns them.
    auto *layout = new QGridLayout(this);
    layout->addWidget(tblDevices, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("Port:")), 1, 0);
    layout->addWidget(spnPort, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Device:")), 1, 2);
    layout->addWidget(cboDevice, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSet);
    buttons->addWidget(cmdRemove);
    layout->addLayout(buttons, 2, 0, 1, 4);
    layout->addWidget(lblDevicesNotify, 3, 0, 1, 4);
    layout->setColumnStretch(3, 1);

    connect(cmdSet, &QPushButton::clicked, this, &ComPortDevicesEditor::setMapping);
    connect(cmdRemove, &QPushButton::clicked, this, &ComPortDevicesEditor::removeMapping);
    connect(tblDevices, &QTableWidget::itemSelectionChanged, this, &ComPortDevicesEditor::rowChosen);
}

void ComPortDevicesEditor::load(const QMap<int, QString> &mappings, const QStringList &discovered)
{
    m_mappings = mappings;
    m_changed = false;
    cboDevice->clear();
    cboDevice->addItems(discovered);
    // Filling an empty combo box selects its first entry. Clearing the choice keeps Set from
    // taking a device the user never picked.
    cboDevice->setCurrentIndex(-1);
    cboDevice->setEditText(QString());
    showMappings();
}

void ComPortDevicesEditor::showMappings()
{
    // Dropping the rows also drops the selection. The map is walked in key order, so the table is
    // sorted by port number.
    tblDevices->setRowCount(0);
    for (auto it = m_mappings.cbegin(); it != m_mappings.cend(); ++it) {
        const int row = tblDevices->rowCount();
        tblDevices->insertRow(row);
        auto *port = new QTableWidgetItem(QStringLiteral("COM%1").arg(it.key()));
        // Kept as a number so that the other methods need not parse it out of the "COM" text.
        port->setData(Qt::UserRole, it.key());
        tblDevices->setItem(row, 0, port);
        tblDevices->setItem(row, 1, new QTableWidgetItem(it.value()));
    }
    cmdRemove->setEnabled(false);
}

QString ComPortDevicesEditor::pathError(const QString &device)
{
    if (device.isEmpty())
        return QStringLiteral("Please enter the path of the serial device.");
    if (!device.startsWith(QLatin1Char('/')))
        return QStringLiteral("The device path must start with \"/\" (for example /dev/ttyUSB0).");
    // com.ini is written as Latin-1 with one entry to a line. A line break would split the entry
    // and a character above 0xFF would be lost, so U+20AC is refused while U+00E9 passes.
    for (const QChar c : device)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0xFF)
            return QStringLiteral("The device path holds a character that com.ini cannot keep.");
    return QString();
}

void ComPortDevicesEditor::setMapping()
{
    const QString device = cboDevice->currentText().trimmed();
    if (const QString error = pathError(device); !error.isEmpty()) {
        ui::prompts().msgBox(error, ui::vbExclamation, kTitle);
        return;
    }
    const int port = spnPort->value();
    // A port without a name reads as an empty string here, and the device is not empty after
    // pathError(), so a new port always gets past this test.
    if (m_mappings.value(port) == device)
        return;
    // Replaces the name of a port that has one. Choosing a row, changing its number and pressing
    // Set therefore adds a second entry and leaves the first.
    m_mappings.insert(port, device);
    m_changed = true;
    showMappings();
}

void ComPortDevicesEditor::removeMapping()
{
    const QList<QTableWidgetItem *> chosen = tblDevices->selectedItems();
    if (chosen.isEmpty())
        return;
    // The first selected item may be in either column, but the port number is held by column 0
    // alone.
    const int port = tblDevices->item(chosen.first()->row(), 0)->data(Qt::UserRole).toInt();
    if (m_mappings.remove(port) > 0)
        m_changed = true;
    showMappings();
}

void ComPortDevicesEditor::rowChosen()
{
    const QList<QTableWidgetItem *> chosen = tblDevices->selectedItems();
    cmdRemove->setEnabled(!chosen.isEmpty());
    if (chosen.isEmpty())
        return;
    const int row = chosen.first()->row();
    spnPort->setValue(tblDevices->item(row, 0)->data(Qt::UserRole).toInt());
    cboDevice->setEditText(tblDevices->item(row, 1)->text());
}

bool ComPortDevicesEditor::save()
{
    if (!m_changed)
        return true;
    // On failure m_changed stays set, so a later save() tries again.
    if (!ComPortFlags::writeDeviceMappings(m_mappings))
        return false;
    m_changed = false;
    return true;
}
