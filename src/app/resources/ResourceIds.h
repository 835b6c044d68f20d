// Identifiers of the executable's resources that code looks up by number (a window class
// takes the program icon with LoadIconW(instance, MAKEINTRESOURCEW(OSTREVAN_PROGRAM_ICON))).
// Plain macros: the resource compiler reads this file too.
#pragma once

#define OSTREVAN_PROGRAM_ICON 1
