/*
 * The main window built in code. The constructor builds the menu and status bar and hooks
 * FormCreate and FormClose to the form's events. FormCreate makes the program data through the
 * injected factory, resets it and loads the settings. Each menu handler that needs data does
 * nothing while data_ is null. Dialogs run modally through OpenDialog, which hands them the data.
 * FormClose writes the settings, closes a usable connection and releases the data.
 */
#include "app/Hlavni.h"

#include "app/About.h"
#include "dialogs/NastavAdr.h"
#include "dialogs/NastavDOUT.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"
#include "driver/KXDxxx.h"

#include <new>

namespace ostrevan {

namespace {

constexpr std::size_t kShellTextCharacters = 250;

// The first maxCharacters characters of a UTF-8 text, never splitting a character.
std::string FirstCharacters(const std::string& text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx. Example: "čau" with a limit of 1 counts 'č'
        // (two bytes), then stops at 'a' and returns the first two bytes. A text within the limit
        // is returned whole.
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == maxCharacters) {
            return text.substr(0, i);
        }
    }
    return text;
}

} // namespace

TForm1::TForm1(ui::TComponent* owner, DataFactory makeData)
    : ui::TForm(owner), makeData_(std::move(makeData)) {
    SetName("Form1");
    SetCaption(" QV-815A, QV-817A  -  nastavení modulu");
    SetPosition(ui::TPosition::ScreenCenter);
    SetColor(ui::clBtnFace);
    SetFont(ui::TFont{});
    BuildMenu();
    SetBounds(0, 0, 600, 400);
    BuildStatusBar();
    OnCreate = [this] { FormCreate(); };
    OnClose = [this](ui::TCloseAction& action) { FormClose(action); };
}

TForm1::~TForm1() = default;

ui::TMenuItem* TForm1::AddItem(ui::TMenuItem& parent, const char* name, const char* caption,
                               void (TForm1::*handler)()) {
    auto* item = ui::Make<ui::TMenuItem>(this, name);
    item->SetCaption(caption);
    if (handler != nullptr) {
        // Submenu headers pass no handler; they only open their items.
        item->OnClick = [this, handler] { (this->*handler)(); };
    }
    parent.Add(item);
    return item;
}

void TForm1::BuildMenu() {
    MainMenu1 = ui::Make<ui::TMainMenu>(this, "MainMenu1");
    ui::TMenuItem& bar = MainMenu1->Items();
    Pipojen1 = AddItem(bar, "Pipojen1", "&Připojení", &TForm1::Pipojen1Click);
    Nastaven1 = AddItem(bar, "Nastaven1", "&Nastavení", nullptr);
    AdresaRychlost1 =
        AddItem(*Nastaven1, "AdresaRychlost1", "Adresa, rychlost", &TForm1::AdresaRychlost1Click);
    NastavDIO1 = AddItem(*Nastaven1, "NastavDIO1", "Digitální výstupy", &TForm1::NastavDIO1Click);
    RestartModulu1 =
        AddItem(*Nastaven1, "RestartModulu1", "Restart modulu", &TForm1::RestartModulu1Click);
    Okamithodnoty1 = AddItem(bar, "Okamithodnoty1", "&Okamžité hodnoty", nullptr);
    OkamDOUT1 = AddItem(*Okamithodnoty1, "OkamDOUT1", "Digitální výstupy", &TForm1::OkamDOUT1Click);
    Statusregistr1 =
        AddItem(*Okamithodnoty1, "Statusregistr1", "Status registr", &TForm1::Statusregistr1Click);
    Konec2 = AddItem(bar, "Konec2", "&Konec", &TForm1::Konec2Click);
    Npovda1 = AddItem(bar, "Npovda1", "Nápověda", nullptr);
    Oprogramu1 = AddItem(*Npovda1, "Oprogramu1", "O programu", &TForm1::Oprogramu1Click);
    Npovda2 = AddItem(*Npovda1, "Npovda2", "Nápověda", &TForm1::Npovda2Click);
    SetMenu(MainMenu1);
}

