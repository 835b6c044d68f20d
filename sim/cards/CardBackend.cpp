/*
 * Runs an emulated module inside the driver as a card's bus. The constructor loads the module's
 * memory from the store, takes its type and firmware from the environment, adds fault rules and
 * corrupted read-back items from two more variables, then applies the status file's commands.
 * SetConfig only records a rate the module could be set to. SendTorlink2 checks that the module
 * hears the line and address, refreshes status bits before a status read, executes the request at
 * the time elapsed since construction, and saves the memory when it changed or the active
 * configuration moved. OpenCardBus hands the backend out only when the fault variables parsed.
 */
#include "cards/CardBackend.h"

#include "kxd/ErrorTexts.h"

#include "transaction/Commands.h"

#include <cstdlib>
#include <string_view>

namespace ostrevan::sim {

namespace {

ModuleOptions OptionsFromEnvironment() {
    ModuleOptions options;
    // An unset or empty variable leaves the option's default in place.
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
    // With no saved memory the module powers up from a default StoredModule; its clock starts at 0
    // ms, the same start that Now() counts from.
    const StoredModule memory = saved.value_or(StoredModule{});
    return Module(OptionsFromEnvironment(), memory.stored, Millis{0}, memory.active);
}

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty text; ParseItems turns that into an empty list.
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Comma-separated item numbers, written as a fault rule writes its numbers.
std::optional<std::vector<std::uint8_t>> ParseItems(std::string_view text) {
    std::vector<std::uint8_t> items;
    // For example, "3,17" gives {3, 17}, and "3," gives {3}, because the text after the last comma
    // is empty and ends the loop; any piece ParseByteNumber refuses fails the whole list.
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto item = ParseByteNumber(text.substr(0, comma));
        if (!item) {
            return std::nullopt;
        }
        items.push_back(*item);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return items;
}

std::filesystem::path StatusPathBeside(const ModuleStore& store) {
    std::filesystem::path path = store.Path();
    // "card.store" becomes "card.status"; a name with no extension gets ".status" appended.
    path.replace_extension(".status");
    return path;
}

} // namespace

// Members are initialised in declaration order, and store_ comes before module_ and statusFile_,
// both of which read it.
CardBackend::CardBackend(const std::string& storeName)
    : store_(storeName), origin_(std::chrono::steady_clock::now()), module_(PowerUp(store_)),
      statusFile_(StatusPathBeside(store_)) {
    ok_ = TakeFaultsFromEnvironment();
    FollowStatusFile();
}

bool CardBackend::TakeFaultsFromEnvironment() {
    const auto rules = ParseFaultRules(Variable(kFailVariable));
    const auto items = ParseItems(Variable(kCorruptItemVariable));
    // If either variable fails to parse, nothing is added, so a half-applied fault set never runs;
    // Ok() then reports false.
    if (!rules || !items) {
        return false;
    }
    for (const auto& rule : *rules) {
        module_.Faults().refusals.Add(rule);
    }
    module_.Faults().corruptReadBack.insert(items->begin(), items->end());
    return true;
}

void CardBackend::FollowStatusFile() {
    for (const auto& command : statusFile_.TakeChanges()) {
        ApplyStatusCommand(module_, command);
    }
}

Millis CardBackend::Now() const {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - origin_);
}

int CardBackend::SetConfig(const kxd::LinkConfig& config) {
    if (!kxd::IsModuleBaud(config.baud)) {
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
    if (request.command == command::kReadStatus) {
        // Re-reading the file only here means that an edit made while the program runs shows up at
        // its next status read.
        FollowStatusFile();
    }
    const ModuleConfig activeBefore = module_.Active();
    reply = module_.Execute(request, Now());
    // A change in the active configuration across Execute marks a restart that put new settings
    // into effect, and that change must be saved as well.
    const bool restarted = !(module_.Active() == activeBefore);
    if ((module_.TakeStoredChange() || restarted) &&
        !store_.Save(module_.Stored(), module_.Active())) {
        // reply already holds the module's answer, but the call still reports that the state was
        // not saved.
        return code::kStateNotSaved;
    }
    return code::kOk;
}

} // namespace ostrevan::sim

namespace ostrevan::kxd {

std::unique_ptr<Backend> OpenCardBus(const std::string& storeName) {
    auto card = std::make_unique<sim::CardBackend>(storeName);
    if (!card->Ok()) {
        return nullptr;
    }
    return card;
}

} // namespace ostrevan::kxd
