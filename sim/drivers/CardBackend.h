// A card's bus with the emulated module on it, inside the driver. The module's memory is
// the store file named after the card (and channel).
//
// The module's type and firmware come from KXD_SIM_TYPE ("QV-815A " by default; a value
// of 7 or fewer characters is padded with blanks) and KXD_SIM_FIRMWARE ("3.00").
#pragma once

#include "drivers/Backend.h"
#include "module/Module.h"
#include "module/ModuleStore.h"

#include <chrono>
#include <memory>
#include <string>

namespace ostrevan::sim {

inline constexpr const char* kTypeVariable = "KXD_SIM_TYPE";
inline constexpr const char* kFirmwareVariable = "KXD_SIM_FIRMWARE";

class CardBackend : public Backend {
public:
    explicit CardBackend(const std::string& storeName);

    int SetConfig(const LinkConfig& config) override;
    int SendTorlink2(const Request& request, Reply& reply) override;

    Module& Emulated() { return module_; }

private:
    Millis Now() const;

    ModuleStore store_;
    std::chrono::steady_clock::time_point origin_;
    Module module_;
};

} // namespace ostrevan::sim
