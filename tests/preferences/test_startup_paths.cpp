#include "preferences/clsProgramPreferences.h"

#include <gtest/gtest.h>

// Session files in the start-up list are paths: equal once cleaned, and only then.
TEST(ProgramPreferences, StartUpSessionsComparePathsExactlyAfterCleaning)
{
    clsProgramPreferences p;
    p.AddSessionLoadOnStartup("/S/a.ztf");
    p.AddSessionLoadOnStartup("/s/A.ZTF");    // another file on Linux
    p.AddSessionLoadOnStartup("/S//x/../a.ztf"); // the first one again
    EXPECT_EQ(p.LoadSessionsOnStartup, (QStringList{"/S/a.ztf", "/s/A.ZTF"}));
    EXPECT_TRUE(p.IsSessionLoadOnStartup("/S/./a.ztf"));
    EXPECT_FALSE(p.IsSessionLoadOnStartup("/S/A.ztf"));
    EXPECT_FALSE(p.IsSessionLoadOnStartup("/S/a.zt"));

    p.LoadSessionsOnStartup = {"/x1", "/x2", "/x3"};
    p.ReplaceSessionLoadOnStartup("/X1", "/n"); // no such entry: only the new one is added
    EXPECT_EQ(p.LoadSessionsOnStartup, (QStringList{"/x1", "/x2", "/x3", "/n"}));
    p.ReplaceSessionLoadOnStartup("/x1/", "/m");
    EXPECT_EQ(p.LoadSessionsOnStartup, (QStringList{"/x2", "/x3", "/n", "/m"}));

    p.LoadSessionsOnStartup = {"/d", "/e", "/D", "//d"};
    p.RemoveSessionLoadOnStartup("/d");
    EXPECT_EQ(p.LoadSessionsOnStartup, (QStringList{"/e", "/D"}));
}
