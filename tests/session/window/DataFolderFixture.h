#pragma once

#include "tests/session/display/DisplayFixture.h"

#include "foundation/ProgramLocations.h"

#include <QTemporaryDir>

// The real main window with one session window over a data folder of its own.
class DataFolderFixture : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(data.isValid());
        savedData = ApplicationDataDirectory;
        ApplicationDataDirectory = data.path();
    }
    void TearDown() override
    {
        ApplicationDataDirectory = savedData;
        DisplayFixture::TearDown();
    }

    QTemporaryDir data;
    QString savedData;
};
