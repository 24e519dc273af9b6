#pragma once
// The vacuum gauges of the instrument property service: one record per gauge, in the order the
// instrument lists them, with its value, status category and trip levels.
#include <cstdint>

struct RIOPropertyTag;

struct VacuumGaugeTag {
    int32_t nInstance;
    const char* pszName;
    RIOPropertyTag* hStatus;   // status property: its value is the status category
    RIOPropertyTag* hReadback; // readback property: the raw reading
    double dMinimum;           // in the gauge's value units
    double dMaximum;
    int32_t nLogScale; // 1: values are base-10 logarithms of mbar
    int32_t nTripLevels;
    RIOPropertyTag* hGaugeTripLevel;   // adjustable gauge trip level, or null
    RIOPropertyTag* hProcessTripLevel; // adjustable process trip level, or null
};

// Status categories: 0 to 2 working, 3 off, 4 a message (the status property's text),
// anything else a fault.
constexpr int kGaugeStatusOff = 3;
constexpr int kGaugeStatusMessage = 4;

VacuumGaugeTag* vacuumGaugeGetFirst();
VacuumGaugeTag* vacuumGaugeGetNext(VacuumGaugeTag* gauge);
// The gauge with that instance number, or null.
VacuumGaugeTag* vacuumGaugeGetHandle(int instance);
// 1 with the gauge's value (mbar, or log10 mbar for a log-scale gauge), 0 for no gauge.
int vacuumGaugeGetValue(VacuumGaugeTag* gauge, double* value);
int vacuumGaugeGetValue(VacuumGaugeTag* gauge, double& value);
// 1 with the status category, 0 (category 5, a fault) for no gauge.
int vacuumGaugeGetStatusCategory(VacuumGaugeTag* gauge, int* category);
int vacuumGaugeGetStatusCategory(VacuumGaugeTag* gauge, int& category);
// The adjustable level's current value, or the gauge's fixed level; 0.0 for no gauge.
double vacuumGaugeGetGaugeTripLevel(VacuumGaugeTag* gauge);
double vacuumGaugeGetProcessTripLevel(VacuumGaugeTag* gauge);
