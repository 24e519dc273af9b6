/*
 * Frees a tab object's page when the tab goes, and the tabs an array still holds when the array
 * goes.
 */
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/tune/TabObject.h>

IMPLEMENT_DYNAMIC(CTabObject, CObject)

CTabObject::CTabObject(const CRuntimeClass* pRuntimeClass, UINT nTemplateId, const char* pTitle)
    : m_pRuntimeClass(pRuntimeClass), m_nTemplateId(nTemplateId), m_pTitle(pTitle) {}

CTabObject::~CTabObject() {
    if (m_pPage) {
        // The page may never have got a window; a live one is destroyed before its object.
        if (m_pPage->GetSafeHwnd())
            m_pPage->DestroyWindow();
        delete m_pPage;
    }
}

CTabObArray::~CTabObArray() {
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}
