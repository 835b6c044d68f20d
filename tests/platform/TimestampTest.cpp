// Both traces print one time stamp: local time with its offset from UTC, so lines of the
// terminal tool and of the libraries taken on machines in different zones still line up.
#include "platform/Clock.h"

#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace ostrevan::platform {
namespace {

// 2026-12-15T23:30:05.678Z
std::chrono::system_clock::time_point LateEvening() {
    using namespace std::chrono;
    return sys_days{year{2026} / December / 15} + hours{23} + minutes{30} + seconds{5} +
           milliseconds{678};
}

TEST(LocalTimestamp, IsLocalTimeWithItsOffsetAcrossTheDateLine) {
    const struct {
        const char* zone;
        const char* expected;
    } cases[] = {
        {"UTC0", "2026-12-15T23:30:05.678+00:00"},
        {"CET-1", "2026-12-16T00:30:05.678+01:00"},
        {"<-0330>3:30", "2026-12-15T20:00:05.678-03:30"},
        {"<+0545>-5:45", "2026-12-16T05:15:05.678+05:45"},
    };
    for (const auto& c : cases) {
        testsupport::ScopedEnvironmentVariable zone("TZ", c.zone);
        tzset();
        EXPECT_EQ(LocalTimestamp(LateEvening()), c.expected) << c.zone;
    }
    tzset();
}

} // namespace
} // namespace ostrevan::platform
