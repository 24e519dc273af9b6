// A window of 100 controls bound to the simulated instrument: a full render against cairo
// drawing the same rectangles, lines and texts directly, and one changed readback from the
// property service's update to its repainted pixels.
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/GasFlow.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/tune/RIOUIEditCtl.h>
#include <ionwright/tune/RIOUIGasFlow.h>
#include <ionwright/tune/RIOUILampReadback.h>
#include <ionwright/tune/RIOUIReadback.h>
#include <ionwright/tune/RIOUISlider.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ionwright;

namespace {

// Ten rows of the ten columns below make the 100 controls. The last cell ends at x = 1374 and y =
// 533, inside the window size that follows.
constexpr int kRows = 10;
constexpr int kWidth = 1400, kHeight = 570;

// Ten rows of: three sliders, three edit boxes, two readback boxes, a lamp and a gas flow.
enum Kind { Slider, Edit, Readback, Lamp, Flow };
// Indexed by column (index % 10) together with kWidths, so both arrays must keep ten entries in
// the same order. The page and the cairo drawing both switch on it.
constexpr Kind kRow[] = {Slider, Slider, Slider, Edit, Edit, Edit, Readback, Readback, Lamp, Flow};
constexpr int kWidths[] = {200, 200, 200, 130, 130, 130, 80, 80, 24, 120};

// Gives every index a setting and a readback, though the readback, lamp and flow cells bind only
// the readback. Ids run from 1000 to 1099 and from 2000 to 2099, so the two ranges don't meet. The
// process id in the name tells apart runs at the same time.
std::string definition() {
    std::string d = "[instrument]\nname = TuneBench" + std::to_string(getpid()) + "\n";
    for (int i = 0; i < kRows * 10; ++i) {
        std::string n = std::to_string(i);
        // Index 37 gives S37 with id 1037 and value 37, and R37 with id 2037 and value 259 % 100 =
        // 59.
        d += "[setting S" + n + "]\nid = " + std::to_string(1000 + i) + "\nlimits = 0, 100\n" +
             "value = " + std::to_string(i % 100) + "\n";
        d += "[readback R" + n + "]\nid = " + std::to_string(2000 + i) +
             "\nlimits = 0, 100\nvalue = " + std::to_string((i * 7) % 100) + "\n";
    }
    return d;
}

// Cells have gaps of 8 and rows are 55 apart. Index 13 is row 1, column 3: x = 8 + 3 * 208 = 632,
// giving (632, 63, 762, 93). Both render benchmarks take their positions from here, which keeps
// the two layouts alike.
CRect cell(int index) {
    int row = index / 10, column = index % 10, x = 8;
    for (int c = 0; c < column; ++c)
        x += kWidths[c] + 8;
    return CRect(x, 8 + row * 55, x + kWidths[column],
                 8 + row * 55 + (kRow[column] == Lamp ? 24 : 30));
}

struct Page {
    SimulatedInstrument sim;
    CInstMonClient mon;
    CWnd window;
    std::vector<std::unique_ptr<CWnd>> controls;
    std::vector<std::unique_ptr<CUpdate>> bindings;

