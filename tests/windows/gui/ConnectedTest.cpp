// Against the Linux emulators that run-against-emulator.sh starts: the connection dialog over
// the LAN converter (UDP 127.0.0.1), over COM1 with Torlink-2 and over COM2 with Modbus RTU (the
// prefix's com1 and com2 lead to the emulators' ptys), the module's identification in the dialog
// and then in the main window's status bar; over that connection the status register shows the
// module's bits, the immediate outputs reach the module (the emulator's log shows its outputs) and
// the restart is sent. "&Konec" writes the interface and its parameters into the settings file.
#include "ProgramFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ostrevan::wingui {
namespace {

using Texts = std::vector<std::wstring>;

const std::wstring kReadDone = L" Konfigurace přečtena.";
const std::wstring kConnectedPrefix = L"Připojení úspěšně inicializováno. Připojen modul   ";
// An exchange must be answered: generous for a loaded machine and Wine's serial port.
constexpr std::chrono::milliseconds kExchangeWait{20000};
constexpr std::chrono::milliseconds kPoll{100};

class Connected : public ProgramFixture {
protected:
    void SetUp() override {
        const char* port = std::getenv("OSTREVAN_E2E_UDP_PORT");
        const char* logs = std::getenv("OSTREVAN_E2E_LOG_DIR");
        if (port == nullptr || logs == nullptr) {
            GTEST_FAIL() << "no emulator: run through run-with-display.sh, after the default "
                            "preset has built ostrevan-emulator";
        }
        udpPort_ = port;
        logFolder_ = logs;
        ProgramFixture::SetUp();
    }

    // The LAN converter's address is loopback from the start: should typing not reach the
    // program, it must not send to the default address, which is never a destination here.
    std::string InitialSettings() const override { return "[KX-330]\r\nIP adresa=127.0.0.1\r\n"; }

