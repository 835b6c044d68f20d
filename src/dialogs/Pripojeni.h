// The connection dialog: interface, its parameters, address and rate; opens the connection.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends. Initialising closes
// an open connection first, so the program never holds more than one.
#pragma once

#include "data/Dekl.h"
#include "transaction/LinkSettings.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevan {

inline constexpr const char* kStatusConnected = "V pořádku";

class TFormPripojeni : public ui::TForm {
public:
    explicit TFormPripojeni(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }

    ui::TLabel* Label5;             // caption of the interface list
    ui::TComboBox* ComboBox2;       // interface type = position (0-6)
    ui::TLabel* Label3;             // caption of the first parameter
    ui::TEdit* Edit2;               // COM port, ISA base address or IP address
    ui::TComboBox* ComboBox4;       // 4-port card's channel, over Edit2
    ui::TRadioButton* RadioButton1; // "IPv4", never shown
    ui::TRadioButton* RadioButton2; // "IPv6", never shown
    ui::TLabel* Label6;             // caption of the second parameter
    ui::TEdit* Edit3;               // UDP port
    ui::TComboBox* ComboBox3;       // Modbus RTU parity, over Edit3
    ui::TLabel* Label7;             // caption of the third parameter
    ui::TEdit* Edit4;               // UDP time-out
    ui::TLabel* Label1;             // caption of the address
    ui::TEdit* Edit1;               // module address
    ui::TLabel* Label2;             // caption of the rate
    ui::TComboBox* ComboBox1;       // baud rate
    ui::TLabel* Label4;             // caption of the status panel
    ui::TPanel* Panel1;             // status and error messages
    ui::TButton* Button1;           // "Inicializace připojení"
    ui::TButton* Button2;           // "Cancel": closes the dialog

    void FormShow();
    void ComboBox2Change();
    void Button1Click();
    void Button2Click();

private:
    // Everything the controls hold for one attempt, read and checked.
    struct Choice {
        std::uint8_t Address = 0;
        int RatePosition = -1;
        int ParityPosition = -1;
    };

    void BuildControls();
    ui::TLabel* AddLabel(const char* name, int left, int top, const char* caption);
    ui::TEdit* AddEdit(const char* name, int left, int top);
    ui::TComboBox* AddList(const char* name, int left, int top, std::vector<std::string> items);

    void HideParameterControls();
    // Captions, field texts from the program data and visibility for types 0..6.
    void ShowInterface(std::uint8_t type);
    void SetStatus(const std::string& text);

    // Steps that read the interface's parameters into the program data; false (with the
    // reason in the panel) when the input is refused.
    bool ReadInterfaceParameters(std::uint8_t type, int channelPosition);
    bool ReadLanParameters();
    // Driver calls and the module's identification; the connection stays open on success.
    void OpenConnection(std::uint32_t handle, const Choice& choice);
    void CloseAfterFailure(std::uint32_t handle);
    std::string Words(std::uint32_t code) const;

    TData* data_ = nullptr;
};

} // namespace ostrevan
