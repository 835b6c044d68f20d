/*
 * Turns the argument list after the program name into an exit code. Options are parsed first, and
 * --help is answered even when the rest of the command line is faulty. A parse failure goes to
 * Fail with the bad-input code. Otherwise the command found in the command table runs with a
 * context that bundles the options and both streams. With --trace, an exchange tracer writing to
 * err lives for exactly as long as that command runs.
 */
#include "cli/Cli.h"

#include "cli/CommandTable.h"
#include "cli/Trace.h"

#include <algorithm>
#include <optional>

namespace ostrevan::cli {

// The help page is a fixed literal, so it is not built from the option or command tables: a new
// option, command or exit code must be added to this text by hand.
std::string HelpText() {
    // The text is Czech and is printed verbatim on out. Its exit-code list describes the kExit
    // values that the commands return.
    return R"(ostrevan-cli: modul QV-815A / QV-817A z příkazové řádky

Použití: ostrevan-cli [volby] PŘÍKAZ [ARGUMENT]

Příkazy:
  scan                    najde všechny moduly na rozhraní (všechny rychlosti, Torlink-2
                          i Modbus RTU s každou paritou, adresy 0-255)
  diagnose                proč spojení nefunguje: chybí zařízení či oprávnění, ticho na
                          lince, bajty bez platného rámce, výjimka Modbus, nebo modul
                          odpovídá; při tichu a neplatných rámcích hledá modul (zadaná
                          adresa při všech rychlostech, protokolech a paritách, pak celá
                          sběrnice při nastavené rychlosti, nebo při --rates) a vypíše,
                          čím se nalezené liší od nastavení
  ports                   sériová zařízení počítače a číslo COM každého z nich (odkud:
                          proměnná KXD_COMn, soubor KXDPORTS.INI, nebo výchozí)
  identify                typ a firmware modulu
  config read             konfigurace modulu jako profil (INI)
  config write SOUBOR     zapíše profil, každou položku s kontrolním čtením; odmítne
                          profil, který by u Modbus RTU nechal modul na adrese 0 nebo
                          248-255, kde neodpovídá (--force jej zapíše)
  restart                 restartuje modul
  outputs set SLOVO       nastaví všech 32 výstupů (např. 0x00000001 = DOUT0)
  outputs running-one     běžící jednička, jeden výstup za 500 ms
  status                  přečte status registr
  status clear            vynuluje status registr

Rozhraní (výchozí hodnoty ze souboru nastavení Ostrevan.ini, viz man ostrevan-cli):
  --settings SOUBOR       jiný soubor nastavení
  --interface JMÉNO       com, modbus-com, isa, pci, usb, lan, quad (nebo 0-6)
  --com N                 číslo COM portu (zvolí COM, není-li rozhraní uvedeno)
  --device CESTA          sériové zařízení COM portu pro tento běh (např. /dev/ttyUSB0);
                          přednost před KXDPORTS.INI, jako KXD_COMn
  --ip ADRESA --port N    LAN konvertor KX-330; --udp-timeout MS
  --base HEX              bázová adresa ISA karty (např. 300h)
  --euart N               řadič EUART 1-4 karty KX-340Q
  --address N             adresa modulu 0-255
  --rate BD               rychlost: 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200
  --parity P              sudá, lichá, žádná (Modbus RTU)
  --protocol P            torlink2 nebo modbus (na COM portu)

Volby příkazů:
  --rates BD,BD,...       scan, diagnose: jen tyto rychlosti (diagnose bez volby hledá
                          adresu při všech, celou sběrnici jen při nastavené rychlosti)
  --addresses A-B         scan, diagnose: jen tyto adresy
  --margin MS             scan, diagnose: rezerva k době rámců na lince na odezvu modulu
                          a počítače (výchozí 20 ms); pomalejší modul najde scan podle
                          opožděné odpovědi
  --steps N               outputs running-one: počet kroků (výchozí 32)
  --watch                 status: čte každých 500 ms do Ctrl-C, vypíše každou změnu
                          a každé čtení, které selhalo
  --force                 config write: zapíše i adresu, na které modul s Modbus RTU
                          neodpoví
  --json                  výstup pro skripty (JSON)
  --trace                 každou výměnu s modulem vypíše na standardní chybový výstup:
                          čas, bajty dotazu, stav, data odpovědi a milisekundy
  --help                  tento text

Každá volba smí být uvedena jen jednou. Čísla ve volbách jsou desítková, nebo
šestnáctková s předponou 0x, x nebo $ (např. --address 0x10). Profil má tvar,
jaký vypíše config read: klíče ve svých oddílech, čísla desítková (negace
a pocatecni_stav také 0x...), v UTF-8 nebo Windows-1250. Přesměrovaný výstup
(do souboru nebo roury) je v kódování UTF-8.

Návratové kódy:
  0    v pořádku
  2    chybný vstup (volby, profil, slovo); do modulu nic neodešlo
  3    chyba připojení (knihovna, inicializace, identifikace modulu, převodník
       odpojený za běhu příkazu; diagnose: zařízení chybí, je obsazené nebo bez
       oprávnění, či jiná chyba připojení)
  4    chyba modulu (požadavek na připojený modul selhal; diagnose: modul odpovídá
       výjimkou Modbus)
  5    kontrolní čtení se liší od zapsané hodnoty
  6    scan ani diagnose nenašel žádný modul
  7    diagnose: modul odpovídá, ale jen při jiném nastavení (vypíše rozdíl)
  130  přerušeno Ctrl-C nebo SIGTERM (vypíše, co bylo hotovo; status --watch
       končí takto, nebo kódem 4, selhalo-li některé čtení)

Soubory:
  Ostrevan.ini            nastavení rozhraní, vedle programu; kde do složky programu
                          zapisovat nelze (instalace pro všechny uživatele), vlastní
                          soubor uživatele v ~/.config/ostrevan/ (výchozí hodnoty mu
                          dá soubor vedle programu); jiný soubor: --settings
  KXDPORTS.INI            zařízení COM portů, řádky COMn=zařízení, např.
                          COM1=/dev/serial/by-id/usb-...-port0; platí řádek souboru
                          v ~/.config/ostrevan/ před řádkem souboru vedle programu

Prostředí:
  KXD_COMn                zařízení COM portu n (např. KXD_COM1=/dev/ttyUSB0), přednost
                          před KXDPORTS.INI
  KXD_TRACE               soubor, kam knihovny zapisují každou výměnu na lince
  XDG_CONFIG_HOME         složka nastavení uživatele místo ~/.config
  KXD_SIM_STATE_DIR       náhradní knihovny karet: složka s pamětí jejich modulů
  KXD_SIM_TYPE            náhradní knihovny karet: typ emulovaného modulu
  KXD_SIM_FIRMWARE        náhradní knihovny karet: firmware emulovaného modulu
  KXD_SIM_FAIL            náhradní knihovny karet: odmítnutí na přání (pravidla jako
                          u emulátoru)
  KXD_SIM_CORRUPT_ITEM    náhradní knihovny karet: položky, jejichž kontrolní čtení
                          se liší

Příklady:
  ostrevan-cli ports
  ostrevan-cli --com 1 --protocol modbus --parity sudá identify
  ostrevan-cli --com 1 --protocol modbus diagnose
  ostrevan-cli --interface lan --ip 127.0.0.1 --port 5000 scan --addresses 1-8
  ostrevan-cli --com 1 config read > zaloha.ini
  ostrevan-cli --com 1 config write zaloha.ini
  ostrevan-cli --com 1 status --watch
)";
}

