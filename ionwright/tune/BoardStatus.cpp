/*
 * Turns a board-status document into calls on the caller's two callbacks. Both entry points build
 * a Reader for one load, whose element handlers run while the XML is being read. The status symbol
 * of a BitRegister is looked up as a control id and held, and the BitLamp elements after it are
 * applied to that id. The order of elements therefore matters: a lamp met while the id is 0 is not
 * applied, only traced at level 2 or above.
 */
#include <ionwright/extensions/CommaString.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/tune/BoardStatus.h>
#include <ionwright/tune/XMLNodeReader.h>

#include <cstring>
#include <stdexcept>

namespace ionwright {

namespace {

struct NamedColour {
    const char* name;
    COLORREF colour;
};

constexpr NamedColour kColours[] = {
    {"black", RGB(0, 0, 0)},         {"blue", RGB(167, 189, 233)},
    {"green", RGB(100, 240, 180)},   {"red", RGB(225, 87, 133)},
    {"yellow", RGB(255, 193, 82)},   {"white", RGB(255, 255, 255)},
    {"xpgrey", RGB(236, 233, 216)},  {"grey", RGB(180, 180, 180)},
    {"bright_red", RGB(255, 0, 0)},  {"bright_green", RGB(0, 255, 0)},
    {"bright_blue", RGB(0, 0, 255)}, {"light_blue", RGB(138, 185, 255)},
    {"dark_blue", RGB(1, 8, 220)},
};

const CString* attribute(const XML::AttributeMap& attributes, const char* name) {
    auto it = attributes.find(CString(name));
    return it == attributes.end() ? nullptr : &it->second;
}

// The handlers capture this and the targets are held by reference, so a Reader must stay where it
// was built and must not outlive the targets.
class Reader {
public:
    explicit Reader(const BoardStatusTargets& targets) : targets_(targets) {
        reader_.AddStartElementHandler("BitRegister",
                                       [this](const CString&, const CString&,
                                              const XML::AttributeMap& a) { onBitRegister(a); });
        reader_.AddStartElementHandler(
            "BitLamp",
            [this](const CString&, const CString&, const XML::AttributeMap& a) { onBitLamp(a); });
    }
    XML::NodeReader& reader() { return reader_; }

private:
    void onBitRegister(const XML::AttributeMap& attributes) {
        const CString* status = attribute(attributes, "status");
        if (!status)
            return;
        current_ = targets_.registerFor ? targets_.registerFor(*status) : 0;
    }

    void onBitLamp(const XML::AttributeMap& attributes) {
        // An absent attribute leaves the default in place, so a lamp without bit or state reaches
        // apply with -1 there.
        BitLampSetting lamp;
        if (const CString* v = attribute(attributes, "bit"))
            lamp.bit = fieldToInt(v->str());
        if (const CString* v = attribute(attributes, "state"))
            lamp.state = fieldToInt(v->str());
        if (const CString* v = attribute(attributes, "colour"))
            lamp.colour = boardStateColour(*v);
        if (const CString* v = attribute(attributes, "tooltip"))
            lamp.tooltip = *v;
        if (current_ == 0) {
            if (GetGlobalTraceLogLevel() >= 2)
                TraceLine("No resource id for bit with tooltip %s", lamp.tooltip.GetString());
            return;
        }
        if (targets_.apply)
            targets_.apply(current_, lamp);
    }

    const BoardStatusTargets& targets_;
    XML::NodeReader reader_;
    UINT current_ = 0;
};

} // namespace

// Names are tried first, then three comma-separated numbers: "255,193,82" gives the same colour as
// "yellow". Only the low 8 bits of a number are kept, so 256 becomes 0.
COLORREF boardStateColour(const CString& text) {
    for (const NamedColour& c : kColours)
        if (std::strcmp(text, c.name) == 0)
            return c.colour;
    try {
        CCommaString fields(text.str());
        // Separate statements fix the order in which the fields are taken; inside one RGB
        // expression they could be evaluated in another order.
        const int red = fieldToInt(fields.Extract());
        const int green = fieldToInt(fields.Extract());
        const int blue = fieldToInt(fields.Extract());
        return RGB(BYTE(red), BYTE(green), BYTE(blue));
    } catch (const std::exception&) {
        return RGB(0, 0, 0);
    }
}

bool readBoardStatuses(const CString& fileName, const BoardStatusTargets& targets) {
    Reader reader(targets);
    return reader.reader().Load(fileName);
}

bool readBoardStatusText(const std::string& text, const CString& sourceName,
                         const BoardStatusTargets& targets) {
    Reader reader(targets);
    return reader.reader().LoadText(text, sourceName);
}

} // namespace ionwright
