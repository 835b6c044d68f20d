// Writes the seeds of the FuzzTorlink2 and FuzzModbusReply corpora that come from the system's
// own definitions, through its own codecs and the emulated module: the request and the
// module's reply of every command of the index (transaction/Commands.h), a reply of every
// length, and the faults met on the line so far. Run by hand after a change of a frame's
// layout, then commit what changed:
//   build/default/bin/fuzz_seed_corpora tests/fuzz/corpus
// Each seed is a file named by what it holds, written again when it is there already.
#include "module/Module.h"
#include "transaction/Commands.h"
#include "transaction/ConfigItems.h"
#include "transaction/OutputsAndStatus.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ostrevan;
using Bytes = std::vector<std::uint8_t>;
using wire::Request;

struct Command {
    const char* Name;
    Request Sent;
};

Request Item(const item::ItemRequest& request) {
    return {1, request.command, request.param, request.data};
}

// Every command of the index to the module at address 1, as the program sends it; the
// restart last, as it changes the module.
std::vector<Command> Commands() {
    return {
        {"identify-name-low", {1, command::kIdentify, command::kIdentifyNameLow, {}}},
        {"identify-name-high", {1, command::kIdentify, command::kIdentifyNameHigh, {}}},
        {"identify-version", {1, command::kIdentify, command::kIdentifyVersion, {}}},
        {"read-item", Item(item::ReadItemRequest(item::kValidityTime))},
        {"write-item", Item(item::WriteItemRequest(item::kValidityTime, 42))},
        {"set-outputs",
         {1, command::kOutputs, command::kSetAllOutputs, OutputWordData(0x80000001U)}},
        {"read-status", {1, command::kReadStatus, command::kStatusParam, {}}},
        {"clear-status", {1, command::kClearStatus, command::kStatusParam, {}}},
        {"restart", {1, command::kOutputs, command::kRestart, RestartData()}},
    };
}

class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
    }
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ++written_;
    }
    int Written() const { return written_; }

private:
    std::filesystem::path folder_;
    int written_ = 0;
};

Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

int WriteTorlink2(const std::filesystem::path& folder) {
    namespace t2 = wire::torlink2;
    SeedWriter seeds(folder);
    sim::Module module(sim::ModuleOptions{}, ModuleConfig{}, sim::Millis{0});
    std::uint8_t tag = 0x40;
    Bytes identifyReply;
    Bytes writeRequest;
    for (const Command& c : Commands()) {
        ++tag;
        const Bytes request = t2::EncodeRequest(c.Sent, tag);
        const Bytes reply =
            t2::EncodeReply(wire::EchoOf(c.Sent, tag), module.Execute(c.Sent, sim::Millis{0}));
        seeds.Write(std::string("request-") + c.Name, request);
        seeds.Write(std::string("reply-") + c.Name, reply);
        if (identifyReply.empty()) {
            identifyReply = reply;
        }
        if (c.Sent.command == command::kWriteItem) {
            writeRequest = request;
        }
    }

    // Every length short of a whole frame, and one byte more.
    for (std::size_t length = 1; length < t2::kReplyLength; ++length) {
        seeds.Write("reply-cut-to-" + std::to_string(length),
                    Bytes(identifyReply.begin(), identifyReply.begin() + length));
    }
    seeds.Write("reply-one-byte-more", Joined(identifyReply, {0x00}));
    for (std::size_t length = 1; length < t2::kRequestLength; ++length) {
        seeds.Write("request-cut-to-" + std::to_string(length),
                    Bytes(writeRequest.begin(), writeRequest.begin() + length));
    }
    seeds.Write("request-one-byte-more", Joined(writeRequest, {0x00}));

    // The module's refusals, each status of its own.
    const Request write = Item(item::WriteItemRequest(item::kValidityTime, 42));
    for (std::uint8_t status = wire::modstatus::kUnknownCommand;
         status <= wire::modstatus::kBadDataBytes; ++status) {
        seeds.Write("fault-refused-" + std::to_string(status),
                    t2::EncodeReply(wire::EchoOf(write, 0x51), wire::Reply{status, 0, {}}));
    }
    // A read-back with its lowest bit flipped, a valid frame.
    module.Faults().corruptReadBack.insert(item::kValidityTime);
    const Request read = Item(item::ReadItemRequest(item::kValidityTime));
    seeds.Write("fault-corrupt-read-back",
                t2::EncodeReply(wire::EchoOf(read, 0x52), module.Execute(read, sim::Millis{0})));

    Bytes checksum = identifyReply;
    ++checksum.back();
    seeds.Write("fault-checksum-off-by-one", checksum);
    Bytes flipped = identifyReply; // one bit of the reply lost on the line
    flipped[flipped.size() / 2] ^= 0x40;
    seeds.Write("fault-byte-flipped", flipped);
    // What a port that checks parity makes of a reply at another parity: as many zero bytes.
    seeds.Write("fault-garbled-to-zeros", Bytes(identifyReply.size(), 0x00));
    Bytes requestStart = identifyReply;
    requestStart.front() = t2::kRequestStart;
    seeds.Write("fault-reply-with-request-start", requestStart);
    Bytes replyStart = writeRequest;
    replyStart.front() = t2::kReplyStart;
    seeds.Write("fault-request-with-reply-start", replyStart);
    // The body adds up to 0, so the checksum is 0 and not 0x100.
    seeds.Write("request-checksum-zero", t2::EncodeRequest(Request{}, 0));
    // The request's copy before the reply, as a 2-wire adapter hands it back, and the reply of
    // another address before the right one.
    seeds.Write("fault-echo-then-reply", Joined(writeRequest, identifyReply));
    wire::Echo other = wire::EchoOf(Commands().front().Sent, 0x41);
    ++other.address;
    seeds.Write("fault-other-address-first",
                Joined(t2::EncodeReply(other, wire::Reply{99, 0, {}}), identifyReply));
    return seeds.Written();
}

