#include "cli/CliOptions.h"

#include "cli/CommandTable.h"
#include "cli/LinkNames.h"
#include "text/IntText.h"
#include "transaction/LinkSettings.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <utility>

namespace ostrevan::cli {

namespace {

// The parts of "a,b,c".
std::vector<std::string> Parts(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        if (end == text.size()) {
            return parts;
        }
        start = end + 1;
    }
}

// What a rule of the tool's gives CLI11 for a refused value. CLI11's words are never shown:
// the tool words every refusal itself (Checked below).
const std::string kRefused = "refused";

// An integer in the operator's forms ("16", "+16", "0x10", "x10", "$10") as decimal text,
// which CLI11's Range and IsMember then check.
std::string IntegerText(std::string& value) {
    std::int32_t number = 0;
    if (!text::TryStrToInt(value, number)) {
        return kRefused;
    }
    value = std::to_string(number);
    return {};
}

// The ISA card's base address, hexadecimal with or without its "h" ("300h", "300"), in the
// operator's hexadecimal form.
std::string BaseText(std::string& value) {
    const bool suffix = value.size() > 1 && (value.back() == 'h' || value.back() == 'H');
    value = "$" + value.substr(0, value.size() - (suffix ? 1 : 0));
    return {};
}

std::vector<std::uint32_t> ListedRates() {
    std::vector<std::uint32_t> rates;
    for (std::uint8_t position = 0; position < kRateCount; ++position) {
        rates.push_back(RateFromIndex(position));
    }
    return rates;
}

// Rates of the list, "9600,19200": written back as decimal rates, each once. (CLI11's own
// list splitting drops empty parts, which "9600,,19200" must not lose.)
std::string RateList(std::string& value) {
    std::vector<std::string> rates;
    for (std::string part : Parts(value, ',')) {
        if (!IntegerText(part).empty() || !CLI::IsMember(ListedRates())(part).empty()) {
            return kRefused;
        }
        if (std::find(rates.begin(), rates.end(), part) == rates.end()) {
            rates.push_back(part);
        }
    }
    value = CLI::detail::join(rates, ",");
    return {};
}

// "N" or "A-B" within 0..255, written back as "A-B".
std::string AddressRange(std::string& value) {
    std::vector<std::string> ends = Parts(value, '-');
    if (ends.size() == 1) {
        ends.push_back(ends.front());
    }
    for (std::string& end : ends) {
        if (ends.size() != 2 || !IntegerText(end).empty() || !CLI::Range(0, 255)(end).empty()) {
            return kRefused;
        }
    }
    value = ends[0] + "-" + ends[1];
    return std::stoi(ends[1]) < std::stoi(ends[0]) ? kRefused : std::string();
}

// CLI11's IPv4 check counts the parts and their range, but reads each as a C integer ("0x7f",
// "+1", " 1", "010" in octal) and passes a dot at the end: the parts come to it as the
// libraries take them, decimal digits without a leading zero.
std::string DottedDecimal(std::string& value) {
    for (const std::string& part : Parts(value, '.')) {
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return kRefused;
        }
    }
    return {};
}

const CLI::Validator kInteger(IntegerText, "INTEGER");
const CLI::Validator kIpv4 = CLI::Validator(DottedDecimal, "DOTTED") & CLI::ValidIPV4;

// A path lands in the environment and in messages: one line, not empty.
std::string OneLine(const std::string& value) {
    return value.empty() || value.find_first_of("\r\n") != std::string::npos ? kRefused
                                                                             : std::string();
}

template <typename Field>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, std::int64_t low, std::int64_t high,
                       std::optional<Field>& field) {
    return app
        .add_option_function<std::int64_t>(
            name, [&field](std::int64_t value) { field = static_cast<Field>(value); })
        ->transform(kInteger)
        ->check(CLI::Range(low, high));
}

CLI::Option* AddText(CLI::App& app, const std::string& name, std::optional<std::string>& field) {
    return app.add_option_function<std::string>(
        name, [&field](const std::string& value) { field = value; });
}

