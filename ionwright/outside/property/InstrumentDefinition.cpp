/*
 * Reads an instrument description from sectioned key = value text, checks it, and converts gauge
 * pressures to raw readings and back. Loading reads the whole file and hands its text to the
 * parser, which fills a local definition and then has the validator check it as a whole, since
 * entries may name symbols defined further down. The caller's definition is replaced only when
 * both succeed; otherwise the result is false and `error` says why. The gauge conversions at the
 * end need no definition, and both directions share the same curve coefficients.
 */
#include <ionwright/outside/property/InstrumentDefinition.h>
#include <ionwright/platform/Paths.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace ionwright {

// These names appear in error messages and are also mixed into digest(), so changing one changes
// the digest of definitions that have a property of that kind.
const char* propertyKindName(PropertyKind kind) {
    switch (kind) {
    case PropertyKind::Setting:
        return "setting";
    case PropertyKind::Readback:
        return "readback";
    case PropertyKind::Status:
        return "status";
    case PropertyKind::Command:
        return "command";
    }
    return "?";
}

namespace {

// Shorter steps would keep step() busy for ever: a run of seconds takes seconds / tick steps.
constexpr double kMinTick = 0.001;
constexpr double kMaxTick = 10.0;
// Both ends are allowed, and a NaN fails because its comparisons are false. The validator repeats
// this check, so a definition filled in without the parser is held to it too.
bool tickInRange(double tick) {
    return tick >= kMinTick && tick <= kMaxTick;
}

struct GaugeCurve {
    const char* name;
    GaugeKind kind;
};
// Serves both the parser's `kind` key and gaugeKindName. A kind without a row here cannot be
// chosen in a file, and its name comes out as "?".
constexpr GaugeCurve kGaugeKinds[] = {
    {"penning", GaugeKind::Penning},
    {"pirani", GaugeKind::Pirani},
    {"pirani-m", GaugeKind::PiraniM},
    {"relay-pirani", GaugeKind::RelayPirani},
    {"ion", GaugeKind::Ion},
    {"pressure", GaugeKind::Pressure},
    {"relay-ion", GaugeKind::RelayIon},
    {"exp-chamber-pirani", GaugeKind::ExpChamberPirani},
    {"calder-pirani", GaugeKind::CalderPirani},
};

// Blanks include '\r', which matters because definition files are read in binary mode and may keep
// Windows line ends.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> splitList(const std::string& s, char sep = ',') {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep))
        out.push_back(trim(cur));
    // getline gives no last piece after a closing separator, so it is added here: "a,b," yields
    // "a", "b" and "". A list with a trailing comma therefore fails the later number check instead
    // of passing unnoticed. An empty string yields an empty list.
    if (!s.empty() && s.back() == sep)
        out.push_back("");
    return out;
}

