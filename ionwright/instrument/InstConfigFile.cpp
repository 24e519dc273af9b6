/*
 * Loads and saves the instrument configuration as numbered entries of a parameter file, and has
 * helpers for registry values and padded text lines. The constructor sets the default passwords;
 * Read then replaces fields from the default file, first the general entries, then the peak
 * display blocks. Write puts out the same ids under the same block headings, so a change to one
 * has to be made in the other. WriteBackupFile reuses Write and redirects it through a member
 * flag. The instrument name read from the registry forms part of the key path for other instrument
 * values.
 */
#include <ionwright/instrument/InstConfigFile.h>

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/instrument/RegControl.h>
#include <ionwright/instrument/detail/ConfigPasswords.h>
#include <ionwright/outside/ResourceModule.h>

namespace {
// The configuration holds passwords: owner and group only. The group keeps write access
// because a parameter file is opened for reading and appending.
constexpr int kConfigFileMode = 0660;

constexpr UINT kHeading = 24001;
// The ids rise in the order in which Write puts the values out, 3, 4, 1, 2, 5, 6, and not in the
// order of the field names.
constexpr UINT kPeakValue3 = 26501, kPeakValue4 = 26502, kPeakValue1 = 26503, kPeakValue2 = 26504,
               kPeakValue5 = 26505, kPeakValue6 = 26506;

CString blockName(const char* format, int k) {
    CString s;
    s.Format(format, k);
    return s;
}
} // namespace

CInstConfigFile::CInstConfigFile() : CParameterFile(false) {
    // Set before a file can be opened or created through this object, so that the mode is in place
    // for the first save.
    setFileMode(kConfigFileMode);
    m_strInstrumentPassword = ionwright::defaultInstrumentPassword();
    m_strDevelopmentPassword = ionwright::defaultDevelopmentPassword();
    // The qualified call runs this class's own version; an override in a derived class does not
    // run during construction.
    CInstConfigFile::CustomiseDefaults();
}

CInstConfigFile::~CInstConfigFile() {
    delete m_pPrintingStrings;
    m_pPrintingStrings = nullptr;
}

void CInstConfigFile::CustomiseDefaults() {}

// An empty password is ignored and the current one stays, so this setter cannot clear it.
void CInstConfigFile::SetInstrumentPassword(const CString& password) {
    if (!password.IsEmpty())
        m_strInstrumentPassword = password;
}

void CInstConfigFile::SetDevelopmentPassword(const CString& password) {
    if (!password.IsEmpty())
        m_strDevelopmentPassword = password;
}

// Returns 0 if the file cannot be opened; the fields then keep their values and the entry count is
// 0.
int CInstConfigFile::Read() {
    CString path = CMSDefinitions::GetDefaultConfigFilepath();
    m_nEntriesRead = 0;
    if (!Open(path))
        return 0;
    // The generic field parameter lets one lambda serve integer, floating-point and text fields,
    // with the field's type choosing the conversion. Each result is added to m_nEntriesRead. Empty
    // section and end names are passed for entries outside the peak display blocks.
    auto read = [this](UINT id, auto& field, const char* section, const char* end) {
        m_nEntriesRead += FindAndReadEntry(id, field, section, end);
    };

    // A missing or unconvertible entry leaves its field as it was.
    read(24030u, m_nIntE, "", "");
    read(24031u, m_nIntF, "", "");
    read(24032u, m_dDoubleB, "", "");
    read(24039u, m_nIntG, "", "");
    read(24040u, m_nIntH, "", "");
    read(24041u, m_dDoubleC, "", "");
    read(24042u, m_dDoubleD, "", "");
    read(24043u, m_dDoubleE, "", "");
    read(24045u, m_nIntI, "", "");
    read(24046u, m_dDoubleF, "", "");
    read(24047u, m_dDoubleG, "", "");
    read(24002u, m_strGeneralTextA, "", "");
    read(24005u, m_nUnsignedA, "", "");
    read(24006u, m_nUnsignedB, "", "");
    read(24007u, m_nUnsignedC, "", "");
    read(24008u, m_nUnsignedD, "", "");
    read(24009u, m_nUnsignedE, "", "");
    read(24010u, m_strNameC, "", "");
    read(24011u, m_strNameD, "", "");
    read(24018u, m_nIntC, "", "");
    read(24012u, m_dDoubleA, "", "");
    read(24019u, m_nIntA, "", "");
    read(24021u, m_nIntB, "", "");
    read(24013u, m_nUnsignedH, "", "");
    read(24014u, m_nUnsignedI, "", "");
    read(24015u, m_nUnsignedJ, "", "");
    read(24016u, m_nUnsignedK, "", "");
    read(24017u, m_nUnsignedL, "", "");
    read(24204u, m_nUnsignedF, "", "");
    read(24205u, m_nIntD, "", "");
    read(24206u, m_nUnsignedG, "", "");
    read(24044u, m_strGeneralTextB, "", "");
    read(24033u, m_strInstrumentNameIdentifier, "", "");
    // A password found in the file replaces the one from the constructor or a setter; with no
    // entry, that one remains in use.
    read(50733u, m_strInstrumentPassword, "", "");
    read(50741u, m_strDevelopmentPassword, "", "");

    for (int k = 0; k < kPeakDisplayBlocks; ++k) {
        // Block numbers start at 0, so the first block lies between PeakDisplay0 and
        // EndOfPeakDisplay0.
        CString section = blockName("PeakDisplay%d", k);
        CString end = blockName("EndOfPeakDisplay%d", k);
        // Without its heading the search would run over the whole file and hand this record
        // the entries of another block.
        ReadBufferEntries(section, end);
        if (lineBlockHeading() != section)
            continue;
        PeakDisplay& p = m_PeakDisplay[k];
        read(kPeakValue3, p.nValue3, section, end);
        read(kPeakValue4, p.nValue4, section, end);
        read(kPeakValue1, p.dValue1, section, end);
        read(kPeakValue2, p.dValue2, section, end);
        read(kPeakValue5, p.dValue5, section, end);
        read(kPeakValue6, p.dValue6, section, end);
    }

    // Reaching this point means the file was opened, not that it was complete: the flag is set and
    // 1 returned even if entries were missing. m_nEntriesRead holds the tally.
    m_nReadFlag = 1;
    Close();
    return 1;
}