CLI::Option* AddName(CLI::App& app, const std::string& name, std::vector<std::string> names,
                     std::optional<std::uint8_t>& field,
                     std::optional<std::uint8_t> (*lookup)(const std::string&)) {
    return app
        .add_option_function<std::string>(
            name, [&field, lookup](const std::string& value) { field = lookup(value); })
        ->check(CLI::IsMember(std::move(names), FoldedName));
}

// The interface's options, --json and the rest that every command takes.
void AddCommonOptions(CLI::App& app, CliOptions& o) {
    app.add_flag("--help,-h", o.Help);
    app.add_flag("--json", o.Json);
    app.add_flag("--trace", o.Trace);
    AddText(app, "--device", o.Device)->check(OneLine);
    AddText(app, "--settings", o.Settings)->check(OneLine);
    AddName(app, "--interface", InterfaceNames(), o.InterfaceType, InterfaceFromName);
    AddText(app, "--ip", o.Ip)->check(kIpv4);
    AddNumber(app, "--port", 1, 65535, o.UdpPort);
    AddNumber(app, "--udp-timeout", 1, 65535, o.UdpTimeout);
    AddNumber(app, "--com", 1, kMostComPort, o.ComPort);
    AddNumber(app, "--base", 0, 0xFFFF, o.IsaBase)->transform(CLI::Validator(BaseText, "BASE"));
    app.add_option_function<int>("--euart", [&o](int euart) { o.Euart = euart - 1; })
        ->transform(kInteger)
        ->check(CLI::Range(1, 4));
    AddNumber(app, "--address", 0, 255, o.Address);
    AddNumber(app, "--rate", 0, 115200, o.Rate)->check(CLI::IsMember(ListedRates()));
    AddName(app, "--parity", ParityNames(), o.Parity, ParityFromName);
    AddName(app, "--protocol", ProtocolNames(), o.Protocol, ProtocolFromName);
}

// What CLI11 looked at last. Its exceptions name the option only in their English text, so a
// transform first in every option's chain notes the option and the value about to be checked;
// a value refused, or one that does not convert, is the one noted last.
struct Checked {
    std::string Option;
    std::string Value;
};

// Every option of app and its subcommands: given at most once, and noted when checked.
void Finish(CLI::App& app, Checked& checked) {
    for (CLI::Option* option : app.get_options()) {
        if (option->get_positional()) {
            continue;
        }
        option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
        option->transform(CLI::Validator(
            [&checked, name = option->get_name()](std::string& value) {
                checked = {name, value};
                return std::string();
            },
            ""));
    }
    for (CLI::App* command : app.get_subcommands({})) {
        Finish(*command, checked);
    }
}

// A node of the command tree and the words that lead to it.
struct Node {
    CLI::App* App;
    std::string Words;
};

