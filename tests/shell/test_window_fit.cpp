// Every dialog and tool window of the program, shown offscreen at the default font and at a
// font half as large again: nothing cut, nothing piled up, nothing outside its window. A
// window added to the program is added to the table.

#include "tests/session/properties/SheetFixture.h"
#include "tests/shell/WindowFitCheck.h"

#include "dvUILibrary/frmCombo.h"
#include "dvUILibrary/frmComboEdit.h"
#include "dvUILibrary/frmDate.h"
#include "dvUILibrary/frmList.h"
#include "dvUILibrary/frmRange.h"
#include "dvUILibrary/frmSlider.h"
#include "dvUILibrary/frmTime.h"
#include "manager/frmManager.h"
#include "preferences/frmDirectory.h"
#include "preferences/frmPreferences.h"
#include "preferences/frmWindowSlot.h"
#include "session/connection/frmPassMode.h"
#include "session/connection/frmSSHAuthentication.h"
#include "session/datapath/frmSendRawFile.h"
#include "session/display/frmFind.h"
#include "session/properties/frmEditGlobalCommands.h"
#include "session/properties/frmModemHayesSettings.h"
#include "shell/frmASCIIChart.h"
#include "shell/frmAbout.h"
#include "shell/frmMigrate.h"
#include "shell/frmSplash.h"
#include "shell/modStartup.h"
#include "tools/converter/frmColorEditor.h"
#include "tools/converter/frmCustomDataEditor.h"
#include "tools/converter/frmDataConvert.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/library/frmMacroEditor.h"
#include "tools/library/frmVariableManager.h"
#include "tools/repeater/frmCommandRepeater.h"
#include "tools/repeater/frmCommandRepeaterConfig.h"

#include <QComboBox>
#include <QLayout>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Shows window at the size it opens at and lets every layout settle.
void showSettled(QWidget &window)
{
    window.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window.layout())
        window.layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The faults of window as it opens and again at its smallest size.
QStringList openAndSmallest(QWidget &window)
{
    showSettled(window);
    QStringList out = windowfit::faults(window);
    if (!out.isEmpty())
        return QStringList{QStringLiteral("as opened %1x%2:").arg(window.width()).arg(window.height())} + out;
    const QSize least = window.minimumSize().isValid() && !window.minimumSize().isNull() ? window.minimumSize()
                                                                                       : window.minimumSizeHint();
    window.resize(least);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    out = windowfit::faults(window);
    if (!out.isEmpty())
        return QStringList{QStringLiteral("at its smallest %1x%2:").arg(window.width()).arg(window.height())} + out;
    return out;
}

struct WindowCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

template<typename T, typename... Args>
std::function<std::unique_ptr<QWidget>()> make(Args... args)
{
    return [=] { return std::unique_ptr<QWidget>(new T(args...)); };
}

const std::vector<WindowCase> &windows()
{
    static const std::vector<WindowCase> all = {
        {"About", make<frmAbout>()},
        {"Splash",
         [] {
             return std::unique_ptr<QWidget>(
                 new frmSplash(QString(), [] {}, HandOffCommandLine, StartupCommandLine));
         }},
        {"Migrate",
         [] {
             return std::unique_ptr<QWidget>(
                 new frmMigrate(QStringLiteral("/tmp/data"), {QStringLiteral("/tmp/old")}, QString()));
         }},
        {"Preferences", make<frmPreferences>()},
        {"Directory", make<frmDirectory>()},
        {"Window Slot", make<frmWindowSlot>()},
        {"Find", make<frmFind>()},
        {"Edit Global Commands", make<frmEditGlobalCommands>()},
        {"Hayes Settings", make<frmModemHayesSettings>()},
        {"SSH Authentication", make<frmSSHAuthentication>()},
        {"Pass Mode", make<frmPassMode>()},
        {"Send Raw File", make<frmSendRawFile>()},
        {"ASCII Chart", make<frmASCIIChart>()},
        {"Session Manager", make<frmManager>()},
        {"Data Converter", make<frmDataConvert>()},
        {"Custom Data Editor", make<frmCustomDataEditor>()},
        {"Color Editor", make<frmColorEditor>()},
        {"Macro Editor", make<frmMacroEditor>()},
        {"Command Library", [] { return std::unique_ptr<QWidget>(new frmCommandLibrary(programSessionLinks())); }},
        {"Variable Manager", [] { return std::unique_ptr<QWidget>(new frmVariableManager(programSessionLinks())); }},
        {"Command Repeater", [] { return std::unique_ptr<QWidget>(new frmCommandRepeater(programSessionLinks())); }},
        {"Repeater Settings",
         [] {
             // The settings dialog reads its repeater; the repeater goes with the dialog.
             auto *repeater = new frmCommandRepeater(programSessionLinks());
             auto dialog = std::make_unique<frmCommandRepeaterConfig>(*repeater);
             QObject::connect(dialog.get(), &QObject::destroyed, repeater, [repeater] { delete repeater; });
             return std::unique_ptr<QWidget>(dialog.release());
         }},
        {"Value: Slider", make<dvUILibrary::frmSlider>()},
        {"Value: Range", make<dvUILibrary::frmRange>()},
        {"Value: List", make<dvUILibrary::frmList>()},
        {"Value: Combo", make<dvUILibrary::frmCombo>()},
        {"Value: Combo Edit", make<dvUILibrary::frmComboEdit>()},
        {"Value: Date", make<dvUILibrary::frmDate>()},
        {"Value: Time", make<dvUILibrary::frmTime>()},
    };
    return all;
}

