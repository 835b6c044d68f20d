/*
 * Gives each result code its Czech text. KnownText maps the drivers' own codes and the module's
 * refusal statuses to fixed strings, and returns nullptr for any other code. ErrorTextUtf8 passes
 * a known text on, and otherwise builds a generic text that names the number. The texts here use
 * the same words whatever the interface.
 */
#include "drivers/DriverCodes.h"

#include "module/ModuleRequest.h"

namespace ostrevan::sim::code {

namespace {

const char* KnownText(int code) {
    switch (code) {
    case kOk:
        return "V pořádku";
    case kTimeout:
        return "Vypršel časový limit odpovědi modulu";
    case kNoAnswer:
        return "Modul neodpovídá";
    case kChecksum:
        return "Chyba kontrolního součtu odpovědi";
    case kPortOpen:
        return "Sériový port nelze otevřít";
    case kSocketOpen:
        return "UDP socket nelze otevřít";
    case kBadIpAddress:
        return "Chybná IP adresa";
    case kBadHandle:
        return "Neplatné číslo spojení";
    case kBadParameter:
        return "Chybný parametr ovladače";
    case kRequestAssembly:
        return "Chyba při sestavení požadavku";
    case kNoOperation:
        return "Funkce ovladače není k dispozici";
    case kSendFailed:
        return "Chyba při odesílání dat";
    case kBadReply:
        return "Chybná odpověď modulu";
    case kPortConfig:
        return "Parametry sériového portu nelze nastavit";
    case kModbusIllegalFunction:
        return "Modbus: nepodporovaná funkce";
    case kModbusIllegalData:
        return "Modbus: chybná data požadavku";
    case kModbusException:
        return "Modbus: modul vrátil výjimku";
    case kStateNotSaved:
        return "Konfiguraci modulu nelze uložit";
    case kReceiveFailed:
        return "Chyba při příjmu dat";
    // Refusal statuses share the int space with the driver codes, so a status value equal to one
    // of the codes above would stop this switch from compiling as a duplicate case.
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
        // nullptr is what tells ErrorTextUtf8 to fall back to the numbered text.
        return nullptr;
    }
}

} // namespace

std::string ErrorTextUtf8(int code) {
    if (const char* text = KnownText(code)) {
        return text;
    }
    // A code with no case, such as N, reads "Chyba ovladače č. N"; std::to_string keeps the minus
    // sign of a negative code.
    return "Chyba ovladače č. " + std::to_string(code);
}

} // namespace ostrevan::sim::code
