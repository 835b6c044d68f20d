/*
 * Chooses the Czech text for a result code in a fixed order. Codes common to every library come
 * first. For the two serial interfaces only, the device-fault codes come next, worded from the
 * remembered DeviceFault. Then comes the interface's own chain, and last a generic text with the
 * number. The chains fall through from specific to shared: Modbus texts fall to serial texts,
 * serial and LAN texts both fall to the reply texts, and a card library has only its two texts,
 * built around its where phrase.
 */
#include "kxd/ErrorTexts.h"

#include "kxd/WireVocabulary.h"

namespace ostrevan::kxd {

using namespace code;

namespace {

// Texts every library gives alike: the program's own codes, misuse of the operations, and
// the module's refusals, which reach every interface the same way.
const char* CommonText(int code) {
    // Checked before any interface text, so a code listed here reads the same in every library.
    switch (code) {
    case kOk:
        return "V pořádku";
    case kBadHandle:
        return "Neplatné číslo spojení";
    case kBadParameter:
        return "Chybný parametr ovladače";
    case kRequestAssembly:
        return "Chyba při sestavení požadavku";
    case kNoOperation:
        return "Funkce ovladače není k dispozici";
    case modstatus::kUnknownCommand:
        return "Modul odmítl příkaz: neznámý příkaz";
    case modstatus::kUnknownItem:
        return "Modul odmítl příkaz: neznámá položka konfigurace";
    case modstatus::kValueOutOfRange:
        return "Modul odmítl příkaz: hodnota mimo rozsah";
    case modstatus::kWrongRestartCode:
        return "Modul odmítl příkaz: chybný kód restartu";
    case modstatus::kNotSupported:
        return "Modul odmítl příkaz: firmware modulu jej nepodporuje";
    case modstatus::kMalformed:
        return "Modul odmítl příkaz: poškozený požadavek";
    case modstatus::kBadDataBytes:
        return "Modul odmítl příkaz: chybné datové bajty";
    default:
        // nullptr, not an empty string, tells ErrorTextUtf8 to keep looking.
        return nullptr;
    }
}

// A module that is reached over a line (serial or behind the LAN converter).
const char* ReplyText(int code) {
    // Used by the serial and LAN chains only; a card library does not word kTimeout or kLateReply
    // here, so it gets the generic numbered text for them.
    switch (code) {
    case kTimeout:
        return "Vypršel časový limit odpovědi modulu";
    case kLateReply:
        return "Modul odpověděl až po vypršení časového limitu (hledání modulů)";
    default:
        return nullptr;
    }
}

const char* SerialText(int code) {
    switch (code) {
    case kPortOpen:
        return "Sériový port nelze otevřít";
    case kPortConfig:
        return "Parametry sériového portu nelze nastavit";
    // kSendFailed is worded here for the serial port and again in LanText for the UDP datagram, so
    // one code names whichever interface failed.
    case kSendFailed:
        return "Chyba při odesílání dat na sériový port";
    case kReceiveFailed:
        return "Chyba při příjmu dat ze sériového portu";
    case kNoValidFrame:
        return "Přišla data, ale žádná platná odpověď modulu: zkontrolujte rychlost a paritu";
    default:
        return ReplyText(code);
    }
}

const char* ModbusText(int code) {
    switch (code) {
    case kModbusIllegalFunction:
        return "Modbus: nepodporovaná funkce";
    case kModbusIllegalData:
        return "Modbus: chybná data požadavku";
    case kModbusIllegalAddress:
        return "Modbus: nepřípustná adresa dat";
    case kModbusDeviceFailure:
        return "Modbus: porucha modulu";
    case kModbusDeviceBusy:
        return "Modbus: modul je zaneprázdněn";
    case kModbusException:
        return "Modbus: modul vrátil výjimku";
    default:
        // A Modbus library can give every serial and reply code as well, so codes it does not
        // match fall through to SerialText.
        return SerialText(code);
    }
}

const char* LanText(int code) {
    switch (code) {
    case kSocketOpen:
        return "UDP socket nelze otevřít";
    case kBadIpAddress:
        return "Chybná IP adresa";
    case kSendFailed:
        return "Chyba při odesílání datagramu UDP";
    case kChecksum:
        return "Chyba kontrolního součtu odpovědi";
    default:
        return ReplyText(code);
    }
}

// Returns a std::string because the where phrase is spliced in: with "na kartě ...", kNoAnswer
// reads "Modul na kartě ... neodpovídá".
std::string CardText(int code, std::string_view where) {
    switch (code) {
    case kNoAnswer:
        return "Modul " + std::string(where) + " neodpovídá";
    case kStateNotSaved:
        return "Konfiguraci modulu " + std::string(where) + " nelze uložit";
    default:
        return {};
    }
}

std::string InterfaceText(int code, const Wording& wording) {
    const char* text = nullptr;
    switch (wording.interface) {
    case Interface::SerialTorlink2:
        text = SerialText(code);
        break;
    case Interface::SerialModbus:
        text = ModbusText(code);
        break;
    case Interface::Lan:
        text = LanText(code);
        break;
    case Interface::Card:
        return CardText(code, wording.where);
    }
    // A code no chain matched leaves text null, which becomes the empty string that ErrorTextUtf8
    // treats as no text.
    return text != nullptr ? text : "";
}

} // namespace

// An exact, case-sensitive match on the base name; any name not listed, an empty one included,
// gets the last card wording.
Wording WordingFor(std::string_view baseName) {
    if (baseName == "KXDCOM") {
        return {Interface::SerialTorlink2, {}};
    }
    if (baseName == "KXDMCOM") {
        return {Interface::SerialModbus, {}};
    }
    if (baseName == "KXD330") {
        return {Interface::Lan, {}};
    }
    if (baseName == "KXD204") {
        return {Interface::Card, "na kartě KX-204"};
    }
    if (baseName == "KXD320") {
        return {Interface::Card, "na převodníku KX-320"};
    }
    if (baseName == "KXD340Q") {
        return {Interface::Card, "na kartě KX-340Q"};
    }
    return {Interface::Card, "na kartě KX-310"};
}

std::string ErrorTextUtf8(int code, const Wording& wording, const DeviceFault& fault) {
    if (const char* text = CommonText(code)) {
        return text;
    }
    const bool serial = wording.interface == Interface::SerialTorlink2 ||
                        wording.interface == Interface::SerialModbus;
    // The device codes go to DeviceFaultText only in a serial library; elsewhere they fall to the
    // interface text and, unmatched there, to the generic one.
    if (serial && IsDeviceFaultCode(code)) {
        return DeviceFaultText(code, fault);
    }
    if (std::string text = InterfaceText(code, wording); !text.empty()) {
        return text;
    }
    // Reached for any code the library does not word: a code n gives the generic text ending in n.
    return "Chyba ovladače č. " + std::to_string(code);
}

} // namespace ostrevan::kxd
