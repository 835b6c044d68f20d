// The About box: its layout, the version label on every opening, the link and "Ok".
#include "app/About.h"
#include "app/Hlavni.h"
#include "support/HeadlessApplication.h"
#include "support/SettingsFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

using testsupport::HeadlessApplicationTest;

// The SettingsFolder member lives for the whole test beside the headless application that the base
// fixture supplies.
class AboutBox : public HeadlessApplicationTest {
protected:
    testsupport::SettingsFolder settings;
};

TEST_F(AboutBox, EveryControlStandsWhereTheLayoutPutsIt) {
    // Created with the application as owner and destroyed by the unique_ptr when the test ends,
    // without being shown.
    std::unique_ptr<TFormOProgramu> box(ui::CreateForm<TFormOProgramu>(&application));
    EXPECT_EQ(box->Caption(), " O programu");
    EXPECT_EQ(box->ClientWidth(), 394);
    EXPECT_EQ(box->ClientHeight(), 198);
    EXPECT_EQ(box->BorderStyle(), ui::TFormBorderStyle::Dialog);
    EXPECT_EQ(box->Position(), ui::TPosition::OwnerFormCenter);

    struct Placed {
        ui::TControl* control;
        ui::TWinControl* parent;
        int left;
        int top;
        int width; // 0: the control sizes itself to its text
        int height;
    };
    // Image1's expected position lies inside its parent Panel1; every other control's lies on the
    // form itself.
    const std::vector<Placed> layout{
        {box->Panel1, box.get(), 32, 32, 129, 89},   {box->Image1, box->Panel1, 16, 16, 93, 52},
        {box->Label1, box.get(), 200, 24, 0, 0},     {box->Label2, box.get(), 200, 56, 0, 0},
        {box->Label3, box.get(), 200, 80, 0, 0},     {box->Label4, box.get(), 200, 96, 0, 0},
        {box->Label5, box.get(), 200, 112, 0, 0},    {box->Bevel1, box.get(), 16, 144, 361, 0},
        {box->Button1, box.get(), 304, 160, 75, 25},
    };
    for (const Placed& p : layout) {
        SCOPED_TRACE(p.control->Name());
        EXPECT_EQ(p.control->Parent(), p.parent);
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        // A zero skips that check: the labels size themselves, and Bevel1, a top line, is checked
        // for width only.
        if (p.width != 0) {
            EXPECT_EQ(p.control->Width(), p.width);
        }
        if (p.height != 0) {
            EXPECT_EQ(p.control->Height(), p.height);
        }
    }

    EXPECT_EQ(box->Panel1->Color(), ui::clWhite);
    EXPECT_EQ(box->Panel1->BevelInner(), ui::TBevelCut::Lowered);
    const ui::TBitmap& picture = box->Image1->Picture();
    EXPECT_EQ(picture.Width, 93);
    EXPECT_EQ(picture.Height, 52);
    // Counts distinct pixel colours by collecting them into a std::set; a picture with 17 or more
    // colours fails.
    EXPECT_LE(std::set<ui::TColor>(picture.Pixels.begin(), picture.Pixels.end()).size(), 16U);
    EXPECT_EQ(box->Bevel1->Shape(), ui::TBevelShape::TopLine);
    EXPECT_EQ(box->Button1->Caption(), "Ok");

    struct Text {
        ui::TLabel* label;
        const char* caption;
        int points;
        bool bold;
    };
    // Label3 and Label4 are left out here; only their size and non-empty text are checked below.
    for (const Text& t :
         {Text{box->Label1, "OSTREVAN", 14, true}, Text{box->Label2, "Verze  3.00", 10, false},
          Text{box->Label5, kMakerWebAddress, 8, false}}) {
        EXPECT_EQ(t.label->Caption(), t.caption);
        EXPECT_EQ(t.label->Font().Name, "MS Sans Serif");
        EXPECT_EQ(t.label->Font().Size, t.points) << t.caption;
        EXPECT_EQ(t.label->Font().Bold, t.bold) << t.caption;
    }
    for (ui::TLabel* maker : {box->Label3, box->Label4}) {
        EXPECT_EQ(maker->Font().Size, 8);
        EXPECT_FALSE(maker->Caption().empty());
    }
    EXPECT_EQ(box->Label5->Font().Color, ui::clBlue);
    EXPECT_TRUE(box->Label5->Font().Underline);
    EXPECT_EQ(box->Label5->Cursor(), ui::TCursor::HandPoint);
}

// The main window opens the box twice, and the box must be destroyed after each run, not kept for
// the next.
TEST_F(AboutBox, ShowsTheVersionOnceOnEveryOpeningAndTheLinkLeavesItOpen) {
    TForm1* window = application.CreateForm<TForm1>();
    const int owned = window->ComponentCount();
    std::vector<std::string> versions;
    // Runs during each modal run of the box: clicking the link must leave the box visible, while
    // Ok hides it and so ends the run.
    backend.ModalScript = [&](ui::TForm& shown) {
        auto& box = dynamic_cast<TFormOProgramu&>(shown);
        versions.push_back(box.Label2->Caption());
        box.Label5->Click();
        EXPECT_TRUE(box.Visible());
        box.Button1->Click();
        EXPECT_FALSE(box.Visible());
    };

    // Two openings show that the version is written, not appended: both runs see exactly "Verze
    // 3.00".
    window->Oprogramu1Click();
    window->Oprogramu1Click();

    EXPECT_EQ(versions, (std::vector<std::string>(2, "Verze  3.00")));
    const ui::ShellRequest link{"open", kMakerWebAddress, "", "", ui::ShowCommand::Normal};
    EXPECT_EQ(backend.ShellRequests(), (std::vector<ui::ShellRequest>(2, link)));
    // The link's shell request carries no owner form, so each run records a nullptr owner.
    EXPECT_EQ(backend.ShellOwners(), (std::vector<const ui::TForm*>(2, nullptr)));
    EXPECT_EQ(window->ComponentCount(), owned); // each box went after its run
}

} // namespace
} // namespace ostrevan
