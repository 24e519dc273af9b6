/*
 * Turns access lists between three forms: a packed ACL block, a vector of entries, and a text line
 * starting with "D:". The vector is the middle form: readAcl and parseText check their input and
 * fill it, while buildAcl and entriesText write it out. SetEntriesInAclA unpacks an old list,
 * applies the requested changes in order and packs a new one. SetSecurityInfo wraps a list in a
 * descriptor and passes it to RegSetKeySecurity, and the functions at the end give the text for a
 * list and the part of it that a child key takes over.
 */
#include <ionwright/platform/registry/Registry.h>
#include <ionwright/platform/registry/Security.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

namespace {

// One entry as it sits in an ACL allocation: type (0 allow, 1 deny), flags, total size, mask,
// then the trustee name with its NUL, padded to four bytes.
struct AceHead {
    BYTE type;
    BYTE flags;
    // Counts head, name, NUL and padding, so adding it to an entry's offset gives the next entry.
    // The name "Users" needs 8 + 5 + 1 = 14 bytes, padded to 16.
    WORD size;
    DWORD mask;
};

// Owns its copy of the name, so it stays valid after the ACL it was read from is freed.
struct Entry {
    bool deny = false;
    DWORD flags = 0;
    DWORD mask = 0;
    std::string trustee;
};

// The flags that flagText has letters for; other bits are dropped on input, since the text form
// could not carry them.
constexpr DWORD kFlagMask = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE |
                            INHERIT_ONLY_ACE | INHERITED_ACE;

// Semicolons and parentheses delimit the text form, so a name holding one would not survive
// parseText.
bool validTrustee(const char* name) {
    if (!name || !*name || std::strlen(name) > 256)
        return false;
    return std::strpbrk(name, ";()") == nullptr;
}

// A null list reads as no entries and succeeds. On failure, out may hold the entries read before
// the bad one.
bool readAcl(const ACL* acl, std::vector<Entry>& out) {
    out.clear();
    if (!acl)
        return true;
    if (acl->AclSize < sizeof(ACL))
        return false;
    const BYTE* base = reinterpret_cast<const BYTE*>(acl);
    size_t pos = sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        // The head must fit before it is copied; only then can its own size be checked against the
        // block.
        if (pos + sizeof(AceHead) > acl->AclSize)
            return false;
        AceHead head;
        std::memcpy(&head, base + pos, sizeof head);
        if (head.size < sizeof(AceHead) + 1 || pos + head.size > acl->AclSize || head.type > 1)
            return false;
        const char* name = reinterpret_cast<const char*>(base + pos + sizeof(AceHead));
        size_t room = head.size - sizeof(AceHead);
        size_t len = strnlen(name, room);
        // No NUL within the entry's own bytes means the name would run into the next entry.
        if (len == room || !validTrustee(std::string(name, len).c_str()))
            return false;
        out.push_back(
            {head.type == 1, DWORD(head.flags) & kFlagMask, head.mask, std::string(name, len)});
        pos += head.size;
    }
    return true;
}

// The caller frees the block with LocalFree. No entries still gives a block holding just the
// header, which differs from a null list.
PACL buildAcl(const std::vector<Entry>& entries) {
    size_t total = sizeof(ACL);
    for (const auto& e : entries)
        total += (sizeof(AceHead) + e.trustee.size() + 1 + 3) & ~size_t(3);
    // AclSize is a WORD. This limit also keeps the entry count within its WORD, as each entry
    // takes at least 12 bytes.
    if (total > 0xFFFF)
        return nullptr;
    auto* acl = static_cast<ACL*>(std::calloc(1, total));
    if (!acl)
        return nullptr;
    acl->AclRevision = ACL_REVISION;
    acl->AclSize = WORD(total);
    acl->AceCount = WORD(entries.size());
    BYTE* base = reinterpret_cast<BYTE*>(acl);
    size_t pos = sizeof(ACL);
    for (const auto& e : entries) {
        size_t size = (sizeof(AceHead) + e.trustee.size() + 1 + 3) & ~size_t(3);
        AceHead head{BYTE(e.deny ? 1 : 0), BYTE(e.flags), WORD(size), e.mask};
        std::memcpy(base + pos, &head, sizeof head);
        std::memcpy(base + pos + sizeof head, e.trustee.c_str(), e.trustee.size() + 1);
        pos += size;
    }
    return acl;
}

