/*
 * Collects the settings of an acquisition run in a dialog that hides itself rather than ending, so
 * its fields outlive each use. Values pass between fields and controls through UpdateData and
 * DoDataExchange; Start and Close then post a message to the notify window. The exchange does not
 * hold masses and times to their limits: ValidateEntries reports bad values and Close replaces
 * them. Mass and scan-time limits come from a cache shared by the whole process. The origin and
 * calibration dialogs are made on first use and kept until this one is deleted.
 */
#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/outside/FileDialogS.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/tune/ExpCalDialog.h>
#include <ionwright/tune/TuneAcquireOrigin.h>
#include <ionwright/tune/TuneAcquireStart.h>
#include <ionwright/tune/TuneMessages.h>
#include <ionwright/tune/TuneResourceIds.h>

namespace {

// Keeps start mass off the upper limit and end mass off the lower one. With limits 2 and 2048,
// start may be 2 to 2047.98 and end 2.02 to 2048.
constexpr double kMassMargin = 0.02;
constexpr double kMaxRunDuration = 10000.0;
constexpr double kMaxScanTime = 1000.0;
constexpr double kMaxInterScanTime = 1000.0;

struct HostLimits {
    bool fetched = false;
    float lower = 2.0f;
    float upper = 2048.0f;
    float maxScanTime = 1000.0f; // asked for with the others; the dialog does not use it
    float minScanTime = 0.001f;
};

HostLimits& hostLimits() {
    static HostLimits limits;
    return limits;
}

} // namespace

BEGIN_MESSAGE_MAP(CTuneAcquireStart, CDialog)
ON_BN_CLICKED(IDC_TUNE_ACQUIRE_START_BUTTON, &CTuneAcquireStart::OnTuneAcquireStart)
ON_BN_CLICKED(IDC_TUNE_ACQUIRE_CLOSE, &CTuneAcquireStart::OnTuneAcquireClose)
ON_BN_CLICKED(IDC_TUNE_ACQUIRE_DATA_BROWSE, &CTuneAcquireStart::OnTuneAcquireDataBrowse)
ON_BN_CLICKED(IDC_TUNE_ACQUIRE_PB_ORIGIN, &CTuneAcquireStart::OnTuneAcquirePbOrigin)
ON_BN_CLICKED(IDC_TUNE_ACQUIRE_PB_CAL, &CTuneAcquireStart::OnTuneAcquirePbCal)
ON_CBN_SELCHANGE(IDC_TUNE_ACQUIRE_DATA_FORMAT, &CTuneAcquireStart::OnSelchangeDataFormat)
ON_MESSAGE(WM_CAL_DIALOG_OK, &CTuneAcquireStart::OnCalDialogOK)
END_MESSAGE_MAP()

CTuneAcquireStart::CTuneAcquireStart(CWnd* pParent, CWnd* pNotifyWnd)
    : CDialog(IDD, pParent), m_strDataFormat("Continuum"), m_dRunDuration(60.0),
      m_fEndMass(1000.0f), m_fInterScanTime(0.1f), m_bInterScanDisabled(FALSE), m_fScanTime(1.0f),
      m_nNumberOfScans(5), m_fStartMass(100.0f), m_nPosCalEnabled(0), m_nNegCalEnabled(0),
      m_fMassLowerLimit(2.0f), m_fMassUpperLimit(2048.0f), m_fMinScanTime(0.001f),
      m_pNotifyWnd(pNotifyWnd) {
    GetDirectoryAndName(CMSDefinitions::GetDefaultDataFilepath(), m_strDataDirectory,
                        m_strDataFile);
    UseCachedLimits();
}

CTuneAcquireStart::~CTuneAcquireStart() {
    delete m_pOriginDlg;
    delete m_pCalDlg;
}

void CTuneAcquireStart::ResetCachedLimits() {
    hostLimits() = HostLimits();
}

