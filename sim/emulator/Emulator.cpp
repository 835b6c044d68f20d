#include "emulator/Emulator.h"

#include "emulator/CommandInput.h"
#include "emulator/Display.h"
#include "emulator/FaultPlan.h"
#include "emulator/PtyEndpoint.h"
#include "emulator/SignalWatch.h"
#include "emulator/UdpEndpoint.h"
#include "module/Module.h"
#include "module/ModuleStore.h"
#include "module/Responder.h"
#include "module/StatusCommands.h"
#include "wire/FrameSplitter.h"
#include "wire/LanDatagram.h"
#include "wire/LineTiming.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace ostrevan::sim::emulator {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes of a request that stay incomplete this long are taken for a torn frame and
// dropped, as a line that falls silent in the middle of a frame would be.
constexpr Millis kTornFrameSilence{100};
// Longest sleep of the loop, so the display follows the validity-time fallback.
constexpr Millis kTick{100};

const char* ParityText(LineParity parity) {
    return parity == LineParity::Even ? "even" : parity == LineParity::Odd ? "odd" : "none";
}

const char* ProtocolText(Protocol protocol) {
    return protocol == Protocol::Torlink2 ? "torlink2" : "modbus";
}

// Why the module stayed silent, from the settings it was running with when the frame came.
std::string SilenceReason(const std::optional<Request>& request, Protocol protocol,
                          std::uint32_t baud, LineParity parity, const LineSettings& active,
                          std::uint8_t activeAddress) {
    if (!request) {
        return "not a module request";
    }
    if (protocol != active.protocol) {
        return std::string(ProtocolText(protocol)) + " frame, module speaks " +
               ProtocolText(active.protocol);
    }
    if (baud != active.baud) {
        return "line at " + std::to_string(baud) + " Bd, module at " + std::to_string(active.baud) +
               " Bd";
    }
    if (parity != active.parity) {
        return std::string("line parity ") + ParityText(parity) + ", module parity " +
               ParityText(active.parity);
    }
    if (request->address != activeAddress) {
        return "addressed to " + std::to_string(request->address) + ", module is at " +
               std::to_string(activeAddress);
    }
    return "not heard";
}

// The module request a frame carries, for the display of a frame the module did not take.
std::optional<Request> RequestOf(const wire::Frame& frame) {
    if (frame.protocol == Protocol::Torlink2) {
        const auto decoded = torlink2::DecodeRequest(frame.bytes);
        return decoded ? std::optional<Request>(decoded->request) : std::nullopt;
    }
    const auto decoded = modbus::DecodeRequest(frame.bytes);
    return decoded ? decoded->request : std::nullopt;
}

struct PendingReply {
    Clock::time_point due;
    bool udp = false;
    UdpPeer peer;
    std::vector<std::uint8_t> bytes;
};

ModuleOptions MakeModuleOptions(const ModuleChoices& choices) {
    ModuleOptions options;
    if (choices.type817.value_or(false)) {
        options.typeName = "QV-817A ";
    }
    if (choices.firmware) {
        options.firmware = *choices.firmware;
    }
    options.extraStatusBits = choices.statusBits;
    return options;
}

void ApplyCommChoices(const ModuleChoices& choices, ModuleConfig& config) {
    config.Address = choices.address.value_or(config.Address);
    config.BaudCode = choices.rateCode.value_or(config.BaudCode);
    config.Parity = choices.parity.value_or(config.Parity);
    config.Protocol = choices.protocol.value_or(config.Protocol);
}

class Emulator {
public:
    Emulator(const EmulatorOptions& options, std::FILE* out, std::FILE* err)
        : options_(options), err_(err), start_(Clock::now()), faults_(options.faults),
          store_(options.module.stateDir
                     ? ModuleStore(std::filesystem::path(*options.module.stateDir),
                                   options.module.name)
                     : ModuleStore(options.module.name)),
          module_(LoadModule()), display_(Display::For(out, options.plain, options.quiet)),
          splitter_(wire::Direction::Request, {Protocol::Torlink2, Protocol::ModbusRtu}) {
        for (const auto& rule : options.faults.refusals) {
            module_.Faults().refusals.Add(rule);
        }
        module_.Faults().corruptReadBack = options.faults.corruptItems;
        Persist(true);
    }

