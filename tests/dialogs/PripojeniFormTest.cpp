// The connection dialog's controls, how it fills them from the program data, how the
// interface list re-labels them, and the tables of rates, time-outs and parity codes.
#include "PripojeniFixture.h"

#include <bitset>
#include <tuple>

namespace ostrevan::dialogtest {
namespace {

// Checks the three tables by list position. Positions past the nine rates, 9 and 255 here, fall
// back to 9600 Bd and a 500 ms time-out. Only 600 and 1200 Bd get 1000 ms; position 2, for
// example, gives 2400 Bd and 500 ms.
TEST(PripojeniTables, RatesTimeoutsAndParityCodesByPosition) {
    const std::vector<std::tuple<int, std::uint32_t, std::uint32_t>> rows{
        {0, 600, 1000},   {1, 1200, 1000}, {2, 2400, 500},  {3, 4800, 500},
        {4, 9600, 500},   {5, 19200, 500}, {6, 38400, 500}, {7, 57600, 500},
        {8, 115200, 500}, {9, 9600, 500},  {255, 9600, 500}};
    for (const auto& [position, rate, timeout] : rows) {
        SCOPED_TRACE(position);
        EXPECT_EQ(RateFromIndex(static_cast<std::uint8_t>(position)), rate);
        EXPECT_EQ(TimeoutForRate(static_cast<std::uint8_t>(position)), timeout);
        // Positions 9 and 255 give 9600 Bd, whose position is 4, so the reverse lookup would not
        // return them and is checked only for the nine listed entries.
        if (position < 9) {
            EXPECT_EQ(IndexFromRate(rate), position);
        }
    }
    // Any rate missing from the list maps to position 4, the 9600 Bd entry. That includes 0 and a
    // rate one above a listed one.
    for (std::uint32_t unlisted : {0u, 9601u, 230400u}) {
        EXPECT_EQ(IndexFromRate(unlisted), 4) << unlisted;
    }
    // "sudá" 1, "lichá" 2, "žádná" 0; no selection counts as even.
    const std::vector<std::pair<int, std::uint32_t>> parity{
        {0, 1}, {1, 2}, {2, 0}, {3, 1}, {-1, 1}};
    // Position 3 lies past the three entries and, like -1, gives code 1.
    for (const auto& [position, code] : parity) {
        EXPECT_EQ(ParityCode(position), code) << position;
    }
}

// Pins the geometry and captions the form has once created and given data, before Show runs.
TEST_F(PripojeniTest, ControlsStandWhereTheOperatorExpectsThem) {
    EXPECT_EQ(form->Caption(), " Připojení modulu");
    EXPECT_EQ(form->ClientWidth(), 592);
    EXPECT_EQ(form->ClientHeight(), 366);
    EXPECT_EQ(form->BorderStyle(), ui::TFormBorderStyle::Dialog);
    EXPECT_EQ(form->BorderIcons(), (ui::TBorderIcons{true, true, false})) << "no maximise button";
    EXPECT_EQ(form->Position(), ui::TPosition::OwnerFormCenter);

    struct Placed {
        ui::TControl* Control;
        int Left;
        int Top;
        const char* Caption; // null: set at run time
    };
    // Edit2 and ComboBox4 share one spot, and Edit3 and ComboBox3 share another; the interface
    // type decides which of each pair is visible.
    const std::vector<Placed> placed{
        {form->Label5, 32, 40, "Komunikační rozhraní"},
        {form->ComboBox2, 208, 32, nullptr},
        {form->Label3, 32, 64, nullptr},
        {form->Edit2, 208, 56, nullptr},
        {form->ComboBox4, 208, 56, nullptr},
        {form->RadioButton1, 400, 64, "IPv4"},
        {form->RadioButton2, 456, 64, "IPv6"},
        {form->Label6, 32, 88, nullptr},
        {form->Edit3, 208, 80, nullptr},
        {form->ComboBox3, 208, 80, nullptr},
        {form->Label7, 32, 112, nullptr},
        {form->Edit4, 208, 104, nullptr},
        {form->Label1, 32, 160, "Adresa připojeného modulu"},
        {form->Edit1, 208, 152, nullptr},
        {form->Label2, 32, 184, "Komunikační rychlost"},
        {form->ComboBox1, 208, 176, nullptr},
        {form->Label4, 32, 232, "Status připojení"},
        {form->Panel1, 32, 248, nullptr},
        {form->Button1, 32, 304, "Inicializace připojení"},
        {form->Button2, 480, 304, "Cancel"},
    };
    for (const Placed& control : placed) {
        SCOPED_TRACE(control.Control->Name());
        // Every listed control sits directly on the form, not inside a container.
        EXPECT_EQ(control.Control->Parent(), form.get());
        EXPECT_EQ(control.Control->Left(), control.Left);
        EXPECT_EQ(control.Control->Top(), control.Top);
        if (control.Caption != nullptr) {
            EXPECT_EQ(control.Control->Caption(), control.Caption);
        }
    }
    EXPECT_EQ(form->ComboBox2->Width(), 289);
    EXPECT_EQ(form->Button1->Width(), 129);
    EXPECT_EQ(form->Panel1->BoundsRect(), (ui::TRect{32, 248, 521, 22}));
    EXPECT_EQ(form->Panel1->Color(), ui::clWhite);
    EXPECT_EQ(form->Panel1->BevelOuter(), ui::TBevelCut::Lowered);
    EXPECT_EQ(form->Panel1->Alignment(), ui::TAlignment::LeftJustify);

    // An entry's position is the InterfaceType stored in the record, as the FormShow test checks.
    // Reordering the list would make a record select a different driver.
    EXPECT_EQ(form->ComboBox2->Items(),
              (std::vector<std::string>{"Standardní COMx   (protokol Torlink-2)",
                                        "ISA karta KX-204   (protokol Torlink-2)",
                                        "PCI karta KX-310   (protokol Torlink-2)",
                                        "USB konvertor KX-320   (protokol Torlink-2)",
                                        "LAN konvertor KX-330   (protokol Torlink-2)",
                                        "Standardní COMx   (protokol Modbus RTU)",
                                        "PCI karta KX-340Q   (protokol Torlink-2)"}));
    EXPECT_EQ(form->ComboBox4->Items(),
              (std::vector<std::string>{"EUART1", "EUART2", "EUART3", "EUART4"}));
    // ComboBox4 starts on its first entry before any stored channel is shown.
    EXPECT_EQ(form->ComboBox4->ItemIndex(), 0);
    EXPECT_EQ(form->ComboBox3->Items(), (std::vector<std::string>{"sudá", "lichá", "žádná"}));
    EXPECT_EQ(form->ComboBox1->Items(),
              (std::vector<std::string>{"600 Bd", "1200 Bd", "2400 Bd", "4800 Bd", "9600 Bd",
                                        "19200 Bd", "38400 Bd", "57600 Bd", "115200 Bd"}));
    // The default text is the 9600 Bd entry, the same one IndexFromRate falls back to.
    EXPECT_EQ(form->ComboBox1->Text(), "9600 Bd");
    // None of the four lists accepts typed text, so each value is read back as a list position.
    for (ui::TComboBox* list :
         {form->ComboBox1, form->ComboBox2, form->ComboBox3, form->ComboBox4}) {
        EXPECT_EQ(list->Style(), ui::TComboBoxStyle::DropDownList) << list->Name();
    }
    // IPv4 is checked from the start, although ExpectRows expects both radio buttons hidden after
    // FormShow and after a choice.
    EXPECT_TRUE(form->RadioButton1->Checked());
    EXPECT_FALSE(form->RadioButton2->Checked());
}

// What the parameter rows show for one interface type.
struct Visibility {
    // The interface type is also the ComboBox2 position; type 7 has no entry there.
    int Type;
    const char* Label3;      // caption while shown
    const char* Edit2;       // text while shown
    // Read as a binary literal, the leftmost digit is bit 7 and belongs to Label3, which is why
    // ExpectRows reads Shown[7 - i].
    std::bitset<8> Shown;    // Label3 Edit2 ComboBox4 Label6 Edit3 ComboBox3 Label7 Edit4
    const char* Label6 = ""; // caption while shown
};

// Names a failing parameter by its type alone.
void PrintTo(const Visibility& row, std::ostream* out) {
    *out << "type " << row.Type;
}

class PripojeniVisibility : public PripojeniTest, public ::testing::WithParamInterface<Visibility> {
protected:
    // Stored values that differ from every default, so a field shows where it came from.
    void StoreDistinctSettings() {
        // The port shows as "3" in Edit2 for types 0 and 5.
        data.ComPort = 3;
        // Shown as "2A0h" for type 1: uppercase hex with an h suffix.
        data.IsaBaseAddress = 0x2A0;
        data.IpAddress = "127.0.0.1";
        data.UdpPort = 4001;
        data.UdpTimeout = 1500;
        // Channel 2 is the third list entry, "EUART3", shown for type 6.
        data.EuartIndex = 2;
        // Parity 1 is list position 1, "lichá".
        data.Parity = 1;
    }
    void ExpectRows(const Visibility& row) {
        const std::array<ui::TControl*, 8> rows{form->Label3, form->Edit2, form->ComboBox4,
                                                form->Label6, form->Edit3, form->ComboBox3,
                                                form->Label7, form->Edit4};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // For example, type 4 with 0b11011011 shows Label3, Edit2, Label6, Edit3, Label7 and
            // Edit4, and hides ComboBox4 and ComboBox3.
            EXPECT_EQ(rows[i]->Visible(), row.Shown[7 - i]) << rows[i]->Name();
        }
        EXPECT_FALSE(form->RadioButton1->Visible());
        EXPECT_FALSE(form->RadioButton2->Visible());
        // Texts are compared only on visible rows, so a row that hides a control can leave that
        // text empty.
        if (form->Label3->Visible()) {
            EXPECT_EQ(form->Label3->Caption(), row.Label3);
        }
        if (form->Edit2->Visible()) {
            EXPECT_EQ(form->Edit2->Text(), row.Edit2);
        }
        if (form->Label6->Visible()) {
            EXPECT_EQ(form->Label6->Caption(), row.Label6);
        }
        // Only the LAN type shows the port and time-out rows, filled with the stored 4001 and
        // 1500.
        if (row.Type == 4) {
            EXPECT_EQ(form->Edit3->Text(), "4001");
            EXPECT_EQ(form->Label7->Caption(), "UDP timeout");
            EXPECT_EQ(form->Edit4->Text(), "1500");
        }
        if (row.Type == 6) {
            EXPECT_EQ(form->ComboBox4->Text(), "EUART3");
        }
    }
};

using PripojeniChoice = PripojeniVisibility;

// Each row's stored type is opened with distinct stored values, so every visible field can be
// traced to the record field it came from.
TEST_P(PripojeniVisibility, FormShowFillsTheRowsOfTheStoredInterface) {
    StoreDistinctSettings();
    data.InterfaceType = static_cast<std::uint8_t>(GetParam().Type);
    data.ModuleAddress = 17;
    data.BaudRate = 19200;
    data.StatusText = "V pořádku";
    Open();
    // Type 7 has no list entry, so nothing is selected.
    EXPECT_EQ(form->ComboBox2->ItemIndex(), GetParam().Type < 7 ? GetParam().Type : -1);
    EXPECT_EQ(form->Edit1->Text(), "17");
    EXPECT_EQ(form->ComboBox1->Text(), "19200 Bd");
    EXPECT_EQ(form->ComboBox3->Text(), "lichá");
    EXPECT_EQ(Panel(), "V pořádku");
    ExpectRows(GetParam());
}

// Opens on type 2, whose rows are all hidden, then types into and selects in the hidden controls.
// Choosing a type must reload the stored values rather than keep those edits.
TEST_P(PripojeniChoice, ChoosingAnInterfaceShowsItsStoredValuesNotWhatWasTyped) {
    StoreDistinctSettings();
    data.InterfaceType = 2;
    Open();
    form->Edit2->UserEdit("typed");
    form->Edit3->UserEdit("typed");
    form->ComboBox4->UserSelect(0);
    // A copy of the record, to prove that choosing an interface writes nothing back and calls no
    // driver.
    const TData before = data;

    ChooseInterface(GetParam().Type);
    ExpectRows(GetParam());
    EXPECT_EQ(data, before);
    EXPECT_TRUE(CallNames().empty());
}

// The eighth row (type 7, from a record) can only come from FormShow: the list has no
// eighth entry to choose.
const std::vector<Visibility> kVisibility{{0, "Číslo portu COMx", "3", 0b11000000},
                                          {1, "Bázová adresa KX-204", "2A0h", 0b11000000},
                                          {2, "", "", 0b00000000},
                                          {3, "", "", 0b00000000},
                                          {4, "IP adresa", "127.0.0.1", 0b11011011, "UDP port"},
                                          {5, "Číslo portu COMx", "3", 0b11010100, "Parita"},
                                          {6, "Řadič EUART", "", 0b10100000},
                                          {7, "", "", 0b00000000}};

// Gives the instances the names Type0 to Type7.
std::string TypeName(const ::testing::TestParamInfo<Visibility>& row) {
    return "Type" + std::to_string(row.param.Type);
}

INSTANTIATE_TEST_SUITE_P(Types, PripojeniVisibility, ::testing::ValuesIn(kVisibility), TypeName);
INSTANTIATE_TEST_SUITE_P(Types, PripojeniChoice,
                         ::testing::ValuesIn(kVisibility.begin(), kVisibility.end() - 1), TypeName);

// 12 is binary 1100, and its low three bits give type 4, the LAN converter. The parity 9 and
// channel -1 lie outside their lists, and the rate 12345 falls back to the 9600 Bd entry.
TEST_F(PripojeniTest, FormShowKeepsOnlyTheLowThreeBitsOfTheInterfaceType) {
    data.InterfaceType = 12;
    data.Parity = 9;
    data.EuartIndex = -1;
    data.BaudRate = 12345;
    Open();
    // FormShow writes the cut type back into the record, not only into the list.
    EXPECT_EQ(data.InterfaceType, 4);
    EXPECT_EQ(form->ComboBox2->ItemIndex(), 4);
    EXPECT_TRUE(form->Edit3->Visible());
    EXPECT_EQ(form->ComboBox3->ItemIndex(), -1);
    EXPECT_EQ(form->ComboBox4->ItemIndex(), -1);
    EXPECT_EQ(form->ComboBox1->Text(), "9600 Bd");
}

// Type 7 leaves ComboBox2 with no selection, a state the operator cannot choose.
TEST_F(PripojeniTest, WithNoInterfaceSelectedTheChangeHandlerSaysSoAndLeavesTheFirstRow) {
    data.InterfaceType = 7;
    Open();
    // Set after FormShow, so the check below shows that the handler leaves Edit2's text untouched.
    form->Edit2->SetText("left as it was");
    // Called directly, because an empty selection offers the operator nothing to select.
    form->ComboBox2Change();
    EXPECT_EQ(Panel(), "Neznámý typ rozhraní");
    EXPECT_TRUE(form->Label3->Visible());
    EXPECT_TRUE(form->Edit2->Visible());
    EXPECT_EQ(form->Edit2->Text(), "left as it was");
    for (ui::TControl* hidden :
         {static_cast<ui::TControl*>(form->ComboBox4), static_cast<ui::TControl*>(form->Label6),
          static_cast<ui::TControl*>(form->Edit3), static_cast<ui::TControl*>(form->ComboBox3),
          static_cast<ui::TControl*>(form->Label7), static_cast<ui::TControl*>(form->Edit4)}) {
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    }
}

// SetUp already gave the form data, so it is taken away again before Show. After that, neither
// FormShow nor the button changes a control, paints Panel1 or calls a driver.
TEST_F(PripojeniTest, WithoutProgramDataTheHandlersDoNothing) {
    form->SetData(nullptr);
    form->Show();
    Press();
    EXPECT_EQ(Panel(), "");
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_TRUE(CallNames().empty());
    EXPECT_TRUE(Panel1Paints().empty());
}

} // namespace
} // namespace ostrevan::dialogtest
