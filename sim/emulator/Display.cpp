/*
 * Shows the emulator's state and traffic in one of two forms, chosen by Display::For. The plain
 * form writes one line per event and, on Update, only the outputs, status or active settings that
 * differ from the last snapshot. The terminal form keeps the ten newest exchanges, counts output
 * writes and running-one steps, and redraws one screen area in place. That area is redrawn on
 * Update only when something changed and at least 40 ms have passed since the last draw. The free
 * functions below format snapshots and requests for both forms.
 */
#include "emulator/Display.h"

#include "transaction/Commands.h"
#include "transaction/LinkSettings.h"

#include <array>
#include <bit>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ostrevan::sim::emulator {
namespace {

// Two upper-case hex digits; the three-character buffer holds them plus the terminator, e.g. 10
// gives "0A".
std::string Hex2(std::uint8_t value) {
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%02X", value);
    return text.data();
}

// "0x", eight digits and the terminator fill the eleven characters, e.g. 255 gives "0x000000FF".
std::string Hex8(std::uint32_t value) {
    std::array<char, 11> text{};
    std::snprintf(text.data(), text.size(), "0x%08X", value);
    return text.data();
}

// Bytes are separated by single spaces with none at the end, e.g. {0x01, 0xAB} gives "01 AB".
template <std::size_t N> std::string HexBytes(const std::array<std::uint8_t, N>& bytes) {
    std::string text;
    for (const auto byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += Hex2(byte);
    }
    return text;
}

// Torlink-2 requests carry the master's tag; Modbus RTU requests have none.
std::string TagText(const ExchangeRecord& record, const char* label) {
    // The label is prepended only when the record has a tag; otherwise the result is empty, so no
    // label text appears.
    return record.tag ? label + Hex2(*record.tag) : std::string();
}

// Little-endian: b0 is the lowest byte, e.g. (0x01, 0, 0, 0x80) gives 0x80000001.
std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return static_cast<std::uint32_t>(b0) | static_cast<std::uint32_t>(b1) << 8 |
           static_cast<std::uint32_t>(b2) << 16 | static_cast<std::uint32_t>(b3) << 24;
}

std::string CommSettings(const ModuleConfig& config) {
    return "address " + std::to_string(config.Address) + " rate " +
           std::to_string(BaudFromCode(config.BaudCode)) + " parity " + ParityName(config.Parity) +
           " protocol " + ProtocolName(config.Protocol);
}

// Only trailing spaces are cut; an empty name or one made only of spaces comes back unchanged.
std::string TrimmedType(const std::string& typeName) {
    const auto end = typeName.find_last_not_of(' ');
    return end == std::string::npos ? typeName : typeName.substr(0, end + 1);
}

constexpr const char* kCommandHelp = "set|clear FN|PRF|PWR|RST|ERR24[,...], clear all";

