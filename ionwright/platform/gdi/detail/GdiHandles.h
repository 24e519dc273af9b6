#pragma once
// The table behind GDI handles: a handle names shared object data, so a context that has an
// object selected keeps its data alive even when the handle is deleted meanwhile.
#include <ionwright/platform/gdi/GdiObjects.h>

#include <memory>
#include <mutex>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace ionwright::gdi {

struct ObjectData {
    DWORD type = 0;
    bool stock = false;
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONT font{};
    // Bitmaps: an RGB24 image surface (owned), the bits per pixel asked for and the dimension.
    cairo_surface_t* surface = nullptr;
    int bitsPixel = 32;
    SIZE dimension{0, 0};
    // Regions: a union of rectangles; guarded by regionLock().
    std::vector<RECT> rects;
    ObjectData() = default;
    ObjectData(const ObjectData&) = delete;
    ObjectData& operator=(const ObjectData&) = delete;
    ~ObjectData();
};
using ObjectPtr = std::shared_ptr<ObjectData>;

HGDIOBJ registerObject(ObjectPtr data);
ObjectPtr lookup(HGDIOBJ handle);
ObjectPtr lookup(HGDIOBJ handle, DWORD type);
// False for an unknown handle; stock handles stay.
bool deleteHandle(HGDIOBJ handle);
// The C++ object of a handle: the one attached, or one the table keeps for the handle.
CGdiObject* wrapperFor(HGDIOBJ handle);
void attachWrapper(HGDIOBJ handle, CGdiObject* object);
void detachWrapper(HGDIOBJ handle, CGdiObject* object);
// The 1 x 1 bitmap a memory context holds until one is selected.
HGDIOBJ defaultBitmap();
std::mutex& regionLock();

ObjectPtr makePen(const LOGPEN& pen);
ObjectPtr makeBrush(const LOGBRUSH& brush);
ObjectPtr makeFont(const LOGFONT& font);
// A bitmap whose surface is a new RGB24 image (black), or null when it cannot be made.
ObjectPtr makeBitmap(int width, int height, int bitsPixel);
ObjectPtr makeRegion(std::vector<RECT> rects);

// Normalised rectangles without empty ones.
std::vector<RECT> normaliseRects(const std::vector<RECT>& rects);
int regionKind(const std::vector<RECT>& rects);

} // namespace ionwright::gdi
