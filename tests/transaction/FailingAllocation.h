// Lets a test make every allocation of the program fail for a while.
#pragma once

namespace ostrevan::testsupport {

// While one exists, operator new throws std::bad_alloc.
class FailingAllocation {
public:
    FailingAllocation();
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

} // namespace ostrevan::testsupport
