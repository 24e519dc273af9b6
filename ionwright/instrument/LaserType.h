#pragma once
// The fitted laser model, read from the instrument, and the firing rates it supports.

class CLaserType {
public:
    CLaserType();
    virtual ~CLaserType();
    CLaserType(const CLaserType& other);
    CLaserType& operator=(const CLaserType& other);

    // Takes the type from the LASER_ID_STATE_STATUS readback when the instrument has one.
    void ReadLaserType();
    int GetLaserType() const { return m_nLaserType; }
    void SetLaserType(int type) { m_nLaserType = type; }
    int GetMaxLaserTypes() const { return 15; }
    int GetNumberFiringRates() const;
    // Rate i (1-based) of the current type; -1 outside 1 to GetNumberFiringRates().
    int GetFiringRate(int i) const;

protected:
    virtual void Initialise();

    int m_nLaserType = 15;
};
