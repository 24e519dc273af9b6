#include <ionwright/instrument/SampleListInterface.h>

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/outside/FileAccess.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/outside/shm/StatusShare.h>
#include <ionwright/printing/DXMessageBox.h>

namespace {
constexpr int kStatusFolder = 83;
constexpr int kStatusUserDomain = 89;
constexpr int kStatusUserName = 90;
constexpr int kStatusTextSize = 260;

CString statusText(int item) {
    // The extra byte lies outside the size passed on and is set to NUL again afterwards, so the
    // text ends within the buffer even if the call fills all 260 characters.
    char buffer[kStatusTextSize + 1] = {};
    OBStatusGetString(item, buffer, kStatusTextSize);
    buffer[kStatusTextSize] = '\0';
    return CString(buffer);
}

CString defaultFileName() {
    CString name = statusText(kStatusFolder);
    // On a Keldane system the folder text is joined to the file name as it stands.
    if (!CMSDefinitions::IsKeldaneSystem())
        name += "\\";
    return name + "SampleListInterface.txt";
}

// A method named without an extension, or only by its project folder, gets ".EXP"; any other
// extension becomes ".exp".
void normaliseMethodName(CString& method) {
    // Only the three characters after the last dot decide: "run" becomes "run.EXP", "D:\a.pro\run"
    // becomes "D:\a.pro\run.EXP", and "run.meth" becomes "run.exp".
    int dot = method.ReverseFind('.');
    if (dot < 0 || method.Mid(dot + 1, 3).CompareNoCase("pro") == 0)
        method += ".EXP";
    else
        method = method.Left(dot) + ".exp";
}

CString numbered(const char* format, int n) {
    CString s;
    s.Format(format, n);
    return s;
}
} // namespace

CSampleListInterface::CSampleListInterface() : CSampleListInterface(defaultFileName()) {}

CSampleListInterface::CSampleListInterface(const CString& fileName)
    : m_File(false), m_strFileName(fileName) {
    m_File.SetDelimCharacter('=');
    // The qualified name shows which version runs: during construction an override in a derived
    // class is not reached.
    CSampleListInterface::Initialise();
}

CSampleListInterface::~CSampleListInterface() = default;

// Both Read calls run this before opening the file, so even after a failed opening the HPLC name
// is empty, the sample number is 1 and the masses are 0. Other members are not touched here.
void CSampleListInterface::Initialise() {
    m_strHPLCFilename.Empty();
    m_nSampleNumber = 1;
    for (double& m : m_dMasses)
        m = 0.0;
}

double CSampleListInterface::GetMassEntry(int i) const {
    return i >= 0 && i < kMaxMasses ? m_dMasses[i] : 0.0;
}

CString CSampleListInterface::SampleNumberTextEntryName() {
    ionwright::ResourceContextGuard guard;
    return CString(ionwright::loadStringResource(27004)) + " Text";
}

int CSampleListInterface::GetSLIUserName(const CString& section) {
    if (!CFileAccess::IsSecurityEnabled())
        return m_File.FindAndReadEntry(27012u, m_strUserName, section, "") ? 1 : 0;

    CString user = statusText(kStatusUserName);
    CString domain = statusText(kStatusUserDomain);
    if (user.IsEmpty()) {
        char owner[512] = {};
        CFileAccess::GetCurrentSessionOwner(owner, sizeof owner);
        TrimUserName(owner);
        m_strUserName = owner;
    } else {
        m_strUserName = domain + "\\" + user;
    }
    return 1;
}

