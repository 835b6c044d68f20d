// A form's texts written out for a terminal: the caption, the menu bar and the status bar
// panels. The headless program shows its main window this way.
#pragma once

#include "ui/Forms.h"

#include <string>

namespace ostrevan {

std::string DescribeForm(const ui::TForm& form);

} // namespace ostrevan
