/*
 * Takes the last transferred readings of the probe and source properties and turns the probe's
 * resistor value into a probe type. ReadProbeType refreshes both stored values; GetProbeType only
 * compares what is stored, so a new object answers NoProbe until a read brings in a matching
 * value.
 */
#include <ionwright/instrument/ProbeIdentification.h>

#include <ionwright/outside/property/PropertyDirectory.h>

CProbeIdentification::CProbeIdentification() {
    CProbeIdentification::Initialise();
}
CProbeIdentification::~CProbeIdentification() = default;
CProbeIdentification::CProbeIdentification(const CProbeIdentification& other)
    : m_dProbeResistorValue(other.m_dProbeResistorValue), m_dSourceType(other.m_dSourceType) {}
CProbeIdentification& CProbeIdentification::operator=(const CProbeIdentification& other) {
    m_dProbeResistorValue = other.m_dProbeResistorValue;
    m_dSourceType = other.m_dSourceType;
    return *this;
}

void CProbeIdentification::Initialise() {
    m_dProbeResistorValue = 0.0;
    m_dSourceType = 0.0;
}

void CProbeIdentification::ReadProbeType() {
    // If the property is not found, the earlier resistor value stays, whereas the source type
    // starts again from 0 on each read.
    if (RIOPropertyTag* h = getPropertyHandleFromSymbol("PROBE_STATUS"))
        m_dProbeResistorValue = rioPropertyGetLastTransferVal(h);
    ReadSourceType();
}

void CProbeIdentification::ReadSourceType() {
    m_dSourceType = 0.0;
    if (RIOPropertyTag* h = getPropertyHandleFromSymbol("SOURCE_IDENT_STATUS"))
        m_dSourceType = rioPropertyGetLastTransferVal(h);
    // The extended reading is a fallback, used only when the first one is absent or 0.
    if (RIOPropertyTag* h = getPropertyHandleFromSymbol("EXTENDED_SOURCE_IDENT_STATUS"))
        if (m_dSourceType == 0.0)
            m_dSourceType = rioPropertyGetLastTransferVal(h);
}

bool CProbeIdentification::CheckProbeType(double value, double nominal, double tolerance) {
    return nominal - tolerance <= value && value <= nominal + tolerance;
}

CProbeIdentification::AvailableProbeTypes CProbeIdentification::GetProbeType() const {
    constexpr double kTolerance = 0.25;
    struct Nominal {
        double value;
        AvailableProbeTypes type;
    };
    static constexpr Nominal kNominals[] = {
        {2.63, ProbeType1}, {4.78, ProbeType2}, {6.5, ProbeType4}, {8.53, ProbeType5}};
    // The ranges include both ends and do not overlap, so the order is free: 4.9 lies within 0.25
    // of 4.78 and gives ProbeType2, while 5.5 fits none.
    for (const Nominal& n : kNominals)
        if (CheckProbeType(m_dProbeResistorValue, n.value, kTolerance))
            return n.type;
    return NoProbe;
}
