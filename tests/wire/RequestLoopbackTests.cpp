/*
 * Tests that RequestLoopback takes out the copy of the request that comes back ahead of the reply.
 * It removes only one whole copy at the start of the stream, however the reads split it. Each case
 * feeds chunks through Pass, joins what comes out, and checks it along with the number of bytes
 * still held.
 */
#include "wire/RequestLoopback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevan::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kRequest{3, 0x45, 0, 8, 3, 0xC8, 0, 0, 0, 0, 0, 0, 0x4A, 0x12};
// A reply begins as its request does.
const Bytes kReply{3, 0x45, 0, 4, 3, 0xC8, 0, 0, 0x51, 0x56, 0x2D, 0x38, 0xAB, 0xCD};

Bytes Join(const Bytes& a, const Bytes& b) {
    Bytes joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

struct LoopbackCase {
    std::string name;
    std::vector<Bytes> chunks;
    Bytes passed;
    std::size_t held;
};

TEST(RequestLoopback, OnlyAWholeCopyOfTheRequestAtTheStartIsTakenOut) {
    const Bytes both = Join(kRequest, kReply);
    // kRequest and kReply share their first three bytes and differ at the fourth (8 against 4). In
    // the torn case, the splits at 5 and 16 fall inside the 14-byte copy and two bytes into the
    // reply.
    const std::vector<LoopbackCase> cases{
        {"copy and reply together", {both}, kReply, 0},
        {"copy torn across reads",
         {Bytes(both.begin(), both.begin() + 5), Bytes(both.begin() + 5, both.begin() + 16),
          Bytes(both.begin() + 16, both.end())},
         kReply,
         0},
        {"no copy, the reply's start read alone",
         {Bytes(kReply.begin(), kReply.begin() + 3), Bytes(kReply.begin() + 3, kReply.end())},
         kReply,
         0},
        {"a second copy is no longer the adapter's", {both, kRequest}, Join(kReply, kRequest), 0},
        {"a start of the copy, then nothing",
         {Bytes(kRequest.begin(), kRequest.begin() + 6)},
         {},
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestLoopback loopback(kRequest);
        Bytes passed;
        for (const auto& chunk : c.chunks) {
            const Bytes out = loopback.Pass(chunk);
            passed.insert(passed.end(), out.begin(), out.end());
        }
        EXPECT_EQ(passed, c.passed);
        // Held counts bytes kept back as a possible start of the copy: six when the stream stops
        // partway through it, none once the copy is whole or ruled out.
        EXPECT_EQ(loopback.Held(), c.held);
    }
}

} // namespace
} // namespace ostrevan::wire
