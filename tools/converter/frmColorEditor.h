#pragma once

#include "tools/converter/modColorSyntax.h"
#include "tools/library/ModalToolWindow.h"

#include <QString>

#include <array>

class FlexGrid;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The colour-syntax editor: a modal window over one template (CurrentSettings, the file
// CurrentFile). It opens on the panel frameOpened, which lists the templates of the
// configuration folder (the active session's own preselected) with "&Open" and "&New";
// opening, creating or any toolbar tool hides the panel for good.
//
// The grid holds one keyword per row (the text, then one check box per group, at most one
// checked) and one blank row at its end, never more than 200 keyword rows. The colour slots
// are edited in CurrentSettings as each colour is chosen; the switches, delimiters and
// keywords are taken from the controls by RebuildColorSyntaxSettings before each save.
//
// Every close takes the controls back, saves to CurrentFile when there is one, and asks the
// main window to rebuild the colour-syntax menus with CurrentFile (documentServices()).
//
// The grid's hidden fixed column 0 stands before the text column: the text is grid column
// 1 and group g is grid column g + 1.
class frmColorEditor : public ModalToolWindow
{
    Q_OBJECT
public:
    explicit frmColorEditor(QWidget *parent = nullptr);
    ~frmColorEditor() override;

    static constexpr int kTextColumn = 1;
    static constexpr int groupColumn(int group) { return group + 1; }
    static constexpr quint32 kWhite = 0xFFFFFF;

    ColorSyntaxSettings CurrentSettings;
    QString CurrentFile;

    // The template into the controls.
    void PopulateFormFromColorSynatax();
    // Colours the keyword column by each row's group.
    void ApplyGridColorFeedback();
    // The grid down to one blank row.
    void ResetGrid();
    // The controls into CurrentSettings (the colour slots are not touched).
    void RebuildColorSyntaxSettings();

    // A click on the toolbar's tool with this key: new, open, save, close.
    void ToolClick(const QString &key);
    // cmdOpen (or a double-click in File1): opens the selected template.
    void cmdOpen_Click();
    // cmdNew: hides the panel and creates a template.
    void cmdNew_Click();
    // The slot option k (slot k + 1) chosen.
    void optColor_Click(int index);
    void cmdTextColor_Click();
    void cmdBackgroundColor_Click();

    // Controls (the toolbar abMenu is bar()).
    QGroupBox *frameOpened = nullptr;
    QListWidget *File1 = nullptr;
    QString File1Path; // the folder File1 lists
    QPushButton *cmdOpen = nullptr, *cmdNew = nullptr;
    FlexGrid *Grid = nullptr;
    QCheckBox *chkEnableComments = nullptr, *chkEnableStrings = nullptr;
    QLineEdit *txtStartCommentD = nullptr, *txtEndCommentD = nullptr, *txtStringD = nullptr;
    std::array<QRadioButton *, 5> optColor{};
    QLineEdit *txtCurrent = nullptr;
    QPushButton *cmdTextColor = nullptr, *cmdBackgroundColor = nullptr;
    QCheckBox *chkDefault = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void toolClicked(const QString &key) override { ToolClick(key); }
    // The controls into the template, the save to CurrentFile, the menus rebuilt.
    void closing() override;

private:
    void load();
    void buildControls();
    void NewColorSyntaxSettings();
    void createTemplate();
    void hidePanel();
    // The chosen slot: the checked option + 1, 0 when none is.
    int selectedSlot() const;
    void showSample(int slot, const QString &caption);
    void setSampleColors(qint32 fore, qint32 back);
    void defaultChanged();
    void appendGridRow();
    int rowGroup(int row) const;
    bool openTemplate(const QString &path);

    QStackedWidget *m_pages = nullptr;
};
