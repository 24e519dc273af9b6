/*
 * Draws into a cairo image held in memory and moves such images to and from PNG files. The
 * constructor creates the surface, makes it the target of the device context state and fills in
 * the capabilities. FromPng builds a context of the file's size and copies the pixels in, while
 * WritePng hands the surface to writeSurfacePng, which PageDC uses as well. That function writes a
 * temporary file and renames it at the end, so readers of the path never meet a half-written
 * picture.
 */
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/gdi/detail/DcState.h>

#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace ionwright {

ImageDC::ImageDC(int width, int height, int dpi, COLORREF background)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairo_t* cr = cairo_create(surface_);
    // A new ARGB32 surface is all zero, which is fully transparent, so skipping the fill is
    // enough.
    if (background != CLR_INVALID) {
        cairo_set_source_rgb(cr, GetRValue(background) / 255.0, GetGValue(background) / 255.0,
                             GetBValue(background) / 255.0);
        cairo_paint(cr);
    }
    DcState& s = state();
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    s.setTarget(cr, &id);
    cairo_destroy(cr);
    s.caps.technology = DT_RASDISPLAY;
    s.caps.dpiX = s.caps.dpiY = dpi > 0 ? dpi : 96;
    s.caps.width = width_;
    s.caps.height = height_;
    s.caps.bitsPixel = 32;
    registerDcHandle(this);
}

ImageDC::~ImageDC() {
    DeleteDC();
    cairo_surface_destroy(surface_);
}

bool ImageDC::WritePng(const char* path) const {
    if (!path || !*path)
        return false;
    return writeSurfacePng(surface_, path);
}

namespace {
cairo_status_t readFromFile(void* closure, unsigned char* data, unsigned int length) {
    FILE* f = static_cast<FILE*>(closure);
    // A short read counts as an error, so a truncated file fails.
    return std::fread(data, 1, length, f) == length ? CAIRO_STATUS_SUCCESS
                                                    : CAIRO_STATUS_READ_ERROR;
}
} // namespace

std::unique_ptr<ImageDC> ImageDC::FromPng(const std::string& path, int dpi) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readFromFile, f);
    std::fclose(f);
    // Cairo reports failure through the status of a non-null surface, which still has to be
    // destroyed.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    auto dc = std::make_unique<ImageDC>(cairo_image_surface_get_width(png),
                                        cairo_image_surface_get_height(png), dpi, CLR_INVALID);
    cairo_t* cr = cairo_create(dc->surface_);
    // SOURCE copies the alpha values as they are instead of blending.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    return dc;
}

namespace {
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    FILE* f = static_cast<FILE*>(closure);
    return std::fwrite(data, 1, length, f) == length ? CAIRO_STATUS_SUCCESS
                                                     : CAIRO_STATUS_WRITE_ERROR;
}
} // namespace

bool writeSurfacePng(cairo_surface_t* surface, const std::string& path) {
    if (!surface || path.empty())
        return false;
    cairo_surface_flush(surface);
    // The temporary shares the directory of the target, because rename cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = cairo_surface_write_to_png_stream(surface, writeToFile, f) == CAIRO_STATUS_SUCCESS;
    // The call stands before && ok so that it runs even after an earlier failure; otherwise the
    // file might stay open.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // mkstemp makes the file private; a picture is as readable as any file the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask);
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

} // namespace ionwright
