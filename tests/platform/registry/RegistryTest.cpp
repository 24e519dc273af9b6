/*
 * Exercises the registry calls from the outside, checking return codes, data read back, the
 * database files and the text of reported problems. Most tests use the sandbox fixture, whose
 * directory holds one database per hive, and the last test switches the store to memory instead.
 * The small helpers below wrap creating, writing, reading and enumerating, so the tests compare
 * plain strings and codes. The store's place comes from an environment variable and its opened
 * state lives in the process, so a test that changes the variable or the files underneath resets
 * the store before the next call. Some tests use child processes to show what is shared through
 * the files and what is held per process.
 */
#include <ionwright/platform/registry/Registry.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Store = iwtest::RegistrySandbox;

// The length passed includes the terminating NUL, so "d:\inst" with its 7 characters is stored as
// 8 bytes. The size checks in the script below depend on that.
LONG setString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD(text.size() + 1));
}

// Reads at most 511 bytes of value data. On failure it returns the code of the query and leaves
// out as it was, so a caller can check the code alone.
LONG getString(HKEY key, const char* name, std::string& out) {
    char buf[512];
    // One byte of the buffer is held back, because the query may fill everything it is offered and
    // the terminator is then written at buf[size]. With the full 512 offered, that index could
    // fall one past the end.
    DWORD size = sizeof buf - 1, type = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    if (rc == ERROR_SUCCESS) {
        buf[size] = '\0';
        out = buf;
    }
    return rc;
}

// Creates the key or opens it if it exists, and returns null on any failure, so tests that care
// about the exact code call RegCreateKeyExA themselves. The disposition is written only on
// success, and the caller closes the returned handle.
HKEY create(HKEY parent, const char* path, REGSAM access = KEY_READ | KEY_WRITE,
            DWORD* disposition = nullptr, const char* cls = nullptr) {
    HKEY k = nullptr;
    DWORD d = 0;
    if (RegCreateKeyExA(parent, path, 0, cls, REG_OPTION_NON_VOLATILE, access, nullptr, &k, &d) !=
        ERROR_SUCCESS)
        return nullptr;
    if (disposition)
        *disposition = d;
    return k;
}

// Collects the names in the order the store gives them. Any error ends the list, so a handle
// without the right to enumerate gives the same empty result as a key with no sub keys.
std::vector<std::string> subKeys(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[300];
        // Set afresh for each index, since the call replaces the buffer size with the length of
        // the name it found. Carried over, a short name would make the next longer one fail and
        // end the list early.
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    return names;
}

