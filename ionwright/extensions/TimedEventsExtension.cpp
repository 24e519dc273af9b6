#include <ionwright/extensions/TimedEventsExtension.h>

#include <ionwright/extensions/detail/FillVolumeModels.h>

#include <stdexcept>

CTimedEventsExtension::CTimedEventsExtension() {
    Reset();
    m_bEventsEnabled = true;
}

std::string CTimedEventsExtension::GetTypeID() const {
    return "TIMED_EVENTS_EXTENSION";
}

void CTimedEventsExtension::Reset() {
    for (auto& s : m_strSwState)
        s = "No Change";
    m_strInfusion = "No Change";
    m_strFlowState = "LC";
    m_dFlowRate = 5.0;
    m_dFillVolume = 250.0;
    m_strReservoir = "No Action";
    m_strRefill = "No Action";
    m_dAPIProbeDelayTemp = 20.0;
    m_Events.clear();
}

void CTimedEventsExtension::DoExport(CCommaString& data) const {
    bool fillVolume = ionwright::detail::instrumentKeepsFillVolume();
    for (const auto& s : m_strSwState)
        data << s;
    data << m_strInfusion << m_strFlowState << m_dFlowRate << m_strReservoir << m_strRefill;
    if (fillVolume)
        data << m_dFillVolume;
    data << m_dAPIProbeDelayTemp << m_bEventsEnabled << static_cast<unsigned int>(m_Events.size());
    for (const auto& e : m_Events)
        data << e.time << e.name << e.value;
}

void CTimedEventsExtension::DoImport(CCommaString& data) {
    // Without the store the installed model is unknown: the data is read in the layout of
    // every other model rather than not at all, so a method still reads.
    bool fillVolume = false;
    if (!ionwright::detail::FillVolumeUnknownScope::active()) {
        try {
            fillVolume = ionwright::detail::instrumentKeepsFillVolume();
        } catch (const std::runtime_error&) {
            fillVolume = false;
        }
    }
    try {
        for (auto& s : m_strSwState)
            data >> s;
        data >> m_strInfusion >> m_strFlowState >> m_dFlowRate >> m_strReservoir >> m_strRefill;
        if (fillVolume)
            data >> m_dFillVolume;
        data >> m_dAPIProbeDelayTemp >> m_bEventsEnabled;
        int count = 0;
        data >> count;
        m_Events.clear();
        for (int i = 0; i < count; ++i) {
            TimedEvent e;
            data >> e.time >> e.name >> e.value;
            m_Events.push_back(std::move(e));
        }
    } catch (const std::runtime_error&) {
        // Data that stops early keeps what was read and switches the events off.
        m_bEventsEnabled = false;
    }
}