// An input of FuzzModbusReply, as FuzzedDataProvider takes it apart: every value is taken
// from the end of the input, the first byte taken the highest.
class ProviderInput {
public:
    void Byte(std::uint8_t byte) { taken_.push_back(byte); }
    void Int32(std::int32_t value) {
        const auto offset = static_cast<std::uint32_t>(value) ^ 0x80000000U;
        for (const int shift : {24, 16, 8, 0}) {
            taken_.push_back(static_cast<std::uint8_t>(offset >> shift));
        }
    }
    // ConsumeIntegralInRange(-2, 256): two bytes, the offset from -2.
    void SmallCount(std::int32_t value) {
        const auto offset = static_cast<std::uint32_t>(value + 2);
        taken_.push_back(static_cast<std::uint8_t>(offset >> 8));
        taken_.push_back(static_cast<std::uint8_t>(offset));
    }
    Bytes Input() const { return Bytes(taken_.rbegin(), taken_.rend()); }

private:
    Bytes taken_;
};

// What the target reads: the library's error indicator, the count slots 2 and 3, the status
// slot 7 and the data from slot 8.
struct ReplyArea {
    std::int32_t Indicator = 0;
    std::int32_t CountHigh = 0;
    std::int32_t CountLow = 0;
    std::int32_t Status = 0;
    std::vector<std::int32_t> Data;
    bool operator==(const ReplyArea&) const = default;
};

Bytes Encoded(const ReplyArea& area) {
    ProviderInput in;
    if (area.Indicator == 0) {
        in.Byte(1);
    } else {
        in.Byte(0);
        in.Int32(area.Indicator);
    }
    for (const std::int32_t count : {area.CountHigh, area.CountLow}) {
        if (count >= -2 && count <= 256) {
            in.Byte(0);
            in.SmallCount(count);
        } else {
            in.Byte(1);
            in.Int32(count);
        }
    }
    in.Int32(area.Status);
    for (const std::int32_t slot : area.Data) {
        in.Int32(slot);
    }
    return in.Input();
}

// Read back the way FuzzModbusReply.cpp reads its input.
ReplyArea Decoded(const Bytes& input) {
    FuzzedDataProvider in(input.data(), input.size());
    ReplyArea area;
    area.Indicator = in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegral<std::int32_t>() : 0;
    for (std::int32_t* count : {&area.CountHigh, &area.CountLow}) {
        *count = in.ConsumeBool() ? in.ConsumeIntegral<std::int32_t>()
                                  : in.ConsumeIntegralInRange<std::int32_t>(-2, 256);
    }
    area.Status = in.ConsumeIntegral<std::int32_t>();
    while (in.remaining_bytes() > 0) {
        area.Data.push_back(in.ConsumeIntegral<std::int32_t>());
    }
    return area;
}