// The store's behaviour as one script: each row runs against the state the rows above left.
TEST_F(Store, BehavesLikeThePlatformRegistry) {
    // These variables are captured by reference and carry handles from row to row: a row that
    // opens a key fills the variable which later rows use. Moving or removing a row can therefore
    // break the ones after it.
    HKEY app = nullptr, again = nullptr, ro = nullptr, sub = nullptr, gone = nullptr;
    DWORD disp = 0, type = 0, size = 0;
    BYTE small[4];
    char name[8];
    // One step of the script. An op returns the registry code, or -1 when the call succeeded but
    // the data was wrong, which matches none of the expected codes and so fails the row.
    struct Row {
        const char* what;
        std::function<LONG()> op;
        LONG expected;
    };
    const Row rows[] = {
        {"create reports a new key",
         [&] {
             LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Dravix\\App", 0, nullptr, 0,
                                       KEY_READ | KEY_WRITE, nullptr, &app, &disp);
             return rc ? rc : disp == REG_CREATED_NEW_KEY ? 0 : -1;
         },
         ERROR_SUCCESS},
        {"create again opens it, in any case and with a trailing backslash",
         [&] {
             // The path differs from the first one in case and by a trailing backslash, so
             // reporting an existing key shows that both are normalised. The second handle stays
             // open for the rows that read through it.
             LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\dravix\\app\\", 0, nullptr, 0,
                                       KEY_READ | KEY_WRITE, nullptr, &again, &disp);
             return rc ? rc : disp == REG_OPENED_EXISTING_KEY ? 0 : -1;
         },
         ERROR_SUCCESS},
        {"open-only of a missing key",
         [&] {
             HKEY k;
             return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nothing", 0, KEY_READ, &k);
         },
         ERROR_FILE_NOT_FOUND},
        {"missing value",
         [&] {
             std::string s;
             return getString(app, "Root", s);
         },
         ERROR_FILE_NOT_FOUND},
        {"string value keeps its NUL", [&] { return setString(app, "Root", "d:\\inst"); },
         ERROR_SUCCESS},
        {"size query without a buffer",
         [&] {
             size = 0;
             // With a null buffer the call succeeds and only reports type and size: 7 characters
             // of "d:\inst" plus the NUL make 8.
             LONG rc = RegQueryValueExA(again, "ROOT", nullptr, &type, nullptr, &size);
             return rc ? rc : (type == REG_SZ && size == 8) ? 0 : -1;
         },
         ERROR_SUCCESS},
        {"buffer too small gives more data and the size",
         [&] {
             size = sizeof small;
             LONG rc = RegQueryValueExA(app, "root", nullptr, &type, small, &size);
             // The 4 byte buffer cannot hold the 8 byte value. The row passes on the error code
             // only if the needed size came back as well, otherwise it turns into -1.
             return rc == ERROR_MORE_DATA && size == 8 ? rc : -1;
         },
         ERROR_MORE_DATA},
        {"value read through the other handle and any case",
         [&] {
             std::string s;
             LONG rc = getString(again, "rOOt", s);
             return rc ? rc : s == "d:\\inst" ? 0 : -1;
         },
         ERROR_SUCCESS},
        {"32-bit number",
         [&] {
             // The value has its top bit set, and back starts at 0, so a read that leaves the
             // buffer alone cannot pass as equal.
             DWORD v = 0xDEADBEEF, back = 0;
             RegSetValueExA(app, "Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
             size = 4;
             LONG rc = RegQueryValueExA(app, "count", nullptr, &type,
                                        reinterpret_cast<BYTE*>(&back), &size);
             return rc ? rc : (type == REG_DWORD && back == v && size == 4) ? 0 : -1;
         },
         ERROR_SUCCESS},
        {"binary with a NUL inside and the empty default value",
         [&] {
             const BYTE bin[] = {1, 0, 2, 0xFF};
             // A null name writes the default value and an empty name reads it, so both must lead
             // to the same entry. The zero in the second byte shows that the length given counts,
             // not the first NUL.
             RegSetValueExA(app, nullptr, 0, REG_BINARY, bin, 4);
             BYTE back[8];
             size = sizeof back;
             LONG rc = RegQueryValueExA(app, "", nullptr, &type, back, &size);
             return rc                                                                ? rc
                    : (type == REG_BINARY && size == 4 && !std::memcmp(back, bin, 4)) ? 0
                                                                                      : -1;
         },
         ERROR_SUCCESS},
        {"an empty path opens the same key again",
         [&] {
             // This handle belongs to the row alone and is closed before the result is judged, so
             // it is released even when the read fails.
             HKEY same;
             LONG rc = RegOpenKeyExA(app, "", 0, KEY_READ, &same);
             if (rc)
                 return rc;
             std::string s;
             rc = getString(same, "Root", s);
             RegCloseKey(same);
             return rc ? rc : s == "d:\\inst" ? 0 : -1;
         },
         ERROR_SUCCESS},
        {"query-only handle opens",
         [&] {
             // The only right asked for is to query values. The next five rows show the rights
             // being checked on the handle: reading works, while setting, deleting, creating and
             // enumerating are denied although the key itself is writable through app.
             return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Dravix\\App", 0, KEY_QUERY_VALUE,
                                  &ro);
         },
         ERROR_SUCCESS},
        {"query-only handle reads",
         [&] {
             std::string s;
             return getString(ro, "Root", s);
         },
         ERROR_SUCCESS},
        {"query-only handle cannot set", [&] { return setString(ro, "Root", "x"); },
         ERROR_ACCESS_DENIED},
        {"query-only handle cannot delete a value", [&] { return RegDeleteValueA(ro, "Root"); },
         ERROR_ACCESS_DENIED},
        {"query-only handle cannot create",
         [&] {
             HKEY k;
             return RegCreateKeyExA(ro, "New", 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr);
         },
         ERROR_ACCESS_DENIED},
        {"query-only handle cannot enumerate",
         [&] {
             DWORD n = sizeof name;
             return RegEnumKeyExA(ro, 0, name, &n, nullptr, nullptr, nullptr, nullptr);
         },
         ERROR_ACCESS_DENIED},
        {"sub keys enumerate in name order, keeping their case",
         [&] {
             // Created in the order zeta, Alpha, mid and expected as Alpha, mid, zeta, so a store
             // listing them in order of creation would fail. The handles are closed at once, since
             // only the keys matter.
             for (const char* n : {"zeta", "Alpha", "mid"})
                 RegCloseKey(create(app, n));
             return subKeys(app) == std::vector<std::string>{"Alpha", "mid", "zeta"} ? 0 : -1;
         },
         ERROR_SUCCESS},
        {"enumeration ends with no more items",
         [&] {
             DWORD n = sizeof name;
             // Three sub keys have the indexes 0 to 2, so 3 is the first one past the end.
             return RegEnumKeyExA(app, 3, name, &n, nullptr, nullptr, nullptr, nullptr);
         },
         ERROR_NO_MORE_ITEMS},
        {"enumeration with a short name buffer",
         [&] {
             // Index 0 is "Alpha", which needs 6 characters with its NUL. Announcing 3 makes the
             // call report more data, although the array behind it is larger.
             DWORD n = 3;
             return RegEnumKeyExA(app, 0, name, &n, nullptr, nullptr, nullptr, nullptr);
         },
         ERROR_MORE_DATA},
        {"a key with sub keys is not deleted alone",
         [&] { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Dravix\\App"); },
         ERROR_ACCESS_DENIED},
        {"a leaf key is deleted",
         [&] {
             // The key exists already, so this opens it, and the handle is kept open across the
             // deletion on purpose: the next row uses it to see how a handle to a vanished key
             // behaves.
             gone = create(app, "mid");
             return RegDeleteKeyA(app, "MID");
         },
         ERROR_SUCCESS},
        {"a handle to a deleted key", [&] { return setString(gone, "x", "y"); }, ERROR_KEY_DELETED},
        {"delete a missing value", [&] { return RegDeleteValueA(app, "nothing"); },
         ERROR_FILE_NOT_FOUND},
        {"delete a value",
         [&] {
             LONG rc = RegDeleteValueA(app, "COUNT");
             DWORD n = 0;
             // The expected code is that of this query, which runs only after the deletion has
             // succeeded. The value was written as "Count" and is deleted as "COUNT".
             return rc ? rc : RegQueryValueExA(app, "Count", nullptr, nullptr, nullptr, &n);
         },
         ERROR_FILE_NOT_FOUND},
        {"a key name of 256 characters",
         [&] {
             HKEY k;
             // A single key name may have at most 255 characters, so 256 is the first length to be
             // refused.
             return RegCreateKeyExA(app, std::string(256, 'k').c_str(), 0, nullptr, 0, KEY_READ,
                                    nullptr, &k, nullptr);
         },
         ERROR_INVALID_PARAMETER},
        {"the hive's own root is not deleted",
         [&] { return RegDeleteTreeA(HKEY_LOCAL_MACHINE, ""); }, ERROR_ACCESS_DENIED},
        {"delete a whole tree",
         [&] {
             // Alpha is there already, and the two levels below it are made in one call. The
             // handle to the deepest key stays open so that the following row can see it go with
             // its tree.
             sub = create(app, "Alpha\\Deep\\Deeper");
             LONG rc = RegDeleteTreeA(HKEY_LOCAL_MACHINE, "software\\dravix\\app");
             HKEY k;
             // The open has to fail for the row to pass. A failed deletion returns its own code
             // instead, which shows up as a mismatch.
             return rc ? rc
                       : RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Dravix\\App", 0, KEY_READ,
                                       &k);
         },
         ERROR_FILE_NOT_FOUND},
        {"the deep handle saw its key go",
         [&] {
             std::string s;
             return getString(sub, "x", s);
         },
         ERROR_KEY_DELETED},
        {"closing a handle", [&] { return RegCloseKey(app); }, ERROR_SUCCESS},
        {"using a closed handle", [&] { return setString(app, "x", "y"); }, ERROR_INVALID_HANDLE},
        {"closing it twice", [&] { return RegCloseKey(app); }, ERROR_INVALID_HANDLE},
        {"closing a hive handle does nothing", [&] { return RegCloseKey(HKEY_CURRENT_USER); },
         ERROR_SUCCESS},
    };
    // A failed row does not stop the loop. Later rows build on earlier ones, so when several fail,
    // the first reported is the one to look at.
    for (const auto& row : rows)
        EXPECT_EQ(row.op(), row.expected) << row.what;
    // The app handle is missing here because a row of the script has closed it already. The sub
    // and gone handles still need closing although their keys were deleted.
    for (HKEY k : {again, ro, sub, gone})
        RegCloseKey(k);
}