void Collect(CLI::App& app, const std::string& words, std::vector<Node>& nodes) {
    nodes.push_back({&app, words});
    for (CLI::App* command : app.get_subcommands({})) {
        Collect(*command, (words.empty() ? "" : words + " ") + command->get_name(), nodes);
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The form a refused value should have had, shown with the refusal.
std::string ValidForm(const std::string& name) {
    static const std::array<std::pair<const char*, const char*>, 17> forms{{
        {"--com", "číslo portu 1-255, např. --com 1 pro COM1"},
        {"--addresses", "adresa nebo rozsah A-B v mezích 0-255, např. --addresses 1-8"},
        {"--address", "číslo 0-255, např. --address 1 nebo --address 0x10"},
        {"--rate", "600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 nebo 115200"},
        {"--rates", "rychlosti oddělené čárkou, např. --rates 9600,19200"},
        {"--interface", "com, modbus-com, isa, pci, usb, lan, quad nebo 0-6"},
        {"--ip", "adresa IPv4, např. --ip 127.0.0.1"},
        {"--port", "číslo 1-65535"},
        {"--udp-timeout", "milisekundy 1-65535"},
        {"--base", "šestnáctkové číslo, např. --base 300h"},
        {"--euart", "číslo 1-4"},
        {"--parity", "sudá, lichá nebo žádná"},
        {"--protocol", "torlink2 nebo modbus"},
        {"--margin", "milisekundy 0-60000"},
        {"--steps", "číslo 1-1000000"},
        {"--device", "cesta k zařízení, např. --device /dev/ttyUSB0"},
        {"--settings", "cesta k souboru nastavení"},
    }};
    for (const auto& [option, form] : forms) {
        if (name == option) {
            return std::string(" Platný tvar: ") + form + ".";
        }
    }
    return {};
}

std::string RefusedValueMessage(const std::string& name, const std::string& value) {
    return "Neplatná hodnota volby " + name + ": " + Quoted(value) + "." + ValidForm(name);
}

// The long name of an argument that is an option ("--rate" of "--rate=9600").
std::string OptionName(const std::string& arg) {
    return arg.substr(0, arg.find('='));
}

bool IsOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && arg != "--";
}

// The command line as CLI11 sees it: the options every command takes on the tool itself, each
// command a subcommand (a two-word command a subcommand of its first word) with its own
// options and its operand. CLI11 fits the tool except where a comment says otherwise.
class CommandLine {
public:
    explicit CommandLine(CliOptions& options) : options_(options) {
        app_.set_help_flag();          // the tool's own --help text (Cli.cpp)
        app_.allow_extras();           // what is left over gets the tool's own message
        app_.fallthrough();            // the common options also behind the command's words
        app_.require_subcommand(0, 1); // one command a run; a second word is left over
        AddCommonOptions(app_, options_);
        for (const CommandRow& row : CommandTable()) {
            CLI::App* command = &app_;
            for (const std::string& word : Parts(std::string(row.Words), ' ')) {
                const auto existing = command->get_subcommands(
                    [&word](const CLI::App* child) { return child->get_name() == word; });
                command = existing.empty() ? command->add_subcommand(word) : existing.front();
            }
            if (row.AddOptions != nullptr) {
                row.AddOptions(*command, options_);
            }
            if (!row.Operand.empty()) {
                command->add_option("operand", options_.Operand)->required();
            }
        }
        Finish(app_, checked_);
        Collect(app_, "", nodes_);
    }

    std::vector<std::string> OptionNames() {
        std::vector<std::string> names;
        for (const Node& node : nodes_) {
            for (const CLI::Option* option : node.App->get_options()) {
                if (!option->get_positional()) {
                    names.push_back(option->get_name());
                }
            }
        }
        return names;
    }

    bool Parse(const std::vector<std::string>& args, std::string& error) {
        if (!RefuseEmptyValues(args, error) || !ParseWith(app_, args, error)) {
            return false;
        }
        if (options_.Help) {
            return true;
        }
        const std::vector<CLI::App*> path = ChosenPath();
        const std::string words = path.empty() ? "" : WordsOf(path.back());
        const std::vector<std::string> leftOver = app_.remaining(true);
        const CommandRow* row = FindCommand(words);
        if (row == nullptr) {
            error = words.empty() && leftOver.empty()
                        ? "Chybí příkaz (ostrevan-cli --help vypíše příkazy)."
                        : LeftOverMessage(leftOver.empty() ? "" : leftOver.front(), words);
            return false;
        }
        if (!RefuseOptionsOfOuterCommands(path, error) ||
            !ParseLeftOver(*row, *path.back(), leftOver, error)) {
            return false;
        }
        options_.Command = words;
        return true;
    }

private:
    // "--rate=" is a value left empty; CLI11 would take the next argument in its place.
    bool RefuseEmptyValues(const std::vector<std::string>& args, std::string& error) const {
        for (const std::string& arg : args) {
            if (arg == "--") {
                break;
            }
            if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.find('=') == arg.size() - 1) {
                const std::string name = OptionName(arg);
                const bool known =
                    app_.get_option_no_throw(name) != nullptr || !Owners(name).empty();
                error = known ? RefusedValueMessage(name, "") : "Neznámá volba " + name + ".";
                return false;
            }
        }
        return true;
    }

    // Parses args with app; false with the message for what CLI11 refused, chosen by the
    // kind of its exception.
    bool ParseWith(CLI::App& app, const std::vector<std::string>& args, std::string& error) {
        checked_ = {};
        try {
            app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
            return true;
        } catch (const CLI::ValidationError&) {
            error = RefusedValue();
        } catch (const CLI::ConversionError&) {
            error = RefusedValue();
        } catch (const CLI::ArgumentMismatch&) {
            // Given twice, or at the end without its value (the one way to run out of them).
            const std::string repeated = RepeatedOption(app);
            error = !repeated.empty() ? "Volba " + repeated + " je uvedena vícekrát."
                                      : "Volbě " + OptionName(args.back()) + " chybí hodnota.";
        } catch (const CLI::RequiredError&) {
            const std::string words = WordsOf(ChosenPath().back());
            error = "Příkazu " + words + " chybí " + std::string(FindCommand(words)->Operand) + ".";
        } catch (const CLI::ParseError&) {
            error = "Chybná příkazová řádka (ostrevan-cli --help vypíše volby a příkazy).";
        }
        return false;
    }

    std::string RefusedValue() const {
        return RefusedValueMessage(checked_.Option, checked_.Value);
    }

    static std::string RepeatedOption(CLI::App& app) {
        std::vector<Node> nodes;
        Collect(app, "", nodes);
        for (const Node& node : nodes) {
            for (const CLI::Option* option : node.App->get_options()) {
                if (option->count() > 1) {
                    return option->get_name();
                }
            }
        }
        return {};
    }

    // The subcommands given, from the top.
    std::vector<CLI::App*> ChosenPath() const {
        std::vector<CLI::App*> path;
        for (auto chosen = app_.get_subcommands(); !chosen.empty();
             chosen = chosen.front()->get_subcommands()) {
            path.push_back(chosen.front());
        }
        return path;
    }

    std::string WordsOf(const CLI::App* app) const {
        const auto node = std::find_if(nodes_.begin(), nodes_.end(),
                                       [app](const Node& n) { return n.App == app; });
        return node->Words;
    }

    // The commands whose own option this is ("scan nebo diagnose"); empty for an option every
    // command takes, or none takes.
    std::string Owners(const std::string& name) const {
        std::string owners;
        for (const Node& node : nodes_) {
            if (node.App != &app_ && node.App->get_option_no_throw(name) != nullptr) {
                owners += (owners.empty() ? "" : " nebo ") + node.Words;
            }
        }
        return owners;
    }

    bool IsCommandWord(const std::string& arg) const {
        return std::any_of(nodes_.begin() + 1, nodes_.end(),
                           [&arg](const Node& node) { return node.App->get_name() == arg; });
    }

    // Words that begin commands without being one ("config"): the commands they begin, for
    // the message; empty for any other words.
    static std::string CommandsBeginningWith(const std::string& words) {
        std::string commands;
        for (const CommandRow& row : CommandTable()) {
            if (row.Words.size() > words.size() && row.Words.substr(0, words.size()) == words &&
                row.Words[words.size()] == ' ') {
                commands += (commands.empty() ? "" : " nebo ") + std::string(row.Words);
            }
        }
        return commands;
    }

    // An unknown option or command, an option of another command, a second command or an
    // argument too many.
    std::string LeftOverMessage(const std::string& arg, const std::string& words) const {
        if (IsOption(arg)) {
            const std::string name = OptionName(arg);
            const std::string owners = Owners(name);
            return owners.empty() ? "Neznámá volba " + name + "."
                                  : "Volba " + name + " patří k příkazu " + owners + ".";
        }
        if (words.empty() || FindCommand(words) == nullptr) {
            const std::string commands = words.empty() ? "" : CommandsBeginningWith(words);
            if (arg.empty() && !commands.empty()) {
                return "Příkaz " + Quoted(words) + " potřebuje další slovo: " + commands + ".";
            }
            const std::string given = words + (words.empty() || arg.empty() ? "" : " ") + arg;
            return "Neznámý příkaz " + Quoted(given) + "." +
                   (commands.empty() ? "" : " Možné příkazy: " + commands + ".");
        }
        if (IsCommandWord(arg)) {
            return "Druhý příkaz " + Quoted(arg) +
                   ": ostrevan-cli provede v jednom běhu jen jeden příkaz.";
        }
        return "Nadbytečný argument " + Quoted(arg) + ".";
    }

    // "status clear --watch": CLI11 hands an option the subcommand does not know to its
    // parent, which may be a command of its own with that option.
    bool RefuseOptionsOfOuterCommands(const std::vector<CLI::App*>& path,
                                      std::string& error) const {
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            for (const CLI::Option* option : path[i]->get_options()) {
                if (option->count() > 0) {
                    error = "Volba " + option->get_name() + " patří k příkazu " + WordsOf(path[i]) +
                            ".";
                    return false;
                }
            }
        }
        return true;
    }

    // CLI11 takes a subcommand's options only behind its name, yet the tool's options may
    // stand before the command ("--steps 3 outputs running-one"): what CLI11 left over is
    // parsed again against the command's own options. Whatever remains then is no option of
    // this command, or a word too many.
    bool ParseLeftOver(const CommandRow& row, const CLI::App& command,
                       const std::vector<std::string>& leftOver, std::string& error) {
        if (leftOver.empty()) {
            return true;
        }
        CLI::App ahead("ostrevan-cli");
        ahead.set_help_flag();
        ahead.allow_extras();
        if (row.AddOptions != nullptr) {
            row.AddOptions(ahead, options_);
        }
        Finish(ahead, checked_);
        if (!ParseWith(ahead, leftOver, error)) {
            return false;
        }
        if (const auto rest = ahead.remaining(); !rest.empty()) {
            error = LeftOverMessage(rest.front(), std::string(row.Words));
            return false;
        }
        for (const CLI::Option* option : ahead.get_options()) {
            const CLI::Option* same = command.get_option_no_throw(option->get_name());
            if (option->count() > 0 && same != nullptr && same->count() > 0) {
                error = "Volba " + option->get_name() + " je uvedena vícekrát.";
                return false;
            }
        }
        return true;
    }

    CliOptions& options_;
    CLI::App app_{"ostrevan-cli"};
    Checked checked_;
    std::vector<Node> nodes_;
};

} // namespace

