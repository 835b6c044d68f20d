// A module profile: the module's configuration in INI form, as `config read` prints it and
// `config write` takes it.
//
//   [komunikace]
//   adresa=1
//   rychlost=9600
//   parita=sudá
//   protokol=Torlink-2
//   [vystupy]
//   negace=0xFFFFFFFF
//   pocatecni_stav=0x00000000
//   doba_platnosti=0
//
// A profile may hold any of the keys; only the items of the keys it holds are written. Lines
// beginning with ';' or '#' are comments, and so is whatever follows a ';' behind a value.
#pragma once

#include "data/Dekl.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevan::cli {

struct Profile {
    ModuleConfig Values;
    // The items of the keys present, in transfer order (communication settings, then the
    // output configuration).
    std::vector<std::uint8_t> Items;
};

// False with a message (Czech, naming the line) for an unknown section or key, a key given
// twice, a line that is no key, or a value out of range.
bool ParseProfile(std::string_view text, Profile& profile, std::string& error);

// The whole configuration as a profile.
std::string FormatProfile(const ModuleConfig& config);
// The same as one JSON object with the same keys.
std::string ProfileJson(const ModuleConfig& config);

// An item for people: "adresa", "negace DOUT8-DOUT15", "doba platnosti", ...
std::string ItemLabel(std::uint8_t item);

// Every item in transfer order.
std::vector<std::uint8_t> AllItems();

} // namespace ostrevan::cli
