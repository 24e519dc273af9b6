#pragma once
// A device context on an image in memory (32-bit ARGB), for renders that end as PNG files.
#include <ionwright/platform/gdi/DC.h>

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace ionwright {

class ImageDC : public CDC {
public:
    // The image starts filled with background; CLR_INVALID leaves it transparent.
    ImageDC(int width, int height, int dpi = 96, COLORREF background = RGB(255, 255, 255));
    ~ImageDC() override;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_; }
    // Writes the image as PNG beside path and renames it over path; false (and the old file
    // untouched) on failure.
    bool WritePng(const char* path) const;
    bool WritePng(const std::string& path) const { return WritePng(path.c_str()); }
    // A context on the pixels of a PNG file, or null when the file is not a readable PNG.
    static std::unique_ptr<ImageDC> FromPng(const std::string& path, int dpi = 96);

private:
    int width_, height_;
    cairo_surface_t* surface_ = nullptr;
};

// Writes a cairo image surface as PNG through a temporary beside path; false on failure.
bool writeSurfacePng(cairo_surface_t* surface, const std::string& path);

} // namespace ionwright
