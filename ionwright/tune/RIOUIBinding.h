#pragma once
// What the property-bound controls share: creation flags, the ids of controls they make in
// layout lines, and the records they attach to control windows as user data (GWLP_USERDATA),
// which the pages' change handlers read.
#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/platform/Win32Types.h>

struct RIOPropertyTag;
class CWnd;

// Creation flags of Create and InitialiseSlider.
constexpr DWORD RIOUI_CREATE_LABEL = 1;      // a label with the property's name before it
constexpr DWORD RIOUI_USE_MAGNITUDES = 2;    // the range from the limits' magnitudes
constexpr DWORD RIOUI_KEEP_SLIDER_VALUE = 4; // slider: not moved to the last value
constexpr DWORD RIOUI_SLIDER_OPTIONAL = 8;   // slider: its optional presentation

// Ids of controls made in a line: base + the property's instance number.
constexpr UINT RIOUI_CHECKBOX_ID_BASE = 41000;
constexpr UINT RIOUI_SLIDER_ID_BASE = 41500;
constexpr UINT RIOUI_EDIT_ID_BASE = 43000;

// The user data of a slider, ion-mode slider or edit box: how and where its value is written.
struct RIOUISettingData {
    PolarityRelation m_Polarity;
    RIOPropertyTag* m_hSetting;
};

// The user data of a check box on a CButton: the commands for checked and unchecked.
struct RIOUICheckBoxData {
    RIOPropertyTag* m_hCheckedCommand;
    RIOPropertyTag* m_hUncheckedCommand;
};

namespace ionwright {
// The record a control window carries, or null (no window, or no such record).
RIOUISettingData* settingDataOf(CWnd* control);
RIOUICheckBoxData* checkBoxDataOf(CWnd* control);
// Attaches a record to a window (replacing its user data); the caller keeps it.
void attachUserData(CWnd* control, void* record);
// Clears the window's user data if it is still `record`.
void detachUserData(CWnd* control, const void* record);
// The range a setting's limits give under the magnitude rule: equal magnitudes give
// 0..magnitude; otherwise the smaller magnitude is the minimum and the larger the maximum.
void magnitudeRange(double& minimum, double& maximum);
} // namespace ionwright