    Page() {
        setenv("IONWRIGHT_WINDOWS", "headless", 1);
        setenv("IONWRIGHT_SHM_PREFIX", ("iwbench_tune_" + std::to_string(getpid())).c_str(), 1);
        InstrumentDefinition def;
        std::string error;
        // The simulator starts only if the definition parsed. Without it there is nothing to bind
        // or measure, so either failure ends the process.
        if (!parseInstrumentDefinition(definition(), def, error) || !sim.start(def, error))
            std::abort();
        window.CreateEx(0, nullptr, "Tune", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                        nullptr);
        window.ShowWindow(SW_SHOW);
        for (int i = 0; i < kRows * 10; ++i) {
            std::string n = std::to_string(i);
            RIOPropertyTag* setting = getPropertyHandleFromSymbol(("S" + n).c_str());
            RIOPropertyTag* readback = getPropertyHandleFromSymbol(("R" + n).c_str());
            CRect r = cell(i);
            UINT id = 41500 + UINT(i);
            switch (kRow[i % 10]) {
            case Slider: {
                // In every case the control's window is created before the binding attaches to it.
                // The vectors then own both objects, with a control and its binding at the same
                // position.
                auto* s = new CSliderCtl;
                s->Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, &window, id);
                auto* b = new CRIOUISlider(&mon, &window, readback, setting);
                b->Create(setting, s, POLARITY_RELATION_0, 0);
                controls.emplace_back(s);
                bindings.emplace_back(b);
                break;
            }
            case Edit: {
                auto* e = new CEditCtl;
                e->Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, &window, id);
                auto* b = new CRIOUIEditCtl(&mon, &window, readback, setting);
                b->Create(setting, e, POLARITY_RELATION_0, 0);
                controls.emplace_back(e);
                bindings.emplace_back(b);
                break;
            }
            case Readback: {
                auto* e = new CEditCtl;
                e->Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, &window, id);
                auto* b = new CRIOUIReadback(&mon, &window, readback);
                b->Create(e, POLARITY_RELATION_0, 0);
                controls.emplace_back(e);
                bindings.emplace_back(b);
                break;
            }
            case Lamp: {
                auto* l = new CLampCtl;
                l->Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, &window, id);
                CLampStateControl bands;
                // The bands meet at 50 and cover the limits 0 to 100. R8 starts at 56, in the
                // second band, and R18 at 26, in the first.
                bands.m_States.Add({0, 50, RGB(40, 200, 80)});
                bands.m_States.Add({50, 100, RGB(255, 176, 32)});
                auto* b = new CRIOUILampReadback(&mon, &window, readback);
                b->Create(l, bands);
                controls.emplace_back(l);
                bindings.emplace_back(b);
                break;
            }
            case Flow: {
                auto* g = new CGasFlow;
                g->Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, &window, id);
                auto* b = new CRIOUIGasFlow(&mon, &window, readback, 1);
                b->Create(g);
                controls.emplace_back(g);
                bindings.emplace_back(b);
                break;
            }
            }
        }
        paintAll();
    }
    ~Page() {
        bindings.clear();
        controls.clear();
        window.DestroyWindow();
        PropertyDirectory::instance().removeShared();
    }
    void paintAll() {
        // RDW_UPDATENOW paints before the call returns, so a timed loop holds the painting itself
        // and not just a request for it. RDW_ALLCHILDREN takes in the controls, which are child
        // windows.
        window.RedrawWindow(nullptr, nullptr,
                            RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
};

// Built on the first call and then shared, so a value changed by one benchmark is still there in
// the next. Callers fetch it ahead of their loop to keep the building out of the timing.
Page& page() {
    static Page* p = new Page;
    return *p;
}

void BM_RenderOurs(benchmark::State& state) {
    Page& p = page();
    for (auto _ : state)
        p.paintAll();
}

// The same primitives as the controls draw, straight on a cairo image surface.
void BM_RenderCairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    // Builds a path and leaves filling or stroking to the caller. Four quarter arcs run clockwise
    // from the top right corner and cairo joins them with straight edges. The new sub-path
    // prevents a line from an earlier point to the first arc.
    auto rounded = [&](double x, double y, double w, double h, double r) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI_2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI_2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI_2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI_2);
        cairo_close_path(cr);
    };
    // Half a pixel of inset puts the one-pixel outline on whole pixels: x = 8 and w = 200 give a
    // path from 8.5 to 207.5, whose stroke covers 8 to 208. The fill preserves the path because
    // the stroke needs it again.
    auto box = [&](double x, double y, double w, double h) {
        rounded(x + 0.5, y + 0.5, w - 1, h - 1, 2);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    // Texts right-aligned in their boxes, as the controls place them.
    auto text = [&](double right, double y, const char* s) {
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_font_size(cr, 12);
        cairo_text_extents_t e;
        cairo_text_extents(cr, s, &e);
        cairo_move_to(cr, right - e.x_advance, y);
        cairo_show_text(cr, s);
    };
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        cairo_paint(cr);
        for (int i = 0; i < kRows * 10; ++i) {
            CRect r = cell(i);
            cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
            cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
            cairo_fill(cr);
            switch (kRow[i % 10]) {
            case Slider: {
                // The 76 leaves room for the value boxes: in a cell 200 wide, w is 124, the track
                // runs from 6 to 130 and the boxes start at 134.
                double w = r.Width() - 76.0, cy = r.top + 15;
                cairo_set_source_rgb(cr, 0.77, 0.77, 0.77);
                rounded(r.left + 6, cy - 2, w, 4, 2);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0.2, 0.47, 0.86);
                rounded(r.left + 6, cy - 2, w / 2, 4, 2);
                cairo_fill(cr);
                cairo_move_to(cr, r.left + w / 3, cy + 5);
                cairo_line_to(cr, r.left + w / 3 - 5, cy + 12);
                cairo_line_to(cr, r.left + w / 3 + 5, cy + 12);
                cairo_close_path(cr);
                cairo_fill(cr);
                rounded(r.left + w / 2, cy - 11, 11, 22, 3);
                // The gradient's coordinates are the surface's, not the shape's, so it is made
                // anew for each slider and spans the thumb's 22 pixels of height.
                cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - 11, 0, cy + 11);
                cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
                cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.86, 0.88);
                cairo_set_source(cr, g);
                cairo_fill_preserve(cr);
                cairo_pattern_destroy(g);
                cairo_set_source_rgb(cr, 0.47, 0.47, 0.47);
                cairo_stroke(cr);
                // The value and the readback, one above the other.
                box(r.right - 66, r.top + 1, 66, 13);
                text(r.right - 4, r.top + 12, "50");
                box(r.right - 66, r.top + 16, 66, 13);
                text(r.right - 4, r.top + 27, "48");
                break;
            }
            case Edit:
                // With a width of 130 the first box spans 0 to 63 and the second 66 to 130. Both
                // texts end 4 pixels inside their box.
                box(r.left, r.top, r.Width() / 2 - 2, r.Height());
                text(r.left + r.Width() / 2 - 6, r.top + 19, "25");
                box(r.left + r.Width() / 2 + 1, r.top, r.Width() / 2 - 1, r.Height());
                text(r.right - 4, r.top + 19, "24");
                break;
            case Readback:
                box(r.left, r.top, r.Width(), r.Height());
                text(r.right - 4, r.top + 19, "61");
                break;
            case Lamp: {
                double cx = r.left + 12, cy = r.top + 12;
                cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
                cairo_set_source_rgb(cr, 0.1, 0.4, 0.15);
                cairo_fill(cr);
                cairo_pattern_t* g = cairo_pattern_create_radial(cx - 3, cy - 3, 0.5, cx, cy, 9.7);
                cairo_pattern_add_color_stop_rgb(g, 0, 0.6, 0.9, 0.7);
                cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.6, 0.25);
                cairo_arc(cr, cx, cy, 9.7, 0, 2 * M_PI);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
                cairo_arc(cr, cx - 3, cy - 3.7, 2.7, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
                cairo_fill(cr);
                break;
            }
            case Flow:
                box(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2);
                cairo_set_source_rgb(cr, 0.1, 0.58, 0.66);
                // With a width of 120 the bar ends at 63 and the text at 72, so the text is drawn
                // afterwards to lie on top where they overlap.
                rounded(r.left + 3, r.top + 3, r.Width() / 2, r.Height() - 6, 2);
                cairo_fill(cr);
                text(r.left + r.Width() / 2 + 12, r.top + 20, "61.0");
                break;
            }
        }
        // Flushing finishes drawing that cairo may still hold back, so its cost counts in the
        // pass. The clobber makes the compiler treat the written pixels as used.
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// One readback changes: the service's update reaches its binding, the control is invalidated
// and only it is painted again.
void BM_ReadbackRepaint(benchmark::State& state) {
    Page& p = page();
    // R0 belongs to cell 0, a slider, so the time is that of a slider's repaint and not an average
    // over the kinds.
    RIOPropertyTag* readback = getPropertyHandleFromSymbol("R0");
    double v = 10.0;
    for (auto _ : state) {
        // Publishes 90, 10, 90 and so on, so no pass repeats the value before it. The exact
        // comparison works because v takes only these two literals.
        v = v == 10.0 ? 90.0 : 10.0;
        PropertyDirectory::instance().publish(readback, v);
        // Has to come between publishing and pumping: the update invalidates the control, and the
        // pump then delivers the paint within the same timed pass.
        p.mon.ProcessUpdates();
        pumpMessages();
    }
}

} // namespace

// A filter of "Render/" picks the two runs that are to be compared and leaves out the repaint.
BENCHMARK(BM_RenderOurs)->Name("Render/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderCairo)->Name("Render/cairo")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadbackRepaint)->Name("ReadbackRepaint/ours")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
