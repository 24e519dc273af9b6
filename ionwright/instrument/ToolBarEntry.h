#pragma once
// One button of the peak display's tool bar.
#include <ionwright/platform/CString.h>

class CToolBarEntry {
public:
    CToolBarEntry() = default;
    CToolBarEntry(int row, int column, const CString& name, int type)
        : m_nRow(row), m_nColumn(column), m_strName(name), m_nType(type) {}
    CToolBarEntry(const CToolBarEntry&) = default;
    CToolBarEntry& operator=(const CToolBarEntry&) = default;
    virtual ~CToolBarEntry() = default;

    int m_nRow = 0;
    int m_nColumn = 0;
    // Two values of the host's own, kept in memory only.
    int m_nExtra1 = 0;
    int m_nExtra2 = 0;
    CString m_strName;
    int m_nType = 0;
};
