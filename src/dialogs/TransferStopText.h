// What the configuration dialogs say about an item read or write that stopped, and the
// connection their item transfers go over.
#pragma once

#include "data/Dekl.h"
#include "dialogs/StatusTexts.h"
#include "driver/KXDxxx.h"
#include "transaction/ConfigTransfer.h"

#include <string>

namespace ostrevan {

// The program's connection to the module it is set to talk to.
inline ModuleLink LinkOf(const TData& data) {
    return {data.InterfaceType, data.Handle, data.ModuleAddress};
}

// The library's words for a failed request, or the message of a read-back that differed.
inline std::string TransferStopText(std::uint8_t interfaceType, const TransferResult& result) {
    if (result.Result == TransferResult::Outcome::Mismatch) {
        return " Chyba zápisu dat.";
    }
    return FailedRequestText(interfaceType, result.Status);
}

} // namespace ostrevan
