#pragma once
// The defaults dialog of a function (template 12001): the values it shows and returns.
// Until the window system draws dialog templates, DoModal hands the dialog to a presenter that a
// host or a test installs; with none installed it ends as cancelled, so nothing changes.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Win32Types.h>

#include <functional>

class CWnd;

class CAcquisitionFunctionSetupDialog {
public:
    enum { IDD = 12001 };
    // Control identifiers of the template.
    enum : int {
        IDC_ION_MODE = 12052,
        IDC_START_MASS = 12053,
        IDC_END_MASS = 12054,
        IDC_START_TIME = 12057,
        IDC_END_TIME = 12058,
        IDC_SCAN_TIME = 12062,
        IDC_INTER_SCAN_DELAY = 12064,
        IDC_DATA_FORMAT = 12066,
    };
    // The two combo boxes take at most this many characters.
    static constexpr int kMaxComboText = 10;

    explicit CAcquisitionFunctionSetupDialog(CWnd* parent = nullptr) : m_pParent(parent) {}
    virtual ~CAcquisitionFunctionSetupDialog() = default;

    // IDOK, IDCANCEL or another end.
    virtual int DoModal();

    using Presenter = std::function<int(CAcquisitionFunctionSetupDialog&)>;
    // Installs the presenter (an empty one restores the default); returns the previous one.
    static Presenter SetPresenter(Presenter presenter);

    CWnd* m_pParent;
    double m_flStartMass = 0.0;
    double m_flEndMass = 0.0;
    double m_flStartTime = 0.0;
    double m_flEndTime = 0.0;
    double m_flScanTime = 0.0;
    double m_flInterScanTime = 0.0;
    CString m_strIonMode; // combined ion mode and polarity, with the sign
    CString m_strDataFormat;
};
