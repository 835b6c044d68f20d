#include "ui/qt/QtInput.h"

#include "ui/Forms.h"

namespace ostrevan::ui::qt {

bool RunUserInput(const std::function<void()>& input) {
    if (TApplication* application = TApplication::Current()) {
        return application->HandleInput(input);
    }
    // Without an application there is no error box either; Qt must not see the exception.
    try {
        input();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace ostrevan::ui::qt
