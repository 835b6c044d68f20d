/*
 * On Windows this call does nothing, as its body is empty.
 */
#include "platform/StandardDescriptors.h"

namespace ostrevan::platform {

void KeepStandardDescriptorsTaken() {}

} // namespace ostrevan::platform