// The same path in both hives must lead to two unrelated keys, and each hive must have its own
// file that only its owner can read and write.
TEST_F(Store, HivesAreSeparateOwnerOnlyDatabases) {
    HKEY m = create(HKEY_LOCAL_MACHINE, "Software\\Same");
    HKEY u = create(HKEY_CURRENT_USER, "Software\\Same");
    ASSERT_TRUE(m && u);
    EXPECT_EQ(setString(m, "Where", "machine"), ERROR_SUCCESS);
    std::string s;
    EXPECT_EQ(getString(u, "Where", s), ERROR_FILE_NOT_FOUND);
    // Both handles are released before the files are looked at, and the two writes to the store
    // have been made by then, so both databases must exist.
    RegCloseKey(m);
    RegCloseKey(u);
    for (const char* f : {"/machine.db", "/user.db"}) {
        struct stat st;
        ASSERT_EQ(::stat((dir() + f).c_str(), &st), 0) << f;
        // The mask leaves only the permission bits, without the file type. 0600 means read and
        // write for the owner and nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

// The class text given at creation must come back through enumeration of the parent, and the
// disposition must tell a new key from an existing one.
TEST_F(Store, ClassTextAndNewKeyDisposition) {
    DWORD disp = 0;
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Dravix\\P\\V1", KEY_ALL_ACCESS, &disp,
                    "Dravix Application data");
    ASSERT_TRUE(k);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    // This key was never created by name: the call above made it on the way to V1. It must
    // therefore count as existing, which also shows that missing levels of a path are filled in.
    HKEY parent = create(HKEY_CURRENT_USER, "Software\\Dravix\\P", KEY_READ, &disp, "ignored");
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    char name[64], cls[64];
    // Both are sizes of the buffers on the way in and lengths on the way out, so they have to be
    // set before the call.
    DWORD n = sizeof name, c = sizeof cls;
    ASSERT_EQ(RegEnumKeyExA(parent, 0, name, &n, nullptr, cls, &c, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "V1");
    EXPECT_STREQ(cls, "Dravix Application data");
    RegCloseKey(k);
    RegCloseKey(parent);
}

// Follows an access list from being set on a key, through its text form, to a key created below
// it, and then sets one through the attributes passed at creation.
TEST_F(Store, AccessListIsKeptPerKeyAndInherited) {
    HKEY base = create(HKEY_LOCAL_MACHINE, "Software\\Instruments", KEY_READ | KEY_WRITE);
    EXPLICIT_ACCESS ea;
    // A writable array, because the function takes the name as a pointer to non-const text.
    char everyone[] = "EVERYONE";
    BuildExplicitAccessWithName(&ea, everyone, KEY_ALL_ACCESS, SET_ACCESS,
                                SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAcl(1, &ea, nullptr, &acl), DWORD(ERROR_SUCCESS));
    // Changing the list needs a handle with the right to do so.
    EXPECT_EQ(SetSecurityInfo(base, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              acl, nullptr),
              DWORD(ERROR_ACCESS_DENIED));
    // A second handle to the same key, this time including the right to change the access list.
    // The identical call then succeeds, so the refusal above came from the handle and not from the
    // list.
    HKEY full = create(HKEY_LOCAL_MACHINE, "Software\\Instruments", KEY_ALL_ACCESS);
    EXPECT_EQ(SetSecurityInfo(full, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              acl, nullptr),
              DWORD(ERROR_SUCCESS));
    std::string text;
    EXPECT_EQ(ionwright::regGetKeySecurityText(base, text), ERROR_SUCCESS);
    // Read through base although the list was set through full, so it belongs to the key and not
    // to the handle. OICI are the two inheritance flags asked for, and the number is
    // KEY_ALL_ACCESS.
    EXPECT_EQ(text, "D:(A;OICI;0x000F003F;EVERYONE)");
    // Two levels are created at once, so the entry has to pass through New to reach Deeper. There
    // it carries the additional mark ID, which tells an inherited entry from one set on the key
    // itself.
    HKEY child = create(base, "New\\Deeper");
    ionwright::regGetKeySecurityText(child, text);
    EXPECT_EQ(text, "D:(A;OICIID;0x000F003F;EVERYONE)");

    // A descriptor given at creation goes to the created key.
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    // Size, descriptor and a false inherit flag for the handle. The descriptor refers to sd and
    // through it to acl, so both must stay valid until the create call has returned.
    SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Own", 0, nullptr, 0, KEY_ALL_ACCESS, &sa, &made,
                              nullptr),
              ERROR_SUCCESS);
    ionwright::regGetKeySecurityText(made, text);
    // The entry has no ID mark, since it was given to this key directly and not taken over from
    // above.
    EXPECT_EQ(text, "D:(A;OICI;0x000F003F;EVERYONE)");
    // SetEntriesInAcl allocated the list, and the caller frees it. That can happen only here,
    // after the last call that uses it.
    LocalFree(acl);
    for (HKEY k : {base, full, child, made})
        RegCloseKey(k);
}

