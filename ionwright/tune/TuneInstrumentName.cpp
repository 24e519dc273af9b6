/*
 * Moves the instrument's name between a string member and the dialog's text field.
 */
#include <ionwright/tune/TuneInstrumentName.h>
#include <ionwright/tune/TuneResourceIds.h>

BEGIN_MESSAGE_MAP(CTuneInstrumentName, CDialog)
END_MESSAGE_MAP()

CTuneInstrumentName::CTuneInstrumentName(CWnd* pParent) : CDialog(IDD, pParent) {}

CTuneInstrumentName& CTuneInstrumentName::operator=(const char* name) {
    m_strInstrumentName = name;
    // Before the window exists there is no field to fill; the stored name appears when the dialog
    // opens.
    if (GetSafeHwnd())
        UpdateData(FALSE);
    return *this;
}

void CTuneInstrumentName::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INSTRUMENT_NAME, m_strInstrumentName);
    // Must directly follow the field's DDX_Text; 31 characters are refused on saving.
    DDV_MaxChars(pDX, m_strInstrumentName, 30);
}
