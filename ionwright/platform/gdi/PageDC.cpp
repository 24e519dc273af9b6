/*
 * Prints pages to PDF, PostScript or numbered PNG files through the device context interface.
 * StartDoc opens a job, StartPage points the drawing state at a page, EndPage points it back at a
 * one-pixel scratch surface, and EndDoc renames the finished temporaries to their final names. The
 * Job object exists from a successful StartDoc until EndDoc or AbortDoc, and its presence is how
 * the methods check the order of calls. Failures leave a message in error_ and return SP_ERROR.
 */
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/gdi/PageDC.h>
#include <ionwright/platform/gdi/detail/DcState.h>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ionwright {

// The state of one document. PDF and PostScript use temp, file and doc for the whole job; PNG uses
// page and pngs and leaves those three empty.
struct PageDC::Job {
    std::string target;
    std::string temp; // PDF and PostScript
    FILE* file = nullptr;
    // Stays set after the first failed write, and makes writeJob refuse further data.
    bool writeFailed = false;
    int writeErrno = 0;
    cairo_surface_t* doc = nullptr;
    cairo_surface_t* page = nullptr; // the open PNG page
    bool pageOpen = false;
    // Finished pages wait here under temporary names until EndDoc.
    std::vector<std::pair<std::string, std::string>> pngs; // temporary, final
};