// Parsing comes first, and no library is loaded and nothing is sent before the options have
// passed. So every refusal here ends with kExitBadInput without touching the module.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CliOptions options;
    std::string error;
    // A false result still leaves options holding whatever the callbacks set before the parser
    // stopped. That is why Help is looked at before the outcome.
    const bool parsed = ParseOptions(args, options, error);
    // When the parser reached --help before failing, Help is already set, and the help page wins
    // over the error.
    if (options.Help) {
        out << HelpText();
        return kExitOk;
    }
    // The check is by exact token, so it still works when parsing stopped before the flag's
    // callback ran. A token like "--json=1" does not match.
    const auto given = [&args](const char* arg) {
        return std::find(args.begin(), args.end(), arg) != args.end();
    };
    const CommandContext context{options, out, err};
    if (!parsed) {
        // A faulty command line still asks for help, or for JSON, with these.
        if (given("--help") || given("-h")) {
            out << HelpText();
            return kExitOk;
        }
        // JSON output is taken from the raw arguments because a failed parse may never have
        // reached the --json callback.
        options.Json = given("--json");
        return Fail(context, kExitBadInput, error);
    }
    // The tracer is optional and declared before the command runs, so its lifetime covers the
    // whole Run call and ends when RunCli returns.
    std::optional<ExchangeTracer> tracer;
    if (options.Trace) {
        tracer.emplace(err);
    }
    // ParseOptions only returns true without Help after it has found the command in the table. So
    // FindCommand does not come back null here.
    return FindCommand(options.Command)->Run(context);
}

} // namespace ostrevan::cli
