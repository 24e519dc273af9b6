#include <ionwright/method/AcquisitionExperiment.h>

#include <ionwright/extensions/TimedEventsExtension.h>
#include <ionwright/extensions/detail/FillVolumeModels.h>
#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/method/detail/FunctionDefaults.h>
#include <ionwright/method/detail/MethodKeys.h>
#include <ionwright/method/detail/SectionReader.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/LocalTime.h>
#include <ionwright/printing/DXMessageBox.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <optional>

// Lets the framework create an experiment from its runtime class, which is why the constructor
// must stay callable without arguments.
IMPLEMENT_DYNCREATE(CAcquisitionExperiment, CObject)

int CAcquisitionExperiment::m_bDisplayWarningMessages = 1;

using namespace ionwright::method_keys;

namespace {

// These two strings are passed as the bounds when Read looks up the extension entries.
const char* const kGeneralSection = "GENERAL INFORMATION";
const char* const kFirstFunctionHeading = "FUNCTION";

// Joins the key's text and the number with nothing between them. Callers pass a zero-based index
// plus 1, so index 0 gives the entry ending in 1.
CString numbered(UINT key, int n) {
    CString name;
    name.Format("%s%d", keyText(key).GetString(), n);
    return name;
}

} // namespace

// The file object stays null until Init makes one, and Save returns 0 as long as it is null.
CAcquisitionExperiment::CAcquisitionExperiment()
    : m_nExperimentNumber(0), m_nNegCalibrationAvailable(1), m_pParamFile(nullptr),
      m_fTimeOffset(0.0f), m_nExtraStatistics(0), m_fExtraStatistic1(0.0f),
      m_fExtraStatistic2(0.0f), m_flScratchTemperature(0.0) {
    SetDefaults();
    // The flag is copied to the function class at construction, so a later change to the
    // experiment's flag reaches the functions' one when another experiment is constructed.
    CAcquisitionFunction::m_bDisplayWarningMessages = m_bDisplayWarningMessages;
}

// Functions go before the file object, because AddFunction may have given them a pointer to it.
CAcquisitionExperiment::~CAcquisitionExperiment() {
    DeleteAllFunctions();
    delete m_pParamFile;
    m_pExperimentExtension = CountedPointer<CExperimentExtension>();
}

// Resets the settings and zeroes the function count but leaves both lists alone. Init therefore
// follows it with DeleteAllFunctions; in the constructor the lists are still empty. The file path
// is reset too, which matters to a caller that still needs the old one.
void CAcquisitionExperiment::SetDefaults() {
    m_strFilePath = CMSDefinitions::GetDefaultExperimentFilepath();
    m_strName = "Default Experiment";
    m_strDate.Empty();
    m_strVersion = "1.0";
    m_flRunTime = 60.0;
    // This marker means that no optional text was given. Save compares against it and leaves out
    // the whole optional section when it is still there.
    m_strOptionalText = CParameterFile::m_strStringNotInFile;
    for (auto& text : m_strSampleText)
        text.Empty();
    m_nFunctionCount = 0;
    for (int i = 0; i < kAnalogChannels; ++i) {
        // The number in the text matches the accessors' numbering: array slot 0 is "Channel 1".
        m_AnalogChannels[i].m_strDescription.Format("Channel %d", i + 1);
        m_AnalogChannels[i].m_nEnabled = 0;
    }
    m_flReferenceRepeatFrequency = 0.0;
    m_flReferenceConeVoltage = 35.0;
    m_flReferenceScanTime = 0.5;
    m_nReferenceCentroidAverage = 1;
    m_flReferenceCollisionEnergy = 0.0;
    m_flReferenceSetMass = 0.0;
    for (auto& period : m_SolventDelay)
        period = sSolventDelayType{0.0, 0.0, 0.0};
    m_strSecondFile.Empty();
    m_nSecondFileFlag = 0;
    m_strNegCalibrationFile.Empty();
    m_nNegCalibrationEnabled = 0;
    m_nDivertValveControl = 0;
    m_nPositivePolarity = 1;
    m_nWMode = 0;
    m_nDREMode = 0;
    for (double& offset : m_flMUXAnalogOffset)
        offset = 0.0;
}

// Pointers handed out earlier by GetFunction dangle after this. The function count is not touched,
// so the caller has to set it.
void CAcquisitionExperiment::DeleteAllFunctions() {
    for (CAcquisitionFunction* f : m_FunctionArray)
        delete f;
    m_FunctionArray.RemoveAll();
    m_FunctionTypeArray.RemoveAll();
}

// Brings the object to an empty default method. The file object is made on the first call and
// reused afterwards, and an extension from an earlier method is released so that it cannot carry
// over into the next one.
int CAcquisitionExperiment::Init() {
    SetDefaults();
    DeleteAllFunctions();
    if (!m_pParamFile) {
        m_pParamFile = new CParameterFile(true);
        m_pParamFile->setMessageBoxesEnabled(m_nIOWarnings);
    }
    m_pExperimentExtension = CountedPointer<CExperimentExtension>();
    return 1;
}

// A narrower reset than Init: it empties sample texts 1 to 11 (slots 0 to 10) and restores three
// mode settings. The functions, file object and extension stay as they are.
int CAcquisitionExperiment::InitSpecial() {
    for (int n = 1; n <= 11; ++n)
        m_strSampleText[n - 1].Empty();
    m_nPositivePolarity = 1;
    m_nWMode = 0;
    m_nDREMode = 0;
    return 1;
}

// The choice is stored as well as applied, so a file object that Init creates later starts with
// the same setting.
void CAcquisitionExperiment::EnableIOWarnings(int on) {
    m_nIOWarnings = on ? 1 : 0;
    if (m_pParamFile)
        m_pParamFile->setMessageBoxesEnabled(m_nIOWarnings);
}

