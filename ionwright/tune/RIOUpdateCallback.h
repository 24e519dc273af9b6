#pragma once
// Bindings that call a no-argument function object when their readback or status changes.
#include <ionwright/outside/property/Update.h>

#include <boost/function.hpp>

namespace RIOUpdateCallback {

typedef boost::function<void()> Callback;

class CRIOReadbackCallback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOReadbackCallback)
public:
    CRIOReadbackCallback(const Callback& callback, CInstMonClient* client, CWnd* parent,
                         RIOPropertyTag* readback, RIOPropertyTag* setting);
    void DoUpdate() override;

protected:
    Callback m_Callback;
};

class CRIOStatusCallback : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CRIOStatusCallback)
public:
    CRIOStatusCallback(const Callback& callback, CInstMonClient* client, CWnd* parent,
                       RIOPropertyTag* status);
    void DoUpdate() override;

protected:
    Callback m_Callback;
};

// The binding for a symbol: a readback callback for a readback, a status callback for a
// status, none (null) for any other kind or an unknown symbol.
CUpdate* CreateCallback(const char* symbol, const Callback& callback, CInstMonClient* client,
                        CWnd* parent);

} // namespace RIOUpdateCallback
