// Message maps: looking messages, commands and notifications up in a class's map chain.
#include <ionwright/platform/windows/framework/MessageMap.h>

// Finds the handler for a message, command or notification in the map of the object's class, then
// in the maps of its base classes. OnCmdMsg packs its arguments into a MessageCall and passes it
// to DispatchMapCommand, while DispatchMapMessage serves plain and registered messages. A handler
// that returns FALSE leaves the search running, so a later or base-class entry may still take the
// call.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The null handler ends the entry list, and the null base getter below ends the chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

namespace {
template <class F> BOOL walk(const AFX_MSGMAP* map, F&& visit) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
            if (visit(*e))
                return TRUE;
    return FALSE;
}
} // namespace

BOOL CCmdTarget::DispatchMapMessage(ionwright::MessageCall& call, UINT lookup) {
    return walk(GetMessageMap(), [&](const AFX_MSGMAP_ENTRY& e) -> bool {
        if (e.pnRegistered) {
            // Registered messages get their numbers at run time, from 0xC000 up, so the entry
            // points to the number instead of holding it.
            if (lookup < 0xC000 || *e.pnRegistered != lookup)
                return false;
        } else if (e.nMessage != lookup || e.nCode != 0 || e.nID != 0 || e.nLastID != 0 ||
                   lookup == WM_COMMAND || lookup == WM_NOTIFY) {
            return false;
        }
        return e.pfn(this, call) != FALSE;
    });
}

BOOL CCmdTarget::DispatchMapCommand(UINT mapMessage, UINT id, UINT code,
                                    ionwright::MessageCall& call) {
    bool wide = code == CN_UPDATE_COMMAND_UI;
    return walk(GetMessageMap(), [&](const AFX_MSGMAP_ENTRY& e) -> bool {
        if (e.pnRegistered || e.nMessage != mapMessage)
            return false;
        // Ordinary codes are compared by their low 16 bits; the update code must match in full,
        // and its entries are kept out of ordinary lookups.
        if (wide ? e.nCode != code : WORD(e.nCode) != WORD(code) || e.nCode == CN_UPDATE_COMMAND_UI)
            return false;
        if (id < e.nID || id > e.nLastID)
            return false;
        call.id = id;
        call.code = code;
        return e.pfn(this, call) != FALSE;
    });
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void*) {
    ionwright::MessageCall call;
    if (code == int(CN_UPDATE_COMMAND_UI)) {
        call.cmdUI = static_cast<CCmdUI*>(extra);
        return DispatchMapCommand(WM_COMMAND, id, CN_UPDATE_COMMAND_UI, call);
    }
    if (HIWORD(UINT(code)) == WM_NOTIFY) {
        auto* n = static_cast<AFX_NOTIFY*>(extra);
        call.message = WM_NOTIFY;
        if (n) {
            call.notify = n->pNMHDR;
            call.notifyResult = n->pResult;
        }
        // The int code carries only the low word of a notification code, so the full one comes
        // from the NMHDR when there is one.
        UINT full = call.notify ? call.notify->code : UINT(LOWORD(UINT(code)));
        return DispatchMapCommand(WM_NOTIFY, id, full, call);
    }
    call.message = WM_COMMAND;
    return DispatchMapCommand(WM_COMMAND, id, UINT(WORD(code)), call);
}
