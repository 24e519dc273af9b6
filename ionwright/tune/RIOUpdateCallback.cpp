/*
 * Runs a caller's function object each time a watched readback or status gets a DoUpdate call.
 * CreateCallback looks the symbol up and picks the binding class by the kind of property.
 */
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/tune/RIOUpdateCallback.h>

namespace RIOUpdateCallback {

IMPLEMENT_DYNAMIC(CRIOReadbackCallback, CInstMonReadbackUpdate)
IMPLEMENT_DYNAMIC(CRIOStatusCallback, CInstMonStatusUpdate)

CRIOReadbackCallback::CRIOReadbackCallback(const Callback& callback, CInstMonClient* client,
                                           CWnd* parent, RIOPropertyTag* readback,
                                           RIOPropertyTag* setting)
    : CInstMonReadbackUpdate(client, parent, readback, setting), m_Callback(callback) {}

void CRIOReadbackCallback::DoUpdate() {
    // Calling an empty boost::function throws, so an unset callback is skipped.
    if (m_Callback)
        m_Callback();
}

CRIOStatusCallback::CRIOStatusCallback(const Callback& callback, CInstMonClient* client,
                                       CWnd* parent, RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status), m_Callback(callback) {}

void CRIOStatusCallback::DoUpdate() {
    if (m_Callback)
        m_Callback();
}

CUpdate* CreateCallback(const char* symbol, const Callback& callback, CInstMonClient* client,
                        CWnd* parent) {
    // A null symbol skips the lookup and ends like an unknown one, with a null result.
    RIOPropertyTag* handle = symbol ? getPropertyHandleFromSymbol(symbol) : nullptr;
    if (!handle)
        return nullptr;
    // The readback is bound without a setting, hence the null last argument.
    if (rioPropertyIsReadback(handle))
        return new CRIOReadbackCallback(callback, client, parent, handle, nullptr);
    if (rioPropertyIsStatus(handle))
        return new CRIOStatusCallback(callback, client, parent, handle);
    return nullptr;
}

} // namespace RIOUpdateCallback