// Each flag is exactly two letters, because parseText cuts the field in steps of two.
std::string flagText(DWORD flags) {
    std::string s;
    if (flags & OBJECT_INHERIT_ACE)
        s += "OI";
    if (flags & CONTAINER_INHERIT_ACE)
        s += "CI";
    if (flags & NO_PROPAGATE_INHERIT_ACE)
        s += "NP";
    if (flags & INHERIT_ONLY_ACE)
        s += "IO";
    if (flags & INHERITED_ACE)
        s += "ID";
    return s;
}

// A denial of 0x20019 to Guests that sub keys inherit becomes "D:(D;CI;0x00020019;Guests)"; an
// empty list is just "D:".
std::string entriesText(const std::vector<Entry>& entries) {
    std::string s = "D:";
    for (const auto& e : entries) {
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%08X", unsigned(e.mask));
        s += "(" + std::string(e.deny ? "D" : "A") + ";" + flagText(e.flags) + ";" + mask + ";" +
             e.trustee + ")";
    }
    return s;
}

// Reads the text form back; false when it is not one that entriesText writes.
bool parseText(const std::string& text, std::vector<Entry>& out) {
    out.clear();
    if (text.rfind("D:", 0) != 0)
        return false;
    size_t i = 2;
    while (i < text.size()) {
        if (text[i] != '(')
            return false;
        size_t close = text.find(')', i);
        if (close == std::string::npos)
            return false;
        std::string body = text.substr(i + 1, close - i - 1);
        i = close + 1;
        std::vector<std::string> f;
        size_t s = 0;
        // Empty fields are kept, so an entry without flags still splits into four.
        for (size_t semi; (semi = body.find(';', s)) != std::string::npos; s = semi + 1)
            f.push_back(body.substr(s, semi - s));
        f.push_back(body.substr(s));
        if (f.size() != 4 || (f[0] != "A" && f[0] != "D") || f[3].empty())
            return false;
        Entry e;
        e.deny = f[0] == "D";
        // An odd length leaves a single letter at the end, which matches no flag and fails.
        for (size_t k = 0; k < f[1].size(); k += 2) {
            std::string flag = f[1].substr(k, 2);
            if (flag == "OI")
                e.flags |= OBJECT_INHERIT_ACE;
            else if (flag == "CI")
                e.flags |= CONTAINER_INHERIT_ACE;
            else if (flag == "NP")
                e.flags |= NO_PROPAGATE_INHERIT_ACE;
            else if (flag == "IO")
                e.flags |= INHERIT_ONLY_ACE;
            else if (flag == "ID")
                e.flags |= INHERITED_ACE;
            else
                return false;
        }
        char* end = nullptr;
        e.mask = DWORD(std::strtoul(f[2].c_str(), &end, 16));
        if (!end || *end)
            return false;
        e.trustee = f[3];
        out.push_back(std::move(e));
    }
    return true;
}

} // namespace

// Zero bytes still allocates one, so null means only that memory ran out.
HLOCAL LocalAlloc(UINT flags, size_t bytes) {
    return (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1)
                                   : std::malloc(bytes ? bytes : 1);
}

HLOCAL LocalFree(HLOCAL mem) {
    std::free(mem);
    return nullptr;
}

// Keeps the name's pointer without copying it, so the name must live until SetEntriesInAclA has
// read the entry.
void BuildExplicitAccessWithNameA(EXPLICIT_ACCESS_A* entry, char* trusteeName, DWORD permissions,
                                  ACCESS_MODE mode, DWORD inheritance) {
    if (!entry)
        return;
    entry->grfAccessPermissions = permissions;
    entry->grfAccessMode = mode;
    entry->grfInheritance = inheritance;
    entry->Trustee.pMultipleTrustee = nullptr;
    entry->Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
    entry->Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    entry->Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    entry->Trustee.ptstrName = trusteeName;
}

