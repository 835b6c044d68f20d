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

    ui::TLabel* Label5;
    ui::TComboBox* ComboBox2;
    ui::TLabel* Label3;
    ui::TEdit* Edit2;
    ui::TComboBox* ComboBox4;
    ui::TRadioButton* RadioButton1;
    ui::TRadioButton* RadioButton2;
    ui::TLabel* Label6;
    ui::TEdit* Edit3;
    ui::TComboBox* ComboBox3;
    ui::TLabel* Label7;
    ui::TEdit* Edit4;
    ui::TLabel* Label1;
    ui::TEdit* Edit1;
    ui::TLabel* Label2;
    ui::TComboBox* ComboBox1;
    ui::TLabel* Label4;
    ui::TPanel* Panel1;
    ui::TButton* Button1;
    ui::TButton* Button2;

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
