#include "platform/Environment.h"

#include <cstdlib>

namespace ostrevan::platform {

// The C runtime's copy: getenv, which the libraries read, sees it.
void SetEnvironmentValue(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}

} // namespace ostrevan::platform