class WindowFitTest : public ::testing::TestWithParam<double>
{
};

} // namespace

TEST_P(WindowFitTest, EveryWindowShowsItsControlsWhole)
{
    windowfit::withFontScale(GetParam(), [] {
        for (const WindowCase &c : windows()) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<QWidget> window = c.make();
            ASSERT_NE(window, nullptr);
            const QStringList out = openAndSmallest(*window);
            EXPECT_TRUE(out.isEmpty()) << c.name << ":\n  " << out.join(QStringLiteral("\n  ")).toStdString();
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Fonts, WindowFitTest, ::testing::Values(1.0, 1.5),
                         [](const auto &info) { return info.param == 1.0 ? "DefaultFont" : "LargerFont"; });

// The property sheet: every tab with every connection method, as the method's frames show.
class SheetFitTest : public SheetTest, public ::testing::WithParamInterface<double>
{
};

TEST_P(SheetFitTest, EveryTabFitsWithEveryConnectionMethod)
{
    windowfit::withFontScale(GetParam(), [this] {
        clsSession s;
        onSheet(s, [](SessionPropertiesWindow &w) {
            ASSERT_GT(w.cboProtocol->count(), 5);
            for (int m = 0; m < w.cboProtocol->count(); ++m) {
                w.cboProtocol->setCurrentIndex(m);
                const QString method = w.cboProtocol->itemText(m);
                for (int t = 0; t < w.TabOne1->count(); ++t) {
                    w.TabOne1->setCurrentIndex(t);
                    const QStringList out = openAndSmallest(w);
                    EXPECT_TRUE(out.isEmpty()) << method.toStdString() << ", tab "
                                               << w.TabOne1->tabText(t).toStdString() << ":\n  "
                                               << out.join(QStringLiteral("\n  ")).toStdString();
                    w.adjustSize();
                }
            }
            w.hide();
        });
    });
}

TEST_F(SheetTest, TheHayesSettingsAreReachableWithASerialMethod)
{
    clsSession s;
    onSheet(s, [](SessionPropertiesWindow &w) {
        for (int m = 0; m < w.cboProtocol->count(); ++m) {
            w.cboProtocol->setCurrentIndex(m);
            if (!w.frameSERIAL->isHidden())
                break;
        }
        ASSERT_FALSE(w.frameSERIAL->isHidden());
        showSettled(w);
        EXPECT_TRUE(w.cmdHayesSettings->isVisible());
        EXPECT_GE(w.cmdHayesSettings->height(), w.cmdHayesSettings->minimumSizeHint().height());
        EXPECT_GE(w.frameModemHayes->height(), w.frameModemHayes->minimumSizeHint().height());
        w.hide();
    });
}

INSTANTIATE_TEST_SUITE_P(Fonts, SheetFitTest, ::testing::Values(1.0, 1.5),
                         [](const auto &info) { return info.param == 1.0 ? "DefaultFont" : "LargerFont"; });