// Returns 1 only after Close(true) has succeeded. If New fails, it returns 0 before anything is
// queued.
int CInstConfigFile::Write() {
    CString path = m_nBackupFlag ? CMSDefinitions::GetDefaultConfigBackupFilepath()
                                 : CMSDefinitions::GetDefaultConfigFilepath();
    if (!New(path))
        return 0;
    // Left pending after a failure or an exception, these lines would go in front of the next
    // save's and shadow its values; the file keeps its old content.
    ionwright::UnfinishedSave unfinished(*this);

    OutputHeading(kHeading);
    OutputLine(1);
    OutputParameter(24002u, m_strGeneralTextA);
    OutputLine(1);
    OutputParameter(24030u, m_nIntE);
    OutputParameter(24031u, m_nIntF);
    OutputParameter(24039u, m_nIntG);
    OutputParameter(24040u, m_nIntH);
    OutputParameter(24041u, m_dDoubleC);
    OutputParameter(24042u, m_dDoubleD);
    OutputParameter(24043u, m_dDoubleE);
    OutputParameter(24045u, m_nIntI);
    OutputParameter(24046u, m_dDoubleF);
    OutputParameter(24047u, m_dDoubleG);
    OutputParameter(24032u, m_dDoubleB);
    OutputLine(1);
    OutputParameter(24005u, m_nUnsignedA);
    OutputParameter(24006u, m_nUnsignedB);
    OutputParameter(24007u, m_nUnsignedC);
    OutputParameter(24008u, m_nUnsignedD);
    OutputParameter(24009u, m_nUnsignedE);
    OutputParameter(24010u, m_strNameC);
    OutputParameter(24011u, m_strNameD);
    OutputParameter(24018u, m_nIntC);
    OutputParameter(24012u, m_dDoubleA);
    OutputParameter(24019u, m_nIntA);
    OutputParameter(24021u, m_nIntB);
    OutputParameter(24013u, m_nUnsignedH);
    OutputParameter(24014u, m_nUnsignedI);
    OutputParameter(24015u, m_nUnsignedJ);
    OutputParameter(24016u, m_nUnsignedK);
    OutputParameter(24017u, m_nUnsignedL);
    OutputParameter(24204u, m_nUnsignedF);
    OutputParameter(24205u, m_nIntD);
    OutputParameter(24206u, m_nUnsignedG);
    OutputParameter(24033u, m_strInstrumentNameIdentifier);
    OutputParameter(24044u, m_strGeneralTextB);
    OutputParameter(50733u, m_strInstrumentPassword);
    OutputParameter(50741u, m_strDevelopmentPassword);

    for (int k = 0; k < kPeakDisplayBlocks; ++k) {
        const PeakDisplay& p = m_PeakDisplay[k];
        OutputLine(1);
        // Read skips a block whose heading it does not find, so both names must be spelled as they
        // are there.
        OutputHeading(blockName("PeakDisplay%d", k));
        OutputParameter(kPeakValue3, int(p.nValue3));
        OutputParameter(kPeakValue4, p.nValue4);
        OutputParameter(kPeakValue1, p.dValue1);
        OutputParameter(kPeakValue2, p.dValue2);
        OutputParameter(kPeakValue5, p.dValue5);
        OutputParameter(kPeakValue6, p.dValue6);
        OutputHeading(blockName("EndOfPeakDisplay%d", k));
    }

    if (!Close(true))
        return 0;
    // Called only once the close has succeeded; on the earlier return the guard is still armed and
    // discards the pending lines.
    unfinished.finished();
    return 1;
}