// The whole string must be a number: "1.5x" leaves `end` on the 'x' and fails. "inf" and "nan" are
// parsed by strtod but refused by isfinite. `out` is written only on success.
bool toDouble(const std::string& s, double& out) {
    if (s.empty())
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (errno == ERANGE || *end != 0 || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool toInt(const std::string& s, int32_t& out) {
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the prefix into account: "0x10" is 16 and "010" is 8, so leading zeros change a
    // number. The comparison with the 32-bit range matters where long is 64 bits wide.
    long v = std::strtol(s.c_str(), &end, 0);
    if (errno == ERANGE || *end != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int32_t(v);
    return true;
}

// Matching is case-sensitive, so "Yes" is refused. The comma expressions store the result and then
// return true for a successful parse.
bool toBool(const std::string& s, bool& out) {
    if (s == "yes" || s == "true" || s == "1" || s == "on")
        return out = true, true;
    if (s == "no" || s == "false" || s == "0" || s == "off")
        return out = false, true;
    return false;
}

// Exactly two numbers are needed; "1,2,3" fails. `a` may already be overwritten when `b` turns out
// bad.
bool toPair(const std::string& s, double& a, double& b) {
    auto parts = splitList(s);
    return parts.size() == 2 && toDouble(parts[0], a) && toDouble(parts[1], b);
}

enum class Section { None, Instrument, Property, Gauge };

} // namespace

const char* gaugeKindName(GaugeKind kind) {
    for (const auto& g : kGaugeKinds)
        if (g.kind == kind)
            return g.name;
    return "?";
}

// The pointer leads into `properties` and is valid only until that vector is changed in a way that
// moves its elements.
const PropertyDefinition* InstrumentDefinition::find(const std::string& symbol) const {
    for (const auto& p : properties)
        if (p.symbol == symbol)
            return &p;
    return nullptr;
}

// Identifies the instrument's structure: its name, then the symbols, kinds and instance numbers of
// the properties and the symbols and numbers of the gauges, in order. Reordering properties
// changes the result; editing limits, values or display names does not.
uint64_t InstrumentDefinition::digest() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::string& s) {
        for (char c : s) {
            h ^= (unsigned char)c;
            h *= 1099511628211ull;
        }
        // Marks the end of each string, so that "ab" followed by "c" does not mix the same bytes
        // as "a" followed by "bc".
        h ^= 0xFF;
        h *= 1099511628211ull;
    };
    mix(name);
    for (const auto& p : properties) {
        mix(p.symbol);
        mix(propertyKindName(p.kind));
        mix(std::to_string(p.instanceId));
    }
    for (const auto& g : gauges) {
        mix(g.symbol);
        mix(std::to_string(g.instanceId));
    }
    return h;
}

