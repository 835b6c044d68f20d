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
// A profile may hold any of the keys, each in its own section; only the items of the keys it
// holds are written. Lines beginning with ';' or '#' are comments, and so is whatever follows
// a ';' behind a value. Numbers are decimal, as printed; the two words may also be written
// 0x... . Anything config read would never print (a key outside its section, a section or key
// given twice, another number form) is refused, naming the line.
//
// The text is UTF-16 when it begins with UTF-16's byte order mark (Notepad's "Unicode"), in
// either byte order; UTF-8 when it begins with UTF-8's mark or is well-formed UTF-8 as a
// whole; otherwise it is Windows-1250, what an editor on Windows writes. A Windows-1250 text
// is hardly ever well-formed UTF-8 (the 0xE1 of "sudá" is a lead byte before a line end);
// should one be, its letters come out as others that no key or value holds: it is refused,
// never misread. A text with zero bytes at every other place is UTF-16 without its mark, and
// refused as such. Keys and sections are written as shown; the words of parita and protokol
// may be in any letter case (SUDÁ, Žádná, MODBUS RTU).
#pragma once

#include "cli/Json.h"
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

// False with a message (Czech, naming the line) for an unknown section or key, a key outside
// its section, a key or section given twice, a line that is no key, or a value out of range.
bool ParseProfile(std::string_view bytes, Profile& profile, std::string& error);

// The whole configuration as a profile.
std::string FormatProfile(const ModuleConfig& config);
// The same as one JSON object with the same keys.
Json ProfileJson(const ModuleConfig& config);

// An item for people: "adresa", "negace DOUT8-DOUT15", "doba platnosti", ...
std::string ItemLabel(std::uint8_t item);

// Every item in transfer order.
std::vector<std::uint8_t> AllItems();

} // namespace ostrevan::cli
