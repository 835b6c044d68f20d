// The three standard descriptors of a program that opens devices. Started with one of them
// closed (">&-", as a service manager or a careless script may do), the first file or device
// the program opens takes its number, and the text meant for the terminal goes there: onto an
// RS-485 line, into a settings file. Each program of ours keeps them taken at its start.
#pragma once

namespace ostrevan::platform {

// Opens the null device in place of each of the standard input, output and error that is
// closed. Windows hands out no handle in a closed standard one's place: nothing to do there.
void KeepStandardDescriptorsTaken();

} // namespace ostrevan::platform
