#pragma once
// The experiment extension with the fluidics set-up of a run and its table of timed events.
#include <ionwright/extensions/ExperimentExtension.h>

#include <string>
#include <vector>

class CTimedEventsExtension : public CExperimentExtension {
public:
    struct TimedEvent {
        double time = 0.0; // minutes
        std::string name;
        std::string value;
    };

    static constexpr int kSwitches = 4;

    CTimedEventsExtension();
    ~CTimedEventsExtension() override = default;

    std::string GetTypeID() const override;
    // On the two models that keep a fill volume the data carries one more field; data moved
    // between such a model and another machine does not line up.
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    // Switch 0 is the stop-flow valve; an index outside 0 to 3 means switch 0.
    const char* getSwState(int i) const { return m_strSwState[switchIndex(i)].c_str(); }
    void setSwState(int i, const char* state) { m_strSwState[switchIndex(i)] = text(state); }
    const char* getInfusion() const { return m_strInfusion.c_str(); }
    void setInfusion(const char* state) { m_strInfusion = text(state); }
    const char* getFlowState() const { return m_strFlowState.c_str(); }
    void setFlowState(const char* state) { m_strFlowState = text(state); }
    const char* getReservoir() const { return m_strReservoir.c_str(); }
    void setReservoir(const char* state) { m_strReservoir = text(state); }
    const char* getRefill() const { return m_strRefill.c_str(); }
    void setRefill(const char* state) { m_strRefill = text(state); }
    double getFlowRate() const { return m_dFlowRate; }
    void setFlowRate(double rate) { m_dFlowRate = rate; }
    // Only reading a method and the defaults change the fill volume.
    double getFillVolume() const { return m_dFillVolume; }
    double getAPIProbeDelayTemp() const { return m_dAPIProbeDelayTemp; }
    void setAPIProbeDelayTemp(double celsius) { m_dAPIProbeDelayTemp = celsius; }
    bool getEventsEnabled() const { return m_bEventsEnabled; }
    void setEventsEnabled(bool on) { m_bEventsEnabled = on; }
    std::vector<TimedEvent>& getEvents() { return m_Events; }
    void setEvents(std::vector<TimedEvent>& events) { m_Events = events; }

private:
    // Sets the defaults and empties the events; leaves the enabled flag alone.
    void Reset();
    static int switchIndex(int i) { return i >= 0 && i < kSwitches ? i : 0; }
    static const char* text(const char* s) { return s ? s : ""; }

    std::string m_strSwState[kSwitches];
    std::string m_strInfusion;
    std::string m_strFlowState;
    double m_dFlowRate = 0.0; // µl/min
    double m_dFillVolume = 0.0;
    std::string m_strReservoir;
    std::string m_strRefill;
    double m_dAPIProbeDelayTemp = 0.0; // °C
    bool m_bEventsEnabled = true;
    std::vector<TimedEvent> m_Events;
};
