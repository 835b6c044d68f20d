// The tool's --json output: objects that keep their fields in the order they are added,
// written on one line.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace ostrevan::cli {

using Json = nlohmann::ordered_json;

// The value as one line of JSON. UTF-8 passes through; a byte that is not part of a UTF-8
// character (of an option, a file name, a module's text) becomes U+FFFD, so the output is
// always valid JSON whatever it echoes.
std::string JsonText(const Json& value);

// The object every --json output is: "ok" (whether exitCode is 0), "exit_code", then fields.
Json Envelope(int exitCode, const Json& fields = Json::object());

} // namespace ostrevan::cli
