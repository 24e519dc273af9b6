#pragma once
// Shared by the window tests: a parent window that records the commands and notifications its
// controls send; resource scripts go into the test's scratch folder.
#include "common/Scratch.h"

#include <ionwright/platform/windows/framework/Window.h>

#include <vector>

namespace iwtest {

struct Note {
    UINT message; // WM_COMMAND, WM_NOTIFY, WM_HSCROLL or WM_VSCROLL
    int id;
    UINT code;
    bool operator==(const Note& o) const {
        return message == o.message && id == o.id && code == o.code;
    }
};

class Recorder : public CWnd {
public:
    std::vector<Note> notes;
    LRESULT answerSelChanging = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_COMMAND) {
            notes.push_back({m, LOWORD(w), HIWORD(w)});
        } else if (m == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMHDR*>(l);
            notes.push_back({m, int(nm->idFrom), nm->code});
            if (nm->code == UINT(-552))
                return answerSelChanging; // TCN_SELCHANGING
        } else if (m == WM_HSCROLL || m == WM_VSCROLL) {
            notes.push_back({m, ::GetDlgCtrlID(reinterpret_cast<HWND>(l)), LOWORD(w)});
        }
        return CWnd::WindowProc(m, w, l);
    }
    std::vector<Note> take() {
        auto n = notes;
        notes.clear();
        return n;
    }
};

} // namespace iwtest