// Reading.
void CAcquisitionExperiment::AddReadIssue(const CString& section, const CString& entry,
                                          const char* problem) {
    // A null problem is stored as empty text, since a std::string must not be built from a null
    // pointer. An empty section stands for a general entry, and that kind of issue is also passed
    // to the trace.
    m_ReadIssues.push_back({section.str(), entry.str(), problem ? problem : ""});
    if (section.IsEmpty())
        NoteGeneralEntryFailure(entry, false);
}

void CAcquisitionExperiment::NoteGeneralEntryFailure(const CString& entry, bool) {
    // The warning is prepared for a user but not shown: it goes to the trace.
    if (!m_bDisplayWarningMessages || GetGlobalTraceLogLevel() < 2)
        return;
    CString text;
    // The key's text serves as the format string and receives the file path; the entry name is
    // appended afterwards so that it is never treated as a format.
    text.Format(keyText(kEntryWarning).GetString(), m_strFilePath.GetString());
    text += " Entry : ";
    text += entry;
    TraceLine("%s", text.GetString());
}

// Returns 1 when a general entry was found, the type list agreed with the count and every function
// read its section. Otherwise it returns 0 and the reasons are in m_ReadIssues. By then Init has
// already discarded the previous method, so a failed read does not bring it back.
int CAcquisitionExperiment::Read(CString& path) {
    // Every function of the method starts from the same reading of the user's defaults. When
    // that found the store unusable (and said so), nothing else of the read asks it again.
    ionwright::detail::FunctionDefaultsScope defaults;
    // Held in an optional because the scope is needed in one case yet must last until Read
    // returns, not just to the end of the if block.
    std::optional<ionwright::detail::FillVolumeUnknownScope> modelUnknown;
    if (!ionwright::detail::FunctionDefaultsScope::current()->storeReachable)
        modelUnknown.emplace();
    CString filePath = path; // path may be our own file path, which Init resets
    Init();
    m_ReadIssues.clear();
    CParameterFile& file = *m_pParamFile;
    if (!file.Open(filePath)) {
        m_ReadIssues.push_back({"", "", "the file could not be opened"});
        return 0;
    }
    m_strFilePath = filePath;

    const CString none;
    bool generalEntries = false;
    {
        ionwright::SectionReader in(file, none, none, this);
        // Sends a keyed read through the same run call as the other entries. The value is taken by
        // reference with its own type, so one helper serves both the double and the int settings.
        auto direct = [&](auto key, bool optional, auto& value) {
            return in.run(key, optional,
                          [&] { return file.FindAndReadEntry(key, value, none, none); });
        };
        in.text(kName, m_strName);
        in.text(kDate, m_strDate);
        in.text(kVersion, m_strVersion);
        in.number(kRunTime, m_flRunTime);
        // Slot 9 is the text that GetSampleText(10) returns. Save tests the same condition, so the
        // entry is read and written under one rule.
        if (IsStoringBottleInfo())
            in.text(kBottle, m_strSampleText[9]);
        for (int i = 0; i < kAnalogChannels; ++i) {
            CString name = numbered(kAnalogChannel, i + 1);
            sAnalogChannelType& ch = m_AnalogChannels[i];
            in.run(name, false, [&] {
                return file.FindAndReadOptionalEntry(name, ch.m_strDescription, ch.m_nEnabled, none,
                                                     none);
            });
        }
        for (int i = 0; i < kAnalogChannels; ++i) {
            CString name;
            // Save builds these names with the same format string, so the two must be changed
            // together or saved offsets will not be found again.
            name.Format("MUXAnalogOffset%d", i + 1);
            double& offset = m_flMUXAnalogOffset[i];
            // The second argument is true here and false for the analog channels above: offsets
            // are treated as optional entries.
            in.run(name, true,
                   [&] { return file.FindAndReadOptionalEntry(name, offset, none, none); });
        }
        const CString second = keyText(kSecondFile), negative = keyText(kNegCalibration);
        in.run(second, false, [&] {
            return file.FindAndReadOptionalEntry(second, m_strSecondFile, m_nSecondFileFlag, none,
                                                 none);
        });
        in.run(negative, false, [&] {
            return file.FindAndReadOptionalEntry(negative, m_strNegCalibrationFile,
                                                 m_nNegCalibrationEnabled, none, none);
        });
        // Periods count from 0 in memory and from 1 in the file, so period 0 is stored under the
        // entries ending in 1.
        for (int p = 0; p < kSolventDelayPeriods; ++p) {
            in.number(numbered(kSolventDelayA, p + 1), m_SolventDelay[p].m_flValueA);
            in.number(numbered(kSolventDelayB, p + 1), m_SolventDelay[p].m_flValueB);
            in.number(numbered(kSolventDelayTemp, p + 1), m_SolventDelay[p].m_flTemperature);
        }
        in.number(kDivertValve, m_nDivertValveControl);
        // Read into a local first, so that a failed read leaves the member at the 0 set by
        // SetDefaults.
        unsigned int count = m_nFunctionCount;
        if (in.number(kFunctionCount, count))
            m_nFunctionCount = count;
        in.run(kOptionalText, true, [&] {
            return file.FindAndReadOptionalEntry(UINT(kOptionalText), m_strOptionalText, none,
                                                 none);
        });
        direct(kReferenceRepeatFrequency, false, m_flReferenceRepeatFrequency);
        direct(kReferenceConeVoltage, false, m_flReferenceConeVoltage);
        direct(kReferenceScanTime, false, m_flReferenceScanTime);
        direct(kReferenceCentroidAverage, false, m_nReferenceCentroidAverage);
        direct(kReferenceSetMass, false, m_flReferenceSetMass);
        direct(kReferenceCollisionEnergy, false, m_flReferenceCollisionEnergy);
        direct(kPositivePolarity, false, m_nPositivePolarity);
        direct(kWModeGeneral, false, m_nWMode);
        direct(kDREMode, false, m_nDREMode);
        // One general entry found is enough to treat the file as a method; entries that are
        // missing do not stop the read here.
        generalEntries = in.present() > 0;
    }
    if (!generalEntries) {
        // An empty file, random bytes or some other text: nothing of it says it is a method,
        // and a run of it would record nothing while looking like a success.
        m_ReadIssues.clear();
        // Takes the place of the entry-by-entry issues just cleared, so the caller sees one reason
        // instead of a long list of absent entries.
        m_ReadIssues.push_back({"", "",
                                "not a method: the file holds none of a method's general "
                                "entries"});
        m_nFunctionCount = 0;
        return 0;
    }

    const CString general(kGeneralSection), functionHeading(kFirstFunctionHeading);
    CString typeId;
    file.FindAndReadEntry(CString("ExperimentExtension"), typeId, general, functionHeading);
    // With an empty type name the experiment keeps no extension, which is the state Init left.
    if (!typeId.IsEmpty()) {
        CString data;
        file.FindAndReadEntry(CString("ExperimentExtensionData"), data, general, functionHeading);
        CreateExperimentExtension(typeId.str(), data.str());
    }

    // Stays false unless the whole type list is usable, and no function is built while it is
    // false.
    bool typesRead = false;
    {
        CStringArray names;
        const CString key = keyText(kFunctionTypes);
        file.FindAndReadArray(key, names, none, none);
        // The list and the count must agree exactly: three names for a count of 2 is refused, not
        // cut to two. No names with a count of 0 passes, and the read then succeeds with no
        // functions.
        if (names.GetSize() == int(m_nFunctionCount) && m_nFunctionCount <= kMaxFunctions) {
            // Types are gathered in a local list and copied over once all of them are known, so an
            // unknown name at position 3 does not leave two types behind in the member list.
            CArray<FunctionType, FunctionType> types;
            types.Reserve(names.GetSize());
            typesRead = true;
            for (int i = 0; i < names.GetSize(); ++i) {
                FunctionType t = FunctionType(0);
                CString name = names[i];
                if (!CAcquisitionFunction::ConvertStringToType(name, t)) {
                    CString where;
                    where.Format("function type %d (\"%s\") is not a known type", i + 1,
                                 names[i].GetString());
                    AddReadIssue(CString(), key, where);
                    typesRead = false;
                    break;
                }
                types.Add(t);
            }
            if (typesRead)
                m_FunctionTypeArray.Copy(types);
        } else {
            CString where;
            // The limit is tested first, so a count that is both too high and different from the
            // number of names is reported as too high.
            if (m_nFunctionCount > kMaxFunctions)
                where.Format("function count %u is above %u", m_nFunctionCount, kMaxFunctions);
            else
                where.Format("%d function types for a function count of %u", names.GetSize(),
                             m_nFunctionCount);
            AddReadIssue(CString(), key, where);
        }
    }

    int result = 0;
    if (typesRead) {
        // DeleteAllFunctions would not do here, as it also empties the type list, and
        // ReadFunctions takes that list as its input.
        for (CAcquisitionFunction* f : m_FunctionArray)
            delete f;
        m_FunctionArray.RemoveAll();
        result = ReadFunctions(filePath) == 1 ? 1 : 0;
    }
    if (!result) {
        // After a failure the count is cut to the functions really held. With 5 in the file and a
        // failure while reading section 3, functions 1 to 3 are in the list and the count becomes
        // 3.
        m_nFunctionCount = unsigned(m_FunctionArray.GetSize());
        if (GetGlobalTraceLogLevel() >= 2) {
            CString text;
            text.Format(keyText(kReadFailed).GetString(), filePath.GetString());
            TraceLine("%s", text.GetString());
        }
    }
    return result;
}

