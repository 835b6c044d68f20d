/*
 * Puts an emulated module on a card's bus inside the driver. The module's memory is loaded from
 * the store once at construction, and its type and firmware come from the environment.
 * SendTorlink2 runs a request only when the module hears the configured rate and the request's
 * address. It executes the request against the time elapsed since construction. When the stored
 * memory changed or the active configuration moved, it writes both back to the store.
 */
#include "drivers/CardBackend.h"

#include "drivers/DriverCodes.h"

#include <cstdlib>

namespace ostrevan::sim {

namespace {

ModuleOptions OptionsFromEnvironment() {
    ModuleOptions options;
    if (const char* type = std::getenv(kTypeVariable); type != nullptr && type[0] != '\0') {
        options.typeName = type;
    }
    if (const char* firmware = std::getenv(kFirmwareVariable);
        firmware != nullptr && firmware[0] != '\0') {
        options.firmware = firmware;
    }
    return options;
}

Module PowerUp(const ModuleStore& store) {
    const auto saved = store.Load();
    const StoredModule memory = saved.value_or(StoredModule{});
    // Missing memory falls back to a default StoredModule, and the clock starts at 0 ms, matching
    // origin_.
    return Module(OptionsFromEnvironment(), memory.stored, Millis{0}, memory.active);
}

} // namespace

CardBackend::CardBackend(const std::string& storeName)
    : store_(storeName), origin_(std::chrono::steady_clock::now()), module_(PowerUp(store_)) {}

Millis CardBackend::Now() const {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - origin_);
}

int CardBackend::SetConfig(const LinkConfig& config) {
    if (!IsModuleBaud(config.baud)) {
        return code::kBadParameter;
    }
    config_ = config;
    return code::kOk;
}

int CardBackend::SendTorlink2(const Request& request, Reply& reply) {
    const LineSettings line{Protocol::Torlink2, config_.baud, LineParity::None};
    if (!module_.Hears(line, request.address)) {
        return code::kNoAnswer;
    }
    const ModuleConfig activeBefore = module_.Active();
    reply = module_.Execute(request, Now());
    // Comparing before and after catches a restart, which changes the active configuration without
    // marking a stored change.
    const bool restarted = !(module_.Active() == activeBefore);
    if ((module_.TakeStoredChange() || restarted) &&
        !store_.Save(module_.Stored(), module_.Active())) {
        return code::kStateNotSaved;
    }
    return code::kOk;
}

} // namespace ostrevan::sim
