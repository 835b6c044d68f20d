// The main window as a technician first sees it: caption, size and place, the menu bar in its
// order with "Nápověda" at the right end, the status bar's four panels; "&Konec" writes the
// settings file beside the program in Windows-1250.
#include "ProgramFixture.h"

namespace ostrevan::wingui {
namespace {

using Captions = std::vector<std::wstring>;

class MainWindow : public ProgramFixture {
protected:
    Captions Children(const std::wstring& top) {
        Captions children;
        for (const MenuEntry& entry : menu->Entries()) {
            if (entry.path.size() == 2 && entry.path[0] == top) {
                children.push_back(entry.path[1]);
            }
        }
        return children;
    }
};

TEST_F(MainWindow, ShowsItsCaptionMenuAndStatusBarAndWritesTheSettingsFileOnKonec) {
    EXPECT_EQ(WindowText(main), kMainCaption);
    RECT frame{};
    ASSERT_TRUE(GetWindowRect(main, &frame));
    EXPECT_EQ(frame.right - frame.left, 600);
    EXPECT_EQ(frame.bottom - frame.top, 400);
    // Centred on the screen (the display is 1024 x 768).
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    EXPECT_EQ(menu->BarCaptions(), (Captions{L"&Připojení", L"&Nastavení", L"&Okamžité hodnoty",
                                             L"&Konec", L"Nápověda"}));
    const auto help = menu->Find({L"Nápověda"});
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(help->RightJustified());
    for (const auto& left : Captions{L"&Připojení", L"&Nastavení", L"&Konec"}) {
        const auto item = menu->Find({left});
        ASSERT_TRUE(item.has_value()) << Utf8(left);
        EXPECT_FALSE(item->RightJustified()) << Utf8(left);
    }
    EXPECT_EQ(Children(L"&Nastavení"),
              (Captions{L"Adresa, rychlost", L"Digitální výstupy", L"Restart modulu"}));
    EXPECT_EQ(Children(L"&Okamžité hodnoty"), (Captions{L"Digitální výstupy", L"Status registr"}));
    EXPECT_EQ(Children(L"Nápověda"), (Captions{L"O programu", L"Nápověda"}));

    HWND bar = Control(main, L"StatusBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(StatusBarTexts(bar), (Captions{L" Modul", L" Adresa", L" Rychlost", L""}));
    const std::vector<int> edges = StatusBarEdges(bar);
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[0], 140);
    EXPECT_EQ(edges[1] - edges[0], 80);
    EXPECT_EQ(edges[2] - edges[1], 120);
    // The last panel is 50 wide, or (as the form toolkit draws it) reaches the bar's end.
    EXPECT_TRUE(edges[3] == -1 || edges[3] - edges[2] == 50) << edges[3];
    Screenshot(main, "Form1");

    ASSERT_TRUE(SettingsFileBytes().empty()) << "the run folder starts without one";
    CloseProgram();
    const std::string ini = SettingsFileBytes();
    for (const char* line : {"[P\xF8ipojen\xED]", "Rozhran\xED=COMx", "Adresa=1", "Rychlost=9600",
                             "[COMx]", "\xC8\xEDslo portu=1"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " missing from:\n" << ini;
    }
    EXPECT_EQ(ini.find("\xC5\x99"), std::string::npos) << "UTF-8 in the file:\n" << ini;
}

} // namespace
} // namespace ostrevan::wingui