// Rebuilds both lists from the types already in m_FunctionTypeArray, reading each function's
// section in turn. The result is 1 when there was a type for each counted function and all
// sections read properly.
int CAcquisitionExperiment::ReadFunctions(CString& path) {
    ionwright::detail::FunctionDefaultsScope defaults;
    CArray<FunctionType, FunctionType> types;
    // The types are copied because the member list is cleared below and filled again by
    // AddFunction.
    types.Copy(m_FunctionTypeArray);
    for (CAcquisitionFunction* f : m_FunctionArray)
        delete f;
    m_FunctionArray.RemoveAll();
    m_FunctionTypeArray.RemoveAll();

    // Each function's own section is read through this experiment's open file.
    const unsigned int count = std::min<unsigned int>(m_nFunctionCount, unsigned(types.GetSize()));
    m_FunctionArray.Reserve(int(count));
    m_FunctionTypeArray.Reserve(int(count));
    // Too few types counts as a failure from the start. With a count of 5 and 3 types, three
    // functions are made and deleted again, the list stays empty and the result is 0.
    bool ok = count == m_nFunctionCount;
    for (unsigned int i = 1; i <= count; ++i) {
        CAcquisitionFunction* f = CreateFunction(types[int(i) - 1]);
        if (!f) {
            CString section;
            section.Format("%s%u", keyText(kFunctionSection).GetString(), i);
            AddReadIssue(section, CString(), "no function object for this type");
            ok = false;
            continue;
        }
        if (!ok) {
            // Later functions are still made, but a failed read keeps only those before.
            delete f;
            continue;
        }
        f->Initialise(false, true);
        // The function joins the list before its section is read, so the one whose read fails is
        // still kept. Update 0 leaves m_nFunctionCount at the file's count instead of lowering it
        // to the number added so far.
        AddFunction(f, 0);
        // The section is in this experiment's open file, whatever file object the function holds.
        CParameterFile* own = f->m_pParamFile;
        f->m_pParamFile = m_pParamFile;
        // The number i selects the section, because the function has not been numbered by
        // AddFunction at this point.
        const int read = f->Read(path, i, true);
        f->m_pParamFile = own;
        if (read != 1)
            ok = false;
        // The type list follows the functions, whatever their sections said.
        m_FunctionTypeArray[m_FunctionTypeArray.GetSize() - 1] = f->GetFunctionType();
    }
    return ok ? 1 : 0;
}

