#pragma once
// Font faces through fontconfig: the faces Windows programs name map to installed faces of the
// same metrics ("Courier New" to a monospaced face, "Arial" to a sans face, ...).
#include <ionwright/platform/gdi/GdiTypes.h>

#include <string>

namespace ionwright {

struct ResolvedFace {
    std::string family; // the family fontconfig chose
    std::string file;   // its font file
    int index = 0;      // face index in the file
    bool fixedPitch = false;
};

// The family asked of fontconfig for a LOGFONT face name and pitch and family byte.
std::string mappedFamily(const char* faceName, BYTE pitchAndFamily);
// The installed face used for a LOGFONT.
ResolvedFace resolveFace(const LOGFONT& lf);

} // namespace ionwright
