// The wave player is a module the program loads when a script first plays a sound: it must
// be found where the program looks for it, or every Host.PlayWAV quietly fails.
#include "platform/sound/WavePlayer.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(WavePlayer, TheModuleIsFoundBesideTheProgramAndLoads)
{
    EXPECT_TRUE(QFileInfo::exists(sound::waveModulePath())) << qPrintable(sound::waveModulePath());
    QString error;
    EXPECT_TRUE(sound::loadWaveModule(&error)) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(sound::playWaveFile(nullptr, QStringLiteral("/nonexistent.wav")));
}