// Two children create keys and write values under the same parent key at the same time, and
// afterwards all 2 * 60 = 120 values must be there with the right text.
TEST_F(Store, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 60;
    std::vector<pid_t> kids;
    for (int p = 0; p < 2; ++p) {
        // Pending output is written before the fork, so the child does not start with its own copy
        // of it in the buffers.
        fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int bad = 0;
            for (int i = 0; i < kEach; ++i) {
                // The keys are opened and closed again in every round, not once before the loop.
                // That mixes creating and opening keys with the other process's writes, as well as
                // the value writes themselves.
                HKEY k =
                    create(HKEY_LOCAL_MACHINE, ("Software\\Shared\\P" + std::to_string(p)).c_str());
                HKEY s = create(HKEY_LOCAL_MACHINE, "Software\\Shared");
                // The name holds process and round, such as v1_7, so the two children never write
                // the same value. The text stored equals the name, which lets the parent check the
                // content too.
                std::string name = "v" + std::to_string(p) + "_" + std::to_string(i);
                if (!k || !s || setString(s, name.c_str(), name) != ERROR_SUCCESS)
                    ++bad;
                RegCloseKey(k);
                RegCloseKey(s);
            }
            ::_exit(bad ? 1 : 0);
        }
        kids.push_back(pid);
    }
    // Both children are waited for before anything is counted, as a value not yet written would
    // look like a lost one.
    for (pid_t pid : kids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The exit status has a meaning only after a normal exit, so a child killed by a signal
        // fails the first half of the test.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY s = create(HKEY_LOCAL_MACHINE, "Software\\Shared", KEY_READ);
    ASSERT_TRUE(s);
    int seen = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kEach; ++i) {
            std::string name = "v" + std::to_string(p) + "_" + std::to_string(i), v;
            // Adds 1 when the value was read and its text is right, otherwise 0, because the
            // comparison is evaluated before the addition.
            seen += getString(s, name.c_str(), v) == ERROR_SUCCESS && v == name;
        }
    EXPECT_EQ(seen, 2 * kEach);
    // Each child created its own key in every round, yet each may appear only once.
    EXPECT_EQ(subKeys(s), (std::vector<std::string>{"P0", "P1"}));
    RegCloseKey(s);
}

