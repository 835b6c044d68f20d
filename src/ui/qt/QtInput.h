// User input from a native widget enters the model the way the message loop hands it on:
// through TApplication::HandleInput, so that an exception from a handler reaches the
// application's error box instead of unwinding through Qt.
#pragma once

#include <functional>

namespace ostrevan::ui::qt {

// False when the input raised an error (already shown in the error box).
bool RunUserInput(const std::function<void()>& input);

} // namespace ostrevan::ui::qt
