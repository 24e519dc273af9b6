#pragma once
// A numeric edit box bound to a setting, showing its readback.
#include <ionwright/outside/property/Update.h>
#include <ionwright/tune/RIOUIBinding.h>

class CEditCtl;
class CLine;

class CRIOUIEditCtl : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUIEditCtl)
public:
    CRIOUIEditCtl(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                  RIOPropertyTag* setting);
    ~CRIOUIEditCtl() override;

    int Create(RIOPropertyTag* setting, CEditCtl* edit, PolarityRelation polarity, DWORD flags);
    // Makes the label (flag 1) and an edit entry (id 43000 + instance) in the line, and binds
    // the entry's edit box.
    int Create(CLine* line, RIOPropertyTag* setting, PolarityRelation polarity, DWORD flags);

    void DoUpdate() override;
    int UpdateSettingValue() override;

    CEditCtl* GetEdit() const { return m_pEdit; }
    const RIOUISettingData* GetUserData() const { return m_pData; }

private:
    int InitialiseEditCtl(RIOPropertyTag* setting, PolarityRelation polarity, DWORD flags);
    CEditCtl* m_pEdit = nullptr;
    RIOUISettingData* m_pData = nullptr;
};
