// The _Error texts of the seven libraries, straight through dlsym: each words the codes it
// gives in the terms of its own interface and never in another's, and all word the module's
// refusals alike.
#include "DriverSession.h"

#include "kxd/ErrorTexts.h"
#include "wire/Request.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevan::kxd::test {
namespace {

// Loads one driver library from KXD_BIN_DIR by its base name and looks up its exported
// "<base>_Error" function, so the texts are read through the symbol the library exports and not
// through linked code. Copying is deleted because the destructor closes the handle, and a copy
// would close it a second time.
class LibraryTexts {
public:
    explicit LibraryTexts(const std::string& base)
        : library_(::dlopen((KXD_BIN_DIR "/" + base + ".DLL").c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (library_ != nullptr) {
            // The symbol is looked up only when dlopen succeeded; otherwise error_ stays null, and
            // Ok reports that.
            error_ = reinterpret_cast<KxdErrorFn>(::dlsym(library_, (base + "_Error").c_str()));
        }
    }
    ~LibraryTexts() {
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
    }
    LibraryTexts(const LibraryTexts&) = delete;
    LibraryTexts& operator=(const LibraryTexts&) = delete;

    // Ok is false both when the library did not load and when it lacks the _Error symbol. Text
    // relies on Ok being true, which the tests assert before they read any text.
    bool Ok() const { return error_ != nullptr; }
    std::string Text(int code) const {
        // The buffer is zero-filled before the call, so whatever the function leaves unwritten
        // reads as zeros when it is converted.
        TextBuffer buffer{};
        error_(code, buffer.data());
        return BufferToString(buffer);
    }

private:
    void* library_;
    KxdErrorFn error_ = nullptr;
};

// Expectations for one library: the exact text of each code it gives, and words that no text for
// codes 0 to 99 may contain.
struct Library {
    std::string base;
    // Codes the library gives, with their texts.
    std::vector<std::pair<int, std::string>> own;
    // Words of other interfaces, which none of its texts may hold.
    std::vector<std::string> foreign;
};

// Words are matched with std::string::find, so each one is a stem that catches every text
// containing it as a substring.
const std::vector<std::string> kSerialWords{"sériov"};
const std::vector<std::string> kLanWords{"UDP", "IP adres"};

// Concatenates the lists in order and keeps duplicates, which only means a word is checked twice.
std::vector<std::string> Join(std::vector<std::vector<std::string>> lists) {
    std::vector<std::string> all;
    for (const auto& list : lists) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

// Builds the expectations for the seven libraries. KXDMCOM gets the serial list plus one Modbus
// code, so the two COM libraries word every serial code alike. KXD330 shares only the time-out and
// late-reply entries and has its own UDP texts.
std::vector<Library> Libraries() {
    const std::vector<std::string> cards{"kart", "převodník"};
    const std::vector<std::string> modbus{"Modbus"};
    const std::pair<int, std::string> timeout{code::kTimeout,
                                              "Vypršel časový limit odpovědi modulu"};
    const std::pair<int, std::string> late{
        code::kLateReply, "Modul odpověděl až po vypršení časového limitu (hledání modulů)"};
    const std::vector<std::pair<int, std::string>> serial{
        timeout,
        late,
        {code::kPortOpen, "Sériový port nelze otevřít"},
        {code::kPortConfig, "Parametry sériového portu nelze nastavit"},
        {code::kSendFailed, "Chyba při odesílání dat na sériový port"},
        {code::kReceiveFailed, "Chyba při příjmu dat ze sériového portu"},
        {code::kNoValidFrame,
         "Přišla data, ale žádná platná odpověď modulu: zkontrolujte rychlost a paritu"},
        // No device has failed to open in a library just loaded: texts without one.
        {code::kDeviceMissing,
         "Zařízení sériového portu nenalezeno; přiřaďte je v KXDPORTS.INI u programu"},
        {code::kDeviceBusy, "Sériový port používá jiný program; zavřete jej a připojte se znovu"},
        {code::kDeviceNotPermitted,
         "Bez oprávnění k sériovému portu: přidejte uživatele do skupiny portu (obvykle dialout)"},
        {code::kDeviceDisconnected,
         "Převodník sériového portu byl odpojen; zapojte jej a inicializujte připojení znovu"}};
    // The copy is taken before the push_back so that the serial list stays without the Modbus
    // code, which KXDCOM must not word: "Modbus" is one of its foreign words.
    auto modbusOwn = serial;
    modbusOwn.push_back({code::kModbusIllegalData, "Modbus: chybná data požadavku"});
    // Each card library forbids the serial and LAN words, "Modbus" and the names passed in.
    // `where` is spliced into both texts, so KXD320 gets "na převodníku KX-320" and must forbid
    // "kart" rather than "převodník", because its own texts contain "převodník".
    auto card = [](std::string base, std::string where, std::vector<std::string> others) {
        others.insert(others.end(), kSerialWords.begin(), kSerialWords.end());
        others.insert(others.end(), kLanWords.begin(), kLanWords.end());
        others.push_back("Modbus");
        return Library{std::move(base),
                       {{code::kNoAnswer, "Modul " + where + " neodpovídá"},
                        {code::kStateNotSaved, "Konfiguraci modulu " + where + " nelze uložit"}},
                       std::move(others)};
    };
    // KXDCOM forbids LAN, card and Modbus words. KXDMCOM forbids only LAN and card words, since
    // its own list holds a Modbus text.
    return {
        {"KXDCOM", serial, Join({kLanWords, cards, modbus})},
        {"KXDMCOM", modbusOwn, Join({kLanWords, cards})},
        {"KXD330",
         {timeout,
          late,
          {code::kSocketOpen, "UDP socket nelze otevřít"},
          {code::kBadIpAddress, "Chybná IP adresa"},
          {code::kSendFailed, "Chyba při odesílání datagramu UDP"},
          {code::kChecksum, "Chyba kontrolního součtu odpovědi"}},
         Join({kSerialWords, cards, modbus})},
        card("KXD204", "na kartě KX-204", {"KX-310", "KX-320", "KX-340Q", "převodník"}),
        card("KXD310", "na kartě KX-310", {"KX-204", "KX-320", "KX-340Q", "převodník"}),
        card("KXD320", "na převodníku KX-320", {"KX-204", "KX-310", "KX-340Q", "kart"}),
        card("KXD340Q", "na kartě KX-340Q", {"KX-204", "KX-310", "KX-320", "převodník"}),
    };
}

TEST(DriverTexts, EachLibraryWordsItsCodesForItsOwnInterfaceOnly) {
    for (const auto& library : Libraries()) {
        SCOPED_TRACE(library.base);
        const LibraryTexts texts(library.base);
        // An ASSERT inside the loop returns from the whole test, so a library that fails to load
        // leaves the libraries after it unchecked.
        ASSERT_TRUE(texts.Ok());
        for (const auto& [code, text] : library.own) {
            EXPECT_EQ(texts.Text(code), text) << "code " << code;
        }
        // The sweep covers codes the library never gives as well as its own. Each text must be
        // non-empty and free of every foreign word.
        for (int code = 0; code < 100; ++code) {
            const std::string text = texts.Text(code);
            EXPECT_FALSE(text.empty()) << "code " << code;
            for (const auto& word : library.foreign) {
                EXPECT_EQ(text.find(word), std::string::npos) << "code " << code << ": " << text;
            }
        }
        // A code it never gives names its number rather than passing for another's.
        EXPECT_EQ(texts.Text(99), "Chyba ovladače č. 99");
    }
}

TEST(DriverTexts, ModuleRefusalsAndTheProgramsCodesReadTheSameEverywhere) {
    // The program's own codes and the module's refusal statuses from wire::modstatus must read
    // identically in all seven libraries.
    const std::vector<std::pair<int, std::string>> common{
        {code::kRequestAssembly, "Chyba při sestavení požadavku"},
        {code::kNoOperation, "Funkce ovladače není k dispozici"},
        {wire::modstatus::kUnknownCommand, "Modul odmítl příkaz: neznámý příkaz"},
        {wire::modstatus::kUnknownItem, "Modul odmítl příkaz: neznámá položka konfigurace"},
        {wire::modstatus::kValueOutOfRange, "Modul odmítl příkaz: hodnota mimo rozsah"},
        {wire::modstatus::kWrongRestartCode, "Modul odmítl příkaz: chybný kód restartu"},
        {wire::modstatus::kNotSupported, "Modul odmítl příkaz: firmware modulu jej nepodporuje"},
        {wire::modstatus::kMalformed, "Modul odmítl příkaz: poškozený požadavek"}};
    for (const auto& library : Libraries()) {
        SCOPED_TRACE(library.base);
        const LibraryTexts texts(library.base);
        ASSERT_TRUE(texts.Ok());
        for (const auto& [code, text] : common) {
            EXPECT_EQ(texts.Text(code), text) << "code " << code;
        }
    }
}

} // namespace
} // namespace ostrevan::kxd::test
