#pragma once
// Display-only readback boxes: a plain readback, a pressure readback, and the Pirani, Pirani-M
// and Penning readbacks that convert a gauge's raw reading into mbar.
#include <ionwright/outside/property/Update.h>
#include <ionwright/tune/RIOUIBinding.h>

#include <string>

class CEditCtl;
class CLine;

class CRIOUIReadback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUIReadback)
public:
    CRIOUIReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback);

    int Create(CEditCtl* edit, PolarityRelation polarity, DWORD flags);
    // Makes the label (flag 1) and a readback entry (id 43000 + instance) in the line, and
    // binds the entry's box.
    int Create(CLine* line, RIOPropertyTag* readback, PolarityRelation polarity, DWORD flags);
    void DoUpdate() override;

    CEditCtl* GetEdit() const { return m_pEdit; }

protected:
    int Initialise();
    CEditCtl* m_pEdit = nullptr;
};

// Gauge kinds of a pressure readback.
enum { RIOUI_PRESSURE_PENNING = 0, RIOUI_PRESSURE_PIRANI = 1 };

class CRIOUIPressureReadback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUIPressureReadback)
public:
    CRIOUIPressureReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback);

    int Create(CEditCtl* edit, PolarityRelation polarity, int gaugeKind, DWORD flags);
    int Create(CLine* line, RIOPropertyTag* readback, PolarityRelation polarity, int gaugeKind,
               DWORD flags);
    void DoUpdate() override;
    // The first reading, converted: log10 of the Penning or Pirani pressure.
    void DoPenningUpdate();
    void DoPiraniUpdate();

    CEditCtl* GetEdit() const { return m_pEdit; }

protected:
    int Initialise();
    CEditCtl* m_pEdit = nullptr;
    int m_nGaugeKind = -1;
};

// The Pirani, Pirani-M and Penning readbacks show the pressure of the gauge named by its
// symbol, nothing while that gauge does not exist.
class CRIOUIGaugeReadback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUIGaugeReadback)
public:
    CRIOUIGaugeReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback);

    int Create(CEditCtl* edit, const char* gaugeSymbol);
    void DoUpdate() override;

    CEditCtl* GetEdit() const { return m_pEdit; }
    const char* GetGaugeSymbol() const { return m_strGauge.c_str(); }

protected:
    // The pressure shown for a raw reading.
    virtual double Pressure(double value) const = 0;
    CEditCtl* m_pEdit = nullptr;
    std::string m_strGauge;
};

class CRIOUIPiraniReadback : public CRIOUIGaugeReadback {
    DECLARE_DYNAMIC(CRIOUIPiraniReadback)
public:
    using CRIOUIGaugeReadback::CRIOUIGaugeReadback;

protected:
    double Pressure(double value) const override;
};

class CRIOUIPiraniMReadback : public CRIOUIGaugeReadback {
    DECLARE_DYNAMIC(CRIOUIPiraniMReadback)
public:
    using CRIOUIGaugeReadback::CRIOUIGaugeReadback;

protected:
    double Pressure(double value) const override;
};

class CRIOUIPenningReadback : public CRIOUIGaugeReadback {
    DECLARE_DYNAMIC(CRIOUIPenningReadback)
public:
    using CRIOUIGaugeReadback::CRIOUIGaugeReadback;

protected:
    double Pressure(double value) const override;
};