    // The emulator's own account of what the module did.
    std::string EmulatorLog() const {
        std::ifstream file(FromHostPath(logFolder_) / "torlink2.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    bool EmulatorLogShows(const std::string& line) const {
        return testsupport::WaitUntil([&] { return EmulatorLog().find(line) != std::string::npos; },
                                      kExchangeWait, kPoll);
    }

    // Fills the connection dialog for the interface at position, connects and closes it;
    // the module's name as the dialog reported it.
    std::wstring Connect(int position,
                         const std::vector<std::pair<std::wstring, std::wstring>>& fields,
                         const std::string& picture) {
        HWND dialog = OpenFromMenu({L"&Připojení"}, L"FormPripojeni");
        if (dialog == nullptr) {
            return {};
        }
        HWND interfaces = Control(dialog, L"ComboBox2");
        EXPECT_TRUE(interfaces != nullptr && ChooseComboItem(interfaces, position));
        if (parityPosition_ >= 0) {
            HWND parity = Control(dialog, L"ComboBox3");
            EXPECT_TRUE(parity != nullptr && IsWindowVisible(parity) &&
                        ChooseComboItem(parity, parityPosition_));
        }
        for (const auto& [name, text] : fields) {
            HWND edit = Control(dialog, name);
            EXPECT_TRUE(edit != nullptr && IsWindowVisible(edit)) << Utf8(name) << " not shown";
            EXPECT_TRUE(TypeText(edit, text)) << Utf8(name);
        }
        HWND status = Control(dialog, L"Panel1");
        HWND connect = Control(dialog, L"Button1");
        if (status == nullptr || connect == nullptr) {
            return {};
        }
        Click(connect);
        const std::wstring shown = WaitForTextStarting(status, kConnectedPrefix, kExchangeWait);
        EXPECT_EQ(shown.rfind(kConnectedPrefix, 0), 0u) << Utf8(shown) << "\n--- emulator:\n"
                                                        << EmulatorLog();
        Screenshot(dialog, picture);
        CloseWithButton(dialog, L"FormPripojeni", L"Button2");
        return shown.size() > kConnectedPrefix.size() ? shown.substr(kConnectedPrefix.size())
                                                      : std::wstring{};
    }

    void ExpectStatusBarShows(const std::wstring& module) {
        EXPECT_EQ(module.rfind(L"QV-815A", 0), 0u) << Utf8(module);
        const Texts wanted{L" Modul  " + module, L" Adresa  1", L" Rychlost  9600Bd", L""};
        EXPECT_EQ(WaitForMainStatus(wanted), wanted);
    }

    std::wstring StatusOf(HWND dialog, const std::wstring& wanted) {
        HWND bar = Control(dialog, L"StatusBar1");
        Texts texts;
        testsupport::WaitUntil(
            [&] {
                texts = bar != nullptr ? StatusBarTexts(bar) : Texts{};
                return !texts.empty() && texts[0] == wanted;
            },
            kExchangeWait, kPoll);
        return texts.empty() ? L"(no status bar)" : texts[0];
    }

    std::string udpPort_;
    std::string logFolder_;
    int parityPosition_ = -1;
};

TEST_F(Connected, OverTheLanConverterTheDialogsReachTheModule) {
    const std::wstring port(udpPort_.begin(), udpPort_.end());
    const std::wstring module = Connect(
        4, {{L"Edit2", L"127.0.0.1"}, {L"Edit3", port}, {L"Edit4", L"5000"}, {L"Edit1", L"1"}},
        "FormPripojeni-connected-lan");
    ExpectStatusBarShows(module);
    Screenshot(main, "Form1-connected");

    // The communication settings and the output configuration as the module keeps them.
    if (HWND dialog = OpenFromMenu({L"&Nastavení", L"Adresa, rychlost"}, L"FormNastavAdr")) {
        Click(Control(dialog, L"Button2"));
        EXPECT_EQ(StatusOf(dialog, kReadDone), kReadDone) << EmulatorLog();
        EXPECT_EQ(WindowText(Control(dialog, L"Edit1")), L"1");
        HWND rates = Control(dialog, L"ComboBox1");
        HWND protocols = Control(dialog, L"ComboBox2");
        ASSERT_TRUE(rates != nullptr && protocols != nullptr);
        EXPECT_EQ(WindowText(rates), L"9600 Bd");
        EXPECT_EQ(WindowText(protocols), L"Torlink-2");
        Screenshot(dialog, "FormNastavAdr-read");
        CloseWithButton(dialog, L"FormNastavAdr", L"Button4");
    }
    if (HWND dialog = OpenFromMenu({L"&Nastavení", L"Digitální výstupy"}, L"FormNastavDOUT")) {
        Click(Control(dialog, L"Button2"));
        EXPECT_EQ(StatusOf(dialog, kReadDone), kReadDone) << EmulatorLog();
        // The emulated module negates every output and starts them all off.
        for (const wchar_t* negation : {L"CheckBox33", L"CheckBox64"}) {
            EXPECT_TRUE(IsChecked(Control(dialog, negation))) << Utf8(negation);
        }
        Screenshot(dialog, "FormNastavDOUT-read");
        CloseWithButton(dialog, L"FormNastavDOUT", L"Button4");
    }

    // The status register: PWR (bit 4) is set in a module just started, and "Vynulovat"
    // clears it.
    if (HWND dialog = OpenFromMenu({L"&Okamžité hodnoty", L"Status registr"}, L"Form15")) {
        HWND power = Control(dialog, L"Label37");
        ASSERT_NE(power, nullptr);
        EXPECT_EQ(WaitForText(power, {L"1"}, kExchangeWait), L"1");
        EXPECT_EQ(StatusOf(dialog, L" V pořádku"), L" V pořádku");
        Screenshot(dialog, "Form15-connected");
        Click(Control(dialog, L"Button2"));
        EXPECT_EQ(WaitForText(power, {L"0"}, kExchangeWait), L"0");
        CloseWithButton(dialog, L"Form15", L"Button1");
    }

    // Immediate outputs: DOUT0 and DOUT2 written; the module receives that word (its physical
    // outputs show it through the output negation).
    if (HWND dialog = OpenFromMenu({L"&Okamžité hodnoty", L"Digitální výstupy"}, L"Form9")) {
        for (const wchar_t* name : {L"CheckBox1", L"CheckBox3"}) {
            HWND box = Control(dialog, name);
            ASSERT_NE(box, nullptr);
            Click(box);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return IsChecked(box); }, kWindowWait, kPoll))
                << Utf8(name);
        }
        Click(Control(dialog, L"Button1"));
        EXPECT_EQ(StatusOf(dialog, L" Data zapsána"), L" Data zapsána");
        EXPECT_TRUE(EmulatorLogShows("(set outputs 0x00000005)")) << EmulatorLog();
        Screenshot(dialog, "Form9-written");

