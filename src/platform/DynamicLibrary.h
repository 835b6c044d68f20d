// Loading driver libraries at run time.
#pragma once

namespace ostrevan::platform {

using LibraryHandle = void*;

// Loads a library by its bare file name ("KXDCOM.DLL"). The folder of the running executable
// is searched first, then the system's folders; the current folder never is, whatever the
// environment's library path says. Null when it cannot be loaded.
LibraryHandle LoadLibraryByName(const char* bareName);
// Null when the library has no such export.
void* ResolveSymbol(LibraryHandle library, const char* name);
void UnloadLibrary(LibraryHandle library);

} // namespace ostrevan::platform
