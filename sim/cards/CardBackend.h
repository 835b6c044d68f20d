// A card's bus with the emulated module on it, inside the driver. The module's memory is
// the store file named after the card (and channel).
//
// The module's type and firmware come from KXD_SIM_TYPE ("QV-815A " by default; a value
// of 7 or fewer characters is padded with blanks) and KXD_SIM_FIRMWARE ("3.00"). Its faults
// come from KXD_SIM_FAIL (rules of module/FaultRules.h, counted from the _Init on) and
// KXD_SIM_CORRUPT_ITEM (comma-separated item numbers whose read-back comes back altered);
// a value that does not parse makes _Init fail. Its status bits follow the file
// <name>.status beside its memory (cards/StatusFile.h).
#pragma once

#include "cards/StatusFile.h"
#include "kxd/CardBus.h"
#include "module/Module.h"
#include "module/ModuleStore.h"

#include <chrono>
#include <memory>
#include <string>

namespace ostrevan::sim {

inline constexpr const char* kTypeVariable = "KXD_SIM_TYPE";
inline constexpr const char* kFirmwareVariable = "KXD_SIM_FIRMWARE";
inline constexpr const char* kFailVariable = "KXD_SIM_FAIL";
inline constexpr const char* kCorruptItemVariable = "KXD_SIM_CORRUPT_ITEM";

class CardBackend : public kxd::Backend {
public:
    explicit CardBackend(const std::string& storeName);

    // False when the fault variables hold something that does not parse.
    bool Ok() const { return ok_; }

    int SetConfig(const kxd::LinkConfig& config) override;
    int SendTorlink2(const Request& request, Reply& reply) override;

    Module& Emulated() { return module_; }

private:
    Millis Now() const;
    bool TakeFaultsFromEnvironment();
    void FollowStatusFile();

    ModuleStore store_;
    std::chrono::steady_clock::time_point origin_;
    Module module_;
    StatusFile statusFile_;
    bool ok_ = true;
};

} // namespace ostrevan::sim
