#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <QString>

#include <memory>
#include <optional>

class CommandBar;
class CommandTool;
class DataConverterView;
class QMainWindow;

namespace dvConverter2 {
class Convert;
}

// The data converter: a dock pane (FDPane1) whose body holds the tool band mnuDC, the
// pop-up of modes popDataType and the read-only view RT. It shows the last text handed to
// ConvertData in the mode DataConverterFormat (0 the text itself, 1-9 through its own
// Convert object), grouped by DataConverterGroupBytes. Texts are bytes, shown one
// character per byte (Latin-1); lengths count bytes.
//
// The mode, the group size and the switch live in objPreferences and are written whenever
// they change. The switch only tells the session windows whether to send their selections:
// drops and ConvertData convert in either state.
//
// ConvertData never yields and never paints: "Converting..." goes to the tool band with an
// update, so a call that arrives from a timer or a drop always finds the previous one
// finished, the view always shows the conversion of DataConverted, and a call that arrives
// while a window paints does not paint inside that paint.
class frmDataConvert : public QDockWidget
{
    Q_OBJECT
public:
    static constexpr int kModeCount = 10;

    explicit frmDataConvert(QWidget *parent = nullptr);
    ~frmDataConvert() override;

    static QString Tag() { return QStringLiteral("frmDataConverter"); }

    // The last non-empty text given to ConvertData (also one over the limit).
    QByteArray DataConverted;

    // Applies mode cmM (0-9; any other value changes neither the stored mode nor the
    // delimiter) and, when given, the group size; converts DataConverted again. Returns
    // DataConverterFormat. Raises (automation::AutomationError) for a group size the
    // converter refuses (above 4), after selecting the combo entry.
    qint32 SetDataConverterConversion(qint32 cmM, std::optional<int> groupbytes = std::nullopt);
    // Switches the converter on (the view is emptied) or off.
    void SetDataConverterEnabled(bool bState);
    // Converts and shows sData; an empty text changes nothing.
    void ConvertData(const QString &sData);
    void ConvertData(const QByteArray &sData);

    // A click on the tool with this key (the bar's own clicks come here too).
    void ToolClick(const QString &key);

    // The help box "Data Converter Tool".
    void showHelp();

    // Puts the pane into main: where the main window's restored layout has it, else at the
    // bottom.
    void dockInto(QMainWindow &main);

    CommandBar &abDC() const { return *m_bar; }
    DataConverterView &RT() const { return *m_view; }
    QMainWindow &body() const { return *m_body; }
    dvConverter2::Convert &objConv() const { return *m_conv; }

    // The limit of ConvertData in bytes for a mode.
    static int limitOf(int mode);

protected:
    bool event(QEvent *event) override;

private:
    void groupBytesChosen(CommandTool *tool);
    void applyGroupBytes(int size);
    void setTotal(const QString &caption);

    QMainWindow *m_body = nullptr;
    CommandBar *m_bar = nullptr;
    DataConverterView *m_view = nullptr;
    std::unique_ptr<dvConverter2::Convert> m_conv;
};