// Writing.
int CAcquisitionExperiment::Save() {
    return Save(m_strFilePath);
}

// Writes the general section, the optional section if there is one, and then the function
// sections, in a single pass. An empty path means the current one. Returns 0 when Init has not
// run, the file cannot be started, a function fails to save, or closing fails.
int CAcquisitionExperiment::Save(CString& path) {
    // The target is a copy because path may refer to m_strFilePath itself, as it does when called
    // from Save without arguments.
    CString target = path.IsEmpty() ? m_strFilePath : path;
    if (!m_pParamFile)
        return 0;
    CParameterFile& file = *m_pParamFile;
    if (!file.New(target))
        return 0;
    // An extension that throws half way, or a failed write, leaves the method as it was.
    ionwright::UnfinishedSave unfinished(file);
    m_strFilePath = target;
    m_strDate = ionwright::formatLocalTime(std::time(nullptr)).c_str();

    file.OutputHeading(UINT(kGeneralHeading));
    file.OutputParameter(UINT(kName), m_strName);
    file.OutputParameter(UINT(kDate), m_strDate);
    file.OutputParameter(UINT(kVersion), m_strVersion);
    file.OutputParameter(UINT(kRunTime), m_flRunTime);
    if (IsStoringBottleInfo())
        file.OutputParameter(UINT(kBottle), m_strSampleText[9]);
    for (int i = 0; i < kAnalogChannels; ++i)
        file.OutputParameter(numbered(kAnalogChannel, i + 1), m_AnalogChannels[i].m_strDescription,
                             m_AnalogChannels[i].m_nEnabled);
    for (int i = 0; i < kAnalogChannels; ++i) {
        CString name;
        name.Format("MUXAnalogOffset%d", i + 1);
        file.OutputParameter(name, m_flMUXAnalogOffset[i]);
    }
    file.OutputParameter(keyText(kSecondFile), m_strSecondFile, m_nSecondFileFlag);
    file.OutputParameter(keyText(kNegCalibration), m_strNegCalibrationFile,
                         m_nNegCalibrationEnabled);
    for (int p = 0; p < kSolventDelayPeriods; ++p) {
        file.OutputParameter(numbered(kSolventDelayA, p + 1), m_SolventDelay[p].m_flValueA);
        file.OutputParameter(numbered(kSolventDelayB, p + 1), m_SolventDelay[p].m_flValueB);
        file.OutputParameter(numbered(kSolventDelayTemp, p + 1), m_SolventDelay[p].m_flTemperature);
    }
    file.OutputParameter(keyText(kDivertValve), m_nDivertValveControl);
    file.OutputParameter(UINT(kReferenceRepeatFrequency), m_flReferenceRepeatFrequency);
    file.OutputParameter(UINT(kReferenceConeVoltage), m_flReferenceConeVoltage);
    file.OutputParameter(UINT(kReferenceScanTime), m_flReferenceScanTime);
    file.OutputParameter(UINT(kReferenceCentroidAverage), m_nReferenceCentroidAverage);
    outputMass(file, kReferenceSetMass, m_flReferenceSetMass);
    file.OutputParameter(UINT(kReferenceCollisionEnergy), m_flReferenceCollisionEnergy);
    file.OutputParameter(UINT(kPositivePolarity), m_nPositivePolarity);
    file.OutputParameter(UINT(kWModeGeneral), m_nWMode);
    file.OutputParameter(UINT(kDREMode), m_nDREMode);
    if (m_pExperimentExtension) {
        // The type ID and the exported data are the two strings that Read hands to
        // CreateExperimentExtension to build the extension again.
        file.OutputParameter(CString("ExperimentExtension"),
                             CString(m_pExperimentExtension->GetTypeID()));
        file.OutputParameter(CString("ExperimentExtensionData"),
                             CString(m_pExperimentExtension->Export()));
    }

    // A count above the functions held would name sections that no function writes.
    const unsigned int count = CoveredCount();
    file.OutputParameter(UINT(kFunctionCount), count);
    CStringArray names;
    names.Reserve(int(count));
    // Within this count both lists have an element at every index as long as they are kept
    // parallel, so the type list needs no check of its own.
    for (unsigned int i = 0; i < count; ++i)
        names.Add(CAcquisitionFunction::ConvertTypeToString(m_FunctionTypeArray[int(i)]));
    // The number of names equals the count written above, which Read requires before it builds any
    // function.
    file.OutputParameterArray(keyText(kFunctionTypes), names);

    if (m_strOptionalText != CParameterFile::m_strStringNotInFile) {
        file.OutputLine(1);
        file.OutputHeading(UINT(kOptionalHeading));
        file.OutputParameter(UINT(kOptionalText), m_strOptionalText);
    }

    int result = 1;
    {
        // The inner block ends the collecting scope before the file is closed below.
        CollectingSave collecting(file, target);
        for (unsigned int i = 1; i <= count; ++i) {
            CAcquisitionFunction* f = m_FunctionArray[int(i) - 1];
            // Every section goes into this one write, whatever file object the function holds.
            CParameterFile* own = f->m_pParamFile;
            f->m_pParamFile = &file;
            // A function that fails does not end the loop: the remaining sections are still
            // written, and the failure shows in the result.
            if (f->Save(target, i) != 1)
                result = 0;
            f->m_pParamFile = own;
        }
    }
    if (!closeWriting(file))
        return 0;
    // Reached after the file has closed properly. On an earlier return or an exception the guard
    // is never told that the save finished.
    unfinished.finished();
    return result;
}

