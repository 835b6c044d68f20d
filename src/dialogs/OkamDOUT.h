// The immediate output dialog: all 32 outputs at once and the running-one test.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends. The dialog only
// writes: it never reads the outputs from the module, and opening or closing it sends
// nothing.
#pragma once

#include "data/Dekl.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevan {

// State of the unit, one copy shared by every instance of the dialog (FormCreate resets it).
// The output word the next running-one step writes.
extern std::uint32_t RunningPattern;
// Whether the running-one test runs.
extern bool RunningActive;

inline constexpr const char* kRunningStartCaption = "Start  \"Běžící 1\"";
inline constexpr const char* kRunningStopCaption = "Stop  \"Běžící 1\"";

// The running-one word that follows w: one output further, DOUT31 wrapping to DOUT0.
std::uint32_t NextRunningPattern(std::uint32_t w);

class TForm9 : public ui::TForm {
public:
    explicit TForm9(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }
    // Where every request of the dialog goes: TData's address when the dialog was shown.
    std::uint8_t ModuleAddress() const { return moduleAddress_; }

    static constexpr int kOutputs = 32;
    // The box of DOUTn is CheckBox(n+1), at index n.
    std::array<ui::TCheckBox*, kOutputs> CheckBoxes{};
    ui::TButton* Button1;       // "Zapsat"
    ui::TButton* Button2;       // "Cancel"
    ui::TButton* Button3;       // start / stop of the running-one test
    ui::TStatusBar* StatusBar1; // every message of the dialog
    ui::TTimer* Timer1;         // 500 ms tick of the running-one test

    void FormCreate();
    void FormShow();
    void FormClose(ui::TCloseAction& action);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Timer1Timer();

    // The boxes as an output word (bit n from the box of DOUTn), and back.
    std::uint32_t OutputWord() const;
    void ShowOutputWord(std::uint32_t word);

private:
    void BuildControls();
    bool Connected() const;
    void ShowStatus(const std::string& text); // and repaint at once
    void WriteOutputs(std::uint32_t word);

    TData* data_ = nullptr;
    std::uint8_t moduleAddress_ = 0;
};

} // namespace ostrevan
