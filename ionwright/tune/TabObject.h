#pragma once
// One tab of a tabbed form view, and the array that owns them.
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/Object.h>

class CWnd;

class CTabObject : public CObject {
    DECLARE_DYNAMIC(CTabObject)
public:
    CTabObject(const CRuntimeClass* pRuntimeClass, UINT nTemplateId, const char* pTitle);
    ~CTabObject() override; // deletes the page

    CWnd* m_pPage = nullptr; // the created page (owned)
    int m_bShown = 1;        // cleared while the tab is out of the strip
    int m_bSecondFlag = 1;
    int m_nTabPosition = -1; // position in the strip; -1 until placed
    const CRuntimeClass* m_pRuntimeClass;
    UINT m_nTemplateId;   // the page's key
    const char* m_pTitle; // owned by the caller
};

class CTabObArray : public CObArray {
public:
    CTabObArray() = default;
    ~CTabObArray() override; // deletes every tab object it still holds
    CTabObArray(const CTabObArray&) = delete;
    CTabObArray& operator=(const CTabObArray&) = delete;
    CTabObject* GetTab(int index) const { return static_cast<CTabObject*>(GetAt(index)); }
};
