#pragma once
// Reads the entries of one section of a method file, noting each that the file does not supply.
#include <ionwright/method/AcquisitionExperiment.h>
#include <ionwright/method/AcquisitionFunction.h>
#include <ionwright/method/detail/MethodKeys.h>
#include <ionwright/paramfile/ParameterFile.h>

namespace ionwright {

// Issues go to the experiment (the check tool lists them). The file's last entry error ends as
// the plain sequence of reads would leave it.
class SectionReader {
public:
    SectionReader(CParameterFile& file, const CString& section, const CString& end,
                  CAcquisitionExperiment* sink)
        : file_(file), section_(section), end_(end), sink_(sink),
          savedError_(file.GetLastEntryError()) {}

    ~SectionReader() {
        file_.SetLastEntryError(lastMissing_.IsEmpty() ? savedError_ : lastMissing_);
    }
    SectionReader(const SectionReader&) = delete;
    SectionReader& operator=(const SectionReader&) = delete;

    // Runs one read (a call returning the parameter file's result) and notes a failure.
    // An optional entry that is absent is no failure.
    template <class K, class Fn> bool run(const K& key, bool optional, Fn&& read) {
        file_.SetLastEntryError(CString());
        int result = read();
        CString missing = file_.GetLastEntryError();
        if (missing.IsEmpty())
            ++present_;
        if (!missing.IsEmpty()) {
            lastMissing_ = missing;
            if (!optional) {
                note(missing, "missing");
                return false;
            }
        }
        if (result != 1) {
            note(method_keys::keyText(key),
                 optional ? "present but empty or unreadable" : "not readable");
            return false;
        }
        return true;
    }

    // A number that changes its field only when it reads and converts.
    template <class K, class T> bool number(const K& key, T& value) {
        T v = value;
        if (!run(key, false, [&] { return file_.FindAndReadEntry(key, v, section_, end_); }))
            return false;
        value = v;
        return true;
    }
    // A text that changes its field only when the entry is present.
    template <class K> bool text(const K& key, CString& value) {
        CString v;
        if (!run(key, false, [&] { return file_.FindAndReadEntry(key, v, section_, end_); }))
            return false;
        value = v;
        return true;
    }
    // The text form of an enumeration: the field changes only when the text converts.
    template <class E> void enumeration(UINT key, E& value) {
        CString t;
        if (!text(key, t))
            return;
        E v = value;
        if (CAcquisitionFunction::ConvertStringToType(t, v)) {
            value = v;
        } else {
            note(method_keys::keyText(key), "not a known value");
        }
    }
    void note(const CString& entry, const char* problem) {
        if (sink_)
            sink_->AddReadIssue(section_, entry, problem);
    }

    // Entries the file held (read or not), of those asked for so far.
    int present() const { return present_; }
    CParameterFile& file() { return file_; }
    const char* section() const { return section_; }
    const char* end() const { return end_; }

private:
    CParameterFile& file_;
    const CString& section_;
    const CString& end_;
    CAcquisitionExperiment* sink_;
    CString savedError_;
    CString lastMissing_;
    int present_ = 0;
};

} // namespace ionwright
