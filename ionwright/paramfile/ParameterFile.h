#pragma once
// A parameter file: the line-oriented text of headings and name-delimiter-value entries on
// which every method, instrument and configuration file of the library rests.
//
// Reading finds an entry by name, optionally after a heading line and before an end marker,
// either in an entry cache filled from the whole file in one pass (cache mode, for large
// method files) or by scanning the file from its start (scan mode). Writing collects heading
// and entry lines in memory and writes them in one go on Close(true); a file made by New
// replaces its target only then, and only when every byte reached the disk. Close(), the
// destructor and a save left by an exception leave the target as it was.
//
// Lines of any length are read whole.
#include <ionwright/outside/FileStream.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/Object.h>
#include <ionwright/platform/Win32Types.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace ionwright::detail {
class EntryCache;
class PendingLines;
} // namespace ionwright::detail

class CParameterFile : public CObject {
    DECLARE_DYNAMIC(CParameterFile)

public:
    // Values that stand for an entry absent from the file; writers never write them.
    inline static const CString m_strStringNotInFile{"NotInFile"};
    static constexpr UINT m_nUINTNotInFile = 4294967295u;
    static constexpr int m_nIntNotInFile = 2147483647;
    static constexpr double m_dDoubleNotInFile = std::numeric_limits<double>::max();

    // `cacheMode` selects how FindAndReadEntry looks entries up.
    explicit CParameterFile(bool cacheMode = false);
    ~CParameterFile() override;
    CParameterFile(const CParameterFile&) = delete;
    CParameterFile& operator=(const CParameterFile&) = delete;

    // Opens with the two mode values or-ed together; the file time and the cache stay as they are.
    // A file read in text mode that starts with a UTF-8 byte-order mark reads without it; one
    // saved as UTF-16 (or UTF-32) is refused, with a message that names the encoding.
    virtual int Open(CString& path, int mode, int extra);
    // Opens an existing file for reading and appending; in cache mode (re)loads the cache.
    virtual int Open(CString& path);
    // Creates the file, or replaces it, when a Close(true) has written it completely; until then
    // an existing file keeps its content. Fails (with the create-failure message) for a name
    // the folder cannot hold.
    virtual int New(CString& path);
    // Closes without writing the pending lines, which stay. A file made by New is dropped: the
    // target keeps its old content, or stays absent.
    virtual void Close();
    virtual void Flush();
    virtual int ResetStreams();
    virtual int SetOutputPrecision(int precision);
    virtual int GetOutputPrecision();
    virtual int ReadBufferEntries(const char* section, const char* end);
    virtual int FindAndReadEntryInBuffer(const CString& name, CString& value, const char* section,
                                         const char* end);

    // With `write`, writes the pending lines first. True when a file was open and everything
    // (the pending lines, the replacement of a file made by New) reached the disk. On a failure
    // the pending lines are kept, and a file made by New keeps its previous content.
    bool Close(bool write);

    int IsOpen();
    // Last-write time of a file; a zero time when it cannot be opened.
    static FILETIME GetFileWriteTime(const CString& path);
    void SetDelimCharacter(char delimiter) { m_cDelimiter = delimiter; }
    CString GetLastEntryError() const { return m_strLastEntryError; }
    void SetLastEntryError(const CString& name) { m_strLastEntryError = name; }
    // Warns about a file that cannot be opened or created (and traces the text).
    void ParamFileMessageBox(const char* text);
    // One double as a stream extracts it ("12abc" gives 12); 0 when there is none.
    static int ConvertStringToDouble(const CString& text, double& value);

