#include "platform/ui/FontConfigurationAhead.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

// The configuration loads on its own thread while the toolkit lists and measures fonts
// (the first use makes the toolkit load it too): neither waits on the other, and the
// configuration left current lists the machine's fonts. A second loader finds it loaded.
TEST(FontConfigurationAhead, LoadsBesideTheToolkit)
{
    {
        const ui::FontConfigurationAhead ahead;
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
        const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("Zelmor")), 0);
    }
    const FcFontSet *fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    EXPECT_GT(fonts->nfont, 0);
    { const ui::FontConfigurationAhead again; }
    EXPECT_EQ(FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem), fonts);
}
