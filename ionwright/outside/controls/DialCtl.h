#pragma once
// A round vacuum dial. Its values are log10 of the pressure (so the scale is logarithmic):
// a 270-degree scale from the minimum to the maximum with a tick and a label per decade,
// coloured regions (region 1 from the minimum to its limit, region i from the limit of region
// i - 1 to its own, the last ending at the maximum), the needle, the reading as a pressure,
// the label and a message over the face. A dial that is off is greyed and has no needle.
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <vector>

class CDC;

class CDialCtl : public CWnd {
    DECLARE_DYNAMIC(CDialCtl)
public:
    CDialCtl();
    ~CDialCtl() override;

    void SetMaximum(double maximum);
    double GetMaximum() const { return m_dMaximum; }
    void SetMinimum(double minimum);
    double GetMinimum() const { return m_dMinimum; }
    // Regions are numbered from 1; a new number keeps the limits it still has.
    void SetNumberOfRegions(int regions);
    int GetNumberOfRegions() const { return int(m_Limits.size()); }
    // Ignored outside 1 to the number of regions; 0.0 is returned for one.
    void SetRegionLimit(int region, double limit);
    double GetRegionLimit(int region) const;
    // The colour of a region (defaults: green for the first, red for the last, amber between).
    void SetRegionColour(int region, COLORREF colour);
    COLORREF GetRegionColour(int region) const;
    void SetLabel(const char* label);
    CString GetLabel() const { return m_strLabel; }
    void SetValue(double value);
    double GetValue() const { return m_dValue; }
    void ShowMessage(const char* message);
    void HideMessage();
    bool IsMessageShown() const { return m_bMessageShown; }
    CString GetMessage() const { return m_strMessage; }
    void SwitchOn();
    void SwitchOff();
    bool IsOn() const { return m_bOn; }

    // Values and limits given as plain pressures rather than their log10; the scale stays
    // logarithmic.
    void SetLinearValues(bool linear);
    bool GetLinearValues() const { return m_bLinear; }
    // The unit after the reading ("mbar").
    void SetUnits(const char* units);

    // The region the value falls in (1 ...), 0 when there are no regions or no finite value.
    int GetValueRegion() const;
    // The reading as the dial writes it under the needle ("2.1e-05 mbar").
    CString GetReadingText() const;
    // The needle's angle in degrees for a value, counter-clockwise from three o'clock; the
    // scale runs from 225 (minimum) down to -45 (maximum).
    double AngleOfValue(double value) const;

    // Where the dial's face sits in a rectangle: its centre and outer radius (0 when there is
    // no room for a face).
    void GetFaceGeometry(const CRect& rect, double* cx, double* cy, double* radius) const;
    void Draw(CDC& dc, const CRect& rect);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnEraseMessage(WPARAM wParam, LPARAM lParam);

protected:
    // A value or limit on the dial's log10 axis.
    double ToScale(double value) const;
    void Redraw();

    double m_dMinimum = -9.0;
    double m_dMaximum = 3.0;
    std::vector<double> m_Limits;
    std::vector<COLORREF> m_Colours;
    CString m_strLabel;
    CString m_strUnits = "mbar";
    double m_dValue = 0.0;
    bool m_bValueSet = false;
    CString m_strMessage;
    bool m_bMessageShown = false;
    bool m_bOn = true;
    bool m_bLinear = false;

    DECLARE_MESSAGE_MAP()
};
