/*
 * Climbs the parent chain to the nearest CFrameWnd, starting above the window itself; null when
 * there is none.
 */
#include <ionwright/platform/windows/Window.h>

CFrameWnd* CWnd::GetParentFrame() const {
    const CRuntimeClass* frame = CRuntimeClass::FromName("CFrameWnd");
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (frame && p->IsKindOf(frame))
            return reinterpret_cast<CFrameWnd*>(p);
    return nullptr;
}
CFrameWnd* CWnd::GetTopLevelFrame() const {
    return GetParentFrame();
}
