#pragma once
// Per-scan statistics handed to the raw data writer: 39 entries of a flag byte and a value.
#include <ionwright/platform/Win32Types.h>

class COptScanStats {
public:
    enum { NumStats = 39 };
    // Flag bits of an entry: the value is present; the value was computed for this scan.
    enum { StatSet = 0x01, StatCurrent = 0x02 };

    struct SStat {
        BYTE m_nFlags = 0;
        float m_fValue = 0.0f;
    };

    COptScanStats() = default;

    // Index 0..38; out-of-range indices read as unset and are not stored.
    bool IsSet(int i) const { return valid(i) && (m_aStats[i].m_nFlags & StatSet) != 0; }
    float GetValue(int i) const { return valid(i) ? m_aStats[i].m_fValue : 0.0f; }
    BYTE GetFlags(int i) const { return valid(i) ? m_aStats[i].m_nFlags : BYTE(0); }
    void SetValue(int i, float value) {
        if (!valid(i))
            return;
        m_aStats[i].m_fValue = value;
        m_aStats[i].m_nFlags |= StatSet | StatCurrent;
    }
    void SetFlags(int i, BYTE flags) {
        if (valid(i))
            m_aStats[i].m_nFlags = flags;
    }
    // Clears the given flag bits of every entry (the library clears the two low bits per scan).
    void ClearFlags(BYTE mask) {
        for (auto& s : m_aStats)
            s.m_nFlags = BYTE(s.m_nFlags & ~mask);
    }
    void Reset() {
        for (auto& s : m_aStats)
            s = SStat();
    }

    // Display name of a statistic; the unnamed ones read "Statistic <n>".
    static const char* GetStatName(int i);

    SStat m_aStats[NumStats];

private:
    static bool valid(int i) { return i >= 0 && i < NumStats; }
};