    // Reading. `section` and `end` may be empty (or null). Results: 1 success, 0 failure.
    int FindAndReadEntry(const CString& name, CString& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(const CString& name, unsigned int& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(const CString& name, int& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(const CString& name, long& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(const CString& name, float& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(const CString& name, double& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(UINT nameId, CString& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(UINT nameId, unsigned int& value, const char* section = "",
                         const char* end = "");
    int FindAndReadEntry(UINT nameId, int& value, const char* section = "", const char* end = "");
    int FindAndReadEntry(UINT nameId, long& value, const char* section = "", const char* end = "");
    int FindAndReadEntry(UINT nameId, float& value, const char* section = "", const char* end = "");
    int FindAndReadEntry(UINT nameId, double& value, const char* section = "",
                         const char* end = "");

    int FindAndReadOptionalEntry(const CString& name, CString& value, const char* section = "",
                                 const char* end = "");
    int FindAndReadOptionalEntry(const CString& name, unsigned int& value, const char* section = "",
                                 const char* end = "");
    int FindAndReadOptionalEntry(const CString& name, int& value, const char* section = "",
                                 const char* end = "");
    int FindAndReadOptionalEntry(const CString& name, double& value, const char* section = "",
                                 const char* end = "");
    int FindAndReadOptionalEntry(UINT nameId, CString& value, const char* section = "",
                                 const char* end = "");
    int FindAndReadOptionalEntry(UINT nameId, unsigned int& value, const char* section = "",
                                 const char* end = "");
    int FindAndReadOptionalEntry(UINT nameId, int& value, const char* section = "",
                                 const char* end = "");
    int FindAndReadOptionalEntry(UINT nameId, double& value, const char* section = "",
                                 const char* end = "");
    // Two numbers: "a,b".
    int FindAndReadOptionalEntry(const CString& name, double& a, double& b,
                                 const char* section = "", const char* end = "");
    int FindAndReadOptionalEntry(UINT nameId, double& a, double& b, const char* section = "",
                                 const char* end = "");
    // Two numbers and a number flag: "a,b,f"; the flag is set when f is exactly "1".
    int FindAndReadOptionalEntry(const CString& name, double& a, double& b, int& flag,
                                 const char* section = "", const char* end = "");
    // Value and flag word: "value,word"; the flag is set when word is the set word.
    int FindAndReadOptionalEntry(const CString& name, CString& value, int& flag,
                                 const char* section = "", const char* end = "");
    int FindAndReadOptionalEntry(const CString& name, double& value, int& flag,
                                 const char* section = "", const char* end = "");

    int FindAndReadArray(const CString& name, CUIntArray& values, const char* section = "",
                         const char* end = "");
    int FindAndReadArray(const CString& name, CStringArray& values, const char* section = "",
                         const char* end = "");
    int FindAndReadOptionalArray(const CString& name, CUIntArray& values, const char* section = "",
                                 const char* end = "");

    // Output: each call adds one line (or none) to the pending lines; Close(true) writes them.
    void OutputHeading(const CString& heading);
    void OutputHeading(UINT headingId);
    void OutputLine(UINT count = 1);
    void OutputParameter(const CString& name, const CString& value);
    void OutputParameter(UINT nameId, const CString& value);
    void OutputParameter(const CString& name, UINT value);
    void OutputParameter(UINT nameId, UINT value);
    void OutputParameter(const CString& name, int value);
    void OutputParameter(UINT nameId, int value);
    // Four decimals with a text name, general notation with a resource name.
    void OutputParameter(const CString& name, double value);
    void OutputParameter(UINT nameId, double value);
    void OutputParameter(const CString& name, double a, double b);
    void OutputParameter(UINT nameId, double a, double b);
    void OutputParameter(const CString& name, double a, double b, int flag);
    void OutputParameter(const CString& name, double value, int flag);
    void OutputParameter(const CString& name, const CString& value, int flag);
    void OutputParameterArray(const CString& name, const CUIntArray& values);
    void OutputParameterArray(const CString& name, const CStringArray& values);

    // Our own accessors.
    const CString& fileName() const { return m_strFileName; }
    void setFileName(const CString& path) { m_strFileName = path; }
    bool isCacheMode() const { return m_bCacheMode; }
    char delimiter() const { return m_cDelimiter; }
    // 1 shows the open and create warnings; any other value silences them.
    void setMessageBoxesEnabled(int enabled) { m_nMessageBoxesEnabled = enabled; }
    int messageBoxesEnabled() const { return m_nMessageBoxesEnabled; }
    // Permission bits of files that New creates (default 0644; a replaced file keeps its own,
    // less any bits outside an explicitly given mode).
    void setFileMode(int mode) { m_nFileMode = mode; }
    int pendingLineCount() const;
    // Drops the pending lines: a writer that composes its whole file again after a failed
    // Close(true) would otherwise write the lines of the failed attempt as well.
    void discardPendingLines();
    // The pending lines as they are kept: keys "%.10d" in production order, each line with its
    // line feed.
    void pendingLines(CMapStringToString& lines) const;
    const CStringArray& lineBlock() const { return m_LineBlock; }
    const CString& lineBlockHeading() const { return m_strLineBlockHeading; }
    const CString& lineBlockEndLine() const { return m_strLineBlockEndLine; }
    int lineBlockHit() const { return m_nLineBlockHit; }

protected:
    CString m_strFileName;
    FILETIME m_FileTime{0, 0};
    fstreamS m_Stream;
    char m_cDelimiter = ',';
    char m_cEndOfLine = '\n';
    CString m_strSetWord;
    CString m_strClearWord;
    CString m_strLastEntryError;
    CStringArray m_LineBlock;
    CString m_strLineBlockHeading;
    CString m_strLineBlockEndLine;
    int m_nLineBlockHit = 0;
    int m_nMessageBoxesEnabled = 1;
    bool m_bCacheMode = false;
    int m_nFileMode = fstreamS::defaultprot;

private:
    // The text read on which every other read builds; `found` tells an absent entry apart
    // in cache mode too.
    int findEntry(const CString& name, CString& value, const char* section, const char* end,
                  bool& found);
    // Scans the file from the heading line (or from the start) for the entry.
    bool scanFile(const CString& name, CString& value, const char* section, const char* end);
    void loadCache();
    void loadWords();
    // With `replace`, a file made by New replaces its target; without, it is dropped.
    bool closeStream(bool replace);
    // A file saved as UTF-16 or UTF-32 is refused with a message naming its encoding.
    bool refuseWideText(const CString& path);
    int readValueAndFlag(const CString& name, CString* text, double* number, int& flag,
                         const char* section, const char* end);
    // Starts a line "name<delimiter>" with room for `valueRoom` more characters.
    char* beginLine(const CString& name, size_t valueRoom);
    void endLine(char* end);

    std::unique_ptr<ionwright::detail::EntryCache> m_cache;
    ionwright::FileInfo m_cacheSource; // the file the cache was loaded from
    std::unique_ptr<ionwright::detail::PendingLines> m_pending;
};

namespace ionwright {

// Held by a writer from its New (or Open) until its Close(true) has succeeded: a writer that
// leaves early, by an exception or a failed write, drops the lines it collected and closes
// without writing, so the target keeps its old content and the next save starts clean.
class UnfinishedSave {
public:
    explicit UnfinishedSave(CParameterFile& file) : file_(&file) {}
    ~UnfinishedSave() {
        if (file_) {
            file_->discardPendingLines();
            file_->Close();
        }
    }
    UnfinishedSave(const UnfinishedSave&) = delete;
    UnfinishedSave& operator=(const UnfinishedSave&) = delete;
    // The save reached the disk: nothing is left to undo.
    void finished() { file_ = nullptr; }

private:
    CParameterFile* file_;
};

} // namespace ionwright
