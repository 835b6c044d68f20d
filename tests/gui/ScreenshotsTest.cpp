// Writes a picture of every form under the build folder, for people to look at. No golden
// images (fonts and styles differ between machines), but each picture must show a drawn
// window: its window's size, more than one flat colour where the form has visible controls,
// and the push buttons of the dialogs where their forms place them, standing out from the
// window's background.
#include "FormScreenshots.h"
#include "GuiFixture.h"

#include "app/About.h"
#include "app/Hlavni.h"
#include "dialogs/NastavAdr.h"
#include "dialogs/NastavDOUT.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"

#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ostrevan::gui {
namespace {

using ScreenshotsTest = GuiTest;

// The colour that covers most of the picture: a dialog's background.
QRgb Background(const QImage& picture) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return most;
}

// The share of the area's pixels (0 to 1) that differ from colour.
double ShareUnlike(const QImage& picture, const QRect& area, QRgb colour) {
    const QRect inside = area.intersected(picture.rect());
    if (inside.isEmpty()) {
        return 0;
    }
    int unlike = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            unlike += picture.pixel(x, y) != colour ? 1 : 0;
        }
    }
    return static_cast<double>(unlike) / (inside.width() * inside.height());
}

// Names of the forms that place at least one visible control: only their pictures can show
// more than a background.
std::set<std::string> FormsWithControls(ui::TApplication& application) {
    std::unique_ptr<TForm1> main(ui::CreateForm<TForm1>(&application));
    std::vector<std::unique_ptr<ui::TForm>> dialogs;
    dialogs.emplace_back(ui::CreateForm<TFormOProgramu>(main.get()));
    dialogs.emplace_back(ui::CreateForm<TFormPripojeni>(main.get()));
    dialogs.emplace_back(ui::CreateForm<TFormNastavAdr>(main.get()));
    dialogs.emplace_back(ui::CreateForm<TFormNastavDOUT>(main.get()));
    dialogs.emplace_back(ui::CreateForm<TFormRestartModulu>(main.get()));
    dialogs.emplace_back(ui::CreateForm<TForm9>(main.get()));
    dialogs.emplace_back(ui::CreateForm<TForm15>(main.get()));
    std::set<std::string> names;
    const auto hasVisibleControl = [](const ui::TForm& form) {
        return std::any_of(form.Controls().begin(), form.Controls().end(),
                           [](const ui::TControl* control) { return control->Visible(); });
    };
    if (hasVisibleControl(*main)) {
        names.insert(main->Name());
    }
    for (const auto& dialog : dialogs) {
        if (hasVisibleControl(*dialog)) {
            names.insert(dialog->Name());
        }
    }
    return names;
}

QRect AreaOf(const ui::TControl& control) {
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

TEST_F(ScreenshotsTest, EveryFormIsSavedUnderTheBuildFolder) {
    application.SetTitle(kApplicationTitle);
    const std::vector<std::string> written =
        SaveEveryFormScreenshot(backend, OSTREVAN_SCREENSHOT_DIR);
    ASSERT_EQ(written.size(), 8u); // main window, About box, six module dialogs
    const std::set<std::string> withControls = FormsWithControls(application);
    ASSERT_TRUE(withControls.count("Form1") != 0 && withControls.count("FormOProgramu") != 0 &&
                withControls.count("FormPripojeni") != 0);
    for (const std::string& path : written) {
        SCOPED_TRACE(path);
        const QImage picture =
            QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GE(picture.width(), 300);
        EXPECT_GE(picture.height(), 140);
        // A window drawn empty, or not drawn at all, is one colour; the main window's menu and
        // status bar alone differ in about 2 % of its picture, the dialogs in 15 % or more.
        const std::string form = QFileInfo(QString::fromStdString(path)).baseName().toStdString();
        if (withControls.count(form) != 0) {
            EXPECT_GE(ShareUnlike(picture, picture.rect(), Background(picture)), 0.005);
        }
    }

    // Dialogs without a menu bar: the client area is the whole picture, so a control stands
    // at its form's coordinates. A button's face and frame differ from the background.
    std::unique_ptr<TFormOProgramu> about(ui::CreateForm<TFormOProgramu>(&application));
    std::unique_ptr<TFormPripojeni> connection(ui::CreateForm<TFormPripojeni>(&application));
    std::unique_ptr<TFormRestartModulu> restart(ui::CreateForm<TFormRestartModulu>(&application));
    std::unique_ptr<TForm9> outputs(ui::CreateForm<TForm9>(&application));
    std::unique_ptr<TForm15> status(ui::CreateForm<TForm15>(&application));
    const std::vector<std::pair<std::string, QRect>> buttons{
        {about->Name(), AreaOf(*about->Button1)},
        {connection->Name(), AreaOf(*connection->Button1)},
        {restart->Name(), AreaOf(*restart->Button1)},
        {outputs->Name(), AreaOf(*outputs->Button3)},
        {status->Name(), AreaOf(*status->Button2)},
    };
    for (const auto& [form, area] : buttons) {
        SCOPED_TRACE(form);
        const std::string path = std::string(OSTREVAN_SCREENSHOT_DIR) + "/" + form + ".png";
        const QImage picture =
            QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        ASSERT_TRUE(picture.rect().contains(area));
        const QRgb background = Background(picture);
        EXPECT_GE(ShareUnlike(picture, area, background), 0.5);
    }
}

// Each interface group's picture must show that group's parameter fields: a choice that
// never reached the window would leave every picture alike.
TEST_F(ScreenshotsTest, ConnectionDialogIsSavedWithEachInterfaceGroupChosen) {
    const std::string folder = std::string(OSTREVAN_SCREENSHOT_DIR) + "/per-interface";
    SaveEveryFormScreenshot(backend, folder); // the picture with the interface as stored
    const std::vector<std::string> perInterface = SaveConnectionDialogPerInterface(backend, folder);
    ASSERT_EQ(perInterface.size(), std::size(kConnectionPictures));
    std::vector<std::string> connection{folder + "/FormPripojeni.png"};
    connection.insert(connection.end(), perInterface.begin(), perInterface.end());
    // The rows of the interface's parameters, below the interface list.
    const QRect parameters(16, 52, 560, 80);
    std::vector<QImage> areas;
    for (const std::string& path : connection) {
        const QImage picture(QString::fromStdString(path));
        ASSERT_FALSE(picture.isNull()) << path;
        EXPECT_EQ(picture.size(), QImage(QString::fromStdString(connection[0])).size()) << path;
        areas.push_back(picture.convertToFormat(QImage::Format_RGB32).copy(parameters));
    }
    for (std::size_t i = 0; i < areas.size(); ++i) {
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            EXPECT_NE(areas[i], areas[j]) << connection[i] << " and " << connection[j];
        }
    }
}

} // namespace
} // namespace ostrevan::gui
