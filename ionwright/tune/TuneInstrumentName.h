/*
 * Carries an instrument name out of a dialog: the dialog keeps the text in a string member, and a
 * separate string class copies it by assignment, so the name outlives the dialog.
 */
#pragma once
// The instrument's name as the user gives it, and a text value that takes it from the dialog.
#include <ionwright/platform/windows/framework/Dialog.h>

class CTuneInstrumentName : public CDialog {
public:
    enum { IDD = 26505 };
    explicit CTuneInstrumentName(CWnd* pParent = nullptr);

    CTuneInstrumentName& operator=(const char* name);
    CString GetInstrumentName() const { return m_strInstrumentName; }

    CString m_strInstrumentName; // 1034, at most 30 characters

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CInstrumentNameString {
public:
    CInstrumentNameString() = default;
    CInstrumentNameString(const char* name) : m_strName(name) {}
    CInstrumentNameString& operator=(const CInstrumentNameString& other) = default;
    // Copies the member, not the text on screen, so typing counts only after a data exchange.
    CInstrumentNameString& operator=(const CTuneInstrumentName& dialog) {
        m_strName = dialog.m_strInstrumentName;
        return *this;
    }
    CInstrumentNameString& operator=(const char* name) {
        m_strName = name;
        return *this;
    }
    operator CString() const { return m_strName; }
    // Points into m_strName, so it is valid only until that string changes or is destroyed.
    operator const char*() const { return m_strName; }

private:
    CString m_strName;
};
