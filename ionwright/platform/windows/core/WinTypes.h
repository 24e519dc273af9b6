/*
 * Declares the handles, callback types and structures that window code passes around, laid out
 * with the Win32 member names so that code written for that API compiles. Most structures travel
 * by pointer, often inside a message's LPARAM, and several carry a mask or flags telling which
 * members count. The end of the file holds values that are numbers dressed as pointers, which may
 * be compared but not dereferenced.
 */
#pragma once
// Window system handles, procedure types and structures with their Win32 members.
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/Win32Types.h>

#include <cstddef>

// Integers wide enough for a pointer, so a handle or an address survives a cast through them on
// 64-bit builds.
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef unsigned short USHORT;
typedef short SHORT;
typedef WORD ATOM;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef int* LPINT;

// Opaque handles; each kind is its own type so overloads stay apart.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
// The same type as HINSTANCE, so the two convert freely but cannot be told apart by overloads;
// HCURSOR and HICON are paired likewise.
typedef HINSTANCE HMODULE;
struct HMENU__;
typedef HMENU__* HMENU;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HACCEL__;
typedef HACCEL__* HACCEL;
struct HDC__;
typedef HDC__* HDC;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HFONT__;
typedef HFONT__* HFONT;
struct HRGN__;
typedef HRGN__* HRGN;

#define CALLBACK
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// Common head of notification structures. It comes first in NMTCKEYDOWN, so a receiver can read
// code through an NMHDR pointer and then cast to the full type.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// Height precedes width and y precedes x, which matters when the structure is filled by position.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;
typedef CREATESTRUCT CREATESTRUCTA;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;
typedef WNDCLASS WNDCLASSA;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Filled by BeginPaint and handed back unchanged to EndPaint.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// fMask says which members a call reads or writes. nMax is inclusive, so 0 to 99 is 100 positions.
// nPage is unsigned and needs a cast before subtracting. ScrollApi.cpp fills this by position, so
// the member order must stay.
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;

struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef TCITEM* LPTCITEM;
typedef TCITEM TC_ITEM;
typedef TCITEM TCITEMA;

struct TCHITTESTINFO {
    POINT pt;
    UINT flags;
};
typedef TCHITTESTINFO* LPTCHITTESTINFO;

struct NMTCKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
typedef TOOLINFO* LPTOOLINFO;
typedef TOOLINFO TOOLINFOA;
// A marker in place of a text pointer, meaning that the owner is asked for the text when it is
// needed. Compare against it before reading the string.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(intptr_t(-1)))

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// lpstrFile and lpstrFileTitle are the caller's buffers, with their capacities in nMaxFile and
// nMaxFileTitle. lpstrFilter holds pairs of strings, each ended by a null, with one more null
// after the last.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;
typedef OPENFILENAME OPENFILENAMEA;

// A resource named by number, as MAKEINTRESOURCE gives it.
inline LPCSTR MAKEINTRESOURCE(UINT id) {
    // Only the low 16 bits are kept, so 70000 would become 4464.
    return reinterpret_cast<LPCSTR>(uintptr_t(WORD(id)));
}
// True when nothing is set above the low 16 bits. A null pointer passes too, so callers that treat
// null differently must test for it first.
inline bool IS_INTRESOURCE(LPCSTR p) {
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

constexpr HWND HWND_DESKTOP = nullptr;
namespace ionwright {
// A function, as a cast from integer to pointer is not allowed in a constant expression; the names
// below are macros calling it.
inline HWND specialHwnd(intptr_t v) {
    return reinterpret_cast<HWND>(v);
}
} // namespace ionwright
// Equal to a null handle, so as an insert-after value null means the top.
#define HWND_TOP (::ionwright::specialHwnd(0))
#define HWND_BOTTOM (::ionwright::specialHwnd(1))
#define HWND_TOPMOST (::ionwright::specialHwnd(-1))
#define HWND_NOTOPMOST (::ionwright::specialHwnd(-2))
#define HWND_MESSAGE (::ionwright::specialHwnd(-3))
