/*
 * Makes and frees the setting records that bindings attach to controls, and turns away a binding
 * whose property is not a setting. A record is registered by its address, which ties its lifetime
 * to both the control and the registry.
 */
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/tune/detail/BindingSupport.h>

namespace ionwright::detail {

RIOUISettingData* newSettingData(PolarityRelation polarity, RIOPropertyTag* setting) {
    auto* data = new RIOUISettingData{};
    data->m_Polarity = polarity;
    data->m_hSetting = setting;
    registerRecord(data, false);
    return data;
}

void deleteSettingData(CWnd* control, RIOUISettingData*& data) {
    if (!data)
        return;
    // Both the control and the registry let go of the address before the memory behind it is
    // freed.
    detachUserData(control, data);
    releaseRecord(data);
    delete data;
    data = nullptr;
}

bool checkSetting(CUpdate* binding, RIOPropertyTag* setting) {
    if (rioPropertyIsSetting(setting))
        return true;
    std::string text =
        std::string("Not a setting property: ") + rioPropertyGetInstanceName(setting);
    CWnd* parent = binding->GetParent();
    CWinApp* app = AfxGetApp();
    ::MessageBox(parent ? parent->GetSafeHwnd() : nullptr, text.c_str(),
                 app && app->m_pszAppName ? app->m_pszAppName : "Tune", MB_OK | MB_ICONEXCLAMATION);
    // A binding without a monitor client has no update table to leave, but is still refused.
    if (CInstMonClient* client = binding->GetMonitorClient())
        client->GetUpdateTable().RemoveEntry(binding);
    return false;
}

} // namespace ionwright::detail