namespace {

int pixels(double points, int dpi) {
    // Rounds down, with a small allowance for products that land just under a whole number. 612
    // points at 600 dpi are 5100 pixels; 595.28 points give 4960.67 and so 4960.
    return int(std::floor(points * dpi / 72.0 + 1e-6));
}

cairo_status_t writeJob(void* closure, const unsigned char* data, unsigned int length) {
    auto* job = static_cast<PageDC::Job*>(closure);
    if (job->writeFailed)
        return CAIRO_STATUS_WRITE_ERROR;
    if (std::fwrite(data, 1, length, job->file) != length) {
        job->writeFailed = true;
        // Saved at once, because later calls may change errno before EndPage or EndDoc builds the
        // message.
        job->writeErrno = errno;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The file of one PNG page: "%d" style conversions take the page number, otherwise "-N" goes
// before the extension.
std::string pagePath(const std::string& pattern, int page) {
    // With page 7, "p%03d.png" becomes "p007.png". A percent sign not followed by digits and a d
    // falls through to the "-N" form.
    const size_t pct = pattern.find('%');
    if (pct != std::string::npos) {
        size_t end = pct + 1;
        while (end < pattern.size() && (std::isdigit(static_cast<unsigned char>(pattern[end]))))
            ++end;
        if (end < pattern.size() && pattern[end] == 'd') {
            // Holds just the percent sign, the digits and the d, so snprintf sees one conversion
            // that matches its one int argument.
            const std::string conversion = pattern.substr(pct, end - pct + 1);
            char buf[32];
            std::snprintf(buf, sizeof buf, conversion.c_str(), page);
            return pattern.substr(0, pct) + buf + pattern.substr(end + 1);
        }
    }
    const size_t slash = pattern.rfind('/');
    const size_t dot = pattern.rfind('.');
    const std::string n = "-" + std::to_string(page);
    // A dot before the last slash belongs to a directory: "out.d/page" becomes "out.d/page-2",
    // while "out.png" becomes "out-2.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return pattern + n;
    return pattern.substr(0, dot) + n + pattern.substr(dot);
}

// A title goes into a one-line PostScript comment, where a line break would end the comment and
// turn the rest into program text.
std::string oneLine(const std::string& s) {
    std::string out;
    for (char c : s)
        out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

void publicMode(const std::string& path) {
    // umask can be read only by setting it, so the old value is put back at once. With a mask of
    // 022 the file gets mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path.c_str(), 0666 & ~mask);
}

// Shared by all contexts in the process. StartDoc returns the incremented value, so job numbers
// start at 1.
std::atomic<int> g_jobs{0};

} // namespace

PageDC::PageDC(PageSetup setup) : setup_(std::move(setup)) {
    DcState& s = state();
    s.caps.technology = DT_RASPRINTER;
    s.caps.dpiX = setup_.dpiX > 0 ? setup_.dpiX : 600;
    s.caps.dpiY = setup_.dpiY > 0 ? setup_.dpiY : 600;
    // The physical size is the whole sheet, and width and height further down are what the margins
    // leave. A 612-point sheet at 600 dpi with 18-point side margins has 5100 physical pixels, an
    // offset of 150 and a width of 4800.
    s.caps.physicalWidth = std::max(1, pixels(setup_.widthPoints, s.caps.dpiX));
    s.caps.physicalHeight = std::max(1, pixels(setup_.heightPoints, s.caps.dpiY));
    s.caps.offsetX = int(std::lround(setup_.marginLeft * s.caps.dpiX / 72.0));
    s.caps.offsetY = int(std::lround(setup_.marginTop * s.caps.dpiY / 72.0));
    s.caps.width = std::max(
        1, pixels(setup_.widthPoints - setup_.marginLeft - setup_.marginRight, s.caps.dpiX));
    s.caps.height = std::max(
        1, pixels(setup_.heightPoints - setup_.marginTop - setup_.marginBottom, s.caps.dpiY));
    s.caps.bitsPixel = 24;
    m_bPrinting = TRUE;
    // Between pages drawing lands on a pixel of the context's own.
    s.scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(s.scratch);
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    s.setTarget(cr, &id);
    cairo_destroy(cr);
    registerDcHandle(this);
}

PageDC::~PageDC() {
    // A context destroyed in the middle of a document drops the job, so no temporary file stays
    // behind.
    if (job_)
        AbortDoc();
}

// Returns false so that a caller can record the message and clear its ok flag in one statement.
bool PageDC::fail(const std::string& why) {
    error_ = why;
    return false;
}

int PageDC::StartDoc(LPDOCINFO docInfo) {
    if (job_) {
        fail("a document is already started");
        return SP_ERROR;
    }
    auto job = std::make_unique<Job>();
    // An output name in docInfo wins over the path of the setup.
    job->target = docInfo && docInfo->lpszOutput && *docInfo->lpszOutput
                      ? std::string(docInfo->lpszOutput)
                      : setup_.path;
    if (job->target.empty()) {
        fail("no output file");
        return SP_ERROR;
    }
    documentName_ = docInfo && docInfo->lpszDocName ? docInfo->lpszDocName : "";
    pages_ = 0;
    files_.clear();
    error_.clear();
    if (setup_.kind != PageKind::Png) {
        job->temp = job->target + ".XXXXXX";
        // Creating the file now reports an unwritable directory before any page is drawn.
        const int fd = mkstemp(job->temp.data());
        if (fd < 0) {
            fail(job->target + ": " + std::strerror(errno));
            return SP_ERROR;
        }
        job->file = fdopen(fd, "wb");
        if (!job->file) {
            close(fd);
            unlink(job->temp.c_str());
            fail(job->target + ": " + std::strerror(errno));
            return SP_ERROR;
        }
        if (setup_.kind == PageKind::Pdf) {
            // The stream keeps the raw Job pointer. Moving the unique_ptr into job_ later does not
            // move the Job, so the pointer stays valid.
            job->doc = cairo_pdf_surface_create_for_stream(writeJob, job.get(), setup_.widthPoints,
                                                           setup_.heightPoints);
            if (!documentName_.empty())
                cairo_pdf_surface_set_metadata(job->doc, CAIRO_PDF_METADATA_TITLE,
                                               oneLine(documentName_).c_str());
            cairo_pdf_surface_set_metadata(job->doc, CAIRO_PDF_METADATA_CREATOR, "Ionwright");
        } else {
            job->doc = cairo_ps_surface_create_for_stream(writeJob, job.get(), setup_.widthPoints,
                                                          setup_.heightPoints);
            if (!documentName_.empty())
                cairo_ps_surface_dsc_comment(job->doc,
                                             ("%%Title: " + oneLine(documentName_)).c_str());
        }
        if (cairo_surface_status(job->doc) != CAIRO_STATUS_SUCCESS) {
            fail(job->target + ": " + cairo_status_to_string(cairo_surface_status(job->doc)));
            // The surface goes first, since destroying it may still write through writeJob to the
            // open file.
            cairo_surface_destroy(job->doc);
            std::fclose(job->file);
            unlink(job->temp.c_str());
            return SP_ERROR;
        }
    }
    // Set only when everything above has succeeded, so a failed StartDoc leaves no job and can be
    // tried again.
    job_ = std::move(job);
    return ++g_jobs;
}

int PageDC::StartPage() {
    if (!job_ || job_->pageOpen) {
        fail(job_ ? "a page is already started" : "no document is started");
        return SP_ERROR;
    }
    DcState& s = state();
    cairo_matrix_t device;
    cairo_t* cr = nullptr;
    if (setup_.kind == PageKind::Png) {
        job_->page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.caps.physicalWidth,
                                                s.caps.physicalHeight);
        if (cairo_surface_status(job_->page) != CAIRO_STATUS_SUCCESS) {
            fail(std::string("page image: ") +
                 cairo_status_to_string(cairo_surface_status(job_->page)));
            cairo_surface_destroy(job_->page);
            job_->page = nullptr;
            return SP_ERROR;
        }
        cr = cairo_create(job_->page);
        // A new RGB24 image is black, so the paper is painted white first.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // A PNG page covers the whole sheet in device pixels, so the origin just moves to the
        // printable corner.
        cairo_matrix_init_translate(&device, s.caps.offsetX, s.caps.offsetY);
    } else {
        cr = cairo_create(job_->doc);
        cairo_matrix_init_translate(&device, setup_.marginLeft, setup_.marginTop);
        // These surfaces measure in points. The scale applies to a coordinate before the
        // translation: at 600 dpi with an 18-point margin, x = 600 lands at 72 + 18 = 90 points.
        cairo_matrix_scale(&device, 72.0 / s.caps.dpiX, 72.0 / s.caps.dpiY);
    }
    s.setTarget(cr, &device);
    cairo_destroy(cr);
    job_->pageOpen = true;
    return 1;
}

int PageDC::EndPage() {
    if (!job_ || !job_->pageOpen) {
        fail("no page is started");
        return SP_ERROR;
    }
    DcState& s = state();
    bool ok = true;
    if (setup_.kind == PageKind::Png) {
        // The extra reference keeps the page's context alive while the state switches to the
        // scratch surface. It is dropped before the page image is written.
        cairo_t* keep = cairo_reference(s.cr);
        cairo_t* cr = cairo_create(s.scratch);
        cairo_matrix_t id;
        cairo_matrix_init_identity(&id);
        s.setTarget(cr, &id);
        cairo_destroy(cr);
        cairo_destroy(keep);
        const std::string final = pagePath(job_->target, pages_ + 1);
        std::string temp = final + ".XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) {
            ok = fail(final + ": " + std::strerror(errno));
        } else {
            // Only the unique name is needed: writeSurfacePng writes a temporary of its own and
            // renames it over this file.
            close(fd);
            if (writeSurfacePng(job_->page, temp)) {
                publicMode(temp);
                job_->pngs.emplace_back(temp, final);
            } else {
                unlink(temp.c_str());
                ok = fail(final + ": the page could not be written");
            }
        }
        cairo_surface_destroy(job_->page);
        job_->page = nullptr;
    } else {
        // Must come before the switch to the scratch surface, because s.cr is still the context of
        // the page here.
        cairo_show_page(s.cr);
        cairo_t* cr = cairo_create(s.scratch);
        cairo_matrix_t id;
        cairo_matrix_init_identity(&id);
        s.setTarget(cr, &id);
        cairo_destroy(cr);
        if (job_->writeFailed || cairo_surface_status(job_->doc) != CAIRO_STATUS_SUCCESS)
            ok = fail(job_->target + ": " +
                      (job_->writeErrno ? std::strerror(job_->writeErrno) : "write failed"));
    }
    // The page is closed and counted even when it failed, so the next StartPage is accepted and
    // the numbering moves on.
    job_->pageOpen = false;
    ++pages_;
    return ok ? 1 : SP_ERROR;
}

int PageDC::EndDoc() {
    if (!job_) {
        fail("no document is started");
        return SP_ERROR;
    }
    bool ok = true;
    // A page left open is finished here as if EndPage had been called.
    if (job_->pageOpen && EndPage() < 0)
        ok = false;
    std::vector<std::string> written;
    if (setup_.kind == PageKind::Png) {
        for (auto& [temp, final] : job_->pngs) {
            // After the first failure ok is false, so the temporaries still in the list are
            // deleted instead of renamed.
            if (ok && std::rename(temp.c_str(), final.c_str()) == 0) {
                written.push_back(final);
            } else {
                if (ok)
                    fail(final + ": " + std::strerror(errno));
                ok = false;
                unlink(temp.c_str());
            }
        }
    } else {
        // Finishing sends the rest of the document through writeJob, so it has to come before the
        // error check and before the file is closed.
        cairo_surface_finish(job_->doc);
        if (job_->writeFailed || cairo_surface_status(job_->doc) != CAIRO_STATUS_SUCCESS) {
            if (ok)
                fail(job_->target + ": " +
                     (job_->writeErrno ? std::strerror(job_->writeErrno) : "write failed"));
            ok = false;
        }
        cairo_surface_destroy(job_->doc);
        job_->doc = nullptr;
        // The data reaches the disk before the rename below, so the target name does not come to
        // stand for an incomplete document.
        if (std::fflush(job_->file) != 0 || fsync(fileno(job_->file)) != 0) {
            if (ok)
                fail(job_->target + ": " + std::strerror(errno));
            ok = false;
        }
        if (std::fclose(job_->file) != 0) {
            if (ok)
                fail(job_->target + ": " + std::strerror(errno));
            ok = false;
        }
        job_->file = nullptr;
        publicMode(job_->temp);
        if (ok && std::rename(job_->temp.c_str(), job_->target.c_str()) != 0) {
            fail(job_->target + ": " + std::strerror(errno));
            ok = false;
        }
        if (ok)
            written.push_back(job_->target);
        else
            unlink(job_->temp.c_str());
    }
    // The job ends before the callback runs, so a failed delivery does not leave the document
    // open.
    job_.reset();
    if (!ok)
        return SP_ERROR;
    files_ = written;
    // When the callback returns false the result is SP_ERROR, but the files are already in place
    // and listed in files_.
    if (setup_.onDocumentDone && !setup_.onDocumentDone(files_, documentName_)) {
        if (error_.empty())
            fail("the document could not be delivered");
        return SP_ERROR;
    }
    return 1;
}

int PageDC::AbortDoc() {
    if (!job_) {
        fail("no document is started");
        return SP_ERROR;
    }
    DcState& s = state();
    // The drawing state moves to the scratch surface before the page and document surfaces are
    // released.
    cairo_t* cr = cairo_create(s.scratch);
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    s.setTarget(cr, &id);
    cairo_destroy(cr);
    // Non-null only while a PNG page is open, since EndPage clears it.
    if (job_->page)
        cairo_surface_destroy(job_->page);
    for (auto& png : job_->pngs)
        unlink(png.first.c_str());
    if (job_->doc) {
        // Nothing of the document is kept: the stream goes nowhere from here on.
        job_->writeFailed = true;
        cairo_surface_finish(job_->doc);
        cairo_surface_destroy(job_->doc);
    }
    if (job_->file)
        std::fclose(job_->file);
    if (!job_->temp.empty())
        unlink(job_->temp.c_str());
    job_.reset();
    return 1;
}

std::unique_ptr<PageDC> createPageDC(PageKind kind, const std::string& path, double widthPoints,
                                     double heightPoints, int dpi) {
    PageSetup setup;
    setup.kind = kind;
    setup.path = path;
    setup.widthPoints = widthPoints;
    setup.heightPoints = heightPoints;
    // A dpi of zero or less becomes 600 in the constructor. The margins keep the defaults of
    // PageSetup.
    setup.dpiX = setup.dpiY = dpi;
    return std::make_unique<PageDC>(std::move(setup));
}

} // namespace ionwright
