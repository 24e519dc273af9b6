#pragma once
// A check box that writes one command when it becomes checked and another when it becomes
// unchecked (the page's click handler does the writing).
#include <ionwright/outside/property/Update.h>
#include <ionwright/tune/RIOUIBinding.h>

class CButton;
class CButtonEntry;
class CInstCtlClient;
class CLine;

class CRIOUICheckBox : public CUpdate {
    DECLARE_DYNAMIC(CRIOUICheckBox)
public:
    // An automatic check-box entry in the line, titled with the checked command's name.
    CRIOUICheckBox(CInstCtlClient* client, CLine* line, RIOPropertyTag* checkedCommand,
                   RIOPropertyTag* uncheckedCommand, DWORD flags);
    // The two commands attached to an existing button as its user data.
    CRIOUICheckBox(CButton* button, CWnd* parent, RIOPropertyTag* checkedCommand,
                   RIOPropertyTag* uncheckedCommand, DWORD flags);
    ~CRIOUICheckBox() override;

    CButtonEntry* GetButtonEntry() const { return m_pEntry; }
    CButton* GetButton() const { return m_pButton; }
    RIOPropertyTag* GetCheckedCommand() const { return m_hChecked; }
    RIOPropertyTag* GetUncheckedCommand() const { return m_hUnchecked; }

protected:
    CInstCtlClient* m_pCtlClient = nullptr;
    CButtonEntry* m_pEntry = nullptr;
    CButton* m_pButton = nullptr;
    RIOPropertyTag* m_hChecked;
    RIOPropertyTag* m_hUnchecked;
    RIOUICheckBoxData* m_pData = nullptr;
};
