#include "ui/win32/Win32Input.h"

#include "ui/Forms.h"

namespace ostrevan::ui::win32 {

bool RunUserInput(const std::function<void()>& input) {
    try {
        if (TApplication* application = TApplication::Current()) {
            return application->HandleInput(input);
        }
        input();
        return true;
    } catch (...) {
        // An exception must not unwind through the system's code that called the window
        // procedure.
        return false;
    }
}

} // namespace ostrevan::ui::win32
