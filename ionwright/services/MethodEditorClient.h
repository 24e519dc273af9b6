#pragma once
// The method editor's store of defaults, shared with the editor in
// HKEY_LOCAL_MACHINE\Software\Dravix\MethodEditor\<sub key>. Every value is a string: numbers as
// "%d", floating values as "%.3f". Reads fall back to their default, writes report 0; nothing
// is shown to the user.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/registry/Registry.h>

class CMethodEditorClient {
public:
    // Every caller passes kind -1 and reserved 0; that kind talks to no other process.
    explicit CMethodEditorClient(int editorKind = -1, DWORD reserved = 0);
    virtual ~CMethodEditorClient();
    CMethodEditorClient(const CMethodEditorClient&) = delete;
    CMethodEditorClient& operator=(const CMethodEditorClient&) = delete;

    // The default on any failure, including a value longer than 260 bytes. A missing sub key
    // is created, empty.
    CString GetProfileString(const char* subKey, const char* valueName, const char* defaultValue);
    // Text that is not a number reads as 0.
    int GetProfileInt(const char* subKey, const char* valueName, int defaultValue);
    double GetProfileFloat(const char* subKey, const char* valueName, double defaultValue);
    int SetProfileString(const char* subKey, const char* valueName, const char* text);
    int SetProfileInt(const char* subKey, const char* valueName, int value);
    int SetProfileFloat(const char* subKey, const char* valueName, double value);

    void CloseTheKey();

private:
    HKEY openSubKey(const char* subKey);

    HKEY m_hRootKey = nullptr;
};
