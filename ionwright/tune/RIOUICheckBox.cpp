/*
 * Binds a pair of commands to a check box in one of two ways. The line constructor has the layout
 * create the entry and attaches no record; the button constructor allocates a record, registers it
 * and attaches it to the existing window, where a click handler can look it up.
 */
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/windows/framework/Button.h>
#include <ionwright/tune/RIOUICheckBox.h>
#include <ionwright/tune/detail/BindingSupport.h>

using namespace ionwright;

IMPLEMENT_DYNAMIC(CRIOUICheckBox, CUpdate)

CRIOUICheckBox::CRIOUICheckBox(CInstCtlClient* client, CLine* line, RIOPropertyTag* checked,
                               RIOPropertyTag* unchecked, DWORD)
    : CUpdate(line && line->GetManager() ? line->GetManager()->GetWindow() : nullptr, nullptr,
              nullptr),
      m_pCtlClient(client), m_hChecked(checked), m_hUnchecked(unchecked) {
    // Without a line, or if no entry is made, the button stays null.
    if (line) {
        m_pEntry =
            line->AddCheckBox(RIOUI_CHECKBOX_ID_BASE + UINT(rioPropertyGetInstanceId(checked)),
                              rioPropertyGetInstanceName(checked));
        m_pButton = m_pEntry ? m_pEntry->GetButton() : nullptr;
    }
}

CRIOUICheckBox::CRIOUICheckBox(CButton* button, CWnd* parent, RIOPropertyTag* checked,
                               RIOPropertyTag* unchecked, DWORD)
    : CUpdate(parent, nullptr, nullptr), m_pButton(button), m_hChecked(checked),
      m_hUnchecked(unchecked) {
    m_pData = new RIOUICheckBoxData{};
    m_pData->m_hCheckedCommand = checked;
    m_pData->m_hUncheckedCommand = unchecked;
    detail::registerRecord(m_pData, true);
    attachUserData(m_pButton, m_pData);
}

CRIOUICheckBox::~CRIOUICheckBox() {
    // Only the button constructor sets the record. It is detached and released before deletion, so
    // no lookup can return freed memory. The button object must still exist here, though its
    // window may be gone.
    if (m_pData) {
        detachUserData(m_pButton, m_pData);
        detail::releaseRecord(m_pData);
        delete m_pData;
    }
}
