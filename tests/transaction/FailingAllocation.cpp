#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

bool failing = false;

} // namespace

namespace ostrevan::testsupport {

FailingAllocation::FailingAllocation() {
    failing = true;
}
FailingAllocation::~FailingAllocation() {
    failing = false;
}

} // namespace ostrevan::testsupport

// The replaceable global forms: new throws on demand, the rest pairs malloc with free.
void* operator new(std::size_t size) {
    if (failing) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