// The old list is left unchanged and the result is a new block; on failure *newAcl is null.
// Granting A, denying B and granting C yields B, A, C.
DWORD SetEntriesInAclA(ULONG count, EXPLICIT_ACCESS_A* entries, PACL oldAcl, PACL* newAcl) {
    if (!newAcl || (count && !entries))
        return DWORD(ERROR_INVALID_PARAMETER);
    *newAcl = nullptr;
    std::vector<Entry> list;
    if (!readAcl(oldAcl, list))
        return DWORD(ERROR_INVALID_PARAMETER);
    for (ULONG i = 0; i < count; ++i) {
        const EXPLICIT_ACCESS_A& ea = entries[i];
        if (ea.grfAccessMode == NOT_USED_ACCESS)
            continue;
        if (ea.Trustee.TrusteeForm != TRUSTEE_IS_NAME)
            return DWORD(ERROR_INVALID_PARAMETER);
        if (!validTrustee(ea.Trustee.ptstrName))
            return DWORD(ERROR_NONE_MAPPED);
        std::string who = ea.Trustee.ptstrName;
        auto sameTrustee = [&](const Entry& e) {
            return strcasecmp(e.trustee.c_str(), who.c_str()) == 0;
        };
        // INHERITED_ACE is removed because it marks entries taken from a parent, and
        // inheritedAclText sets it.
        Entry e{false, ea.grfInheritance & kFlagMask & ~INHERITED_ACE, ea.grfAccessPermissions,
                who};
        switch (ea.grfAccessMode) {
        // Grants are not merged: a second one for the same name adds a second entry.
        case GRANT_ACCESS:
            list.push_back(e);
            break;
        // Replaces everything the name had, denials included.
        case SET_ACCESS:
            std::erase_if(list, sameTrustee);
            list.push_back(e);
            break;
        case DENY_ACCESS:
            e.deny = true;
            list.push_back(e);
            break;
        case REVOKE_ACCESS:
            std::erase_if(list, sameTrustee);
            break;
        default:
            return DWORD(ERROR_INVALID_PARAMETER);
        }
    }
    // Denials come first, as the platform orders them.
    std::stable_partition(list.begin(), list.end(), [](const Entry& e) { return e.deny; });
    *newAcl = buildAcl(list);
    // A list too large for its size field is reported as out of memory too.
    return *newAcl ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_OUTOFMEMORY);
}

// Must run before SetSecurityDescriptorDacl, which refuses a descriptor without this revision.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
    if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION)
        return FALSE;
    std::memset(descriptor, 0, sizeof(SECURITY_DESCRIPTOR));
    static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Revision = BYTE(revision);
    return TRUE;
}

// The descriptor only points to the list, which must outlive it. Present with a null list is a
// state of its own, unlike not present.
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl,
                               BOOL defaulted) {
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION)
        return FALSE;
    // Both bits are cleared first so that nothing from an earlier call remains.
    sd->Control = WORD(sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    if (present) {
        sd->Control |= SE_DACL_PRESENT;
        if (defaulted)
            sd->Control |= SE_DACL_DEFAULTED;
        sd->Dacl = dacl;
    } else {
        sd->Dacl = nullptr;
    }
    return TRUE;
}

DWORD SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID, PSID,
                      PACL dacl, PACL) {
    if (type != SE_REGISTRY_KEY)
        return DWORD(ERROR_INVALID_PARAMETER);
    // A request that leaves out the access list succeeds and changes nothing.
    if (!(info & DACL_SECURITY_INFORMATION))
        return DWORD(ERROR_SUCCESS);
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE);
    return DWORD(RegSetKeySecurity(static_cast<HKEY>(handle), DACL_SECURITY_INFORMATION, &sd));
}

namespace ionwright {

// No list gives empty text, a null list the fixed word, and a list without entries "D:". A
// malformed list returns false with text empty.
bool aclToText(const ACL* acl, bool present, std::string& text) {
    text.clear();
    if (!present)
        return true;
    if (!acl) {
        text = "D:NO_ACCESS_CONTROL";
        return true;
    }
    std::vector<Entry> list;
    if (!readAcl(acl, list))
        return false;
    text = entriesText(list);
    return true;
}

// A parent entry "(A;CI;0x00020019;Users)" reaches the child as "(A;CIID;0x00020019;Users)". The
// fixed word for a null list does not parse, so it passes nothing on.
std::string inheritedAclText(const std::string& parentText) {
    std::vector<Entry> parent;
    if (parentText.empty() || !parseText(parentText, parent))
        return {};
    std::vector<Entry> child;
    for (const auto& e : parent) {
        if (!(e.flags & CONTAINER_INHERIT_ACE))
            continue;
        Entry c = e;
        // Without its inherit flags the entry stops at this child. Otherwise they are kept for
        // deeper keys, while INHERIT_ONLY_ACE is dropped so that the entry applies to the child
        // itself.
        if (e.flags & NO_PROPAGATE_INHERIT_ACE)
            c.flags = INHERITED_ACE;
        else
            c.flags = (e.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) | INHERITED_ACE;
        child.push_back(std::move(c));
    }
    // Empty text, not "D:", since the latter stands for a list that has no entries.
    return child.empty() ? std::string() : entriesText(child);
}

} // namespace ionwright
