// The program's version, in the one place that the About box and the executable's version
// record (resources/Ostrevan.rc, read by the resource compiler's preprocessor) both take it
// from: plain macros, since the resource compiler understands no C++.
#pragma once

#define OSTREVAN_VERSION_NUMBERS 3, 0, 0, 0
#define OSTREVAN_FILE_VERSION_TEXT "3.0.0.0"
#define OSTREVAN_PRODUCT_VERSION_TEXT "3.00"