int CSampleListInterface::readSpares(const CString& section) {
    // A list without a count has no spares; Save writes none.
    CString text;
    if (!m_File.FindAndReadEntry(CString("Spares"), text, section, "")) {
        m_saSpares.RemoveAll();
        return 1;
    }
    double value = 0.0;
    // The negated test also rejects NaN, for which every ordered comparison is false. The count is
    // cut to a whole number: -0.5 gives 0 and 1000.9 gives 1000, while -1 and 1001 are refused
    // before the array is sized.
    if (!CParameterFile::ConvertStringToDouble(text, value) || !(value > -1.0) ||
        value >= kMaxSpares + 1.0) {
        m_saSpares.RemoveAll();
        return 0;
    }
    const int count = int(value);
    m_saSpares.SetSize(count);
    int ok = 1;
    // Entry names count from 1 and the array from 0. A missing entry fails the result, but the
    // loop still reads the rest.
    for (int i = 1; i <= count; ++i) {
        CString name;
        name.Format("Spare%u", unsigned(i));
        if (!m_File.FindAndReadEntry(name, m_saSpares[i - 1], section, ""))
            ok = 0;
    }
    return ok;
}

void CSampleListInterface::readMasses() {
    m_nNumMasses = 0;
    for (int i = 1; i <= kMaxMasses; ++i) {
        double mass = 0.0;
        if (!m_File.FindAndReadEntry(numbered("Mass%d", i), mass, "", ""))
            mass = 0.0;
        // Zero and missing masses are left out and later ones move up: Mass1 = 100, Mass2 = 0 and
        // Mass3 = 300 give the entries 100 and 300 and a count of 2.
        if (mass != 0.0)
            m_dMasses[m_nNumMasses++] = mass;
    }
}

int CSampleListInterface::readSample(const CString& section, bool wholeFile) {
    const char* s = section;
    int ok = 1;
    // Any non-zero result becomes 1 before the bitwise AND, since a plain 2 would clear ok. Only
    // reads wrapped in this can fail the sample, and reading goes on after a failure.
    auto need = [&ok](int r) { ok &= r ? 1 : 0; };

    int found = m_File.FindAndReadEntry(27003u, m_strMethodFile, s, "");
    need(found);
    if (found && !m_strMethodFile.IsEmpty())
        normaliseMethodName(m_strMethodFile);
    m_File.FindAndReadEntry(27004u, m_nSampleNumber, s, "");
    need(m_File.FindAndReadEntry(27005u, m_strText27005, s, ""));
    need(m_File.FindAndReadEntry(27006u, m_strText27006, s, ""));
    need(m_File.FindAndReadEntry(27007u, m_strText27007, s, ""));
    need(m_File.FindAndReadEntry(27008u, m_strText27008, s, ""));
    need(m_File.FindAndReadEntry(27009u, m_strText27009, s, ""));
    need(m_File.FindAndReadEntry(27010u, m_strText27010, s, ""));
    need(GetSLIUserName(section));
    need(m_File.FindAndReadEntry(27013u, m_strText27013, s, ""));
    need(m_File.FindAndReadEntry(27014u, m_strBottle, s, ""));
    m_File.FindAndReadEntry(27015u, m_strText27015, s, "");
    m_File.FindAndReadEntry(SampleNumberTextEntryName(), m_strSampleNumberText, s, "");
    m_File.FindAndReadEntry(27018u, m_strText27018, s, "");
    m_File.FindAndReadEntry(27038u, m_strText27038, s, "");

    if (wholeFile) {
        m_File.FindAndReadEntry(27050u, m_strHPLCFilename, s, "");
        need(readSpares(section));
        m_File.FindAndReadEntry(CString("Reinjections"), m_strReinjections, s, "");
        m_File.FindAndReadEntry(CString("Inlet File"), m_strInletFile, s, "");
        m_File.FindAndReadEntry(CString("Inlet Prerun"), m_strInletPrerun, s, "");
        m_File.FindAndReadEntry(CString("Inlet Postrun"), m_strInletPostrun, s, "");
        m_File.FindAndReadEntry(CString("Inlet Switch"), m_strInletSwitch, s, "");
        m_File.FindAndReadEntry(CString("FractionFile"), m_strFractionFile, s, "");
    } else {
        m_File.FindAndReadEntry(CString("Inlet File"), m_strInletFile, s, "");
        m_File.FindAndReadEntry(CString("Inlet Prerun"), m_strInletPrerun, s, "");
        m_File.FindAndReadEntry(CString("Inlet Postrun"), m_strInletPostrun, s, "");
        m_File.FindAndReadEntry(CString("Inlet Switch"), m_strInletSwitch, s, "");
        m_File.FindAndReadEntry(CString("FractionFile"), m_strFractionFile, s, "");
        need(readSpares(section));
        m_File.FindAndReadEntry(CString("Reinjections"), m_strReinjections, s, "");
        m_File.FindAndReadEntry(27050u, m_strHPLCFilename, s, "");
    }
    return ok;
}

