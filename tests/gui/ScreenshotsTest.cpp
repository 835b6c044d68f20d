// Writes a picture of every form under the build folder, for people to look at (no golden
// images: only that each picture exists and has its window's size).
#include "FormScreenshots.h"
#include "GuiFixture.h"

#include "app/Hlavni.h"

#include <QImage>

namespace ostrevan::gui {
namespace {

using ScreenshotsTest = GuiTest;

TEST_F(ScreenshotsTest, EveryFormIsSavedUnderTheBuildFolder) {
    application.SetTitle(kApplicationTitle);
    const std::vector<std::string> written =
        SaveEveryFormScreenshot(backend, OSTREVAN_SCREENSHOT_DIR);
    ASSERT_EQ(written.size(), 8u); // main window, About box, six module dialogs
    for (const std::string& path : written) {
        const QImage picture(QString::fromStdString(path));
        EXPECT_FALSE(picture.isNull()) << path;
        EXPECT_GE(picture.width(), 300) << path;
        EXPECT_GE(picture.height(), 140) << path;
    }
}

} // namespace
} // namespace ostrevan::gui