// The number of functions that saving and the mass range take into account. A count of 5 with 3
// functions held gives 3. A count of 2 with 3 held gives 2, which can arise when AddFunction is
// called with update 0.
unsigned int CAcquisitionExperiment::CoveredCount() const {
    return std::min<unsigned int>(m_nFunctionCount, unsigned(m_FunctionArray.GetSize()));
}

// The function list.
void CAcquisitionExperiment::Renumber() {
    // Sets the count and the numbers 1 to n from the list order. It must follow any change that
    // shifts functions, or their numbers no longer match their positions.
    m_nFunctionCount = unsigned(m_FunctionArray.GetSize());
    for (int i = 0; i < m_FunctionArray.GetSize(); ++i) {
        m_FunctionArray[i]->SetFunctionNumber(unsigned(i + 1));
    }
}

// Appends without looking at the times, so keeping the order is up to the caller. On success the
// experiment owns the function; on 0 (null, or a full list) the caller still does.
int CAcquisitionExperiment::AddFunction(CAcquisitionFunction* function, int update) {
    if (!function || unsigned(m_FunctionArray.GetSize()) >= kMaxFunctions)
        return 0;
    m_FunctionArray.Add(function);
    m_FunctionTypeArray.Add(function->GetFunctionType());
    function->SetExperiment(this);
    // A function that has no file object shares the experiment's one; a function with its own
    // keeps it.
    if (!function->GetParamFile())
        function->m_pParamFile = m_pParamFile;
    // Without update, neither the count nor the function's number changes, and the function stays
    // outside CoveredCount until the count is raised.
    if (update) {
        m_nFunctionCount = unsigned(m_FunctionArray.GetSize());
        function->SetFunctionNumber(m_nFunctionCount);
    }
    return 1;
}

// The position counts from 1, and one past the end appends. With three functions held, 1 to 4 are
// accepted while 0 and 5 are refused. A refused function stays with the caller.
int CAcquisitionExperiment::InsertFunction(CAcquisitionFunction* function, unsigned int pos) {
    const unsigned int n = unsigned(m_FunctionArray.GetSize());
    if (!function || pos == 0 || pos > n + 1 || pos > kMaxFunctions || n >= kMaxFunctions)
        return 0;
    m_FunctionArray.InsertAt(int(pos) - 1, function);
    m_FunctionTypeArray.InsertAt(int(pos) - 1, function->GetFunctionType());
    function->SetExperiment(this);
    if (!function->GetParamFile())
        function->m_pParamFile = m_pParamFile;
    Renumber();
    return 1;
}

// Finds the place by start time and then by end time, and returns that position, or 0 if refused.
// Take functions of 0-10, 5-8 and 5-20 and a new one of 5-12: the search steps back over 5-20,
// stops at 5-8 and inserts at position 3.
int CAcquisitionExperiment::InsertFunction(CAcquisitionFunction* function) {
    if (!function || unsigned(m_FunctionArray.GetSize()) >= kMaxFunctions)
        return 0;
    const double start = function->GetStartTime(), end = function->GetEndTime();
    int p = m_FunctionArray.GetSize();
    while (p > 0 && m_FunctionArray[p - 1]->GetStartTime() > start)
        --p;
    // Among equal start times the shorter function comes first. Since equal end times are stepped
    // over too, a new function lands before an identical one.
    while (p > 0 && m_FunctionArray[p - 1]->GetStartTime() == start &&
           m_FunctionArray[p - 1]->GetEndTime() >= end)
        --p;
    return InsertFunction(function, unsigned(p + 1)) ? p + 1 : 0;
}

// Removes the last function. The others keep their places, so no renumbering is needed.
int CAcquisitionExperiment::DeleteFunction() {
    if (m_FunctionArray.IsEmpty())
        return 0;
    const int last = m_FunctionArray.GetSize() - 1;
    delete m_FunctionArray[last];
    m_FunctionArray.RemoveAt(last);
    m_FunctionTypeArray.RemoveAt(last);
    // The count follows the list, so a later save never names a section nobody writes.
    if (m_nFunctionCount > unsigned(m_FunctionArray.GetSize()))
        m_nFunctionCount = unsigned(m_FunctionArray.GetSize());
    return 1;
}

// Later functions move down one place and are renumbered: after deleting 2 of 4, the former number
// 3 is number 2.
int CAcquisitionExperiment::DeleteFunction(unsigned int n) {
    if (n == 0 || n > unsigned(m_FunctionArray.GetSize()))
        return 0;
    delete m_FunctionArray[int(n) - 1];
    m_FunctionArray.RemoveAt(int(n) - 1);
    m_FunctionTypeArray.RemoveAt(int(n) - 1);
    Renumber();
    return 1;
}

// Compares start times alone, and equal ones are in order. A missing neighbour gives false, so
// callers pass the function itself where it has no neighbour.
bool CAcquisitionExperiment::CheckFunctionOrder(CAcquisitionFunction* prev,
                                                CAcquisitionFunction* cur,
                                                CAcquisitionFunction* next) {
    if (!prev || !cur || !next)
        return false;
    return prev->GetStartTime() <= cur->GetStartTime() &&
           cur->GetStartTime() <= next->GetStartTime();
}

