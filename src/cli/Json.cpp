#include "cli/Json.h"

namespace ostrevan::cli {

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace ostrevan::cli
