#pragma once

#include <QGroupBox>
#include <QMap>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The part of the Com Ports page that says which device a port number stands for (the
// "port.N.device" names of com.ini): a table of the names, a port number and a device path
// (typed, or picked from the devices discovery finds) that Set adds or changes, and Remove
// for the selected row. Nothing is written before save().
class ComPortDevicesEditor : public QGroupBox
{
    Q_OBJECT
public:
    explicit ComPortDevicesEditor(QWidget *parent = nullptr);

    // Shows the names of the file and offers the discovered devices.
    void load(const QMap<int, QString> &mappings, const QStringList &discovered);
    QMap<int, QString> mappings() const { return m_mappings; }
    bool isChanged() const { return m_changed; }
    // Writes the names when they changed; false when the file could not be written.
    bool save();

    QTableWidget *tblDevices = nullptr; // rows: "COMn", device path; the number as item data
    QSpinBox *spnPort = nullptr;
    QComboBox *cboDevice = nullptr;
    QPushButton *cmdSet = nullptr;
    QPushButton *cmdRemove = nullptr;
    QLabel *lblDevicesNotify = nullptr;

    // The error of a device path that cannot be stored; empty for one that can.
    static QString pathError(const QString &device);

private:
    void showMappings();
    void setMapping();
    void removeMapping();
    void rowChosen();

    QMap<int, QString> m_mappings;
    bool m_changed = false;
};
