// The status register monitor, polled every 500 ms.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends, and the polling with
// it. The register is shown bit by bit, register bit b in column b div 8, row b mod 8.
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

// "1" when that bit of value is set, else "0"; a bit above 7 gives "0".
std::string BitText(std::uint8_t value, std::uint8_t bit);

class TForm15 : public ui::TForm {
public:
    explicit TForm15(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }
    // Where every request of the dialog goes: TData's address when the dialog was shown.
    std::uint8_t ModuleAddress() const { return moduleAddress_; }

    static constexpr int kBits = 32;
    static constexpr int kColumns = 4;
    // Label1..Label32 (bit names) at index b, Label33..Label64 (bit values) at index b.
    std::array<ui::TLabel*, kBits> NameLabels{};
    std::array<ui::TLabel*, kBits> ValueLabels{};
    // Panel1..Panel4, each holding the eight value labels of one data byte.
    std::array<ui::TPanel*, kColumns> Panels{};
    ui::TButton* Button2;       // "Vynulovat"
    ui::TButton* Button1;       // "Cancel"
    ui::TStatusBar* StatusBar1; // every message of the dialog
    ui::TTimer* Timer1;         // 500 ms poll of the status register

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Button1Click();
    void Button2Click();

private:
    void BuildControls();
    void BuildColumn(int column);
    void ShowStatus(const std::string& text); // and repaint at once
    std::string Words(std::uint8_t status) const;
    // One register request (read or clear) to the module, D2..D5 in bytes both ways. False,
    // with nothing sent, without program data or (message shown) without a connection.
    bool Request(std::uint8_t commandCode, std::array<std::uint8_t, 4>& bytes,
                 std::uint8_t& status);

    TData* data_ = nullptr;
    std::uint8_t moduleAddress_ = 0;
};

} // namespace ostrevan
