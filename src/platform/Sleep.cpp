/*
 * Forwards each pause to SystemSleepMs or, while a test observer is set, hands its length to that
 * observer and returns without waiting.
 */
#include "platform/Sleep.h"

#include "platform/SleepSeam.h"
#include "platform/SystemSleep.h"

#include <utility>

namespace ostrevan::platform {
namespace {

std::function<void(std::uint32_t)>& Observer() {
    // Built on first use, so it exists whenever it is called.
    static std::function<void(std::uint32_t)> observer;
    return observer;
}

} // namespace

void SetSleepObserverForTests(std::function<void(std::uint32_t milliseconds)> observer) {
    Observer() = std::move(observer);
}

void SleepMs(std::uint32_t milliseconds) {
    if (Observer()) {
        Observer()(milliseconds);
        return;
    }
    SystemSleepMs(milliseconds);
}

} // namespace ostrevan::platform