// Moves a function to another position if the start times stay in ascending order there. Otherwise
// the user gets a message and the list is unchanged; positions out of range are refused without a
// message.
int CAcquisitionExperiment::MoveFunction(unsigned int from, unsigned int to) {
    const unsigned int n = unsigned(m_FunctionArray.GetSize());
    if (from == 0 || from > n || to == 0 || to > kMaxFunctions || to > n)
        return 0;
    CAcquisitionFunction* moved = GetFunction(from);
    CAcquisitionFunction *before, *after;
    if (to == 1) {
        // At either end of the list the moved function stands in for the neighbour that does not
        // exist, and that half of the comparison is then always true.
        before = moved;
        after = GetFunction(1);
    } else if (to == n) {
        before = GetFunction(n);
        after = moved;
    } else if (from >= to) {
        // Moving towards the front pushes the function now at the target back, so the moved one
        // lands between to - 1 and to.
        before = GetFunction(to - 1);
        after = GetFunction(to);
    } else {
        // Moving towards the end closes the gap first. Going from 2 to 4 among five, the old
        // number 4 slides to 3, and the moved function lands between the old 4 and the old 5.
        before = GetFunction(to);
        after = GetFunction(to + 1);
    }
    if (!CheckFunctionOrder(before, moved, after)) {
        DXMessageBox("Cannot move function: Times must be in ascending order", "Experiment",
                     MB_ICONEXCLAMATION | MB_SETFOREGROUND);
        return 0;
    }
    FunctionType type = m_FunctionTypeArray[int(from) - 1];
    m_FunctionArray.RemoveAt(int(from) - 1);
    m_FunctionTypeArray.RemoveAt(int(from) - 1);
    // The target index holds for both directions because the neighbours above were chosen for the
    // list as it is after the removal.
    m_FunctionArray.InsertAt(int(to) - 1, moved);
    m_FunctionTypeArray.InsertAt(int(to) - 1, type);
    Renumber();
    return 1;
}

// Puts function n back in order after its times have changed and returns its new position. The
// result is 0 if it was already in order, stands alone or n is out of range. With starts 0, 9 and
// 5 and n = 2, the function at 9 is taken out, goes in after 5, and 3 is returned.
int CAcquisitionExperiment::CheckFunctionPosition(int n) {
    const int count = m_FunctionArray.GetSize();
    if (n < 1 || n > count)
        return 0;
    CAcquisitionFunction* cur = GetFunction(unsigned(n));
    CAcquisitionFunction *prev, *next;
    if (n == 1) {
        prev = cur;
        next = GetFunction(unsigned(n) + 1);
    } else if (n == count) {
        prev = GetFunction(unsigned(n) - 1);
        next = cur;
    } else {
        prev = GetFunction(unsigned(n) - 1);
        next = GetFunction(unsigned(n) + 1);
    }
    // A single function has no next one, so the null check ends the call here with nothing to
    // move.
    if (!prev || !next || CheckFunctionOrder(prev, cur, next))
        return 0;
    // Kept so that the type can be put back together with the function if the insertion is
    // refused.
    FunctionType type = m_FunctionTypeArray[n - 1];
    m_FunctionArray.RemoveAt(n - 1);
    m_FunctionTypeArray.RemoveAt(n - 1);
    int pos = InsertFunction(cur);
    if (pos == 0) {
        // Never lose the function: put it back where it was.
        m_FunctionArray.InsertAt(n - 1, cur);
        m_FunctionTypeArray.InsertAt(n - 1, type);
    }
    Renumber();
    return pos;
}

// Positions count from 1, and 0 or anything past the end gives null. The experiment keeps
// ownership, so callers must not delete the result.
CAcquisitionFunction* CAcquisitionExperiment::GetFunction(unsigned int n) const {
    if (n == 0 || n > unsigned(m_FunctionArray.GetSize()))
        return nullptr;
    return m_FunctionArray[int(n) - 1];
}

FunctionType CAcquisitionExperiment::GetFunctionType(unsigned int n) const {
    if (n == 0 || n > unsigned(m_FunctionTypeArray.GetSize()))
        return FunctionType(0);
    return m_FunctionTypeArray[int(n) - 1];
}

// The result counts from 0, unlike GetFunction, so add 1 before passing it there. When the
// function is absent, -1 plus 1 gives 0, for which GetFunction returns null.
int CAcquisitionExperiment::GetFunctionPosition(const CAcquisitionFunction* function) const {
    for (int i = 0; i < m_FunctionArray.GetSize(); ++i)
        if (m_FunctionArray[i] == function)
            return i;
    return -1;
}

// Makes no object. If ReadFunctions ends up here, it records an issue for each listed type and
// fails, so an experiment that is to read functions needs its own version.
CAcquisitionFunction* CAcquisitionExperiment::CreateFunction(FunctionType) {
    return nullptr;
}
FunctionType CAcquisitionExperiment::Wizard(FunctionType type, int) {
    return type;
}

// Queries.
double CAcquisitionExperiment::GetMinimumMass() {
    // Functions beyond the count are left out, just as they are when saving.
    const unsigned int count = CoveredCount();
    if (count == 0)
        return 0.0;
    double m = m_FunctionArray[0]->GetStartMass();
    for (unsigned int i = 1; i < count; ++i)
        m = std::min(m, m_FunctionArray[int(i)]->GetStartMass());
    return m;
}

double CAcquisitionExperiment::GetMaximumMass() {
    const unsigned int count = CoveredCount();
    // With no functions the maximum is 1.0 and the minimum 0.0, so the two still span a range that
    // is not empty.
    if (count == 0)
        return 1.0;
    double m = m_FunctionArray[0]->GetEndMass();
    for (unsigned int i = 1; i < count; ++i)
        m = std::max(m, m_FunctionArray[int(i)]->GetEndMass());
    return m;
}

