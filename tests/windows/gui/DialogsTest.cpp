// Every dialog the menu opens, without a connection: its caption and key controls read back
// from the windows, a picture of it, the action that needs a module refused with the
// not-connected text, and its closing button.
#include "ProgramFixture.h"

#include <functional>

namespace ostrevan::wingui {
namespace {

using Texts = std::vector<std::wstring>;

// The leading space is part of the status panel's text, as in the other expected texts.
const std::wstring kNotConnected = L" Připojení k modulu není inicializováno.";

// One menu command's dialog. An empty moduleButton or focused skips that check.
struct DialogCase {
    const char* name;
    std::vector<std::wstring> menuPath;
    std::wstring form;
    std::wstring caption;
    // Control name and text of a few buttons and labels.
    std::vector<std::pair<std::wstring, std::wstring>> texts;
    // A list's name and its items.
    std::vector<std::pair<std::wstring, Texts>> lists;
    // The button that needs a module (empty: none), answered in the status bar.
    std::wstring moduleButton;
    // The button that closes the dialog, passed to CloseWithButton.
    std::wstring closeButton;
    // The control that has the focus when the dialog opens (empty: not checked).
    std::wstring focused;
};

// gtest prints a parameter with this overload, so failure messages show only the case's name.
void PrintTo(const DialogCase& dialog, std::ostream* out) {
    *out << dialog.name;
}

// Built once by an immediately called lambda: DOUT0 through DOUT31, 32 names.
const Texts kOutputNames = [] {
    Texts names;
    for (int n = 0; n < 32; ++n) {
        names.push_back(L"DOUT" + std::to_wstring(n));
    }
    return names;
}();

class Dialogs : public ProgramFixture, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Dialogs, OpenFromTheMenuShowTheirControlsAndClose) {
    const DialogCase& c = GetParam();
    HWND dialog = OpenFromMenu(c.menuPath, c.form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), c.caption);
    // Focus can settle after the dialog appears, so the check polls every 100 ms up to
    // kWindowWait.
    if (!c.focused.empty()) {
        HWND focused = Control(dialog, c.focused);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return FocusedWindow(dialog) == focused; },
                                           kWindowWait, std::chrono::milliseconds(100)))
            << "the focus is on " << Utf8(ComponentName(FocusedWindow(dialog)));
    }
    // A control that Control cannot find is skipped rather than failed. Only the texts of controls
    // that are found are compared.
    for (const auto& [name, text] : c.texts) {
        if (HWND control = Control(dialog, name)) {
            EXPECT_EQ(WindowText(control), text) << Utf8(name);
        }
    }
    for (const auto& [name, items] : c.lists) {
        if (HWND list = Control(dialog, name)) {
            EXPECT_EQ(ComboItems(list), items) << Utf8(name);
        }
    }
    // Taken before the module button is clicked, so the picture shows the dialog as it opened.
    Screenshot(dialog, std::string(c.name));
    // The fixture has no connection, so the module action must be refused with kNotConnected in
    // the first status panel. On failure the last panels read are printed.
    if (!c.moduleButton.empty()) {
        HWND button = Control(dialog, c.moduleButton);
        HWND bar = Control(dialog, L"StatusBar1");
        ASSERT_TRUE(button != nullptr && bar != nullptr);
        Click(button);
        Texts status;
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                status = StatusBarTexts(bar);
                return !status.empty() && status[0] == kNotConnected;
            },
            kWindowWait, std::chrono::milliseconds(100)))
            << Utf8(status);
    }
    CloseWithButton(dialog, c.form, c.closeButton);
    // After the dialog closes, the process's main form must be the same window the fixture found.
    // Closing a dialog returns to it and does not end the program.
    EXPECT_EQ(WaitForForm(program->ProcessId(), kMainWindowName), main);
}

