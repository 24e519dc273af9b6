/*
 * Loads and saves the settings of an HPLC run as labelled entries, using the lookup and output
 * calls of the parameter file base class. Read and Write share the labels below, so an entry is
 * found again under the text it was saved with. The gradient table has no stored row count: rows
 * are numbered from 0, and reading ends at the first number that is missing. Read adds to the
 * table and a successful Write empties it, so a second Write without new rows saves no gradient.
 */
#include <ionwright/instrument/MSInstHPLCFile.h>

namespace {
const char* const kHeading = "HPLC Description File";
const char* const kRunTime = "Run Time";
const char* const kRunTimeOverride = "RunTime Override";
// Matched as spelled here: with any other spelling Read would miss the entry in files already
// saved and return 0.
const char* const kAcquireDAD = "Aquire DAD";
const char* const kColumnTemperature1 = "Column Temperature 1";
const char* const kColumnTemperature2 = "Column Temperature 2";
const char* const kGradientOverride = "Gradient Override";
const char* const kSwitchOverride = "Switch Override";
const char* const kColumnName = "Column Name";
const char* const kSwitchPattern = "Switch Pattern";
const char* const kPrerunGradientOverride = "Prerun Gradient Override";
const char* const kRow = "Gradient Table - Row ";

// Nothing is put between name and number: "Time" with 2 gives "Time2", while kRow brings its own
// trailing blank and gives "Gradient Table - Row 2".
CString numbered(const char* name, int i) {
    CString s;
    s.Format("%s%d", name, i);
    return s;
}
} // namespace

CMSInstHPLCFile::CMSInstHPLCFile() : CParameterFile(false) {}

CMSInstHPLCFile::~CMSInstHPLCFile() {
    m_GradientTable.RemoveAll();
}

// The float read refuses a number that would round to infinity; such a value is not read.
int CMSInstHPLCFile::readFloat(const char* name, float& value) {
    return FindAndReadEntry(CString(name), value, "", "");
}

int CMSInstHPLCFile::Read(CString fileName) {
    if (!Open(fileName))
        return 0;

    // One missing entry clears this for good, but the lookups go on, so the later fields are still
    // filled.
    int ok = 1;
    ok &= FindAndReadEntry(CString(kGradientOverride), m_nGradientOverride, "", "") ? 1 : 0;
    ok &= FindAndReadEntry(CString(kSwitchOverride), m_nSwitchOverride, "", "") ? 1 : 0;
    ok &= FindAndReadEntry(CString(kPrerunGradientOverride), m_nPrerunGradientOverride, "", "") ? 1
                                                                                                : 0;
    ok &= FindAndReadEntry(CString(kRunTimeOverride), m_nRunTimeOverride, "", "") ? 1 : 0;
    ok &= readFloat(kRunTime, m_fRunTime);
    ok &= FindAndReadEntry(CString(kAcquireDAD), m_nAcquireDAD, "", "") ? 1 : 0;
    ok &= readFloat(kColumnTemperature1, m_fColumnTemperature1);
    ok &= readFloat(kColumnTemperature2, m_fColumnTemperature2);

    // With any entry above missing, the rows are skipped and the table stays as it was; the column
    // name and switch pattern are still looked up.
    if (ok) {
        for (int i = 0;; ++i) {
            CString marker;
            // Only the presence of the marker counts, its value is ignored. In a file with rows 0,
            // 1 and 3 the search ends at 2: two rows are added, row 3 is passed over, and the
            // result is not affected.
            if (!FindAndReadEntry(numbered(kRow, i), marker, "", ""))
                break;
            HPLCPumpTimeTableLine row;
            int rowOk = 1;
            rowOk &= readFloat(numbered("Time", i), row.fTime);
            rowOk &= readFloat(numbered("Flow Rate", i), row.fFlowRate);
            rowOk &= readFloat(numbered("PercentA", i), row.fPercentA);
            rowOk &= readFloat(numbered("PercentB", i), row.fPercentB);
            rowOk &= readFloat(numbered("PercentC", i), row.fPercentC);
            rowOk &= readFloat(numbered("PercentD", i), row.fPercentD);
            rowOk &= FindAndReadEntry(numbered("Curve", i), row.nCurve, "", "") ? 1 : 0;
            // An incomplete row is dropped and fails the read, but the rows added before it stay
            // in the table. Leaving by break keeps the path to Close below.
            if (!rowOk) {
                ok = 0;
                break;
            }
            m_GradientTable.AddTail(row);
        }
    }

    ok &= FindAndReadEntry(CString(kColumnName), m_strColumnName, "", "") ? 1 : 0;
    ok &= FindAndReadEntry(CString(kSwitchPattern), m_nSwitchPattern, "", "") ? 1 : 0;

    Close();
    return ok;
}

int CMSInstHPLCFile::Write(CString fileName) {
    if (!New(fileName))
        return 0;
    // Left pending after a failure or an exception, these lines would go in front of the next
    // save's and shadow its values; the file keeps its old content.
    ionwright::UnfinishedSave unfinished(*this);

    OutputHeading(CString(kHeading));
    OutputLine(1);
    OutputParameter(CString(kGradientOverride), m_nGradientOverride);
    OutputParameter(CString(kSwitchOverride), m_nSwitchOverride);
    OutputParameter(CString(kPrerunGradientOverride), m_nPrerunGradientOverride);
    OutputLine(1);
    OutputParameter(CString(kRunTime), double(m_fRunTime));
    OutputParameter(CString(kRunTimeOverride), m_nRunTimeOverride);
    OutputParameter(CString(kAcquireDAD), m_nAcquireDAD);
    OutputParameter(CString(kColumnTemperature1), double(m_fColumnTemperature1));
    OutputParameter(CString(kColumnTemperature2), double(m_fColumnTemperature2));
    OutputLine(1);

    int i = 0;
    // GetNext moves the position on while the loop step raises the number, so rows are numbered
    // from 0 without gaps, as Read needs.
    for (POSITION pos = m_GradientTable.GetHeadPosition(); pos; ++i) {
        const HPLCPumpTimeTableLine& row = m_GradientTable.GetNext(pos);
        // The 0 is a placeholder: this entry marks that the row exists.
        OutputParameter(numbered(kRow, i), 0);
        OutputParameter(numbered("Time", i), double(row.fTime));
        OutputParameter(numbered("Flow Rate", i), double(row.fFlowRate));
        OutputParameter(numbered("PercentA", i), double(row.fPercentA));
        OutputParameter(numbered("PercentB", i), double(row.fPercentB));
        OutputParameter(numbered("PercentC", i), double(row.fPercentC));
        OutputParameter(numbered("PercentD", i), double(row.fPercentD));
        OutputParameter(numbered("Curve", i), row.nCurve);
        OutputLine(1);
    }

    OutputParameter(CString(kColumnName), m_strColumnName);
    OutputParameter(CString(kSwitchPattern), m_nSwitchPattern);

    // The rows leave the table once they are on disk; a failed write keeps them for another try,
    // which composes the lines anew.
    if (!Close(true))
        return 0;
    // Reached only once Close has succeeded; every earlier way out leaves the guard to discard the
    // pending lines.
    unfinished.finished();
    m_GradientTable.RemoveAll();
    return 1;
}