// Comparing with the first function is enough: if any two modes differ, at least one of them
// differs from the first. This looks at all functions held, not just those within the count.
bool CAcquisitionExperiment::IsMutiModeExperiment() {
    if (m_FunctionArray.GetSize() < 2)
        return false;
    InstrumentIonMode first = m_FunctionArray[0]->GetIonMode();
    for (CAcquisitionFunction* f : m_FunctionArray)
        if (f->GetIonMode() != first)
            return true;
    return false;
}

// Works like the ion mode test above, on polarity; fewer than two functions cannot switch.
bool CAcquisitionExperiment::IsPolaritySwitchingExperiment() {
    if (m_FunctionArray.GetSize() < 2)
        return false;
    Polarity first = m_FunctionArray[0]->GetPolarity();
    for (CAcquisitionFunction* f : m_FunctionArray)
        if (f->GetPolarity() != first)
            return true;
    return false;
}

// Asks the first function alone and turns any nonzero mode into 1; an empty list gives 0.
int CAcquisitionExperiment::GetEDCMaximumMode() {
    CAcquisitionFunction* first = GetFunction(1);
    return first && first->GetEDCMaximumMode() != 0 ? 1 : 0;
}

// Turns the reference repeat setting into a whole number of first-function cycles. A setting of 0
// gives 0; otherwise the result is at least 1. A setting of 10 with a cycle of 2.5 gives 4, and
// with a cycle of 20 the ratio 0.5 is raised to 1.
unsigned int CAcquisitionExperiment::GetReferenceScanFreq() {
    if (m_flReferenceRepeatFrequency == 0.0)
        return 0;
    CAcquisitionFunction* first = GetFunction(1);
    if (!first)
        return 1;
    // A cycle time of zero or less has no meaningful ratio; the result stays in range.
    const double cycle = first->GetCycleTime();
    // Written as a negated comparison so that a NaN cycle time is caught as well.
    if (!(cycle > 0.0))
        return 1;
    // The small addition makes up for rounding before the fraction is cut off: 0.3 / 0.1 comes out
    // just under 3 in doubles and would otherwise become 2.
    double ratio = m_flReferenceRepeatFrequency / cycle + 0.000001;
    if (std::isnan(ratio) || ratio < 1.0)
        return 1;
    // Converting a double too large for unsigned int is undefined behaviour, so the value is
    // capped first.
    if (ratio >= double(UINT_MAX))
        return UINT_MAX;
    return unsigned(ratio);
}

// General settings.
void CAcquisitionExperiment::SetPositivePolarity(int positive) {
    m_nPositivePolarity = positive;
}
void CAcquisitionExperiment::SetWMode(int mode) {
    m_nWMode = mode;
}
void CAcquisitionExperiment::SetExperimentName(const CString& name) {
    m_strName = name;
}
CString CAcquisitionExperiment::GetExperimentName() {
    return m_strName;
}
double CAcquisitionExperiment::GetReferenceConeVoltage() {
    return m_flReferenceConeVoltage;
}
// With 0 here, neither Read nor Save handles the bottle entry.
int CAcquisitionExperiment::IsStoringBottleInfo() {
    return 0;
}
int CAcquisitionExperiment::UpdateRunTime() {
    return 0;
}
int CAcquisitionExperiment::IsDynamicRange() {
    return m_nDREMode;
}
void CAcquisitionExperiment::SetDynamicRange(int on) {
    m_nDREMode = on;
}
int CAcquisitionExperiment::GetNumberPICFunctions() {
    return 0;
}

// Texts count from 1. A number out of range reads as empty text, and the setter below ignores it.
CString CAcquisitionExperiment::GetSampleText(int n) const {
    if (n < 1 || n > kSampleTexts)
        return CString();
    return m_strSampleText[n - 1];
}

void CAcquisitionExperiment::SetSampleText(int n, const CString& text) {
    if (n >= 1 && n <= kSampleTexts)
        m_strSampleText[n - 1] = text;
}

// Channels count from 1, as in the file's entry names, and a channel out of range gives an empty
// or zero value.
CString CAcquisitionExperiment::GetAnalogChannelDescription(int channel) const {
    if (channel < 1 || channel > kAnalogChannels)
        return CString();
    return m_AnalogChannels[channel - 1].m_strDescription;
}

int CAcquisitionExperiment::GetAnalogChannelEnabled(int channel) const {
    if (channel < 1 || channel > kAnalogChannels)
        return 0;
    return m_AnalogChannels[channel - 1].m_nEnabled;
}

void CAcquisitionExperiment::SetAnalogChannel(int channel, const CString& description,
                                              int enabled) {
    if (channel < 1 || channel > kAnalogChannels)
        return;
    m_AnalogChannels[channel - 1].m_strDescription = description;
    m_AnalogChannels[channel - 1].m_nEnabled = enabled;
}

double CAcquisitionExperiment::GetMUXAnalogOffset(int channel) const {
    if (channel < 1 || channel > kAnalogChannels)
        return 0.0;
    return m_flMUXAnalogOffset[channel - 1];
}

void CAcquisitionExperiment::SetMUXAnalogOffset(int channel, double offset) {
    if (channel >= 1 && channel <= kAnalogChannels)
        m_flMUXAnalogOffset[channel - 1] = offset;
}

// Periods count from 0, unlike the channels and sample texts above, so period 0 is the first one.
double CAcquisitionExperiment::GetSolventDelayValueA(int period) const {
    return period >= 0 && period < kSolventDelayPeriods ? m_SolventDelay[period].m_flValueA : 0.0;
}