// Copies the shared limits into this dialog, asking the app first if no earlier call managed to.
// Without an app the defaults are copied, and fetched stays false so that the next call tries
// again.
void CTuneAcquireStart::UseCachedLimits() {
    HostLimits& limits = hostLimits();
    if (!limits.fetched) {
        if (CMSApp* app = ionwright::currentMSApp()) {
            limits.lower = float(app->GetLowerMassLimit());
            limits.upper = float(app->GetUpperMassLimit());
            limits.maxScanTime = float(app->GetMaximumScanTime());
            limits.minScanTime = float(app->GetMinimumScanTime());
            limits.fetched = true;
        }
    }
    m_fMassLowerLimit = limits.lower;
    m_fMassUpperLimit = limits.upper;
    m_fMinScanTime = limits.minScanTime;
}

void CTuneAcquireStart::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Repeated here because the app may not have existed when the constructor ran.
    UseCachedLimits();
    DDX_CBString(pDX, IDC_TUNE_ACQUIRE_DATA_FORMAT, m_strDataFormat);
    DDV_MaxChars(pDX, m_strDataFormat, 10);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_RUN_DURATION, m_dRunDuration);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_END_MASS, m_fEndMass);
    // While disabled, the time is neither shown nor read, so the field keeps its value.
    if (!m_bInterScanDisabled)
        DDX_Text(pDX, IDC_TUNE_ACQUIRE_INTERSCAN_TIME, m_fInterScanTime);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_SCAN_TIME, m_fScanTime);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_NUMBER_OF_SCANS, m_nNumberOfScans);
    DDV_MinMaxUInt(pDX, m_nNumberOfScans, 0, 10000000);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_START_MASS, m_fStartMass);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_DATA_FILE, m_strDataFile);
    DDV_MaxChars(pDX, m_strDataFile, 320);
    DDX_Text(pDX, IDC_TUNE_ACQUIRE_TEXT, m_strText);
    DDV_MaxChars(pDX, m_strText, 80);
}

BOOL CTuneAcquireStart::OnInitDialog() {
    CDialog::OnInitDialog();
    // The base call exchanged the format before the list had its entries, so it is selected again
    // here. Only an empty list is filled, so entries already there are not doubled.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TUNE_ACQUIRE_DATA_FORMAT))) {
        if (combo->GetCount() == 0)
            for (const char* format : {"Continuum", "Centroid", "MCA"})
                combo->AddString(format);
        combo->SelectString(-1, m_strDataFormat);
    }
    if (CWnd* interScan = GetDlgItem(IDC_TUNE_ACQUIRE_INTERSCAN_TIME))
        interScan->EnableWindow(!m_bInterScanDisabled);
    EnableNumberOfScans();
    return TRUE;
}

void CTuneAcquireStart::EnableNumberOfScans() {
    CString format = m_strDataFormat;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TUNE_ACQUIRE_DATA_FORMAT))) {
        // During a selection change the combo's window text can still be the previous one, so the
        // list entry is preferred. Window text serves only when nothing is selected.
        const int selection = combo->GetCurSel();
        if (selection >= 0)
            combo->GetLBText(selection, format);
        else
            combo->GetWindowText(format);
    }
    if (CWnd* scans = GetDlgItem(IDC_TUNE_ACQUIRE_NUMBER_OF_SCANS))
        scans->EnableWindow(format == "MCA");
}

void CTuneAcquireStart::OnSelchangeDataFormat() {
    EnableNumberOfScans();
}