void CSampleListInterface::reportFailure() {
    CString text;
    text.Format(27001u, m_strFileName.GetString());
    DXMessageBox(text, "Sample List", MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

int CSampleListInterface::Read() {
    Initialise();
    CString path = m_strFileName;
    if (!m_File.Open(path))
        return 0;
    int ok = readSample(CString(), true);
    readMasses();
    if (!ok)
        reportFailure();
    m_File.Close();
    return ok;
}

int CSampleListInterface::Read(int n) {
    Initialise();
    CString path = m_strFileName;
    if (!m_File.Open(path))
        return 0;

    // Heading lines split at "]": "[Sample3]" is the entry "[Sample3" with an empty value.
    m_File.SetDelimCharacter(']');
    CString name = numbered("[Sample%d", n);
    CString value;
    int ok = m_File.FindAndReadEntry(name, value, "", "");
    if (!ok) {
        // Without a block n the single "[Sample]" is tried. If that is missing too, the entries
        // are still read, but the result stays 0 and the failure is reported.
        name = "[Sample";
        ok = m_File.FindAndReadEntry(name, value, "", "");
    }
    m_File.SetDelimCharacter('=');

    ok &= readSample(name + "]", false);
    if (!ok)
        reportFailure();
    m_File.Close();
    return ok ? 1 : 0;
}

int CSampleListInterface::NumOfSamples() {
    CString path = m_strFileName;
    if (!m_File.Open(path))
        return 0;
    m_File.SetDelimCharacter(']');
    int count = 0;
    CString section;
    for (;;) {
        // The previous heading is passed as the section for the next search. Blocks 1, 2 and 4
        // give a count of 2, and a file with just "[Sample]" gives 0.
        CString name = numbered("[Sample%d", count + 1);
        CString value;
        if (!m_File.FindAndReadEntry(name, value, section, ""))
            break;
        ++count;
        section = name + "]";
    }
    m_File.SetDelimCharacter('=');
    m_File.Close();
    return count;
}

int CSampleListInterface::Save() {
    CString path = m_strFileName;
    if (!m_File.New(path))
        return 0;
    // Left pending after a failure or an exception, these lines would go in front of the next
    // save's and shadow its values; the file keeps its old content.
    ionwright::UnfinishedSave unfinished(m_File);
    m_File.OutputHeading(CString("[Sample]"));
    m_File.OutputParameter(27003u, m_strMethodFile);
    m_File.OutputParameter(27004u, m_nSampleNumber);
    m_File.OutputParameter(27005u, m_strText27005);
    m_File.OutputParameter(27006u, m_strText27006);
    m_File.OutputParameter(27007u, m_strText27007);
    m_File.OutputParameter(27008u, m_strText27008);
    m_File.OutputParameter(27009u, m_strText27009);
    m_File.OutputParameter(27010u, m_strText27010);
    m_File.OutputParameter(27012u, m_strUserName);
    m_File.OutputParameter(27013u, m_strText27013);
    m_File.OutputParameter(27014u, m_strBottle);
    m_File.OutputParameter(27015u, m_strText27015);
    m_File.OutputParameter(SampleNumberTextEntryName(), m_strSampleNumberText);
    m_File.OutputParameter(27038u, m_strText27038);
    // A return here skips finished(), so the guard still treats the save as unfinished when it
    // goes out of scope.
    if (!m_File.Close(true))
        return 0;
    unfinished.finished();
    return 1;
}
