#pragma once
// Typed entries under one sub key of a base key in HKEY_LOCAL_MACHINE (default base
// "Software\Instruments"). Every entry is stored as a string value: integers as "%d", floating
// values as "%.5f".
#include <ionwright/platform/CString.h>
#include <ionwright/platform/registry/Registry.h>

class CRegControl {
public:
    CRegControl();
    // A copy takes both paths and opens its own key when it needs one.
    CRegControl(const CRegControl& other);
    CRegControl& operator=(const CRegControl& other);
    virtual ~CRegControl();

    virtual double GetEntry(CString name, double defaultValue);
    virtual int GetEntry(CString name, int defaultValue);
    virtual CString GetEntry(CString name, const char* defaultValue);
    // The entry name is the text of the string resource.
    virtual int GetEntry(unsigned int nameId, int defaultValue);
    virtual double GetEntry(unsigned int nameId, double defaultValue);
    virtual CString GetEntry(unsigned int nameId, const char* defaultValue);
    virtual int SetEntry(CString name, const char* value);
    virtual int SetEntry(CString name, int value);
    virtual int SetEntry(CString name, double value);
    virtual int SetEntry(unsigned int nameId, int value);
    virtual int SetEntry(unsigned int nameId, double value);
    virtual int SetEntry(unsigned int nameId, const char* value);
    // The "Instrument" value of HKEY_LOCAL_MACHINE\Software\Dravix, default "Generic".
    virtual CString GetInstrument();
    // Creates or opens the path below the parent; on success the parent is closed.
    virtual HKEY GetRegistryKeyEx(CString path, HKEY parent);

    // 1 when the base key is open (it stays open until CloseTheKey), 0 when it cannot be.
    int OpenTheKey();
    void CloseTheKey();
    // Creates or opens a key below the base key; the caller closes it. Null on failure.
    HKEY OpenSubKey(const char* path);
    // Takes effect at the next opening: an open base key stays open.
    int SetBaseKey(const char* path);
    CString GetBaseKey();
    void SetSubKey(CString path);
    CString GetSubKey();

    // The default on any failure, including a value longer than 260 bytes.
    CString GetProfileString(const char* subKey, const char* entry, const char* defaultValue);
    int SetProfileString(const char* subKey, const char* entry, const char* value);
    // On the object's sub key; text that is not a number reads as 0.
    int GetProfileInt(const char* entry, int defaultValue);
    double GetProfileFloat(const char* entry, double defaultValue);
    int SetProfileInt(const char* entry, int value);
    int SetProfileFloat(const char* entry, double value);

    // Reads a value's text (up to its first NUL); 0 and the text unchanged when it is missing.
    static int RegReadString(HKEY key, CString valueName, CString& value);
    // Grants everyone full access to the base key and every key below it; always 1.
    int SetPermissions();

protected:
    // Children first, then the key itself; the result is that of the key's own change.
    DWORD RecursiveSetOrbantaRegistryWritable(HKEY key, ACL* acl);

    HKEY m_hKey = nullptr;
    CString m_strBaseKey;
    CString m_strSubKey;
};