// Flushed per line, so a reader at the other end of a pipe sees each line as soon as it is
// written.
void WriteLine(std::FILE* out, const std::string& line) {
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

class PlainDisplay final : public Display {
public:
    // In quiet mode only the Started and Stopped lines are written.
    PlainDisplay(std::FILE* out, bool quiet) : out_(out), quiet_(quiet) {}

    void Started(const std::vector<std::string>& endpointLines,
                 const ModuleSnapshot& snapshot) override {
        for (const auto& line : endpointLines) {
            WriteLine(out_, line);
        }
        WriteLine(out_, "MODULE " + ModuleLine(snapshot));
        WriteLine(out_, "READY");
        last_ = snapshot;
    }

    void Exchange(const ExchangeRecord& record) override {
        if (!quiet_) {
            WriteLine(out_, "REQ " + DescribeExchange(record));
        }
    }

    // The echo flag is ignored here: plain output is not redrawn in place.
    void Command(const std::string& line, bool understood, bool) override {
        if (!quiet_) {
            WriteLine(
                out_,
                "CMD " + line +
                    (understood ? "" : std::string(" -> not understood (") + kCommandHelp + ")"));
        }
    }

    void Update(const ModuleSnapshot& snapshot) override {
        if (quiet_) {
            return;
        }
        // last_ is compared field by field, so each changed part gets its own line and unchanged
        // parts print nothing.
        if (snapshot.physicalOutputs != last_.physicalOutputs) {
            WriteLine(out_, "OUTPUTS " + Hex8(snapshot.physicalOutputs));
        }
        if (snapshot.statusRegister != last_.statusRegister) {
            WriteLine(out_, "STATUS " + Hex8(snapshot.statusRegister));
        }
        if (snapshot.active != last_.active) {
            WriteLine(out_, "MODULE " + ModuleLine(snapshot));
        }
        last_ = snapshot;
    }

    void Stopped() override { WriteLine(out_, "STOP"); }

private:
    std::FILE* out_;
    bool quiet_;
    ModuleSnapshot last_;
};

// Redraws its area in place: the cursor goes back up over the lines drawn last time and
// each line is cleared before it is written again.
class TerminalDisplay final : public Display {
public:
    explicit TerminalDisplay(std::FILE* out) : out_(out) {}

    void Started(const std::vector<std::string>& endpointLines,
                 const ModuleSnapshot& snapshot) override {
        for (const auto& line : endpointLines) {
            WriteLine(out_, line);
        }
        WriteLine(out_, std::string("Ctrl-C ends the emulator. Status bits: type ") + kCommandHelp +
                            " and Enter.");
        snapshot_ = snapshot;
        Draw();
    }

    // Nothing is drawn here; the newest record goes to the front, the oldest falls off past ten,
    // and the next Update redraws.
    void Exchange(const ExchangeRecord& record) override {
        CountOutputWrite(record);
        recent_.push_front(record);
        if (recent_.size() > kRecentRequests) {
            recent_.pop_back();
        }
        dirty_ = true;
    }

    void Command(const std::string& line, bool understood, bool echoed) override {
        // The last command stays on show until another one replaces it.
        lastCommand_ = understood ? line : line + ": not understood (" + kCommandHelp + ")";
        if (echoed) {
            // The typed line and its newline pushed the area's end one line down.
            ++drawnLines_;
        }
        dirty_ = true;
    }

    // Changes that come faster than kMinRedraw stay pending with dirty_ set and are drawn by a
    // later Update.
    void Update(const ModuleSnapshot& snapshot) override {
        if (snapshot != snapshot_) {
            snapshot_ = snapshot;
            dirty_ = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (dirty_ && now - lastDraw_ >= kMinRedraw) {
            Draw();
        }
    }

    // Drawn unconditionally, so a change still held back by the redraw limit is shown before the
    // closing line.
    void Stopped() override {
        Draw();
        WriteLine(out_, "Emulator stopped.");
    }

private:
    static constexpr std::size_t kRecentRequests = 10;
    static constexpr std::size_t kRowIndent = 12; // "  written   "
    static constexpr auto kMinRedraw = std::chrono::milliseconds(40);

    std::vector<std::string> Area() const {
        std::vector<std::string> lines;
        const auto& s = snapshot_;
        lines.push_back(TrimmedType(s.typeName) + "  firmware " + s.firmware + "  " +
                        CommSettings(s.active));
        // The "after restart" line appears only when the stored settings differ from the active
        // ones in any of the four fields.
        if (s.stored.Address != s.active.Address || s.stored.BaudCode != s.active.BaudCode ||
            s.stored.Parity != s.active.Parity || s.stored.Protocol != s.active.Protocol) {
            lines.push_back("  after restart: " + CommSettings(s.stored));
        }
        lines.push_back("");
        lines.push_back("  DOUT      0       7 8      15 16     23 24     31");
        const std::uint32_t negation = Word(s.stored.OutputNegation[0], s.stored.OutputNegation[1],
                                            s.stored.OutputNegation[2], s.stored.OutputNegation[3]);
        // Every output is negated by default, so the word as written is shown too: the
        // running-one test walks there as one mark, on the outputs as one gap.
        const std::uint32_t written = s.physicalOutputs ^ negation;
        // E.g. negation 0xFFFFFFFF and physical outputs 0xFFFFFFFE give written 0x00000001: one
        // mark at DOUT0 in the written row.
        lines.push_back("  written   " + OutputRow(written));
        if (std::has_single_bit(written)) {
            // A mark under the one set output, so that the running one is seen to move.
            const int bit = std::countr_zero(written);
            // The indent adds one column for each group space that OutputRow puts before bits 8,
            // 16 and 24, e.g. bit 17 sits at 12 + 17 + 2 = 31.
            lines.push_back(std::string(kRowIndent + static_cast<std::size_t>(bit + bit / 8), ' ') +
                            "^ DOUT" + std::to_string(bit));
        }
        lines.push_back("  negation  " + OutputRow(negation));
        lines.push_back("  outputs   " + OutputRow(s.physicalOutputs));
        lines.push_back("  output writes " + std::to_string(outputWrites_) + RunningOneText());
        lines.push_back("");
        lines.push_back("  status    " + Hex8(s.statusRegister) + "  " + StatusBits());
        if (!lastCommand_.empty()) {
            lines.push_back("  command   " + lastCommand_);
        }
        lines.push_back("");
        lines.push_back("  last requests:");
        for (const auto& record : recent_) {
            std::array<char, 16> at{};
            // The count is divided by 1000 and printed with three decimals in nine columns, e.g.
            // 12345 gives "   12.345".
            std::snprintf(at.data(), at.size(), "%9.3f",
                          static_cast<double>(record.at.count()) / 1000.0);
            lines.push_back("  " + std::string(at.data()) + "  " + ShortExchange(record));
        }
        // A line wider than the terminal would wrap and throw the redraw off by a line.
        const std::size_t width = TerminalWidth();
        for (auto& line : lines) {
            // Lines are cut to one short of the width, so no line reaches the last column and
            // wraps.
            if (line.size() >= width) {
                line.resize(width - 1);
            }
        }
        return lines;
    }

    std::size_t TerminalWidth() const {
        winsize size{};
        // A failed ioctl or a width of 20 columns or fewer falls back to 80.
        if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 20) {
            return size.ws_col;
        }
        return 80;
    }

    // Counts the output writes the module carried out, and the steps of a running one: writes
    // of a single set output, each one output further than the last (DOUT31 to DOUT0 too).
    void CountOutputWrite(const ExchangeRecord& record) {
        // Only set-all-outputs writes that got a reply with status 0 are counted; anything else
        // leaves both counters as they are.
        if (!record.request || !record.reply || record.reply->status != 0 ||
            record.request->command != command::kOutputs ||
            record.request->param != command::kSetAllOutputs) {
            return;
        }
        ++outputWrites_;
        const auto& d = record.request->data;
        // The output word is in data bytes 1 to 4; byte 0 is not part of it.
        const std::uint32_t word = Word(d[1], d[2], d[3], d[4]);
        if (!std::has_single_bit(word)) {
            runningSteps_ = 0;
            return;
        }
        const int bit = std::countr_zero(word);
        // A step continues only from the previous bit plus one, modulo 32, e.g. bit 31 then bit 0
        // gives step + 1. Any other single bit restarts at step 1, and a word without exactly one
        // set bit resets the steps to 0.
        runningSteps_ = runningSteps_ > 0 && bit == (runningBit_ + 1) % 32 ? runningSteps_ + 1 : 1;
        runningBit_ = bit;
    }

    std::string RunningOneText() const {
        if (runningSteps_ == 0) {
            return "";
        }
        // The pass is (steps - 1) / 32 + 1, e.g. step 32 is still pass 1 and step 33 starts pass
        // 2.
        return "   running one at DOUT" + std::to_string(runningBit_) + ", step " +
               std::to_string(runningSteps_) + " (pass " +
               std::to_string((runningSteps_ - 1) / 32 + 1) + ")";
    }

    static std::string ShortExchange(const ExchangeRecord& record) {
        // Only the transport's first word is kept; without a space, substr to npos keeps the whole
        // string.
        const auto space = record.transport.find(' ');
        std::string text = record.transport.substr(0, space) + "  ";
        text += record.request
                    ? "addr " + std::to_string(record.request->address) + TagText(record, " tag ") +
                          " " + DescribeRequest(*record.request)
                    : std::string("?");
        // The three cases are: a reply was decoded; an answer came that is told only by its note;
        // or no answer came at all.
        if (record.reply && record.answered) {
            text += " -> status " + std::to_string(record.reply->status) + ", " +
                    HexBytes(record.reply->bytes);
        } else if (record.answered) {
            text += " -> " + record.note;
        } else {
            text += " -> no answer (" + record.note + ")";
        }
        return text;
    }

    static std::string OutputRow(std::uint32_t word) {
        std::string row;
        // '#' for a set bit and '.' for a clear one, with a space between groups of eight, giving
        // 35 characters.
        for (int bit = 0; bit < 32; ++bit) {
            if (bit != 0 && bit % 8 == 0) {
                row += ' ';
            }
            row += ((word >> bit) & 1u) != 0 ? '#' : '.';
        }
        return row;
    }

    std::string StatusBits() const {
        static constexpr std::array<std::pair<const char*, std::uint32_t>, 5> kNamed{{
            {"FN", statusbit::kFN},
            {"PRF", statusbit::kPRF},
            {"PWR", statusbit::kPWR},
            {"RST", statusbit::kRST},
            {"ERR24", statusbit::kERR24},
        }};
        std::string text;
        for (const auto& [name, bit] : kNamed) {
            // Each of the five named bits is shown as 1 or 0, whatever the other bits of the
            // register hold.
            text += std::string(name) + ((snapshot_.statusRegister & bit) != 0 ? " 1  " : " 0  ");
        }
        return text;
    }

    void Draw() {
        std::string frame;
        // ESC[nA moves the cursor back up over the lines drawn last time; \r and ESC[2K then clear
        // each line before it is rewritten.
        if (drawnLines_ > 0) {
            frame += "\x1b[" + std::to_string(drawnLines_) + "A";
        }
        const auto lines = Area();
        for (const auto& line : lines) {
            frame += "\r\x1b[2K" + line + "\n";
        }
        // Lines left over from a longer area last time.
        frame += "\x1b[J";
        std::fputs(frame.c_str(), out_);
        std::fflush(out_);
        // The next draw climbs back exactly this many lines; Command adds one when the terminal
        // echoed a typed line.
        drawnLines_ = lines.size();
        lastDraw_ = std::chrono::steady_clock::now();
        dirty_ = false;
    }

    std::FILE* out_;
    ModuleSnapshot snapshot_;
    std::deque<ExchangeRecord> recent_;
    std::string lastCommand_;
    std::uint64_t outputWrites_ = 0;
    std::uint64_t runningSteps_ = 0; // 0: the last write was no step of a running one
    int runningBit_ = 0;
    std::size_t drawnLines_ = 0;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace

// The physical outputs are read at `now`; the other fields come straight from the module's current
// state.
ModuleSnapshot TakeSnapshot(const Module& module, Millis now) {
    ModuleSnapshot snapshot;
    snapshot.typeName = module.Options().typeName;
    snapshot.firmware = module.Options().firmware;
    snapshot.active = module.Active();
    snapshot.stored = module.Stored();
    snapshot.physicalOutputs = module.PhysicalOutputs(now);
    snapshot.statusRegister = module.StatusRegister();
    return snapshot;
}

// Which data bytes are shown depends on the command, e.g. a write item shows item d[1] and value
// d[3].
std::string DescribeRequest(const Request& request) {
    const auto& d = request.data;
    switch (request.command) {
    case command::kIdentify:
        return "identify " + std::to_string(request.param);
    case command::kReadItem:
        return "read item " + std::to_string(d[1]);
    case command::kWriteItem:
        return "write item " + std::to_string(d[1]) + " = " + std::to_string(d[3]);
    case command::kOutputs:
        if (request.param == command::kSetAllOutputs) {
            return "set outputs " + Hex8(Word(d[1], d[2], d[3], d[4]));
        }
        // kOutputs with any param other than set-all-outputs or restart gets the generic text.
        return request.param == command::kRestart ? "restart" : "outputs, other param";
    case command::kReadStatus:
        return "read status";
    case command::kClearStatus:
        return "clear status";
    default:
        return "unknown command";
    }
}

std::string DescribeExchange(const ExchangeRecord& record) {
    std::string text = record.transport;
    if (record.request) {
        const auto& r = *record.request;
        // Appended piece by piece, not " addr " + text: GCC 12 at -O3 reports a false
        // -Wrestrict for the insertion at the front that operator+ makes (GCC bugs 105329, 105651).
        text.append(" addr ").append(std::to_string(r.address));
        text.append(" cmd 0x").append(Hex2(r.command)).append(" param 0x").append(Hex2(r.param));
        text.append(" data ").append(HexBytes(r.data)).append(TagText(record, " tag 0x"));
        text.append(" (").append(DescribeRequest(r)).append(")");
    }
    text += " -> ";
    // The note is added in parentheses only when it is non-empty; without a decoded reply, the
    // note is the whole outcome.
    if (record.reply && record.answered) {
        const auto& r = *record.reply;
        text += "status " + std::to_string(r.status) + " value 0x" + Hex2(r.value) + " data " +
                HexBytes(r.bytes);
        if (!record.note.empty()) {
            text += " (" + record.note + ")";
        }
    } else if (record.answered) {
        text += record.note;
    } else {
        text += "no answer (" + record.note + ")";
    }
    return text;
}

std::string ModuleLine(const ModuleSnapshot& snapshot) {
    return TrimmedType(snapshot.typeName) + " " + snapshot.firmware + " " +
           CommSettings(snapshot.active);
}

// Quiet output is always plain, since the terminal form has no quiet mode; so is any output that
// is not a terminal.
std::unique_ptr<Display> Display::For(std::FILE* out, bool forcePlain, bool quiet) {
    if (!forcePlain && !quiet && isatty(fileno(out)) != 0) {
        return std::make_unique<TerminalDisplay>(out);
    }
    return std::make_unique<PlainDisplay>(out, quiet);
}

} // namespace ostrevan::sim::emulator
