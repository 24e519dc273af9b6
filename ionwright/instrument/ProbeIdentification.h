#pragma once
// The identification readbacks of the fitted probe and source, and the probe classified by its
// identification resistor.

class CProbeIdentification {
public:
    enum AvailableProbeTypes : int {
        NoProbe = 0,
        ProbeType1 = 1,
        ProbeType2 = 2,
        ProbeType4 = 4,
        ProbeType5 = 5,
    };

    CProbeIdentification();
    virtual ~CProbeIdentification();
    CProbeIdentification(const CProbeIdentification& other);
    CProbeIdentification& operator=(const CProbeIdentification& other);

    // PROBE_STATUS into the resistor value (when present), then ReadSourceType.
    void ReadProbeType();
    // SOURCE_IDENT_STATUS, or EXTENDED_SOURCE_IDENT_STATUS while that gives 0.
    void ReadSourceType();
    double GetProbeResistorValue() const { return m_dProbeResistorValue; }
    double GetSourceType() const { return m_dSourceType; }
    AvailableProbeTypes GetProbeType() const;

protected:
    virtual void Initialise();

    double m_dProbeResistorValue = 0.0;
    double m_dSourceType = 0.0;

private:
    static bool CheckProbeType(double value, double nominal, double tolerance);
};
