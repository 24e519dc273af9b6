#pragma once
// What the binding classes share inside the library.
#include <ionwright/tune/RIOUIBinding.h>

#include <string>

class CUpdate;

namespace ionwright::detail {
// The records a binding attaches are known by address, see settingDataOf.
void registerRecord(const void* record, bool checkBox);
void releaseRecord(const void* record);
// A new zero-filled record, known as a setting or check-box record.
RIOUISettingData* newSettingData(PolarityRelation polarity, RIOPropertyTag* setting);
void deleteSettingData(CWnd* control, RIOUISettingData*& data);
// The setting check of the slider and edit bindings: false (message box, binding withdrawn
// from its monitor client) when the property is not a setting.
bool checkSetting(CUpdate* binding, RIOPropertyTag* setting);
} // namespace ionwright::detail
