#include "kxd/DeviceFault.h"

#include "kxd/ErrorTexts.h"

#include <initializer_list>

namespace ostrevan::kxd {

using namespace code;

namespace {

// Every character of these texts is one byte in the program's code page, so the characters
// of the UTF-8 text are what the buffer has to carry.
std::size_t Characters(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// The first that fits; the last is the short form that always does.
std::string FirstThatFits(std::initializer_list<std::string> texts) {
    std::string last;
    for (const auto& text : texts) {
        if (Characters(text) <= kMostTextCharacters) {
            return text;
        }
        last = text;
    }
    return last;
}

std::string MissingText(const DeviceFault& fault) {
    const std::string com = "COM" + std::to_string(fault.port);
    const std::string remedy = "; zapište " + com + "=zařízení do KXDPORTS.INI u programu";
    return FirstThatFits({com + ": zařízení " + fault.device + " nenalezeno" + remedy,
                          com + ": zařízení nenalezeno" + remedy,
                          "Zařízení sériového portu nenalezeno; přiřaďte je v KXDPORTS.INI"});
}

std::string BusyText(const DeviceFault& fault) {
    const std::string com = "COM" + std::to_string(fault.port);
    const std::string remedy = " používá jiný program; zavřete jej a připojte se znovu";
    return FirstThatFits({com + " (" + fault.device + ")" + remedy, "Port " + com + remedy});
}

std::string NotPermittedText(const DeviceFault& fault) {
    const std::string com = "COM" + std::to_string(fault.port);
    // A member of root gains far more than one port: that access is for the administrator
    // to grant.
    const std::string remedy =
        fault.group.empty() || fault.group == "root"
            ? ": přístup k zařízení musí povolit správce systému"
            : ": přidejte uživatele do skupiny " + fault.group + " a znovu se přihlaste";
    return FirstThatFits({"Bez oprávnění k " + fault.device + remedy,
                          "Bez oprávnění k portu " + com + remedy,
                          "Bez oprávnění k sériovému portu" + remedy,
                          "Bez oprávnění k sériovému portu: povolte přístup ve skupině zařízení"});
}

// The adapter pulled out: the device named wherever it fits, since that is what to plug back.
std::string DisconnectedText(const DeviceFault& fault) {
    const std::string com = "COM" + std::to_string(fault.port);
    const std::string remedy = "; zapojte jej a inicializujte připojení znovu";
    return FirstThatFits({com + ": převodník " + fault.device + " byl odpojen" + remedy,
                          "Převodník " + fault.device + " byl odpojen" + remedy,
                          "Převodník " + fault.device + " byl odpojen",
                          com + ": převodník byl odpojen" + remedy});
}

} // namespace

bool IsDeviceFaultCode(int code) {
    return code == kDeviceMissing || code == kDeviceBusy || code == kDeviceNotPermitted ||
           code == kDeviceDisconnected;
}

std::string DeviceFaultText(int code, const DeviceFault& fault) {
    if (fault.code != code) {
        switch (code) {
        case kDeviceMissing:
            return "Zařízení sériového portu nenalezeno; přiřaďte je v KXDPORTS.INI u programu";
        case kDeviceBusy:
            return "Sériový port používá jiný program; zavřete jej a připojte se znovu";
        case kDeviceNotPermitted:
            return "Bez oprávnění k sériovému portu: přidejte uživatele do skupiny portu (obvykle "
                   "dialout)";
        case kDeviceDisconnected:
            return "Převodník sériového portu byl odpojen; zapojte jej a inicializujte připojení "
                   "znovu";
        default:
            return {};
        }
    }
    switch (code) {
    case kDeviceMissing:
        return MissingText(fault);
    case kDeviceBusy:
        return BusyText(fault);
    case kDeviceNotPermitted:
        return NotPermittedText(fault);
    case kDeviceDisconnected:
        return DisconnectedText(fault);
    default:
        return {};
    }
}

} // namespace ostrevan::kxd
