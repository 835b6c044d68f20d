// <windows.h> for the backend's files. Its RGB macro would replace the model's ui::RGB
// function wherever ui/Graphics.h comes later: include this before any header that pulls in
// <windows.h>.
#pragma once

#include <windows.h>

#undef RGB
