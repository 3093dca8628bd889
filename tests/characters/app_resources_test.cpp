/*
 * Checks how AppResources::find resolves a named resource folder: with ZUV_RESOURCE_DIR set it
 * searches only there, and without it it looks beside the executable. The fixture restores the
 * variable after each test.
 */
#include "characters/app_resources.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace {

class AppResourcesTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (previous_.isNull())
            qunsetenv("ZUV_RESOURCE_DIR");
        else
            qputenv("ZUV_RESOURCE_DIR", previous_);
    }

    // Captured when the fixture is built, before the test changes it; a null value means the
    // variable was unset.
    QByteArray previous_ = qgetenv("ZUV_RESOURCE_DIR");
};

TEST_F(AppResourcesTest, TheOverrideIsTheOnlyPlaceLookedAt) {
    QTemporaryDir resources;
    QDir().mkpath(resources.filePath("DefaultCharacters"));
    qputenv("ZUV_RESOURCE_DIR", resources.path().toUtf8());
    EXPECT_EQ(AppResources::find("DefaultCharacters"), resources.filePath("DefaultCharacters"));
    EXPECT_EQ(AppResources::find("Missing"), "");
}

TEST_F(AppResourcesTest, WithoutOverrideLooksBesideTheExecutable) {
    qunsetenv("ZUV_RESOURCE_DIR");
    // Test programs live below the build tree, where no resources folder is.
    EXPECT_EQ(AppResources::find("DefaultCharacters"), "");
}

}  // namespace