// The first child writes and ends before the second one starts, so the value can reach the second
// only through the store's files. An empty string from a child stands for success, any other text
// says what went wrong.
TEST_F(Store, WhatOneProcessWroteTheNextSees) {
    EXPECT_EQ(iwtest::inChild([] {
                  HKEY k = create(HKEY_CURRENT_USER, "Software\\Dravix\\Maldi-TOF\\V1.0");
                  LONG rc = setString(k, "MS_PARA", "c:\\para\\");
                  RegCloseKey(k);
                  return rc == ERROR_SUCCESS ? std::string() : "write failed";
              }),
              "");
    EXPECT_EQ(iwtest::inChild([] {
                  HKEY k = nullptr;
                  std::string v;
                  // Opened, not created, so a missing key is reported as such. The path is in
                  // lower case and only the right to query is asked for.
                  if (RegOpenKeyExA(HKEY_CURRENT_USER, "software\\dravix\\maldi-tof\\v1.0", 0,
                                    KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
                      return std::string("key missing");
                  getString(k, "ms_para", v);
                  RegCloseKey(k);
                  // On a mismatch the text that was read becomes part of the failure message.
                  return v == "c:\\para\\" ? std::string() : "read " + v;
              }),
              "");
}

// A key this process resolved before is deleted and made again by another process: the next
// open here must find the new key, not the one it remembered.
TEST_F(Store, KeysDeletedElsewhereAreNotRemembered) {
    // Creating the key here makes this process resolve the path once, which gives it something to
    // remember. Without this step the test would prove nothing about stale entries.
    HKEY k = create(HKEY_LOCAL_MACHINE, "Software\\Cached");
    ASSERT_TRUE(k);
    setString(k, "v", "old");
    RegCloseKey(k);
    EXPECT_EQ(iwtest::inChild([] {
                  // Deleting and creating happen in the child, so this process gets no direct
                  // notice of either. The path stays the same while the key behind it is a
                  // different one.
                  RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Cached");
                  HKEY n = create(HKEY_LOCAL_MACHINE, "Software\\Cached");
                  LONG rc = setString(n, "v", "new");
                  RegCloseKey(n);
                  return rc ? std::string("write failed") : std::string();
              }),
              "");
    // The store is deliberately not reset before this call, since a reset would drop whatever was
    // remembered and hide the case under test.
    k = create(HKEY_LOCAL_MACHINE, "Software\\Cached");
    std::string v;
    EXPECT_EQ(getString(k, "v", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "new");
    RegCloseKey(k);
}

// A file that is no database must give an error code and a readable reason, and must not disturb
// the other hive.
TEST_F(Store, ADamagedDatabaseFailsCleanly) {
    // Nothing has used the store in this test yet, so its directory may still be missing and the
    // stream below could not create the file.
    std::filesystem::create_directories(dir());
    // The stream is a temporary, so the 5000 bytes are written and the file is closed by the end
    // of this statement, before the store looks at it.
    std::ofstream(dir() + "/machine.db") << std::string(5000, 'x');
    // Makes the next call open the file anew instead of going on with a database that was opened
    // earlier.
    ionwright::resetRegistryStore();
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_READ, nullptr, &k,
                              nullptr),
              ERROR_REGISTRY_IO_FAILED);
    // The handle started as null and must still be null, so a failed create hands out nothing that
    // would need closing.
    EXPECT_EQ(k, nullptr);
    EXPECT_NE(ionwright::registryStoreProblem().find("the database is damaged"), std::string::npos)
        << ionwright::registryStoreProblem();
    // The other hive is unaffected.
    k = create(HKEY_CURRENT_USER, "Software");
    EXPECT_NE(k, nullptr);
    RegCloseKey(k);
}

// A store that cannot be used says why: a full disk and a read-only store, besides the damaged
// database above.
TEST_F(Store, AnUnusableStoreSaysWhy) {
    // Made while the store still works, so the database and this key exist before the child runs
    // into the limit.
    HKEY k = create(HKEY_LOCAL_MACHINE, "Software\\Kept");
    ASSERT_NE(k, nullptr);
    RegCloseKey(k);
    // The disk fills up: no file may grow any more (in a child, which opens the store anew).
    EXPECT_EQ(iwtest::inChild([] {
                  // Going over the file size limit raises this signal, which by default ends the
                  // process. Ignored, it lets the write fail with an error that the store can
                  // report.
                  std::signal(SIGXFSZ, SIG_IGN);
                  // The limit covers every file the process writes, and lowering the hard limit
                  // too cannot be undone by an ordinary process. Done in a child, it leaves the
                  // test process as it was.
                  rlimit none{0, 0};
                  ::setrlimit(RLIMIT_FSIZE, &none);
                  // Large enough that the database has to grow to hold it.
                  std::string value(100000, 'v');
                  HKEY key = nullptr;
                  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kept", 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &key, nullptr);
                  // Either step may hit the limit first: opening the key or writing the value. The
                  // code of whichever failed is judged below.
                  if (rc == ERROR_SUCCESS) {
                      rc = setString(key, "big", value);
                      RegCloseKey(key);
                  }
                  if (rc != ERROR_REGISTRY_IO_FAILED)
                      return "a write to a full disk gave " + std::to_string(rc);
                  std::string why = ionwright::registryStoreProblem();
                  // When the expected words are missing, the reason actually given is returned, so
                  // it shows up in the failure message.
                  return why.find("the disk is full") == std::string::npos ? why : std::string();
              }),
              "");
    // A store the process may not write: a folder without write access for an ordinary user, a
    // read-only file system where the test can mount one.
    const std::string ro = dir() + "-readonly";
    // A sibling of the sandbox directory, not a folder inside it, so the sandbox's own files stay
    // untouched.
    std::filesystem::create_directories(ro);
    // Permission bits do not hold back root, so root gets a read-only file system mounted instead.
    // Where that mount is not allowed, usable is false and this part is skipped rather than
    // failed.
    const bool usable = ::geteuid() != 0
                            ? ::chmod(ro.c_str(), 0500) == 0
                            : ::mount("none", ro.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (usable) {
        ::setenv("IONWRIGHT_REGISTRY_DIR", ro.c_str(), 1);
        // The variable alone changes nothing for a store that is already open. The reset makes the
        // next call look at the new folder.
        ionwright::resetRegistryStore();
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_READ, nullptr,
                                  &key, nullptr),
                  ERROR_REGISTRY_IO_FAILED);
        EXPECT_NE(ionwright::registryStoreProblem().find("read-only"), std::string::npos)
            << ionwright::registryStoreProblem();
        // The check gives the same code as a real call, without needing a key.
        EXPECT_EQ(ionwright::registryStoreCheck(HKEY_LOCAL_MACHINE), ERROR_REGISTRY_IO_FAILED);
        // Lets go of the folder before it is unmounted, since a file still open there would keep
        // the mount busy.
        ionwright::resetRegistryStore();
        if (::geteuid() == 0)
            ::umount(ro.c_str());
        ::chmod(ro.c_str(), 0700);
        ::setenv("IONWRIGHT_REGISTRY_DIR", dir().c_str(), 1);
        // Needed a second time because the variable points back to the sandbox only now.
        ionwright::resetRegistryStore();
    }
    // Comes after the unmount and after write access has been given back, so that the folder can
    // be removed.
    std::filesystem::remove_all(ro);
    // Back in the sandbox the machine hive works again, so the earlier failure does not outlast
    // the reset.
    EXPECT_EQ(ionwright::registryStoreCheck(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

} // namespace

namespace {

// A store in memory: the registry's semantics, nothing on a disk, nothing kept after a reset.
TEST(StoreInMemory, HoldsValuesUntilReset) {
    // This test runs without the sandbox fixture, so it keeps the variable's value and puts it
    // back itself at the end.
    std::string saved;
    if (const char* d = std::getenv("IONWRIGHT_REGISTRY_DIR"))
        saved = d;
    ::setenv("IONWRIGHT_REGISTRY_DIR", ionwright::kRegistryInMemory, 1);
    // Drops any store opened from the earlier setting, so the writes below go to memory.
    ionwright::resetRegistryStore();
    // The same path and value name in both hives with different text: if the hives shared one
    // store in memory, the second write would replace the first.
    EXPECT_TRUE(iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\A", "v", "machine"));
    EXPECT_TRUE(iwtest::writeString(HKEY_CURRENT_USER, "Software\\A", "v", "user"));
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, "Software\\A", "v"), "machine");
    EXPECT_EQ(iwtest::readString(HKEY_CURRENT_USER, "Software\\A", "v"), "user");
    HKEY k = create(HKEY_LOCAL_MACHINE, "Software\\A\\B");
    ASSERT_NE(k, nullptr);
    RegCloseKey(k);
    // Cleared because the closed handle's value would otherwise remain in the variable.
    k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\A", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(k), std::vector<std::string>{"B"});
    RegCloseKey(k);
    // The constant stands where a directory path normally does, so this makes sure it was not
    // taken as one and created on disk.
    EXPECT_FALSE(std::filesystem::exists(ionwright::kRegistryInMemory));
    ionwright::resetRegistryStore();
    // The variable still selects memory here, so the reset leads to a new and empty store. The
    // helper answers "<missing>" when there is no such value.
    EXPECT_EQ(iwtest::readString(HKEY_LOCAL_MACHINE, "Software\\A", "v"), "<missing>");
    if (saved.empty())
        ::unsetenv("IONWRIGHT_REGISTRY_DIR");
    else
        ::setenv("IONWRIGHT_REGISTRY_DIR", saved.c_str(), 1);
    // Without this last reset, later tests in the same process could go on using the store in
    // memory although the variable has been restored.
    ionwright::resetRegistryStore();
}

} // namespace
