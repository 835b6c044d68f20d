/*
 * Builds the status register monitor in code and polls the module through Timer1: each tick reads
 * four data bytes and shows them bit by bit, while "Vynulovat" sends a clear request. Request is
 * the single path to the module. It checks the program data and the connection, then sends to the
 * address copied from TData at FormShow, so a later change in TData does not redirect an open
 * dialog. Status and error texts come from ErrorText for the current interface type.
 */
#include "dialogs/StatReg.h"

#include "dialogs/StatusTexts.h"
#include "driver/KXDxxx.h"
#include "transaction/Commands.h"
#include "transaction/OutputsAndStatus.h"
#include "transaction/Transact.h"

namespace ostrevan {

namespace {

constexpr int kTimerInterval = 500;

// Four columns: the names, and right of them a sunken white panel of eight values, row r
// of the panel level with row r of the names.
constexpr int kBitsPerColumn = 8;
constexpr int kColumnLeft = 16;
constexpr int kColumnPitch = 96;
constexpr int kNameWidth = 44;
constexpr int kPanelOffset = 48; // from the column's left edge
constexpr int kPanelWidth = 32;
constexpr int kTop = 16;
constexpr int kRowPitch = 18;
constexpr int kPanelEdge = 2; // sunken bevel and the gap above the first row
constexpr int kValueLeft = 12;
constexpr int kButtonTop = 192;
constexpr int kCancelLeft = 309;

} // namespace

std::string BitText(std::uint8_t value, std::uint8_t bit) {
    // The bit < 8 test keeps the shift within one byte, e.g. value 0x20 gives "1" for bit 5 and
    // "0" for bit 9.
    return bit < 8 && ((value >> bit) & 1u) != 0 ? "1" : "0";
}

TForm15::TForm15(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("Form15");
    SetCaption("Status registr");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(400, 276);
    BuildControls();
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
}

void TForm15::BuildColumn(int column) {
    // Column 2 starts at 16 + 2 * 96 = 208, and its panel at 256, 148 high (8 rows of 18 plus 2 *
    // 2 edge).
    const int left = kColumnLeft + column * kColumnPitch;
    auto* panel = ui::Make<ui::TPanel>(this, this, "Panel" + std::to_string(column + 1));
    panel->SetBounds(left + kPanelOffset, kTop, kPanelWidth,
                     kBitsPerColumn * kRowPitch + 2 * kPanelEdge);
    panel->SetBevelOuter(ui::TBevelCut::Lowered);
    panel->SetColor(ui::clWhite);
    Panels[static_cast<std::size_t>(column)] = panel;

    for (int row = 0; row < kBitsPerColumn; ++row) {
        // Row 3 of column 1 is bit 11: name label "Label12" at top 16 + 2 + 54 = 72, value label
        // "Label44".
        const int bit = column * kBitsPerColumn + row;
        const int rowTop = kPanelEdge + row * kRowPitch;
        auto* name = ui::Make<ui::TLabel>(this, this, "Label" + std::to_string(bit + 1));
        name->SetBounds(left, kTop + rowTop, kNameWidth, name->Height());
        name->SetCaption(StatusBitNameOf(bit));
        NameLabels[static_cast<std::size_t>(bit)] = name;

        // The value label's parent is the panel, so its top (rowTop, without kTop) is measured
        // inside the panel and lines up with the name.
        auto* value = ui::Make<ui::TLabel>(this, panel, "Label" + std::to_string(kBits + bit + 1));
        value->SetBounds(kValueLeft, rowTop, value->Width(), value->Height());
        value->SetCaption("0");
        ValueLabels[static_cast<std::size_t>(bit)] = value;
    }
}

void TForm15::BuildControls() {
    for (int column = 0; column < kColumns; ++column) {
        BuildColumn(column);
    }

    Button2 = ui::Make<ui::TButton>(this, this, "Button2");
    Button2->SetBounds(kColumnLeft, kButtonTop, Button2->Width(), Button2->Height());
    Button2->SetCaption("Vynulovat");
    Button2->OnClick = [this] { Button2Click(); };

    Button1 = ui::Make<ui::TButton>(this, this, "Button1");
    Button1->SetBounds(kCancelLeft, kButtonTop, Button1->Width(), Button1->Height());
    Button1->SetCaption("Cancel");
    Button1->OnClick = [this] { Button1Click(); };

    StatusBar1 = ui::Make<ui::TStatusBar>(this, this, "StatusBar1");
    StatusBar1->AddPanel();

    // The timer is given only an owner, no parent, since it has no place on the form.
    Timer1 = ui::Make<ui::TTimer>(this, "Timer1");
    Timer1->SetInterval(kTimerInterval);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TForm15::ShowStatus(const std::string& text) {
    StatusBar1->Panel(0).SetText(text);
    StatusBar1->Repaint();
}

std::string TForm15::Words(std::uint8_t status) const {
    TextBuffer words{};
    ErrorText(data_->InterfaceType, status, words);
    return BufferToString(words);
}

void TForm15::FormCreate() {
    // Requests before FormShow would go to address 0.
    moduleAddress_ = 0;
}

void TForm15::FormShow() {
    if (data_ != nullptr) {
        moduleAddress_ = data_->ModuleAddress;
    }
}

bool TForm15::Request(std::uint8_t commandCode, std::array<std::uint8_t, 4>& bytes,
                      std::uint8_t& status) {
    if (data_ == nullptr) {
        return false;
    }
    if (!ConnectionUsable(*data_)) {
        ShowStatus(kNotConnected);
        return false;
    }
    // D1 of the register requests is always 0; the four bytes carry D2..D5 in both directions.
    std::uint8_t d1 = 0;
    ReplyBuffer reply{};
    Transact(data_->InterfaceType, data_->Handle, moduleAddress_, commandCode,
             command::kStatusParam, d1, bytes[0], bytes[1], bytes[2], bytes[3], status, reply);
    return true;
}

void TForm15::Timer1Timer() {
    std::array<std::uint8_t, 4> bytes{};
    std::uint8_t status = 0;
    if (!Request(command::kReadStatus, bytes, status)) {
        return;
    }
    const std::string words = Words(status);
    // On a failed read the previous bit values stay on screen; the status text is shown either
    // way, the success text included.
    if (status == 0) {
        for (int bit = 0; bit < kBits; ++bit) {
            // Bit b takes byte b / 8 and bit b % 8: bit 13 reads bit 5 of bytes[1].
            ValueLabels[static_cast<std::size_t>(bit)]->SetCaption(
                BitText(bytes[static_cast<std::size_t>(bit / kBitsPerColumn)],
                        static_cast<std::uint8_t>(bit % kBitsPerColumn)));
        }
    }
    ShowStatus(" " + words);
}

void TForm15::Button1Click() {
    Close();
}

void TForm15::Button2Click() {
    std::array<std::uint8_t, 4> bytes{};
    std::uint8_t status = 0;
    if (!Request(command::kClearStatus, bytes, status)) {
        return;
    }
    // The clear request sends four zero bytes, and a successful clear leaves the status bar as it
    // was; the next tick shows the cleared register.
    if (status != 0) {
        ShowStatus(std::string(" ").append(Words(status))); // not " " + ...: see StatusTexts.h
    }
}

} // namespace ostrevan
