// Test seam: lets a test see every pause the program makes, in place of the pause itself.
// The program never calls it.
#pragma once

#include <cstdint>
#include <functional>

namespace ostrevan::platform {

// While set, SleepMs calls the observer with the length of the pause and does not wait.
// An empty function restores the real pause.
void SetSleepObserverForTests(std::function<void(std::uint32_t milliseconds)> observer);

} // namespace ostrevan::platform
