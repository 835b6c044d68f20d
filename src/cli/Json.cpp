/*
 * Writes values as one-line JSON and wraps each command's result in the shared ok/exit_code
 * envelope.
 */
#include "cli/Json.h"

namespace ostrevan::cli {

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json Envelope(int exitCode, const Json& fields) {
    Json envelope{{"ok", exitCode == 0}, {"exit_code", exitCode}};
    // update overwrites keys that share a name, so fields can replace ok or exit_code; new keys
    // follow them.
    envelope.update(fields);
    return envelope;
}

} // namespace ostrevan::cli