// Works line by line with `section` as its state: a header chooses the section and each following
// entry goes to the object that header opened. It stops at the first bad line and leaves `out`
// untouched. A repeated [instrument] header is accepted and continues the same instrument.
bool parseInstrumentDefinition(const std::string& text, InstrumentDefinition& out,
                               std::string& error) {
    InstrumentDefinition def;
    Section section = Section::None;
    PropertyDefinition* prop = nullptr;
    GaugeDefinition* gauge = nullptr;
    // Properties and gauges share this set, so a gauge cannot have the symbol of a property.
    std::set<std::string> symbols;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Always returns false, so callers can set the message and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        // A comment runs from a '#' or ';' that starts the line or follows a blank.
        for (size_t i = 0; i < line.size(); ++i) {
            // "Pump #2" is cut to "Pump", while "Pump#2" is kept whole because no blank stands
            // before the mark.
            if ((line[i] == '#' || line[i] == ';') &&
                (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.resize(i);
                break;
            }
        }
        line = trim(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail("unterminated section header");
            std::string head = trim(line.substr(1, line.size() - 2));
            size_t sp = head.find_first_of(" \t");
            std::string kind = head.substr(0, sp);
            std::string symbol = sp == std::string::npos ? "" : trim(head.substr(sp));
            // Both pointers lead into vectors that grow only when a new header is read. Clearing
            // them here and setting one after emplace_back keeps them from pointing at elements
            // that have moved.
            prop = nullptr;
            gauge = nullptr;
            if (kind == "instrument") {
                if (!symbol.empty())
                    return fail("[instrument] takes no symbol");
                section = Section::Instrument;
                continue;
            }
            if (symbol.empty() || symbol.find_first_of(" \t") != std::string::npos)
                return fail("section needs one symbol: [" + kind + " SYMBOL]");
            if (!symbols.insert(symbol).second)
                return fail("symbol defined twice: " + symbol);
            if (kind == "gauge") {
                def.gauges.emplace_back();
                gauge = &def.gauges.back();
                gauge->symbol = symbol;
                gauge->displayName = symbol;
                section = Section::Gauge;
                continue;
            }
            PropertyKind pk;
            if (kind == "setting")
                pk = PropertyKind::Setting;
            else if (kind == "readback")
                pk = PropertyKind::Readback;
            else if (kind == "status")
                pk = PropertyKind::Status;
            else if (kind == "command")
                pk = PropertyKind::Command;
            else
                return fail("unknown section kind: " + kind);
            def.properties.emplace_back();
            prop = &def.properties.back();
            prop->symbol = symbol;
            prop->kind = pk;
            prop->displayName = symbol;
            section = Section::Property;
            continue;
        }
        // Splits at the first '=' only, so the value may hold more of them, as "sets = A=1, B=0"
        // does.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected key = value");
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        bool ok = true;
        if (section == Section::None) {
            return fail("entry before any section");
        } else if (section == Section::Instrument) {
            // For ion_mode and seed, `i` is stored even when the check failed; this has no effect,
            // as a bad value ends the parse and drops `def`. A negative seed wraps: -1 becomes
            // 4294967295.
            int32_t i = 0;
            if (key == "name")
                ok = !(def.name = value).empty();
            else if (key == "ion_mode")
                ok = toInt(value, i) && i >= 0 && i <= 16, def.ionMode = i;
            else if (key == "polarity") {
                if (value == "positive")
                    def.polarity = 1;
                else if (value == "negative")
                    def.polarity = 0;
                else
                    ok = false;
            } else if (key == "tick")
                ok = toDouble(value, def.tick) && tickInRange(def.tick);
            else if (key == "seed")
                ok = toInt(value, i), def.seed = uint32_t(i);
            else
                return fail("unknown key in [instrument]: " + key);
        } else if (section == Section::Property) {
            PropertyDefinition& p = *prop;
            if (key == "id")
                ok = toInt(value, p.instanceId);
            else if (key == "name")
                p.displayName = value;
            else if (key == "limits")
                ok = toPair(value, p.minimum, p.maximum) && p.minimum <= p.maximum;
            else if (key == "value")
                ok = toDouble(value, p.value);
            else if (key.rfind("message.", 0) == 0) {
                // The code is what follows the 8 characters of "message.", so "message.3" gives 3.
                // A code given twice keeps the later text, and on a property that is not a status
                // the entry is reported as a bad value.
                int32_t code = 0;
                ok = p.kind == PropertyKind::Status && toInt(key.substr(8), code);
                if (ok)
                    p.messages[code] = value;
            } else if (key == "follows" && p.kind == PropertyKind::Readback)
                p.follows = value;
            else if (key == "scale" && p.kind == PropertyKind::Readback)
                ok = toDouble(value, p.scale);
            else if (key == "offset" && p.kind == PropertyKind::Readback)
                ok = toDouble(value, p.offset);
            else if (key == "lag" && p.kind == PropertyKind::Readback)
                ok = toDouble(value, p.lag) && p.lag >= 0;
            else if (key == "noise" && p.kind == PropertyKind::Readback)
                ok = toDouble(value, p.noise) && p.noise >= 0;
            else if (key == "ion_mode_specific" && p.kind == PropertyKind::Readback)
                ok = toBool(value, p.ionModeSpecific);
            else if (key == "sequence" && p.kind == PropertyKind::Status) {
                // Values are appended, so a second `sequence` line extends the first. One bad item
                // fails the whole entry.
                for (const auto& v : splitList(value)) {
                    double d = 0;
                    if (!toDouble(v, d))
                        ok = false;
                    p.sequence.push_back(d);
                }
            } else if (key == "period" && p.kind == PropertyKind::Status)
                ok = toDouble(value, p.period) && p.period > 0;
            else if (key == "sets" && p.kind == PropertyKind::Command) {
                // "A=1, B=0" becomes the pairs (A, 1) and (B, 0). Whether the symbols exist is
                // left to the validator, because they may be defined later.
                for (const auto& item : splitList(value)) {
                    size_t e = item.find('=');
                    double d = 0;
                    if (e == std::string::npos || !toDouble(trim(item.substr(e + 1)), d))
                        ok = false;
                    else
                        p.sets.emplace_back(trim(item.substr(0, e)), d);
                }
            } else
                return fail("unknown key for a " + std::string(propertyKindName(p.kind)) + ": " +
                            key);
        } else {
            GaugeDefinition& g = *gauge;
            if (key == "id")
                ok = toInt(value, g.instanceId);
            else if (key == "name")
                g.displayName = value;
            else if (key == "kind") {
                // Starts as false and turns true only when the name is found in the table.
                ok = false;
                for (const auto& k : kGaugeKinds)
                    if (value == k.name)
                        g.kind = k.kind, ok = true;
            } else if (key == "readback")
                g.readback = value;
            else if (key == "status")
                g.status = value;
            else if (key == "limits")
                ok = toPair(value, g.minimum, g.maximum) && g.minimum <= g.maximum;
            else if (key == "log_scale")
                ok = toBool(value, g.logScale);
            else if (key == "trip_levels") {
                int32_t n = 0;
                ok = toInt(value, n) && n >= 0 && n <= 2;
                g.tripLevels = n;
            } else if (key == "gauge_trip")
                ok = toDouble(value, g.gaugeTrip);
            else if (key == "process_trip")
                ok = toDouble(value, g.processTrip);
            else if (key == "gauge_trip_setting")
                g.gaugeTripSetting = value;
            else if (key == "process_trip_setting")
                g.processTripSetting = value;
            else if (key == "pressure")
                ok = toDouble(value, g.pressure) && g.pressure > 0;
            else if (key == "target")
                ok = toDouble(value, g.target) && g.target > 0;
            else if (key == "time_constant")
                ok = toDouble(value, g.timeConstant) && g.timeConstant >= 0;
            else if (key == "noise")
                ok = toDouble(value, g.noise) && g.noise >= 0;
            else if (key == "ion_offset")
                ok = toDouble(value, g.ionOffset);
            else if (key == "enable")
                g.enableCommand = value;
            else if (key == "disable")
                g.disableCommand = value;
            else if (key == "strike_time")
                ok = toDouble(value, g.strikeTime) && g.strikeTime >= 0;
            else if (key == "interlock") {
                auto parts = splitList(value);
                // Needs a symbol and a range, such as "P1, 0.001, 10". The symbol is stored only
                // when all three parts are good.
                ok = parts.size() == 3 && !parts[0].empty() && toDouble(parts[1], g.interlockLow) &&
                     toDouble(parts[2], g.interlockHigh) && g.interlockLow <= g.interlockHigh;
                if (ok)
                    g.interlock = parts[0];
            } else if (key == "drift")
                ok = toPair(value, g.driftAmplitude, g.driftPeriod) && g.driftAmplitude >= 0 &&
                     g.driftAmplitude < 1 && g.driftPeriod > 0;
            else
                return fail("unknown key for a gauge: " + key);
        }
        if (!ok)
            return fail("bad value for " + key + ": " + value);
    }
    // Runs after the last line, so its messages name a symbol instead of a line number.
    if (!validateInstrumentDefinition(def, error))
        return false;
    out = std::move(def);
    return true;
}