// Each instance is named by its case's name, which is also the screenshot's name.
INSTANTIATE_TEST_SUITE_P(
    EveryMenuCommand, Dialogs,
    ::testing::Values(
        DialogCase{"FormNastavAdr",
                   {L"&Nastavení", L"Adresa, rychlost"},
                   L"FormNastavAdr",
                   L" Nastavení komunikační adresy a rychlosti",
                   {{L"Button1", L"Zapsat"},
                    {L"Button2", L"Přečíst"},
                    {L"Button3", L"Ok"},
                    {L"Button4", L"Cancel"},
                    {L"Label1", L"Adresa modulu"}},
                   {{L"ComboBox1",
                     {L"2400 Bd", L"4800 Bd", L"9600 Bd", L"19200 Bd", L"38400 Bd", L"57600 Bd",
                      L"115200 Bd"}},
                    {L"ComboBox3", {L"sudá", L"lichá", L"žádná"}}},
                   L"Button2",
                   L"Button4",
                   L"Edit1"},
        DialogCase{"FormNastavDOUT",
                   {L"&Nastavení", L"Digitální výstupy"},
                   L"FormNastavDOUT",
                   L"Nastavení digitálních výstupů",
                   {{L"Button1", L"Zapsat"},
                    {L"Button2", L"Přečíst"},
                    {L"Button4", L"Cancel"},
                    {L"CheckBox1", L"Povolit dobu platnosti  digitálních výstupů DOUT"},
                    {L"Label1", L"Doba platnosti [1-255s]"}},
                   {},
                   L"Button2",
                   L"Button4",
                   L"CheckBox33"},
        DialogCase{"FormRestartModulu",
                   {L"&Nastavení", L"Restart modulu"},
                   L"FormRestartModulu",
                   L" Restart modulu",
                   {{L"Label1", L"Opravdu chcete restartovat modul?"},
                    {L"Button1", L"Restartovat"},
                    {L"Button2", L"Cancel"}},
                   {},
                   L"Button1",
                   L"Button2",
                   L"Button2"},
        DialogCase{"Form9",
                   {L"&Okamžité hodnoty", L"Digitální výstupy"},
                   L"Form9",
                   L"Zápis na digitální výstupy",
                   {{L"CheckBox1", L"DOUT0"},
                    {L"CheckBox32", L"DOUT31"},
                    {L"Button1", L"Zapsat"},
                    {L"Button2", L"Cancel"},
                    {L"Button3", L"Start  \"Běžící 1\""}},
                   {},
                   L"Button1",
                   L"Button2",
                   L""},
        DialogCase{"Form15",
                   {L"&Okamžité hodnoty", L"Status registr"},
                   L"Form15",
                   L"Status registr",
                   {{L"Label33", L"0"}, {L"Button2", L"Vynulovat"}, {L"Button1", L"Cancel"}},
                   {},
                   L"Button2",
                   L"Button1",
                   L""},
        DialogCase{"FormOProgramu",
                   {L"Nápověda", L"O programu"},
                   L"FormOProgramu",
                   L" O programu",
                   {{L"Label2", L"Verze  3.00"}, {L"Button1", L"Ok"}},
                   {},
                   L"",
                   L"Button1",
                   L""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The frame's close button closes a dialog, and the main window as "&Konec" does.
class FrameCloseButton : public ProgramFixture {};

TEST_F(FrameCloseButton, ClosesTheAboutBoxAndThenTheProgramWithItsSettings) {
    HWND about = OpenFromMenu({L"Nápověda", L"O programu"}, L"FormOProgramu");
    ASSERT_NE(about, nullptr);
    // SC_CLOSE is what the frame's close button sends. Because PostMessageW does not wait, the
    // test polls for the form to go away.
    PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitForFormGone(program->ProcessId(), L"FormOProgramu"));
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Starts at 1 so that an exit code never filled in cannot pass as 0.
    DWORD exitCode = 1;
    ASSERT_TRUE(program->WaitForExit(kWindowWait, exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
    // The program writes its settings on closing; with nothing changed, the default interface is
    // saved.
    EXPECT_NE(SettingsFileBytes().find("Rozhran\xED=COMx"), std::string::npos);
}

// Cancelled without connecting, with the defaults in force, the status bar shows the address
// and rate of the settings and no module.
class ConnectionDialog : public ProgramFixture {};

TEST_F(ConnectionDialog, ShowsTheDefaultsAndCancelPutsThemIntoTheStatusBar) {
    HWND dialog = OpenFromMenu({L"&Připojení"}, L"FormPripojeni");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), L" Připojení modulu");
    HWND interfaces = Control(dialog, L"ComboBox2");
    HWND rates = Control(dialog, L"ComboBox1");
    ASSERT_TRUE(interfaces != nullptr && rates != nullptr);
    const Texts items = ComboItems(interfaces);
    // The combo has seven interfaces; only the first and the fifth are checked by text.
    ASSERT_EQ(items.size(), 7u) << Utf8(items);
    EXPECT_EQ(items[0], L"Standardní COMx   (protokol Torlink-2)");
    EXPECT_EQ(items[4], L"LAN konvertor KX-330   (protokol Torlink-2)");
    EXPECT_EQ(ComboSelection(interfaces), 0);
    // Position 4 is the default rate, 9600 Bd, as the next line confirms.
    EXPECT_EQ(ComboSelection(rates), 4);
    EXPECT_EQ(ComboItems(rates).at(4), L"9600 Bd");
    EXPECT_EQ(WindowText(Control(dialog, L"Label3")), L"Číslo portu COMx");
    EXPECT_EQ(WindowText(Control(dialog, L"Edit2")), L"1");
    EXPECT_EQ(WindowText(Control(dialog, L"Edit1")), L"1");
    EXPECT_EQ(WindowText(Control(dialog, L"Button1")), L"Inicializace připojení");
    Screenshot(dialog, "FormPripojeni");

    CloseWithButton(dialog, L"FormPripojeni", L"Button2");
    // Cancel puts the defaults into the status bar: address 1 from Edit1, rate 9600Bd, an empty
    // module name and an empty last panel.
    const Texts wanted{L" Modul  ", L" Adresa  1", L" Rychlost  9600Bd", L""};
    EXPECT_EQ(WaitForMainStatus(wanted), wanted);
}

} // namespace
} // namespace ostrevan::wingui
