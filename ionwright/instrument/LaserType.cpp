/*
 * Keeps a laser type number and looks up its firing rates in a fixed table. The number comes from
 * the readback or the setter, and both rate queries find their row through ratesOf, so count and
 * rates agree for a given type.
 */
#include <ionwright/instrument/LaserType.h>

#include <ionwright/outside/property/PropertyDirectory.h>

#include <cmath>
#include <cstddef>

namespace {
struct Rates {
    int type;
    int count;
    int rates[12];
};

constexpr Rates kRates[] = {
    {3, 6, {1, 10, 50, 100, 150, 200}},
    {7, 3, {1, 5, 10}},
    {9, 12, {1, 10, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
    {11, 5, {1, 5, 10, 15, 20}},
    {13, 7, {1, 10, 20, 30, 40, 50, 60}},
    {14, 11, {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
};
// Stands for types without a row, including the initial 15: one rate, of value 0.
constexpr Rates kOther = {0, 1, {0}};

const Rates& ratesOf(int type) {
    for (const Rates& r : kRates)
        if (r.type == type)
            return r;
    return kOther;
}
} // namespace

CLaserType::CLaserType() {
    CLaserType::Initialise();
}
CLaserType::~CLaserType() = default;
CLaserType::CLaserType(const CLaserType& other) : m_nLaserType(other.m_nLaserType) {}
CLaserType& CLaserType::operator=(const CLaserType& other) {
    m_nLaserType = other.m_nLaserType;
    return *this;
}

void CLaserType::Initialise() {
    m_nLaserType = 15;
}

void CLaserType::ReadLaserType() {
    RIOPropertyTag* handle = getPropertyHandleFromSymbol("LASER_ID_STATE_STATUS");
    if (!handle)
        return;
    // The fraction is dropped, so 9.7 reads as type 9.
    double v = std::trunc(rioPropertyGetLastTransferVal(handle));
    // A readback that no integer holds says nothing about the laser.
    if (std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0)
        m_nLaserType = int(v);
}

int CLaserType::GetNumberFiringRates() const {
    return ratesOf(m_nLaserType).count;
}

int CLaserType::GetFiringRate(int i) const {
    const Rates& r = ratesOf(m_nLaserType);
    if (i < 1 || i > r.count)
        return -1;
    // For type 7, rate 2 is rates[1], which is 5.
    return r.rates[i - 1];
}