void TForm1::BuildStatusBar() {
    StatusBar1 = ui::Make<ui::TStatusBar>(this, this, "StatusBar1");
    struct PanelStart {
        int Width;
        const char* Text;
    };
    // The fourth, empty panel is where FormCreate reports that the data could not be made.
    for (const PanelStart& start : {PanelStart{140, " Modul"}, PanelStart{80, " Adresa"},
                                    PanelStart{120, " Rychlost"}, PanelStart{50, ""}}) {
        ui::TStatusPanel& panel = StatusBar1->AddPanel();
        panel.SetWidth(start.Width);
        panel.SetText(start.Text);
    }
}

void TForm1::FormCreate() {
    Npovda1->SetRightJustify(true);
    std::unique_ptr<TData> data;
    // Only bad_alloc is caught, and data then stays null. Any other exception leaves FormCreate.
    try {
        data = makeData_();
    } catch (const std::bad_alloc&) {
        StatusBar1->Panel(3).SetText(" Nelze vytvořit datové struktury programu");
    }
    data_ = std::move(data);
    if (data_ != nullptr) {
        // ResetData runs before LoadSettings, so the settings are read into freshly reset data.
        ResetData(data_.get());
        LoadSettings(data_.get());
    }
}

template <class Dialog> void TForm1::OpenDialog() {
    // The instance goes when the modal run ends, also when showing fails and the error
    // passes on to the application's error box.
    std::unique_ptr<Dialog> dialog(ui::CreateForm<Dialog>(this));
    dialog->SetData(data_.get());
    dialog->ShowModal();
}

void TForm1::Pipojen1Click() {
    if (data_ == nullptr) {
        return;
    }
    // The status bar is refreshed after every close of the dialog from whatever the data now
    // holds. Example: address 5 and rate 9600 show " Adresa  5" and " Rychlost  9600Bd".
    OpenDialog<TFormPripojeni>();
    StatusBar1->Panel(0).SetText(" Modul  " + data_->ModuleName);
    StatusBar1->Panel(1).SetText(" Adresa  " + std::to_string(data_->ModuleAddress));
    StatusBar1->Panel(2).SetText(" Rychlost  " + std::to_string(data_->BaudRate) + "Bd");
}

void TForm1::AdresaRychlost1Click() {
    if (data_ != nullptr) {
        OpenDialog<TFormNastavAdr>();
    }
}

void TForm1::NastavDIO1Click() {
    if (data_ != nullptr) {
        OpenDialog<TFormNastavDOUT>();
    }
}

void TForm1::RestartModulu1Click() {
    if (data_ != nullptr) {
        OpenDialog<TFormRestartModulu>();
    }
}

void TForm1::OkamDOUT1Click() {
    if (data_ != nullptr) {
        OpenDialog<TForm9>();
    }
}

void TForm1::Statusregistr1Click() {
    if (data_ != nullptr) {
        OpenDialog<TForm15>();
    }
}

void TForm1::Konec2Click() {
    Close();
}

void TForm1::Oprogramu1Click() {
    // The about box needs no data, so it opens even when data_ is null.
    std::unique_ptr<TFormOProgramu> about(ui::CreateForm<TFormOProgramu>(this));
    about->ShowModal();
}

void TForm1::Npovda2Click() {
    // Opens the help document by its bare file name, with no parameters or folder.
    ShellOpen(kHelpDocument, "", "", ui::ShowCommand::Normal);
}

void TForm1::ShellOpen(const std::string& file, const std::string& parameters,
                       const std::string& folder, ui::ShowCommand show) {
    ui::ShellRequest request;
    // Each text is cut to 250 characters without splitting a UTF-8 character.
    request.File = FirstCharacters(file, kShellTextCharacters);
    request.Parameters = FirstCharacters(parameters, kShellTextCharacters);
    request.Folder = FirstCharacters(folder, kShellTextCharacters);
    request.Show = show;
    // Without a current application nothing is opened.
    if (ui::TApplication* application = ui::TApplication::Current()) {
        application->ShellOpen(this, request);
    }
}

void TForm1::FormClose(ui::TCloseAction&) {
    if (data_ != nullptr) {
        // An unwritable settings file raises EIniFileError here: the closing is abandoned,
        // the data stays, and the application's error box shows the text.
        SaveSettings(data_.get());
        // Only a usable connection is closed; without one no driver operation is touched.
        if (ConnectionUsable(*data_)) {
            std::uint32_t handle = data_->Handle;
            DriverDone(data_->InterfaceType, handle);
        }
    }
    // From here Data() returns null, and every menu handler that needs data ignores its click.
    data_.reset();
}

} // namespace ostrevan
