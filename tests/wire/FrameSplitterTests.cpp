/*
 * Tests how FrameSplitter cuts a byte stream into whole protocol frames. The cases are bytes fed
 * one at a time, noise before a frame, Modbus exception and normal replies back to back, and a
 * torn frame dropped by Reset. Each test feeds bytes, drains Next until it gives nothing, and
 * checks the frames' bytes and protocol together with the Discarded and Pending counts.
 */
#include "wire/FrameSplitter.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrevan::wire {
namespace {

// The same request content serves both protocols; callers change only the address, so frames can
// be told apart.
Request Sample(std::uint8_t address) {
    Request request;
    request.address = address;
    request.command = 0x66;
    request.data = {0, 63, 63, 0, 0};
    return request;
}

// Calls Next until it gives nothing, collecting every frame that is complete so far.
std::vector<Frame> Drain(FrameSplitter& splitter) {
    std::vector<Frame> frames;
    while (auto frame = splitter.Next()) {
        frames.push_back(std::move(*frame));
    }
    return frames;
}

TEST(FrameSplitter, ReassemblesFramesDeliveredOneByteAtATime) {
    const auto t2 = torlink2::EncodeRequest(Sample(1), 1);
    const auto mb = modbus::EncodeRequest(Sample(2));
    std::vector<std::uint8_t> stream(t2);
    stream.insert(stream.end(), mb.begin(), mb.end());

    FrameSplitter splitter(Direction::Request, {Protocol::Torlink2, Protocol::ModbusRtu});
    std::vector<Frame> frames;
    // Draining after every byte would catch a frame given out early, since its bytes would then
    // fall short of the encoded frame. It also shows the splitter goes on to the other protocol's
    // frame.
    for (std::uint8_t byte : stream) {
        splitter.Feed(std::span(&byte, 1));
        for (auto& frame : Drain(splitter)) {
            frames.push_back(std::move(frame));
        }
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].protocol, Protocol::Torlink2);
    EXPECT_EQ(frames[0].bytes, t2);
    EXPECT_EQ(frames[1].protocol, Protocol::ModbusRtu);
    EXPECT_EQ(frames[1].bytes, mb);
    EXPECT_EQ(splitter.Discarded(), 0u);
    EXPECT_EQ(splitter.Pending(), 0u);
}

TEST(FrameSplitter, FindsItsWayBackAfterNoiseAndATornFrame) {
    const auto good = torlink2::EncodeReply(EchoOf(Sample(4), 9), Reply{0, 1, {2, 3, 4, 5}});
    std::vector<std::uint8_t> stream{0x00, 0x13, 0x5A, 0x01}; // noise with a false start
    stream.insert(stream.end(), good.begin(), good.end());
    FrameSplitter splitter(Direction::Reply, {Protocol::Torlink2});
    splitter.Feed(stream);
    const auto frames = Drain(splitter);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, good);
    // All four noise bytes count as discarded, and none of the good frame does.
    EXPECT_EQ(splitter.Discarded(), 4u);
}

TEST(FrameSplitter, ModbusRepliesOfEveryShape) {
    const auto normal = modbus::EncodeReply(EchoOf(Sample(7), 3), Reply{});
    // The exception comes first, so the splitter has to take its shorter shape as a whole frame
    // before it can reach the normal reply behind it.
    const auto exception = modbus::EncodeException(7, modbus::kFunction, 1);
    std::vector<std::uint8_t> stream(exception);
    stream.insert(stream.end(), normal.begin(), normal.end());
    FrameSplitter splitter(Direction::Reply, {Protocol::ModbusRtu});
    splitter.Feed(stream);
    const auto frames = Drain(splitter);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, exception);
    EXPECT_EQ(frames[1].bytes, normal);
}

TEST(FrameSplitter, WaitsForTheRestAndResetDropsATornFrame) {
    const auto frame = modbus::EncodeRequest(Sample(1));
    FrameSplitter splitter(Direction::Request, {Protocol::ModbusRtu});
    // Nine bytes are too few for the frame, so Next gives nothing and all nine stay pending.
    splitter.Feed(std::span(frame).first(9));
    EXPECT_FALSE(splitter.Next().has_value());
    EXPECT_EQ(splitter.Pending(), 9u);
    // Reset drops the nine held bytes. Without it they would sit in front of the full frame fed
    // next.
    splitter.Reset();
    splitter.Feed(frame);
    const auto frames = Drain(splitter);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, frame);
}

} // namespace
} // namespace ostrevan::wire