double CAcquisitionExperiment::GetSolventDelayValueB(int period) const {
    return period >= 0 && period < kSolventDelayPeriods ? m_SolventDelay[period].m_flValueB : 0.0;
}

// Sets the two values and leaves the period's temperature alone; that has its own setter.
void CAcquisitionExperiment::SetSolventDelay(int period, double valueA, double valueB) {
    if (period < 0 || period >= kSolventDelayPeriods)
        return;
    m_SolventDelay[period].m_flValueA = valueA;
    m_SolventDelay[period].m_flValueB = valueB;
}

void CAcquisitionExperiment::SetSolventDelayTemp(int period, double temperature) {
    if (period >= 0 && period < kSolventDelayPeriods)
        m_SolventDelay[period].m_flTemperature = temperature;
}

// Returns a reference, so callers can also write the temperature through it. A period out of range
// gets a scratch member, which is set to 0 on every such call so that a value written there
// earlier is not read back.
double& CAcquisitionExperiment::GetSolventDelayTemp(int period) {
    if (period >= 0 && period < kSolventDelayPeriods)
        return m_SolventDelay[period].m_flTemperature;
    m_flScratchTemperature = 0.0;
    return m_flScratchTemperature;
}

// Settings that derived experiments give meaning.
void CAcquisitionExperiment::SetLaserType(int) {}
// The setters in this group drop their argument and the getters below return fixed values, so a
// value set here cannot be read back.
void CAcquisitionExperiment::SetLaserEnergy(int) {}
void CAcquisitionExperiment::SetFiringRate(int) {}
void CAcquisitionExperiment::SetPlateSpeed(int) {}
void CAcquisitionExperiment::SetAcquisitionType(int) {}
void CAcquisitionExperiment::SetUsePeakParking(int) {}
void CAcquisitionExperiment::SetPeakParkingPortNumber(int) {}
void CAcquisitionExperiment::SetPeakParkingPulseWidth(int) {}
void CAcquisitionExperiment::SetPatternFilename(CString) {}
int CAcquisitionExperiment::GetLaserType() {
    return 0;
}
int CAcquisitionExperiment::GetLaserEnergy() {
    return 0;
}
int CAcquisitionExperiment::GetFiringRate() {
    return 0;
}
int CAcquisitionExperiment::GetPlateSpeed() {
    return 0;
}
int CAcquisitionExperiment::GetAcquisitionType() {
    return 0;
}
int CAcquisitionExperiment::GetUsePeakParking() {
    return 0;
}
int CAcquisitionExperiment::GetPeakParkingPortNumber() {
    return 1;
}
int CAcquisitionExperiment::GetPeakParkingPulseWidth() {
    return 0;
}
CString CAcquisitionExperiment::GetPatternFilename() {
    return CString();
}
double CAcquisitionExperiment::GetInterScanDelayNormal() {
    return 0.01;
}
double CAcquisitionExperiment::GetInterScanDelaySwitch() {
    return 0.03;
}
double CAcquisitionExperiment::GetInterChannelDelay() {
    return 0.005;
}
// Temperatures are reported as unsupported, with both limits 0 and no label, yet Read and Save
// still carry the stored values.
bool CAcquisitionExperiment::SolventDelayTempSupported() {
    return false;
}
double CAcquisitionExperiment::GetSolventDelayMaxTemp() {
    return 0.0;
}
double CAcquisitionExperiment::GetSolventDelayMinTemp() {
    return 0.0;
}
CString CAcquisitionExperiment::GetSolventDelayTempLabel() {
    return CString();
}
// This and the five calls after it return 1 without moving any data.
int CAcquisitionExperiment::ReadExperimentIntoGlobalMemory() {
    return 1;
}
int CAcquisitionExperiment::GetExperimentFromGlobalMemory() {
    return 1;
}
int CAcquisitionExperiment::ReadFromExpToStruct() {
    return 1;
}
int CAcquisitionExperiment::ReadFromStructToExp() {
    return 1;
}
int CAcquisitionExperiment::ReadFromFunctionToStruct() {
    return 1;
}
int CAcquisitionExperiment::ReadFromStructToFunction() {
    return 1;
}
void CAcquisitionExperiment::ModifyLockMassFunction(CGenDataFileFunction*) {}

// Extensions.
void CAcquisitionExperiment::SetExperimentExtension(
    CountedPointer<CExperimentExtension> extension) {
    // Replaces the current extension; passing an empty pointer removes it. The new one is told
    // which experiment it belongs to.
    m_pExperimentExtension = extension;
    if (extension)
        extension->SetParentExperiment(this);
}

// The caller gets a counted pointer and must check it, because an experiment without an extension
// returns an empty one.
CountedPointer<CExperimentExtension> CAcquisitionExperiment::GetExperimentExtension() const {
    return m_pExperimentExtension;
}

void CAcquisitionExperiment::CreateExperimentExtension(const std::string& typeId,
                                                       const std::string& data) {
    // The factory pointer is used directly, so a factory must be in place before this runs,
    // including when Read meets a file that names an extension.
    SetExperimentExtension(m_ExperimentExtensionFactory->Create(typeId, data));
}

// Any extension already set is replaced by a fresh one, together with its data.
void CAcquisitionExperiment::SetDefaultTimedEventsExtenstion() {
    SetExperimentExtension(CountedPointer<CExperimentExtension>(new CTimedEventsExtension()));
}

void CAcquisitionExperiment::RegisterExperimentExtensionFactory(
    SharedPointer<CExperimentExtensionFactory> factory) {
    // Affects extensions created from now on; the one currently held stays.
    m_ExperimentExtensionFactory = factory;
}