// Tests the fields, not the controls, so typed values count only after UpdateData(TRUE). The chain
// stops at the first failure, and its order decides the message: start 500 and end 1 with a lower
// limit of 2 report the end-mass range, not the order of the masses.
int CTuneAcquireStart::ValidateEntries(CString& message, CString& title) {
    message.Empty();
    const double lower = m_fMassLowerLimit;
    const double upper = m_fMassUpperLimit;
    const double minScan = m_fMinScanTime;
    CString name = m_strDataFile;
    // Trimmed in a copy: a name of blanks is refused, but the stored name stays as typed.
    name.Trim();
    // The range tests let a NaN mass through, as comparisons with it are false; the negated test
    // of end against start catches it, along with equal masses.
    if (name.IsEmpty())
        message = "Please enter data file name.";
    else if (m_dRunDuration < 0.0 || m_dRunDuration > kMaxRunDuration)
        message.Format("Run Duration must be in the range between %.0f and %.0f", 0.0,
                       kMaxRunDuration);
    else if (m_fStartMass < lower || m_fStartMass > upper - kMassMargin)
        message.Format("Start mass must be in the range between %.2f and %.2f", lower,
                       upper - kMassMargin);
    else if (m_fEndMass < lower + kMassMargin || m_fEndMass > upper)
        message.Format("End mass must be in the range between %.2f and %.2f", lower + kMassMargin,
                       upper);
    else if (m_fScanTime < minScan || m_fScanTime > kMaxScanTime)
        message.Format("Scan Time must be in the range between %.2f and %.2f", minScan,
                       kMaxScanTime);
    else if (!(m_fEndMass > m_fStartMass))
        message = "Start Mass must be less than End Mass! ";
    else if (!m_bInterScanDisabled &&
             (m_fInterScanTime < 0.0f || m_fInterScanTime > kMaxInterScanTime))
        message.Format("InterScan Time must be in the range between %.2f and %.2f", 0.0,
                       kMaxInterScanTime);
    else if (m_strDataFormat.IsEmpty())
        message = "Please select Data Format";
    if (message.IsEmpty())
        return 1;
    title = "Acquisition Setup";
    return 0;
}

void CTuneAcquireStart::HideSubDialogs() {
    if (m_pOriginDlg && m_pOriginDlg->GetSafeHwnd())
        m_pOriginDlg->ShowWindow(SW_HIDE);
    if (m_pCalDlg && m_pCalDlg->GetSafeHwnd())
        m_pCalDlg->ShowWindow(SW_HIDE);
}

void CTuneAcquireStart::OnTuneAcquireStart() {
    HideSubDialogs();
    if (!UpdateData(TRUE))
        return;
    // Only the order of the masses is checked here. When start is not below end, nothing is posted
    // and the dialog stays up.
    if (m_fStartMass < m_fEndMass) {
        if (m_pNotifyWnd && m_pNotifyWnd->GetSafeHwnd())
            m_pNotifyWnd->PostMessage(WM_TUNE_ACQUIRE_START);
        ShowWindow(SW_HIDE);
    }
}

void CTuneAcquireStart::OnTuneAcquireClose() {
    HideSubDialogs();
    if (!UpdateData(TRUE))
        return;
    const float lower = m_fMassLowerLimit;
    const float upper = m_fMassUpperLimit;
    if (m_fStartMass < lower || double(m_fStartMass) > upper - kMassMargin ||
        m_fStartMass > m_fEndMass)
        m_fStartMass = lower;
    if (double(m_fEndMass) < lower + kMassMargin || m_fEndMass > upper ||
        !(m_fEndMass > m_fStartMass))
        m_fEndMass = float(lower + kMassMargin);
    // A value beyond either end goes to the minimum: a scan time of 1500 becomes m_fMinScanTime,
    // not 1000. Run duration likewise falls back to 0.
    if (m_fScanTime < m_fMinScanTime || m_fScanTime > kMaxScanTime)
        m_fScanTime = m_fMinScanTime;
    if (m_dRunDuration < 0.0 || m_dRunDuration > kMaxRunDuration)
        m_dRunDuration = 0.0;
    if (m_strDataFormat.IsEmpty())
        m_strDataFormat = "Continuum";
    UpdateData(FALSE);
    if (m_pNotifyWnd && m_pNotifyWnd->GetSafeHwnd())
        m_pNotifyWnd->PostMessage(WM_TUNE_ACQUIRE_CLOSE);
    ShowWindow(SW_HIDE);
}