// Checks what single lines cannot show: unique numbers and references between entries. It stops at
// the first problem and changes nothing but `error`.
bool validateInstrumentDefinition(const InstrumentDefinition& def, std::string& error) {
    if (!tickInRange(def.tick)) {
        error = "tick must be between 0.001 and 10 seconds";
        return false;
    }
    std::set<int32_t> ids;
    for (const auto& p : def.properties) {
        if (!ids.insert(p.instanceId).second) {
            error =
                p.symbol + ": instance number " + std::to_string(p.instanceId) + " is used twice";
            return false;
        }
        if (p.minimum > p.maximum) {
            error = p.symbol + ": minimum above maximum";
            return false;
        }
        if (!p.follows.empty()) {
            auto* s = def.find(p.follows);
            if (!s || s->kind != PropertyKind::Setting) {
                error = p.symbol + ": follows " + p.follows + ", which is not a setting";
                return false;
            }
        }
        if (!p.sequence.empty() && p.period <= 0) {
            error = p.symbol + ": a sequence needs a period";
            return false;
        }
        // A command may change settings and statuses; naming a readback or another command is an
        // error.
        for (const auto& [symbol, v] : p.sets) {
            auto* t = def.find(symbol);
            if (!t || (t->kind != PropertyKind::Setting && t->kind != PropertyKind::Status)) {
                error = p.symbol + ": sets " + symbol + ", which is not a setting or status";
                return false;
            }
        }
    }
    // Gauges have their own number range, so a gauge and a property may both be number 1.
    std::set<int32_t> gaugeIds;
    // Checks that a gauge's reference names a property of the right kind. An empty symbol passes
    // only where the reference is optional; a gauge G1 without a readback gives "G1: readback
    // (none) is not a readback".
    auto need = [&](const GaugeDefinition& g, const std::string& symbol, PropertyKind kind,
                    const char* what, bool optional) {
        if (symbol.empty() && optional)
            return true;
        auto* p = def.find(symbol);
        if (!p || p->kind != kind) {
            error = g.symbol + ": " + what + " " + (symbol.empty() ? "(none)" : symbol) +
                    " is not a " + propertyKindName(kind);
            return false;
        }
        return true;
    };
    for (const auto& g : def.gauges) {
        if (!gaugeIds.insert(g.instanceId).second) {
            error = g.symbol + ": gauge instance number " + std::to_string(g.instanceId) +
                    " is used twice";
            return false;
        }
        if (!need(g, g.readback, PropertyKind::Readback, "readback", false) ||
            !need(g, g.status, PropertyKind::Status, "status", false) ||
            !need(g, g.gaugeTripSetting, PropertyKind::Setting, "gauge_trip_setting", true) ||
            !need(g, g.processTripSetting, PropertyKind::Setting, "process_trip_setting", true) ||
            !need(g, g.enableCommand, PropertyKind::Command, "enable", true) ||
            !need(g, g.disableCommand, PropertyKind::Command, "disable", true) ||
            !need(g, g.interlock, PropertyKind::Readback, "interlock", true))
            return false;
        // A gauge's readback must not follow a setting as well, so that its value has one source.
        for (const auto& other : def.properties) {
            if (other.symbol == g.readback && !other.follows.empty()) {
                error = g.symbol + ": its readback " + g.readback + " also follows a setting";
                return false;
            }
        }
    }
    return true;
}

