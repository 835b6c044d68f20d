// The main window: menu bar and status bar, the owner of the program data, the opener of
// every dialog, and the end of the program (settings written on closing).
#pragma once

#include "data/Dekl.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

#include <functional>
#include <memory>
#include <string>

namespace ostrevan {

inline constexpr const char* kApplicationTitle = "Ostrevan  -  nastavení modulu";
inline constexpr const char* kHelpDocument = "Ostrevan_Napoveda.pdf";

class TForm1 : public ui::TForm {
public:
    // Makes the program data; a failure (no memory) leaves the window without it.
    using DataFactory = std::function<std::unique_ptr<TData>()>;
    static std::unique_ptr<TData> MakeData() { return std::make_unique<TData>(); }

    explicit TForm1(ui::TComponent* owner, DataFactory makeData = MakeData);
    ~TForm1() override;

    ui::TMainMenu* MainMenu1;       // the menu bar
    ui::TMenuItem* Pipojen1;        // connection dialog
    ui::TMenuItem* Nastaven1;       // "Nastavení" submenu
    ui::TMenuItem* AdresaRychlost1; // communication settings dialog
    ui::TMenuItem* NastavDIO1;      // output configuration dialog
    ui::TMenuItem* RestartModulu1;  // restart dialog
    ui::TMenuItem* Okamithodnoty1;  // "Okamžité hodnoty" submenu
    ui::TMenuItem* OkamDOUT1;       // immediate outputs dialog
    ui::TMenuItem* Statusregistr1;  // status register dialog
    ui::TMenuItem* Konec2;          // "Konec": closes the program
    ui::TMenuItem* Npovda1;         // "Nápověda" submenu, at the right end
    ui::TMenuItem* Oprogramu1;      // about dialog
    ui::TMenuItem* Npovda2;         // "Nápověda": opens the help document
    ui::TStatusBar* StatusBar1;     // module, address, rate; the fourth a failure to start

    void FormCreate();
    void FormClose(ui::TCloseAction& action);
    void Pipojen1Click();
    void AdresaRychlost1Click();
    void NastavDIO1Click();
    void RestartModulu1Click();
    void OkamDOUT1Click();
    void Statusregistr1Click();
    void Konec2Click();
    void Oprogramu1Click();
    void Npovda2Click();

    // The shell's default action on file, with this window as owner. Each text keeps at
    // most 250 characters, as the shell's buffers take no more.
    void ShellOpen(const std::string& file, const std::string& parameters,
                   const std::string& folder, ui::ShowCommand show);

    // Null when making it failed, and after the closing has released it.
    TData* Data() const { return data_.get(); }

private:
    void BuildMenu();
    void BuildStatusBar();
    ui::TMenuItem* AddItem(ui::TMenuItem& parent, const char* name, const char* caption,
                           void (TForm1::*handler)());
    template <class Dialog> void OpenDialog();

    DataFactory makeData_;
    std::unique_ptr<TData> data_;
};

} // namespace ostrevan
