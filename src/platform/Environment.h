// The process's own environment, which the libraries it loads read too.
#pragma once

#include <string>

namespace ostrevan::platform {

// Sets (or replaces) a variable for this process and what it loads or starts afterwards.
void SetEnvironmentValue(const std::string& name, const std::string& value);

} // namespace ostrevan::platform