// The reply area as a Modbus library fills it from the reply frame: one byte a slot.
ReplyArea AreaOf(const Bytes& frame) {
    ReplyArea area;
    area.CountHigh = frame[2];
    area.CountLow = frame[3];
    area.Status = frame[7];
    area.Data.assign(frame.begin() + 8, frame.end() - wire::modbus::kCrcLength);
    return area;
}

// Data slots 1, 2, 3, ...
std::vector<std::int32_t> Counting(std::size_t slots) {
    std::vector<std::int32_t> data(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        data[i] = static_cast<std::int32_t>(i + 1);
    }
    return data;
}

int WriteModbusReply(const std::filesystem::path& folder) {
    constexpr std::int32_t kReplyAreaSlots = 1024 - 8;
    constexpr auto kMost = std::numeric_limits<std::int32_t>::max();
    constexpr auto kLeast = std::numeric_limits<std::int32_t>::min();
    SeedWriter seeds(folder);
    bool faithful = true;
    const auto write = [&](const std::string& name, const ReplyArea& area) {
        const Bytes input = Encoded(area);
        if (!(Decoded(input) == area)) {
            std::fprintf(stderr, "%s does not read back as written\n", name.c_str());
            faithful = false;
        }
        seeds.Write(name, input);
    };

    sim::Module module(sim::ModuleOptions{}, ModuleConfig{}, sim::Millis{0});
    for (const Command& c : Commands()) {
        write(std::string("reply-") + c.Name,
              AreaOf(wire::modbus::EncodeReply(wire::EchoOf(c.Sent, 0),
                                               module.Execute(c.Sent, sim::Millis{0}))));
    }
    // A reply of every length a count of up to eight slots gives, the most a Modbus frame
    // holds, the whole reply area and one slot past it, and the largest two count bytes.
    for (std::int32_t slots = 0; slots <= 8; ++slots) {
        write("reply-of-" + std::to_string(slots) + "-slots",
              {0, 0, slots, 0, Counting(static_cast<std::size_t>(slots))});
    }
    const auto mostModbus = static_cast<std::int32_t>(wire::modbus::kMaxReplyData);
    write("reply-longest-modbus-frame",
          {0, mostModbus >> 8, mostModbus & 0xFF, 0, Counting(wire::modbus::kMaxReplyData)});
    for (const std::int32_t slots : {kReplyAreaSlots, kReplyAreaSlots + 1, 255 * 256 + 255}) {
        write("reply-count-" + std::to_string(slots),
              {0, slots >> 8, slots & 0xFF, 0, Counting(kReplyAreaSlots)});
    }

    // Counts no library should give: negative, and so large that 256 times the high slot
    // overflows 32 bits.
    write("fault-count-low-negative", {0, 0, -1, 0, Counting(4)});
    write("fault-count-high-negative", {0, -2, 4, 0, Counting(4)});
    write("fault-count-high-overflows", {0, kMost, 4, 0, Counting(4)});
    write("fault-count-high-least", {0, kLeast, kLeast, 0, Counting(4)});
    write("fault-count-low-most", {0, 0, kMost, 0, Counting(8)});
    // The library's error indicator: nothing of the frame counts, whatever it announces.
    write("fault-indicator-set", {3, 0, 4, 21, Counting(4)});
    write("fault-indicator-negative", {-1, 0, kMost, 0, Counting(4)});
    // The module's refusal in slot 7, and a status no module gives.
    write("fault-refused-21", {0, 0, 4, wire::modstatus::kUnknownItem, Counting(4)});
    write("fault-status-negative", {0, 0, 4, kLeast, Counting(4)});
    return faithful ? seeds.Written() : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder, e.g. tests/fuzz/corpus>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    const int torlink2 = WriteTorlink2(corpus / "FuzzTorlink2");
    const int modbusReply = WriteModbusReply(corpus / "FuzzModbusReply");
    if (modbusReply < 0) {
        return 1;
    }
    std::printf("%d seeds for FuzzTorlink2, %d for FuzzModbusReply\n", torlink2, modbusReply);
    return 0;
}