// Hides the window without reading the controls or posting to the notify window. The base version
// is not called, as it would end the dialog.
void CTuneAcquireStart::OnCancel() {
    ShowWindow(SW_HIDE);
}

void CTuneAcquireStart::OnTuneAcquireDataBrowse() {
    // Saves what was typed, since UpdateData(FALSE) below rewrites the controls from the fields.
    UpdateData(TRUE);
    CFileDialogS dialog(FALSE, CMSDefinitions::GetDefaultDataFileExt(), m_strDataFile,
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Data File (*.raw) | *.raw||",
                        this);
    // The structure holds a pointer into m_strDataDirectory, so that string must not change until
    // DoModal returns.
    dialog.m_ofn.lpstrInitialDir = m_strDataDirectory;
    if (dialog.DoModal() != IDOK)
        return;
    GetDirectoryAndName(dialog.GetPathName(), m_strDataDirectory, m_strDataFile);
    UpdateData(FALSE);
}

void CTuneAcquireStart::OnTuneAcquirePbOrigin() {
    if (!m_pOriginDlg) {
        m_pOriginDlg = new CTuneAcquireOrigin(this);
        // A failed Create clears the pointer, so the next click tries again instead of showing a
        // dialog without a window.
        if (!m_pOriginDlg->Create(IDD_TUNE_ACQUIRE_ORIGIN, this)) {
            delete m_pOriginDlg;
            m_pOriginDlg = nullptr;
            return;
        }
    }
    m_pOriginDlg->ShowWindow(SW_SHOW);
}

void CTuneAcquireStart::OnTuneAcquirePbCal() {
    if (!m_pCalDlg) {
        m_pCalDlg = new CExpCalDialog(this);
        if (!m_pCalDlg->Create(IDD_EXP_CAL, this)) {
            delete m_pCalDlg;
            m_pCalDlg = nullptr;
            return;
        }
        m_pCalDlg->SetWindowForMessages(this);
    }
    // Loaded at each showing, so the dialog starts from the stored settings and not from edits
    // that OnCalDialogOK never copied back.
    m_pCalDlg->SetPosCalibrationFilename(m_strPosCalFile);
    m_pCalDlg->SetPosCalibrationEnabled(m_nPosCalEnabled);
    m_pCalDlg->SetNegCalibrationFilename(m_strNegCalFile);
    m_pCalDlg->SetNegCalibrationEnabled(m_nNegCalEnabled);
    m_pCalDlg->Refresh();
    m_pCalDlg->ShowWindow(SW_SHOW);
}

LRESULT CTuneAcquireStart::OnCalDialogOK(WPARAM, LPARAM) {
    if (m_pCalDlg) {
        m_strPosCalFile = m_pCalDlg->GetPosCalibrationFilename();
        m_nPosCalEnabled = m_pCalDlg->GetPosCalibrationEnabled();
        m_strNegCalFile = m_pCalDlg->GetNegCalibrationFilename();
        m_nNegCalEnabled = m_pCalDlg->GetNegCalibrationEnabled();
    }
    return 0;
}

void CTuneAcquireStart::GetDirectoryAndName(const CString& path, CString& directory,
                                            CString& name) {
    // The later separator of either kind wins; ReverseFind gives -1 for none. C:\data\run1.raw has
    // cut 7, giving C:\data and run1.raw. A path whose only separator is its first character has
    // cut 0 and goes whole into name. directory must not be the same string as path, as it is
    // written before the name is taken.
    const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    if (cut >= 1) {
        directory = path.Left(cut);
        name = path.Mid(cut + 1);
    } else {
        directory.Empty();
        name = path;
    }
}

CString CTuneAcquireStart::MakeIntoPathAndName(const CString& directory, const CString& name) {
    if (directory.IsEmpty())
        return name;
    if (name.IsEmpty())
        return directory;
    // Joins with a backslash whichever separator was split, so D:/a/b.raw comes back as
    // D:/a\b.raw.
    return directory + "\\" + name;
}