    int Run() {
        if (!signals_.Ok()) {
            std::fprintf(err_, "ostrevan-emulator: cannot watch signals\n");
            return 1;
        }
        if (!pty_.Ok()) {
            std::fprintf(err_, "ostrevan-emulator: %s\n", pty_.Error().c_str());
            return 1;
        }
        std::vector<std::string> endpoints{"PTY " + pty_.SlavePath()};
        if (options_.ptyLink) {
            if (!pty_.CreateLink(*options_.ptyLink)) {
                std::fprintf(err_, "ostrevan-emulator: %s\n", pty_.Error().c_str());
                return 1;
            }
            endpoints.push_back("LINK " + *options_.ptyLink);
        }
        if (options_.udp) {
            udp_ = std::make_unique<UdpEndpoint>(options_.udpPort);
            if (!udp_->Ok()) {
                std::fprintf(err_, "ostrevan-emulator: %s\n", udp_->Error().c_str());
                return 1;
            }
            endpoints.push_back("UDP 127.0.0.1:" + std::to_string(udp_->Port()));
        }
        display_->Started(endpoints, TakeSnapshot(module_, Now()));
        while (!stop_) {
            WaitAndServe();
            SendDueReplies();
            for (const auto& record : records_) {
                display_->Exchange(record);
            }
            records_.clear();
            Persist(false);
            display_->Update(TakeSnapshot(module_, Now()));
        }
        display_->Stopped();
        return 0;
    }

private:
    Millis Now() const { return std::chrono::duration_cast<Millis>(Clock::now() - start_); }

    Module LoadModule() {
        const auto loaded = store_.Load();
        ModuleConfig stored = loaded ? loaded->stored : ModuleConfig{};
        std::optional<ModuleConfig> active = loaded ? loaded->active : std::nullopt;
        ApplyCommChoices(options_.module, stored);
        if (active) {
            ApplyCommChoices(options_.module, *active);
        }
        return Module(MakeModuleOptions(options_.module), stored, Now(), active);
    }

    // Keeps the module's memory on disk whenever its configuration or its running settings
    // changed, so a later run (or a stand-in library) finds it as this one left it.
    void Persist(bool force) {
        const bool storedChanged = module_.TakeStoredChange();
        if (!force && !storedChanged && module_.Active() == savedActive_) {
            return;
        }
        savedActive_ = module_.Active();
        if (!store_.Save(module_.Stored(), module_.Active())) {
            std::fprintf(err_, "ostrevan-emulator: cannot save the module to %s\n",
                         store_.Path().c_str());
        }
    }

    int PollTimeoutMs() const {
        const auto now = Clock::now();
        auto wake = now + kTick;
        if (!pending_.empty()) {
            wake = std::min(wake, pending_.front().due);
        }
        if (splitter_.Pending() > 0) {
            wake = std::min(wake, lastPtyBytes_ + kTornFrameSilence);
        }
        const auto wait = std::chrono::duration_cast<Millis>(wake - now).count();
        return static_cast<int>(std::max<decltype(wait)>(wait, 0));
    }

    void WaitAndServe() {
        std::array<pollfd, 4> fds{{{signals_.Fd(), POLLIN, 0},
                                   {pty_.MasterFd(), POLLIN, 0},
                                   {udp_ ? udp_->Fd() : -1, POLLIN, 0},
                                   {input_.PollFd(), POLLIN, 0}}};
        const int ready = poll(fds.data(), fds.size(), PollTimeoutMs());
        if (ready < 0) {
            return; // EINTR: the loop comes round again
        }
        if ((fds[0].revents & POLLIN) != 0 && signals_.StopRequested()) {
            stop_ = true;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            ServePty();
        }
        if ((fds[2].revents & POLLIN) != 0) {
            ServeUdp();
        }
        if (fds[3].revents != 0) { // POLLNVAL too: a closed descriptor ends the input
            TakeCommands();
        }
        if (splitter_.Pending() > 0 && Clock::now() - lastPtyBytes_ >= kTornFrameSilence) {
            splitter_.Reset();
        }
    }