void AddSearchOptions(CLI::App& command, CliOptions& o) {
    const auto rates = [&o](const std::string& list) {
        o.Rates.clear();
        for (const std::string& rate : Parts(list, ',')) {
            o.Rates.push_back(static_cast<std::uint32_t>(std::stoul(rate)));
        }
    };
    const auto addresses = [&o](const std::string& range) {
        const std::vector<std::string> ends = Parts(range, '-');
        o.FirstAddress = std::stoi(ends[0]);
        o.LastAddress = std::stoi(ends[1]);
    };
    command.add_option_function<std::string>("--rates", rates)
        ->transform(CLI::Validator(RateList, "RATES"));
    command.add_option_function<std::string>("--addresses", addresses)
        ->transform(CLI::Validator(AddressRange, "ADDRESSES"));
    command
        .add_option_function<std::uint32_t>("--margin", [&o](std::uint32_t ms) { o.MarginMs = ms; })
        ->transform(kInteger)
        ->check(CLI::Range(0, 60000));
}

void AddStepsOption(CLI::App& command, CliOptions& o) {
    command.add_option_function<int>("--steps", [&o](int steps) { o.Steps = steps; })
        ->transform(kInteger)
        ->check(CLI::Range(1, 1000000));
}

void AddWatchOption(CLI::App& command, CliOptions& o) {
    command.add_flag("--watch", o.Watch);
}

void AddForceOption(CLI::App& command, CliOptions& o) {
    command.add_flag("--force", o.Force);
}

bool ParseOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
    CommandLine line(options);
    return line.Parse(args, error);
}

std::vector<std::string> OptionNames() {
    CliOptions options;
    CommandLine line(options);
    return line.OptionNames();
}

bool IsIpv4Address(const std::string& text) {
    std::string value = text;
    return kIpv4(value).empty();
}

bool ParseWord(const std::string& text, std::uint32_t& word) {
    if (text.empty()) {
        return false;
    }
    std::size_t digits = 0;
    int base = 10;
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        digits = 2;
        base = 16;
    } else if (text[0] == '$') {
        digits = 1;
        base = 16;
    }
    const std::string body = text.substr(digits);
    if (body.empty() || body.size() > (base == 16 ? 8U : 10U)) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : body) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0) {
            return false;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFULL) {
        return false;
    }
    word = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace ostrevan::cli
