// User input enters the model as the message loop runs it: inside
// TApplication::HandleInput, so that an escaping exception reaches the error box.
#pragma once

#include <functional>

namespace ostrevan::ui::win32 {

// False when the input raised an error (shown in the error box when there is an
// application); no exception ever returns into a window procedure.
bool RunUserInput(const std::function<void()>& input);

} // namespace ostrevan::ui::win32