    // Status bits set and cleared by hand while the module runs.
    void TakeCommands() {
        for (const auto& line : input_.ReadLines()) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) {
                continue;
            }
            const auto command = ParseStatusCommand(line);
            if (command) {
                ApplyStatusCommand(module_, *command);
            }
            display_->Command(line, command.has_value(), input_.IsTerminal());
        }
    }

    void ServePty() {
        std::array<std::uint8_t, 512> buffer{};
        while (const std::size_t got = pty_.Read(buffer)) {
            // A frame starts with the read that brings its first byte: the bytes of a read
            // arrived at most then.
            if (splitter_.Pending() == 0) {
                frameStart_ = Clock::now();
            }
            splitter_.Feed(std::span(buffer.data(), got));
            lastPtyBytes_ = Clock::now();
        }
        while (const auto frame = splitter_.Next()) {
            // The line settings are read when the frame is complete: that is the moment a
            // real module would have sampled the bits.
            const auto line = pty_.ClientLineSettings().value_or(ClientLine{});
            ++ptyRequests_;
            if (options_.faults.hangUpAfter != 0 && ptyRequests_ >= options_.faults.hangUpAfter) {
                HangUp(*frame);
                return;
            }
            if (TooSoon(*frame, line.baud)) {
                continue;
            }
            auto bytes = ServeFrame(*frame, line.baud, ResolveParity(line.parity), "pty");
            if (!bytes.empty()) {
                Queue(PendingReply{{}, false, {}, std::move(bytes)});
            }
        }
    }

    // A strict module takes no request that starts sooner than the standard's silence after
    // its last reply, nor one that comes while its reply still waits to go out: it is still
    // taking the line for its own. The last reply counts from before its write, the request
    // from the read that brought its first byte, so a master that kept the silence is never
    // refused.
    bool TooSoon(const wire::Frame& frame, std::uint32_t baud) {
        if (!options_.faults.strictSilence || baud == 0) {
            return false;
        }
        const bool replying = std::any_of(pending_.begin(), pending_.end(),
                                          [](const PendingReply& reply) { return !reply.udp; });
        const auto gap =
            std::chrono::duration_cast<std::chrono::microseconds>(frameStart_ - lastPtyReply_);
        const auto silence = wire::FrameSilence(baud, frame.protocol);
        if (!replying && gap >= silence) {
            return false;
        }
        const std::string after = replying
                                      ? "while its reply waited to go out"
                                      : std::to_string(gap.count()) + " us after the last reply";
        records_.push_back(ExchangeRecord{Now(),
                                          "pty",
                                          RequestOf(frame),
                                          {},
                                          {},
                                          false,
                                          "ignored: " + after + ", strict module wants " +
                                              std::to_string(silence.count()) + " us"});
        return true;
    }

    // The adapter pulled out: the pty closes before the request is answered, and what was
    // still to go out on it is dropped.
    void HangUp(const wire::Frame& frame) {
        pty_.HangUp();
        splitter_.Reset();
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [](const PendingReply& reply) { return !reply.udp; }),
                       pending_.end());
        records_.push_back(ExchangeRecord{
            Now(), "pty", RequestOf(frame), {}, {}, false, "pty closed (--hang-up-after)"});
    }

    // A pty that cannot tell even parity from none is taken to be at the module's parity
    // when that is one of the two.
    LineParity ResolveParity(std::optional<LineParity> seen) const {
        const LineParity module = module_.ActiveLine().parity;
        return seen.value_or(module == LineParity::Odd ? LineParity::None : module);
    }

    void ServeUdp() {
        std::array<std::uint8_t, 2048> buffer{};
        UdpPeer peer;
        while (const std::size_t got = udp_->Receive(buffer, peer)) {
            const auto datagram = lan::Decode(std::span(buffer.data(), got));
            if (!datagram) {
                continue;
            }
            // The converter's serial side runs at the rate the datagram names; Torlink-2
            // lines carry no parity.
            auto bytes = ServeFrame(wire::Frame{Protocol::Torlink2, datagram->frame},
                                    datagram->baud, LineParity::None, "udp " + PeerText(peer));
            if (!bytes.empty()) {
                Queue(PendingReply{
                    {},
                    true,
                    peer,
                    lan::Encode(lan::Datagram{datagram->sequence, datagram->baud, bytes})});
            }
        }
    }

    // Lets the module answer one frame; returns the bytes to send back (after the faults).
    std::vector<std::uint8_t> ServeFrame(const wire::Frame& frame, std::uint32_t baud,
                                         LineParity parity, std::string transport) {
        const LineSettings activeLine = module_.ActiveLine();
        const std::uint8_t activeAddress = module_.Active().Address;
        const Millis now = Now();
        Served served = Serve(module_, frame, baud, parity, now);

        ExchangeRecord record{
            now, std::move(transport), served.request, served.tag, served.reply, false, {}};
        if (served.bytes.empty()) {
            record.note = SilenceReason(served.request, frame.protocol, baud, parity, activeLine,
                                        activeAddress);
        } else {
            switch (faults_.NextReply()) {
            case FaultPlan::Fate::Dropped:
                record.note = "reply dropped on purpose";
                served.bytes.clear();
                break;
            case FaultPlan::Fate::Garbled:
                record.note = "reply garbled on purpose";
                served.bytes = Garbled(served.bytes);
                break;
            case FaultPlan::Fate::Sent:
                record.answered = true;
                if (frame.protocol == Protocol::ModbusRtu && options_.faults.modbusException != 0) {
                    served.bytes = modbus::EncodeException(frame.bytes.front(), modbus::kFunction,
                                                           options_.faults.modbusException);
                    record.note = "modbus exception on purpose";
                } else if (!served.reply) {
                    record.note = "modbus exception";
                }
                break;
            }
        }
        // Shown once the replies have gone out, so that the display never delays a reply.
        records_.push_back(std::move(record));
        return std::move(served.bytes);
    }

    void Queue(PendingReply reply) {
        reply.due = Clock::now() + faults_.Delay();
        pending_.push_back(std::move(reply));
    }

    void SendDueReplies() {
        const auto now = Clock::now();
        while (!pending_.empty() && pending_.front().due <= now) {
            const auto& reply = pending_.front();
            if (reply.udp) {
                udp_->SendTo(reply.bytes, reply.peer);
            } else {
                lastPtyReply_ = Clock::now();
                pty_.Write(reply.bytes);
            }
            pending_.pop_front();
        }
    }

    const EmulatorOptions& options_;
    std::FILE* err_;
    Clock::time_point start_;
    SignalWatch signals_;
    FaultPlan faults_;
    ModuleStore store_;
    Module module_;
    ModuleConfig savedActive_;
    std::unique_ptr<Display> display_;
    PtyEndpoint pty_;
    std::unique_ptr<UdpEndpoint> udp_;
    CommandInput input_{STDIN_FILENO};
    wire::FrameSplitter splitter_;
    Clock::time_point lastPtyBytes_{};
    Clock::time_point frameStart_{};
    Clock::time_point lastPtyReply_{};
    std::uint32_t ptyRequests_ = 0;
    std::deque<PendingReply> pending_;
    std::vector<ExchangeRecord> records_;
    bool stop_ = false;
};

} // namespace

int RunEmulator(const EmulatorOptions& options, std::FILE* out, std::FILE* err) {
    Emulator emulator(options, out, err);
    return emulator.Run();
}

} // namespace ostrevan::sim::emulator
