/*
 * Sets an environment variable, replacing any value it already has.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace ostrevan::platform {

void SetEnvironmentValue(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

} // namespace ostrevan::platform