bool loadInstrumentDefinition(const std::string& path, InstrumentDefinition& out,
                              std::string& error) {
    const std::string mapped = mapPath(path);
    std::error_code ec;
    // Tested before opening, because on some platforms a folder opens as a stream and fails only
    // when read. With `ec` the call does not throw; a missing path simply goes on to the open
    // below.
    if (std::filesystem::is_directory(mapped, ec)) {
        error = path + " is a folder, not an instrument definition";
        return false;
    }
    std::ifstream f(mapped, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream ss;
    // An empty file sets the fail state of `ss`, not of `f`, and so reaches the parser as empty
    // text.
    ss << f.rdbuf();
    if (f.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (!parseInstrumentDefinition(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

namespace {

struct Coefficients {
    double a, b, c, d, e;
};
constexpr Coefficients kPenning{8.71509e-11, 6.08821, 1e-16, 1.5, 4.07e-09};
constexpr Coefficients kPirani{2.40773e-06, 6.55225, 1e-22, 1.75, -0.0002};
constexpr Coefficients kPiraniM{9.06884e-06, 6.28266, 2e-12, 1.5, -0.0005};

// At v = 0 both powers are 0 and the result is c + e: about 4.07e-09 for kPenning, but about
// -0.0002 for kPirani, so low voltages can give a negative pressure. A negative v gives NaN,
// because the exponents are not whole numbers.
double curve(const Coefficients& k, double v) {
    return k.a * std::pow(v, k.b) + k.c * std::exp(std::pow(v, k.d)) + k.e;
}

// The controller's output voltage for a pressure: the curve rises with the voltage, so the
// voltage is found by bisection over the controller's output range.
double invert(const Coefficients& k, double pressure) {
    double lo = 0.0, hi = 11.0;
    // Pressures off either end of the curve take the end voltage, so converting them back does not
    // return the same pressure. A kPenning pressure of 1e-09 lies below curve(0) and gives 0.
    if (pressure <= curve(k, lo))
        return lo;
    if (pressure >= curve(k, hi))
        return hi;
    // Each round halves the interval; 80 rounds shrink 11 to less than 1e-22, beyond what a double
    // can resolve for most voltages.
    for (int i = 0; i < 80; ++i) {
        double mid = 0.5 * (lo + hi);
        (curve(k, mid) < pressure ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

// Each case undoes the same case in gaugePressureFromRaw, so the two must be changed together. The
// kinds that use log10 need a pressure above 0, since log10(0) is minus infinity. `ionOffset`
// matters only to Ion and RelayIon.
double gaugeRawFromPressure(GaugeKind kind, double pressure, double ionOffset) {
    switch (kind) {
    case GaugeKind::Penning:
        return invert(kPenning, pressure);
    case GaugeKind::Pirani:
        return invert(kPirani, pressure);
    case GaugeKind::PiraniM:
        return invert(kPiraniM, pressure);
    case GaugeKind::RelayPirani:
        // A pressure of 1e-3 gives (1 + 3) / 0.02 = 200; the reading falls as the pressure rises.
        return (1.0 - std::log10(pressure)) / 0.02;
    case GaugeKind::Ion:
        // A pressure of 1e-6 with an offset of 10 gives (-6 + 10) / 0.02 = 200.
        return (std::log10(pressure) + ionOffset) / 0.02;
    case GaugeKind::Pressure:
        return pressure;
    case GaugeKind::RelayIon:
        return (std::log10(pressure) + ionOffset) / 0.024;
    case GaugeKind::ExpChamberPirani:
        return pressure / (0.0009765625 * 12.363);
    case GaugeKind::CalderPirani:
        // A pressure of 1e-3 gives 3, and anything below 1e-6 gives a negative reading.
        return std::log10(pressure) + 6.0;
    }
    return pressure;
}

// For the three curve kinds `raw` is a voltage and must not be negative. They undo
// gaugeRawFromPressure only for pressures the curve reaches between 0 and 11; outside that the
// voltage was clamped.
double gaugePressureFromRaw(GaugeKind kind, double raw, double ionOffset) {
    switch (kind) {
    case GaugeKind::Penning:
        return curve(kPenning, raw);
    case GaugeKind::Pirani:
        return curve(kPirani, raw);
    case GaugeKind::PiraniM:
        return curve(kPiraniM, raw);
    case GaugeKind::RelayPirani:
        return std::pow(10.0, 1.0 - 0.02 * raw);
    case GaugeKind::Ion:
        // The offset must be the one used for the forward conversion: 200 with 10 gives 10^(4 -
        // 10) = 1e-6, while with 9 it gives 1e-5.
        return std::pow(10.0, 0.02 * raw - ionOffset);
    case GaugeKind::Pressure:
        return raw;
    case GaugeKind::RelayIon:
        return std::pow(10.0, 0.024 * raw - ionOffset);
    case GaugeKind::ExpChamberPirani:
        return raw * 0.0009765625 * 12.363;
    case GaugeKind::CalderPirani:
        return std::pow(10.0, raw - 6.0);
    }
    return raw;
}

} // namespace ionwright
