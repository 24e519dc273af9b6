// Documents: the views that show them.
#include <ionwright/platform/windows/framework/FormView.h>

#include <algorithm>

// Keeps a list of views and the back pointer in each of them in step: AddView and RemoveView
// change both sides, then call OnChangedViewList. The document does not own its views. New and
// open reset the contents and the modified flag, while closing destroys the views' frames.
IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)

CDocument::CDocument() = default;
CDocument::~CDocument() {
    // Views can outlive the document and must not keep pointing to it.
    for (CView* v : views_)
        v->m_pDocument = nullptr;
}

void CDocument::SetTitle(LPCSTR title) {
    m_strTitle = title ? title : "";
}
void CDocument::SetPathName(LPCSTR path, BOOL) {
    m_strPathName = path ? path : "";
}

void CDocument::AddView(CView* view) {
    // Null and already listed views are ignored, without a notification.
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    views_.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

// Positions are 1-based indexes into the view list.
POSITION CDocument::GetFirstViewPosition() const {
    return views_.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& pos) const {
    // With two views, position 1 returns views_[0] and moves to 2; position 2 returns views_[1]
    // and becomes null, which ends the walk.
    size_t i = reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > views_.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* v = views_[i - 1];
    pos = i < views_.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 1)) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    // Iterates over a copy, so an OnUpdate that adds or removes views does not break the loop.
    for (CView* v : std::vector<CView*>(views_))
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_bModified = FALSE;
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR path) {
    DeleteContents();
    SetPathName(path);
    m_bModified = FALSE;
    return TRUE;
}

void CDocument::OnCloseDocument() {
    for (CView* v : std::vector<CView*>(views_)) {
        CFrameWnd* frame = v->GetParentFrame();
        if (frame)
            frame->DestroyWindow();
    }
    DeleteContents();
}

void CDocument::OnChangedViewList() {}
