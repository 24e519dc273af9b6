#pragma once
// Access lists and security descriptors, as far as the registry uses them. An access list is
// an ordered set of entries, each granting or denying a mask of rights to a trustee named by
// text, with inheritance flags. The registry keeps one list per key; the list is recorded and
// inherited like the platform's, but the operating system's own permissions on the store's files
// decide who may use the store at all.
#include <ionwright/platform/Win32Errors.h>
#include <ionwright/platform/Win32Types.h>

#include <cstddef>
#include <string>

typedef void* PSID;
typedef void* HLOCAL;
typedef void* PSECURITY_DESCRIPTOR;
typedef DWORD SECURITY_INFORMATION;
typedef DWORD ACCESS_MASK;

constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x1;
constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x2;
constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x4;
constexpr SECURITY_INFORMATION SACL_SECURITY_INFORMATION = 0x8;

constexpr DWORD NO_INHERITANCE = 0x0;
constexpr DWORD OBJECT_INHERIT_ACE = 0x1;
constexpr DWORD CONTAINER_INHERIT_ACE = 0x2;
constexpr DWORD NO_PROPAGATE_INHERIT_ACE = 0x4;
constexpr DWORD INHERIT_ONLY_ACE = 0x8;
constexpr DWORD INHERITED_ACE = 0x10;
constexpr DWORD SUB_CONTAINERS_ONLY_INHERIT = 0x2;
constexpr DWORD SUB_OBJECTS_ONLY_INHERIT = 0x1;
constexpr DWORD SUB_CONTAINERS_AND_OBJECTS_INHERIT = 0x3;

constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
constexpr BYTE ACL_REVISION = 2;
constexpr WORD SE_DACL_PRESENT = 0x0004;
constexpr WORD SE_DACL_DEFAULTED = 0x0008;

constexpr UINT LMEM_FIXED = 0x0;
constexpr UINT LMEM_ZEROINIT = 0x40;
constexpr UINT LPTR = 0x40;

enum ACCESS_MODE {
    NOT_USED_ACCESS,
    GRANT_ACCESS,
    SET_ACCESS,
    DENY_ACCESS,
    REVOKE_ACCESS,
    SET_AUDIT_SUCCESS,
    SET_AUDIT_FAILURE
};
enum MULTIPLE_TRUSTEE_OPERATION { NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_IMPERSONATE };
enum TRUSTEE_FORM {
    TRUSTEE_IS_SID,
    TRUSTEE_IS_NAME,
    TRUSTEE_BAD_FORM,
    TRUSTEE_IS_OBJECTS_AND_SID,
    TRUSTEE_IS_OBJECTS_AND_NAME
};
enum TRUSTEE_TYPE {
    TRUSTEE_IS_UNKNOWN,
    TRUSTEE_IS_USER,
    TRUSTEE_IS_GROUP,
    TRUSTEE_IS_DOMAIN,
    TRUSTEE_IS_ALIAS,
    TRUSTEE_IS_WELL_KNOWN_GROUP,
    TRUSTEE_IS_DELETED,
    TRUSTEE_IS_INVALID,
    TRUSTEE_IS_COMPUTER
};
enum SE_OBJECT_TYPE {
    SE_UNKNOWN_OBJECT_TYPE,
    SE_FILE_OBJECT,
    SE_SERVICE,
    SE_PRINTER,
    SE_REGISTRY_KEY,
    SE_LMSHARE,
    SE_KERNEL_OBJECT,
    SE_WINDOW_OBJECT
};

struct TRUSTEE_A {
    TRUSTEE_A* pMultipleTrustee;
    MULTIPLE_TRUSTEE_OPERATION MultipleTrusteeOperation;
    TRUSTEE_FORM TrusteeForm;
    TRUSTEE_TYPE TrusteeType;
    char* ptstrName;
};
typedef TRUSTEE_A TRUSTEE;

struct EXPLICIT_ACCESS_A {
    DWORD grfAccessPermissions;
    ACCESS_MODE grfAccessMode;
    DWORD grfInheritance;
    TRUSTEE_A Trustee;
};
typedef EXPLICIT_ACCESS_A EXPLICIT_ACCESS;

// The list header; the entries follow it in the same allocation, AclSize bytes in all.
struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
typedef ACL* PACL;

struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};
constexpr size_t SECURITY_DESCRIPTOR_MIN_LENGTH = sizeof(SECURITY_DESCRIPTOR);

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

HLOCAL LocalAlloc(UINT flags, size_t bytes);
// Frees memory from LocalAlloc or SetEntriesInAcl; returns null on success.
HLOCAL LocalFree(HLOCAL mem);

void BuildExplicitAccessWithNameA(EXPLICIT_ACCESS_A* entry, char* trusteeName, DWORD permissions,
                                  ACCESS_MODE mode, DWORD inheritance);
inline void BuildExplicitAccessWithName(EXPLICIT_ACCESS_A* entry, char* trusteeName,
                                        DWORD permissions, ACCESS_MODE mode, DWORD inheritance) {
    BuildExplicitAccessWithNameA(entry, trusteeName, permissions, mode, inheritance);
}
// Merges the entries into a copy of oldAcl (which may be null); the new list is freed with
// LocalFree. Only trustees given by name are understood.
DWORD SetEntriesInAclA(ULONG count, EXPLICIT_ACCESS_A* entries, PACL oldAcl, PACL* newAcl);
inline DWORD SetEntriesInAcl(ULONG count, EXPLICIT_ACCESS_A* entries, PACL oldAcl, PACL* newAcl) {
    return SetEntriesInAclA(count, entries, oldAcl, newAcl);
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl,
                               BOOL defaulted);
// Only registry keys (SE_REGISTRY_KEY) and their access list are handled.
DWORD SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                      PSID group, PACL dacl, PACL sacl);

namespace ionwright {
// The text form in which the registry keeps a key's access list:
// "D:(A;CI;0x000F003F;EVERYONE)..." (A allows, D denies; CI, OI, NP, IO and ID are the
// inheritance flags), "D:NO_ACCESS_CONTROL" for a null list, empty for none.
// False when the list is malformed.
bool aclToText(const ACL* acl, bool present, std::string& text);
// The entries of `parentText` that a new sub key inherits, in text form.
std::string inheritedAclText(const std::string& parentText);
} // namespace ionwright