// The flag makes Write choose the backup path, and it goes back to 0 once Write returns so that
// the next plain save uses the normal file.
int CInstConfigFile::WriteBackupFile() {
    m_nBackupFlag = 1;
    int result = Write();
    m_nBackupFlag = 0;
    return result;
}

// Each call deletes the list handed out before, so a pointer kept from an earlier call dangles.
// The object owns the new, empty list and frees it in the destructor; callers must not delete it.
// The result is null if the memory cannot be had, and the argument has no effect.
CStringList* CInstConfigFile::GetPrintingStrings(char) {
    delete m_pPrintingStrings;
    m_pPrintingStrings = new (std::nothrow) CStringList;
    return m_pPrintingStrings;
}

// Opens the key, creating it if it does not exist. On success the parent handle is closed and the
// caller must close the returned key; on failure the result is null and the parent stays open.
// Write access is requested too, so an account that lacks it gets null even for a plain read.
HKEY CInstConfigFile::GetRegistryKeyEx(CString path, HKEY parent) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                       nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    RegCloseKey(parent);
    return key;
}

int CInstConfigFile::RegReadString(HKEY key, CString valueName, CString& value) {
    return CRegControl::RegReadString(key, valueName, value);
}

CString CInstConfigFile::GetInstrument() {
    // This name is the result when the key cannot be opened.
    CString instrument = "Generic";
    if (HKEY key = GetRegistryKeyEx("Software\\Dravix\\", HKEY_LOCAL_MACHINE)) {
        RegReadString(key, "Instrument", instrument);
        RegCloseKey(key);
    }
    return instrument;
}

CString CInstConfigFile::GetInstrumentRegistryValue(const CString& valueName) {
    CString value = "0";
    // The instrument name is the last part of the path, so without a readable name the value is
    // looked up under Generic. If the key cannot be opened, the result is the text 0.
    if (HKEY key = GetRegistryKeyEx("Software\\Dravix\\" + GetInstrument(), HKEY_LOCAL_MACHINE)) {
        RegReadString(key, valueName, value);
        RegCloseKey(key);
    }
    return value;
}

// The short form, with the fill character used once.
CString CInstConfigFile::MakeParamString(unsigned int labelId, char c, double value,
                                         unsigned int decimals) {
    return MakeParamString(labelId, 1u, c, value, decimals);
}

// Joins the label, count copies of c and the value with a fixed number of decimals. With count 3,
// a dot, 1.5 and 2 decimals, the label is followed by ...1.50.
CString CInstConfigFile::MakeParamString(unsigned int labelId, unsigned int count, char c,
                                         double value, unsigned int decimals) {
    ionwright::ResourceContextGuard guard;
    CString line(ionwright::loadStringResource(labelId));
    line += CString(c, int(count));
    // The star in the format takes its precision from an int argument, hence the cast.
    line.AppendFormat("%.*f", int(decimals), value);
    return line;
}

// Like MakeParamString, but with the label given as text and one decimal: Flow, a dot, count 2 and
// 12.34 give Flow..12.3. A count of zero or less adds no fill.
CString CInstConfigFile::MakeString(CString label, char c, int count, double value) {
    CString line = label;
    if (count > 0)
        line += CString(c, count);
    line.AppendFormat("%.1f", value);
    return line;
}

// The same layout with ready text in place of the number; text is only read.
CString CInstConfigFile::MakeString(CString label, char c, int count, CString& text) {
    CString line = label;
    if (count > 0)
        line += CString(c, count);
    line += text;
    return line;
}
