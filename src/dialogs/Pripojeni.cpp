/*
 * Builds the connection dialog's controls in code and turns the operator's choices into a driver
 * connection kept in the shared TData. FormShow and ComboBox2Change fill and show only the
 * parameter controls of the chosen interface. Button1Click closes any open connection, then reads
 * the address, rate, parity and interface parameters; OpenConnection runs driver init,
 * configuration and three identification requests. TData is written in stages: the type and
 * parameters before the driver calls, the connection flag as those calls succeed or fail, and the
 * address, rate, parity, status and handle only after identification succeeds.
 */
#include "dialogs/Pripojeni.h"

#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "text/Cp1250.h"
#include "text/IntText.h"
#include "transaction/Commands.h"
#include "transaction/Identification.h"
#include "transaction/LinkSettings.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace ostrevan {

namespace {

// Position in ComboBox1's list, which is "9600 Bd" (600, 1200, 2400, 4800, 9600).
constexpr int kFallbackRatePosition = 4;

constexpr const char* kComPortCaption = "Číslo portu COMx";
constexpr const char* kUnknownInterface = "Neznámý typ rozhraní";
constexpr const char* kInitFailedPrefix = "Chyba inicializace připojení - ";
constexpr const char* kConnectedPrefix = "Připojení úspěšně inicializováno. Připojen modul   ";

std::string IsaBaseText(std::uint16_t base) {
    // Gives the four-character form that IsaBaseFromText reads back, so the edit round-trips, e.g.
    // 0x300 shows as "300h".
    return text::FormatHexUpper(base, 3) + "h";
}

// Returns fallback whenever the text does not parse, so callers never see a partial value.
std::int32_t IntOr(const std::string& text, std::int32_t fallback) {
    std::int32_t value = fallback;
    return text::TryStrToInt(text, value) ? value : fallback;
}

// The base address field holds three hexadecimal digits and "h"; any other form of text
// falls back to the card's factory address.
std::uint16_t IsaBaseFromText(const std::string& typed) {
    // The length test counts the encoded bytes, so a typed non-ASCII character counts as one byte
    // in the four.
    const std::string bytes = text::EncodeCp1250(typed);
    // Appended, not "$" + text: GCC 12 at -O3 reports a false -Wrestrict for the insertion at
    // the front that operator+ makes (GCC bugs 105329, 105651).
    const std::string hex =
        bytes.size() == 4 ? std::string("$").append(bytes, 0, 3) : std::string("$300");
    // "2A0h" becomes "$2A0". Text of any other length becomes "$300", and a failed parse also
    // gives 0x300.
    return static_cast<std::uint16_t>(IntOr(hex, 0x300));
}

// A UDP field: an integer that, taken as unsigned, is at most 65535 (so negatives fail).
bool ReadUdpValue(const std::string& typed, std::uint32_t& value) {
    std::int32_t number = 0;
    if (!text::TryStrToInt(typed, number) ||
        static_cast<std::uint32_t>(number) > kHighestUdpValue) {
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

} // namespace

// OnShow is wired after the controls exist because FormShow writes into them from data_, which
// SetData must supply before the form is shown.
TFormPripojeni::TFormPripojeni(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormPripojeni");
    SetCaption(" Připojení modulu");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, true, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(592, 366);
    BuildControls();
    OnShow = [this] { FormShow(); };
}

ui::TLabel* TFormPripojeni::AddLabel(const char* name, int left, int top, const char* caption) {
    auto* label = ui::Make<ui::TLabel>(this, this, name);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

ui::TEdit* TFormPripojeni::AddEdit(const char* name, int left, int top) {
    auto* edit = ui::Make<ui::TEdit>(this, this, name);
    edit->SetLeft(left);
    edit->SetTop(top);
    return edit;
}

ui::TComboBox* TFormPripojeni::AddList(const char* name, int left, int top,
                                       std::vector<std::string> items) {
    auto* list = ui::Make<ui::TComboBox>(this, this, name);
    list->SetLeft(left);
    list->SetTop(top);
    list->SetStyle(ui::TComboBoxStyle::DropDownList);
    list->SetItems(std::move(items));
    return list;
}

// Edit2 and ComboBox4 share one place, as do Edit3 and ComboBox3; ShowInterface makes at most one
// of each pair visible.
void TFormPripojeni::BuildControls() {
    Label5 = AddLabel("Label5", 32, 40, "Komunikační rozhraní");
    ComboBox2 = AddList(
        "ComboBox2", 208, 32,
        {"Standardní COMx   (protokol Torlink-2)", "ISA karta KX-204   (protokol Torlink-2)",
         "PCI karta KX-310   (protokol Torlink-2)", "USB konvertor KX-320   (protokol Torlink-2)",
         "LAN konvertor KX-330   (protokol Torlink-2)", "Standardní COMx   (protokol Modbus RTU)",
         "PCI karta KX-340Q   (protokol Torlink-2)"});
    ComboBox2->SetWidth(289);
    ComboBox2->OnChange = [this] { ComboBox2Change(); };

    Label3 = AddLabel("Label3", 32, 64, "");
    Edit2 = AddEdit("Edit2", 208, 56);
    ComboBox4 = AddList("ComboBox4", 208, 56, {"EUART1", "EUART2", "EUART3", "EUART4"});
    ComboBox4->SetItemIndex(0);
    // IPv6 is not offered: the buttons exist for the layout and stay hidden.
    RadioButton1 = ui::Make<ui::TRadioButton>(this, this, "RadioButton1");
    RadioButton1->SetBounds(400, 64, 49, 17);
    RadioButton1->SetCaption("IPv4");
    RadioButton1->SetChecked(true);
    RadioButton1->Hide();
    RadioButton2 = ui::Make<ui::TRadioButton>(this, this, "RadioButton2");
    RadioButton2->SetBounds(456, 64, 49, 17);
    RadioButton2->SetCaption("IPv6");
    RadioButton2->Hide();

    Label6 = AddLabel("Label6", 32, 88, "");
    Edit3 = AddEdit("Edit3", 208, 80);
    ComboBox3 = AddList("ComboBox3", 208, 80, {ParityLabel(0), ParityLabel(1), ParityLabel(2)});
    Label7 = AddLabel("Label7", 32, 112, "");
    Edit4 = AddEdit("Edit4", 208, 104);

    Label1 = AddLabel("Label1", 32, 160, "Adresa připojeného modulu");
    Edit1 = AddEdit("Edit1", 208, 152);
    Label2 = AddLabel("Label2", 32, 184, "Komunikační rychlost");
    ComboBox1 = AddList("ComboBox1", 208, 176,
                        {"600 Bd", "1200 Bd", "2400 Bd", "4800 Bd", "9600 Bd", "19200 Bd",
                         "38400 Bd", "57600 Bd", "115200 Bd"});
    // The rate list starts at 9600 Bd until FormShow sets it from the program data.
    ComboBox1->SetItemIndex(kFallbackRatePosition);

    Label4 = AddLabel("Label4", 32, 232, "Status připojení");
    Panel1 = ui::Make<ui::TPanel>(this, this, "Panel1");
    Panel1->SetBounds(32, 248, 521, 22);
    Panel1->SetColor(ui::clWhite);
    Panel1->SetBevelOuter(ui::TBevelCut::Lowered);
    Panel1->SetAlignment(ui::TAlignment::LeftJustify);

    Button1 = ui::Make<ui::TButton>(this, this, "Button1");
    Button1->SetBounds(32, 304, 129, 25);
    Button1->SetCaption("Inicializace připojení");
    Button1->OnClick = [this] { Button1Click(); };
    Button2 = ui::Make<ui::TButton>(this, this, "Button2");
    Button2->SetBounds(480, 304, 75, 25);
    Button2->SetCaption("Cancel");
    Button2->OnClick = [this] { Button2Click(); };
}

// Label5, Edit1, ComboBox1 and the status panel are not in this list; they stay visible for every
// interface.
void TFormPripojeni::HideParameterControls() {
    for (ui::TControl* control :
         std::initializer_list<ui::TControl*>{Label3, Label6, Label7, Edit2, Edit3, Edit4,
                                              ComboBox3, ComboBox4, RadioButton1, RadioButton2}) {
        control->Hide();
    }
}

void TFormPripojeni::ShowInterface(std::uint8_t type) {
    // Starts from all parameter controls hidden, so switching type never leaves a control of the
    // previous type showing.
    HideParameterControls();
    switch (type) {
    case kInterfaceCom:
    case kInterfaceModbusCom:
        Label3->SetCaption(kComPortCaption);
        Edit2->SetText(std::to_string(data_->ComPort));
        Label3->Show();
        Edit2->Show();
        // Modbus RTU adds the parity list in Edit3's place; plain COM shows only the port.
        if (type == kInterfaceModbusCom) {
            Label6->SetCaption("Parita");
            Label6->Show();
            ComboBox3->Show();
        }
        break;
    case kInterfaceIsa:
        Label3->SetCaption("Bázová adresa KX-204");
        Edit2->SetText(IsaBaseText(data_->IsaBaseAddress));
        Label3->Show();
        Edit2->Show();
        break;
    case kInterfaceLan:
        Label3->SetCaption("IP adresa");
        Edit2->SetText(data_->IpAddress);
        Label6->SetCaption("UDP port");
        Edit3->SetText(std::to_string(data_->UdpPort));
        Label7->SetCaption("UDP timeout");
        Edit4->SetText(std::to_string(data_->UdpTimeout));
        for (ui::TControl* control :
             std::initializer_list<ui::TControl*>{Label3, Edit2, Label6, Edit3, Label7, Edit4}) {
            control->Show();
        }
        break;
    // ComboBox4's selection is not set here; ComboBox2Change sets it from EuartIndex after this
    // call.
    case kInterfaceQuadPci:
        Label3->SetCaption("Řadič EUART");
        Label3->Show();
        ComboBox4->Show();
        break;
    default: // the two cards without parameters
        break;
    }
}

void TFormPripojeni::SetStatus(const std::string& text) {
    Panel1->SetCaption(text);
}

void TFormPripojeni::FormShow() {
    if (data_ == nullptr) {
        return;
    }
    Edit1->SetText(std::to_string(data_->ModuleAddress));
    ComboBox1->SetItemIndex(IndexFromRate(data_->BaudRate));
    // Masking keeps the stored type within 0..7 before it becomes a list position; only types
    // below kInterfaceTypeCount get their parameter controls.
    data_->InterfaceType &= 0x07;
    ComboBox2->SetItemIndex(data_->InterfaceType);
    ComboBox3->SetItemIndex(data_->Parity);
    ComboBox4->SetItemIndex(data_->EuartIndex);
    RadioButton1->SetChecked(true);
    HideParameterControls();
    if (data_->InterfaceType < kInterfaceTypeCount) {
        ShowInterface(data_->InterfaceType);
    }
    // The panel repeats the status of the last attempt, e.g. kStatusConnected after a success.
    SetStatus(data_->StatusText);
}

void TFormPripojeni::ComboBox2Change() {
    if (data_ == nullptr) {
        return;
    }
    // A list with no selection gives -1, which the cast turns into 255 and the check below
    // refuses.
    const auto type = static_cast<std::uint8_t>(ComboBox2->ItemIndex());
    if (type < kInterfaceTypeCount) {
        ShowInterface(type);
        if (type == kInterfaceQuadPci) {
            ComboBox4->SetItemIndex(data_->EuartIndex);
        }
        return;
    }
    // For a type the list does not cover, only the first parameter pair is left visible, with the
    // refusal in the panel.
    SetStatus(kUnknownInterface);
    HideParameterControls();
    Label3->Show();
    Edit2->Show();
}

void TFormPripojeni::Button1Click() {
    if (data_ == nullptr) {
        return;
    }
    std::uint32_t handle = data_->Handle;
    // An open connection is closed first, so the program holds at most one. DriverDone takes the
    // handle, and its value afterwards goes back into Handle.
    if (ConnectionUsable(*data_)) {
        DriverDone(data_->InterfaceType, handle);
        data_->Handle = handle;
        data_->Connected = 0;
    }
    SetStatus("Probíhá inicializace připojení");
    // The repaint puts the progress text on screen before the driver calls below, which run
    // without returning to the message loop.
    Panel1->Repaint();

    Choice choice;
    // Unparsable text gives 0, and larger numbers wrap to a byte: "300" becomes 44, which the edit
    // then shows.
    choice.Address = static_cast<std::uint8_t>(IntOr(Edit1->Text(), 0));
    Edit1->SetText(std::to_string(choice.Address));
    choice.RatePosition = ComboBox1->ItemIndex();
    const auto type = static_cast<std::uint8_t>(ComboBox2->ItemIndex());
    choice.ParityPosition = ComboBox3->ItemIndex();
    const int channelPosition = ComboBox4->ItemIndex();

    // The new type is stored before the parameters are checked, so Words and the driver calls
    // below use it even when the input is refused.
    data_->InterfaceType = type;
    // Cleared so that no slot filled for a different interface type reaches the driver.
    data_->DriverParams.fill(0);
    // On refusal the reason is already in the panel and no driver call is made; the old connection
    // stays closed.
    if (!ReadInterfaceParameters(type, channelPosition)) {
        return;
    }
    OpenConnection(handle, choice);
}

bool TFormPripojeni::ReadInterfaceParameters(std::uint8_t type, int channelPosition) {
    switch (type) {
    case kInterfaceCom:
    case kInterfaceModbusCom: {
        // A port that does not parse becomes 1, and the edit is rewritten to show the number
        // actually used.
        const auto port = static_cast<std::uint16_t>(IntOr(Edit2->Text(), 1));
        Edit2->SetText(std::to_string(port));
        data_->ComPort = static_cast<std::uint8_t>(port);
        data_->DriverParams[0] = port;
        return true;
    }
    case kInterfaceIsa: {
        const std::uint16_t base = IsaBaseFromText(Edit2->Text());
        // The edit is rewritten in canonical form, e.g. any unreadable text shows as "300h".
        Edit2->SetText(IsaBaseText(base));
        data_->IsaBaseAddress = base;
        data_->DriverParams[0] = base;
        return true;
    }
    case kInterfacePci:
    case kInterfaceUsb:
        // These two cards take no parameters; DriverParams stays all zero for them.
        return true;
    case kInterfaceLan:
        return ReadLanParameters();
    case kInterfaceQuadPci: {
        // The list position is used as the channel number: EUART1 is 0.
        const auto channel = static_cast<std::uint16_t>(channelPosition);
        data_->EuartIndex = channel;
        data_->DriverParams[kChannelSlot] = channel;
        return true;
    }
    default:
        SetStatus(kUnknownInterface);
        return false;
    }
}

bool TFormPripojeni::ReadLanParameters() {
    // The IP address is only checked for being non-empty; the driver judges its form.
    if (Edit2->Text().empty()) {
        SetStatus("Neplatná IP adresa");
        return false;
    }
    data_->IpAddress = Edit2->Text();
    // ReadUdpValue writes UdpPort only on success, so a refused port leaves the stored one
    // unchanged.
    if (!ReadUdpValue(Edit3->Text(), data_->UdpPort)) {
        SetStatus("Neplatný UDP port");
        return false;
    }
    std::uint32_t timeout = 0;
    if (!ReadUdpValue(Edit4->Text(), timeout)) {
        SetStatus("Neplatný UDP timeout");
        return false;
    }
    // A timeout below kLowestUdpTimeout, zero included, is raised to that minimum.
    data_->UdpTimeout = std::max(timeout, kLowestUdpTimeout);
    data_->IpVersion = kLanIpVersion;
    // The driver reads the text where TData keeps it; it stays put until the next attempt,
    // which closes this connection before it changes the text.
    PackParamText(data_->DriverParams.data(), data_->IpAddress.c_str());
    // The port, timeout and IP version go into their own slots, after the slots taken by the
    // packed address text.
    data_->DriverParams[kLanPortSlot] = static_cast<std::int32_t>(data_->UdpPort);
    data_->DriverParams[kLanTimeoutSlot] = static_cast<std::int32_t>(data_->UdpTimeout);
    data_->DriverParams[kLanIpVersionSlot] = data_->IpVersion;
    return true;
}

void TFormPripojeni::OpenConnection(std::uint32_t handle, const Choice& choice) {
    const std::uint8_t type = data_->InterfaceType;
    // Init uses the handle passed in by Button1Click, which is either the old handle or the value
    // DriverDone left in it.
    std::int32_t code = DriverInit(type, handle, data_->DriverParams);
    std::string words = Words(static_cast<std::uint32_t>(code));
    if (code != 0) {
        // The library stays loaded until the next attempt; Handle keeps its old value.
        SetStatus(kInitFailedPrefix + words);
        data_->Connected = 0;
        return;
    }
    // The flag is set as soon as the driver is open, so every later failure goes through
    // CloseAfterFailure to clear it again.
    data_->Connected = 1;

    const auto ratePosition = static_cast<std::uint8_t>(choice.RatePosition);
    // The rate position picks both the baud rate and its timeout; the parity position goes through
    // ParityCode.
    code = DriverSetConfig(type, handle, RateFromIndex(ratePosition), TimeoutForRate(ratePosition),
                           kSetConfigConstant, ParityCode(choice.ParityPosition));
    words = Words(static_cast<std::uint32_t>(code));
    if (code != 0) {
        SetStatus(kInitFailedPrefix + words);
        CloseAfterFailure(handle);
        return;
    }

    std::array<IdentPart, 3> parts{};
    const std::array<std::uint8_t, 3> params{command::kIdentifyNameLow, command::kIdentifyNameHigh,
                                             command::kIdentifyVersion};
    // The requests run in the order name low, name high, version, and stop at the first nonzero
    // status, which is shown without the failure prefix.
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::uint8_t status =
            RequestIdentPart(type, handle, choice.Address, params[i], parts[i]);
        words = Words(status);
        if (status != 0) {
            SetStatus(words);
            CloseAfterFailure(handle);
            return;
        }
    }

    // parts[2], the version reply, feeds both the name and the firmware version.
    data_->ModuleName = ModuleNameFromParts(parts[0], parts[1], parts[2]);
    data_->FirmwareVersion = FirmwareFromVersion(parts[2]);
    SetStatus(kConnectedPrefix + data_->ModuleName);
    Panel1->Repaint();
    // The chosen address, rate and parity replace the stored ones only here, so a failed attempt
    // leaves the previous settings for the next FormShow.
    data_->ModuleAddress = choice.Address;
    data_->BaudRate = RateFromIndex(ratePosition);
    data_->Parity = static_cast<std::uint8_t>(choice.ParityPosition);
    data_->StatusText = kStatusConnected;
    data_->Handle = handle;
}

// Performs the same close as the start of Button1Click, for failures after a successful init.
void TFormPripojeni::CloseAfterFailure(std::uint32_t handle) {
    DriverDone(data_->InterfaceType, handle);
    data_->Handle = handle;
    data_->Connected = 0;
}

std::string TFormPripojeni::Words(std::uint32_t code) const {
    TextBuffer buffer{};
    // Uses data_ unchecked; every caller has already returned when data_ is null.
    ErrorText(data_->InterfaceType, code, buffer);
    return BufferToString(buffer);
}

void TFormPripojeni::Button2Click() {
    Close();
}

} // namespace ostrevan
