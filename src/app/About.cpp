/*
 * Builds the About box in code: a framed picture, a column of five labels, a dividing line and an
 * Ok button that closes the box. The version label starts as "Verze  " and gets the version text
 * appended in FormCreate when OnCreate fires. Clicking the link label asks the shell to open the
 * maker's web address. MakeAboutPicture paints the bitmap by filling rectangles.
 */
#include "app/About.h"

#include <vector>

namespace ostrevan {

TFormOProgramu::TFormOProgramu(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormOProgramu");
    SetCaption(" O programu");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetColor(ui::clBtnFace);
    SetClientSize(394, 198);

    Panel1 = ui::Make<ui::TPanel>(this, this, "Panel1");
    Panel1->SetBounds(32, 32, 129, 89);
    Panel1->SetColor(ui::clWhite);
    Panel1->SetBevelInner(ui::TBevelCut::Lowered);
    // With Panel1 as parent, the 93 × 52 image at (16, 16) ends at (109, 68), inside the 129 × 89
    // panel.
    Image1 = ui::Make<ui::TImage>(this, Panel1, "Image1");
    Image1->SetBounds(16, 16, 93, 52);
    Image1->SetPicture(MakeAboutPicture());

    Label1 = AddLabel("Label1", 24, "OSTREVAN", 14);
    // The font is copied, changed and set back as a whole. Bold is added after AddLabel has set
    // the size, so the size of 14 points is kept.
    ui::TFont bold = Label1->Font();
    bold.Bold = true;
    Label1->SetFont(bold);
    Label2 = AddLabel("Label2", 56, "Verze  ", 10);
    Label3 = AddLabel("Label3", 80, "Example Instruments, s.r.o.", 8);
    Label4 = AddLabel("Label4", 96, "podpora: support@example.com", 8);
    Label5 = AddLabel("Label5", 112, kMakerWebAddress, 8);
    ui::TFont link = Label5->Font();
    link.Color = ui::clBlue;
    link.Underline = true;
    Label5->SetFont(link);
    Label5->SetCursor(ui::TCursor::HandPoint);
    Label5->OnClick = [this] { Label5Click(); };

    Bevel1 = ui::Make<ui::TBevel>(this, this, "Bevel1");
    Bevel1->SetShape(ui::TBevelShape::TopLine);
    Bevel1->SetBounds(16, 144, 361, 2);

    Button1 = ui::Make<ui::TButton>(this, this, "Button1");
    Button1->SetCaption("Ok");
    Button1->SetBounds(304, 160, 75, 25);
    Button1->OnClick = [this] { Button1Click(); };

    OnCreate = [this] { FormCreate(); };
}

// Each label gets a default TFont with only Size changed; callers restyle Label1 and Label5
// afterwards.
ui::TLabel* TFormOProgramu::AddLabel(const char* name, int top, const char* text, int points) {
    auto* label = ui::Make<ui::TLabel>(this, this, name);
    label->SetLeft(200);
    label->SetTop(top);
    label->SetCaption(text);
    ui::TFont font;
    font.Size = points;
    label->SetFont(font);
    return label;
}

void TFormOProgramu::FormCreate() {
    // This appends to whatever the caption holds, so a second call would add the version twice.
    Label2->SetCaption(Label2->Caption() + kVersionText);
}

void TFormOProgramu::Button1Click() {
    Close();
}

void TFormOProgramu::Label5Click() {
    ui::ShellRequest request;
    request.Operation = "open";
    request.File = kMakerWebAddress;
    request.Show = ui::ShowCommand::Normal;
    // Without a current application the click does nothing. The shell request has no owner window
    // and is not cut to 250 characters, unlike TForm1::ShellOpen.
    if (ui::TApplication* application = ui::TApplication::Current()) {
        application->ShellOpen(nullptr, request);
    }
}

ui::TBitmap MakeAboutPicture() {
    // A module front: a navy case with a row of 32 output lamps, every fourth lit, and a
    // silver terminal strip along the bottom.
    constexpr int kWidth = 93;
    constexpr int kHeight = 52;
    // The bitmap starts all white, and each fill below overwrites pixels in the order it is
    // called.
    ui::TBitmap picture{kWidth, kHeight, std::vector<ui::TColor>(kWidth * kHeight, ui::clWhite)};
    // fill does no clipping, so every rectangle must lie inside 93 × 52; each call below does.
    auto fill = [&picture](int left, int top, int width, int height, ui::TColor color) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                picture.Pixels[static_cast<std::size_t>(y * kWidth + x)] = color;
            }
        }
    };
    const ui::TColor green = ui::RGB(0, 255, 0);
    const ui::TColor darkGreen = ui::RGB(0, 128, 0);
    fill(0, 0, kWidth, kHeight, ui::clBlack);
    // Filling the navy one pixel inside the black leaves a one-pixel black border.
    fill(1, 1, kWidth - 2, kHeight - 2, ui::clNavy);
    for (int lamp = 0; lamp < 32; ++lamp) {
        // Sixteen lamps per row, 5 pixels apart. Example: lamp 17 sits at left 11, top 18. Lamps
        // 0, 4, 8 and 12 of each row are lit, four per row.
        const int left = 6 + (lamp % 16) * 5;
        const int top = 8 + (lamp / 16) * 10;
        fill(left, top, 3, 3, lamp % 4 == 0 ? green : darkGreen);
    }
    fill(4, 34, kWidth - 8, 12, ui::clSilver);
    // Example: the last screw, 15, covers columns 82 and 83, inside the strip that spans columns 4
    // to 88.
    for (int screw = 0; screw < 16; ++screw) {
        fill(7 + screw * 5, 38, 2, 4, ui::clGray);
    }
    return picture;
}

} // namespace ostrevan
