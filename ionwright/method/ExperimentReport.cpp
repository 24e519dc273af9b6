// The experiment's report text: a page of method-wide settings, then one page per function.
#include <ionwright/method/AcquisitionExperiment.h>

#include <ionwright/extensions/TimedEventsExtension.h>
#include <ionwright/outside/ResourceModule.h>

#include <cstdio>

namespace {

// The guard has to live until the string is loaded, so it is declared first and released on
// return.
CString label(UINT id) {
    ionwright::ResourceContextGuard guard;
    return CString(ionwright::loadStringResource(id));
}

// The report is 8-bit text in the Western code page: these are its single bytes.
const char kMicro = char(181);
const char kDegree = char(176);

} // namespace

// Does nothing; the report text is fetched page by page through GetPrintContents.
void CAcquisitionExperiment::Print(CWnd*) {}

CString CAcquisitionExperiment::GetPrintTitle() {
    return "MS Method Report";
}

CString CAcquisitionExperiment::MakeParamString(UINT id, char separator, double value) {
    CString line = label(id);
    line += separator;
    line.AppendFormat("%.1f", value);
    return line;
}

CString CAcquisitionExperiment::MakeParamString(UINT id, char separator, const CString& value) {
    CString line = label(id);
    line += separator;
    line += value;
    return line;
}

// Builds the method page as lines of label, separator s and value. The experiment owns the array
// and the next call replaces it, so a caller must not delete it or keep the pointer across calls.
CArray<CString, CString>* CAcquisitionExperiment::GetExperimentParamStrings(char s) {
    m_pParamStrings = std::make_unique<CArray<CString, CString>>();
    auto& lines = *m_pParamStrings;
    // Puts the number between label and separator, so channel 3 reads as the label, " 3", s and
    // the description.
    auto numbered = [&](UINT id, int n, const CString& value) {
        CString line = label(id);
        line.AppendFormat(" %d", n);
        line += s;
        line += value;
        lines.Add(line);
    };
    auto fixed1 = [](double v) {
        CString t;
        t.Format("%.1f", v);
        return t;
    };

    // ConfigureDataFile sets this date when it describes a run.
    lines.Add(MakeParamString(22053, s, m_strDate));
    lines.Add(MakeParamString(22054, s, m_strSampleText[1]));
    lines.Add(MakeParamString(22055, s, m_strVersion));
    lines.Add(MakeParamString(22056, s, m_flRunTime));
    for (int c = 1; c <= kAnalogChannels; ++c)
        if (m_AnalogChannels[c - 1].m_nEnabled)
            numbered(22062, c, m_AnalogChannels[c - 1].m_strDescription);
    if (m_nSecondFileFlag)
        lines.Add(MakeParamString(22063, s, m_strSecondFile));
    if (m_nNegCalibrationEnabled)
        lines.Add(MakeParamString(22112, s, m_strNegCalibrationFile));
    for (int p = 1; p <= kSolventDelayPeriods; ++p) {
        const sSolventDelayType& d = m_SolventDelay[p - 1];
        // Either value above zero prints all three lines of the period; a temperature alone does
        // not.
        if (d.m_flValueA > 0.0 || d.m_flValueB > 0.0) {
            numbered(22066, p, fixed1(d.m_flValueA));
            numbered(22067, p, fixed1(d.m_flValueB));
            numbered(22068, p, fixed1(d.m_flTemperature));
        }
    }

    // Holding a counted pointer keeps the extension alive while its lines are built. Both the type
    // ID and the cast must match before its settings are printed.
    CountedPointer<CExperimentExtension> extension = m_pExperimentExtension;
    if (extension && extension->GetTypeID() == "TIMED_EVENTS_EXTENSION") {
        auto* timed = dynamic_cast<CTimedEventsExtension*>(extension.get());
        if (timed) {
            CString line;
            lines.Add("\n");
            lines.Add(label(50737));
            line.Format("Stop flow %c%s", s, timed->getSwState(0));
            lines.Add(line);
            // Switch states count from 0: state 0 is the stop flow line above, and states 1 to 3
            // print as switches 2 to 4.
            for (int n = 2; n <= 4; ++n) {
                line.Format("Switch %d%c%s", n, s, timed->getSwState(n - 1));
                lines.Add(line);
            }
            line.Format("Infusion%c%s", s, timed->getInfusion());
            lines.Add(line);
            line.Format("Flow state%c%s", s, timed->getFlowState());
            lines.Add(line);
            // The unit sign goes in through %c as a single byte, which keeps the source free of
            // 8-bit characters.
            line.Format("Flow rate%c%0.0f %cl/min", s, timed->getFlowRate(), kMicro);
            lines.Add(line);
            line.Format("Reservoir%c%s", s, timed->getReservoir());
            lines.Add(line);
            line.Format("Refill%c%s", s, timed->getRefill());
            lines.Add(line);
            line.Format("API Probe Delay Temp%c%0.0f %cC", s, timed->getAPIProbeDelayTemp(),
                        kDegree);
            lines.Add(line);
            lines.Add("\n");
            lines.Add(MakeParamString(50738, s, CString(timed->getEventsEnabled() ? "Yes" : "No")));
            int n = 0;
            for (const auto& event : timed->getEvents()) {
                // Event times are kept in minutes already.
                line.Format("Event %d%c%0.2f min %s %s", ++n, s, event.time, event.name.c_str(),
                            event.value.c_str());
                lines.Add(line);
            }
            lines.Add("\n");
        }
    }
    // The divert valve line appears only when there is no extension at all; an extension of
    // another type also leaves it out.
    if (!extension) {
        CString value;
        value.Format("%d", m_nDivertValveControl);
        lines.Add(MakeParamString(27044, s, value));
    }
    CString count;
    // The cast gives the variadic Format a plain int. This is the stored count, while the function
    // pages follow CoveredCount.
    count.Format("%d", int(m_nFunctionCount));
    lines.Add(MakeParamString(22061, s, count));
    return m_pParamStrings.get();
}

// The caller starts with *page at 0 and passes back the value it receives until that is 0 again.
// Page 0 is the method and page n is function n, so two functions give 0, 1, 2, 0. The title is
// optional.
CArray<CString, CString>* CAcquisitionExperiment::GetPrintContents(long* page, CString* title) {
    if (!page)
        return nullptr;
    const long p = *page;
    if (p == 0) {
        if (title)
            title->Empty();
        CArray<CString, CString>* lines = GetExperimentParamStrings('\t');
        *page = 1;
        return lines;
    }
    const long count = long(CoveredCount());
    // A method without functions also ends here: page 0 hands back 1, which is past the count of
    // 0, so the next call returns null and resets the page.
    if (p < 1 || p > count) {
        *page = 0;
        return nullptr;
    }
    CAcquisitionFunction* function = GetFunction(unsigned(p));
    if (title) {
        title->Format("Function %ld : ", p);
        *title += function->Describe();
    }
    CArray<CString, CString>* lines = function->GetFunctionParamStrings('\t');
    *page = p == count ? 0 : p + 1;
    return lines;
}