        // The running one walks on the dialog's 500 ms timer: one output after the other.
        HWND running = Control(dialog, L"Button3");
        HWND write = Control(dialog, L"Button1");
        ASSERT_TRUE(running != nullptr && write != nullptr);
        Click(running);
        EXPECT_EQ(WaitForText(running, {L"Stop  \"Běžící 1\""}), L"Stop  \"Běžící 1\"");
        EXPECT_FALSE(IsWindowEnabled(write)) << "Zapsat stays off while the running one walks";
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                const std::string log = EmulatorLog();
                const auto first = log.find("(set outputs 0x00000001)");
                const auto second = log.find("(set outputs 0x00000002)", first);
                return first != std::string::npos && second != std::string::npos &&
                       log.find("(set outputs 0x00000004)", second) != std::string::npos;
            },
            kExchangeWait, kPoll))
            << EmulatorLog();
        Screenshot(dialog, "Form9-running");
        Click(running);
        EXPECT_EQ(WaitForText(running, {L"Start  \"Běžící 1\""}), L"Start  \"Běžící 1\"");
        EXPECT_TRUE(IsWindowEnabled(write));
        int ticked = 0;
        for (int n = 1; n <= 32; ++n) {
            HWND box = Control(dialog, L"CheckBox" + std::to_wstring(n));
            ticked += box != nullptr && IsChecked(box) ? 1 : 0;
        }
        EXPECT_EQ(ticked, 1) << "one output at a time";
        CloseWithButton(dialog, L"Form9", L"Button2");
    }

    if (HWND dialog = OpenFromMenu({L"&Nastavení", L"Restart modulu"}, L"FormRestartModulu")) {
        Click(Control(dialog, L"Button1"));
        EXPECT_EQ(StatusOf(dialog, L" Modul restartován."), L" Modul restartován.");
        EXPECT_TRUE(EmulatorLogShows("(restart)")) << EmulatorLog();
        Screenshot(dialog, "FormRestartModulu-restarted");
        CloseWithButton(dialog, L"FormRestartModulu", L"Button2");
    }

    CloseProgram();
    const std::string ini = SettingsFileBytes();
    for (const std::string& line : {std::string("Rozhran\xED=KX-330"), std::string("[KX-330]"),
                                    std::string("IP adresa=127.0.0.1"), "UDP port=" + udpPort_,
                                    std::string("UDP timeout=5000")}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " missing from:\n" << ini;
    }
}

// The standard COM port with either protocol: Torlink-2 on COM1, Modbus RTU with even parity
// on COM2 (a second emulator).
struct ComCase {
    const char* name;
    int position;
    std::wstring port;
    int parityPosition; // -1: the interface has no parity
    std::vector<std::string> settings;
};

void PrintTo(const ComCase& com, std::ostream* out) {
    *out << com.name;
}

class ConnectedOverCom : public Connected, public ::testing::WithParamInterface<ComCase> {};

TEST_P(ConnectedOverCom, TheModuleIsIdentifiedAndTheInterfaceSaved) {
    const ComCase& c = GetParam();
    if (c.parityPosition >= 0) {
        // The parity list shows once the interface is chosen; the dialog reads it on connect.
        parityPosition_ = c.parityPosition;
    }
    const std::wstring module = Connect(c.position, {{L"Edit2", c.port}, {L"Edit1", L"1"}},
                                        std::string("FormPripojeni-connected-") + c.name);
    ExpectStatusBarShows(module);
    CloseProgram();
    const std::string ini = SettingsFileBytes();
    for (const std::string& line : c.settings) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " missing from:\n" << ini;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, ConnectedOverCom,
    ::testing::Values(ComCase{"Com1", 0, L"1", -1, {"Rozhran\xED=COMx", "\xC8\xEDslo portu=1"}},
                      ComCase{"ModbusCom2",
                              5,
                              L"2",
                              0,
                              {"Rozhran\xED=Modbus COMx", "Parita=0", "\xC8\xEDslo portu=2"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace ostrevan::wingui
