#pragma once
// A laser raster pattern: the positions the laser visits on a sample plate, one per line as
// "x,y,state,width" ("%lf,%lf,%ld,%ld"), with no header.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>

#include <cstdint>
#include <cstdio>
#include <string>

struct PatternPoint {
    double x = 0.0;
    double y = 0.0;
    int32_t nLaserState = 0;
    int32_t nLaserWidth = 0;
};

class CPatternFile {
public:
    CPatternFile();
    virtual ~CPatternFile();
    CPatternFile(const CPatternFile&) = delete;
    CPatternFile& operator=(const CPatternFile&) = delete;

    // Replaces the points with those of the file. A malformed line is reported and ends the
    // reading; the points before it stay and the result is still true. A file that cannot be
    // read to its end is reported the same way and gives false.
    bool Read(CString fileName);
    // Writes every point; an empty pattern writes nothing and leaves any file alone. The file
    // is replaced only when every line reached the disk.
    bool Write(CString fileName);
    bool FileFound(CString fileName);

    void AddLaserPoint(PatternPoint point) { m_Points.Add(point); }
    int GetNumberOfEntries() const { return m_Points.GetSize(); }
    // -1.0 (coordinates) or -1 (state, width) when i is not a valid index.
    double GetXCoordinate(int i) const;
    double GetYCoordinate(int i) const;
    int GetLaserState(int i) const;
    int GetLaserWidth(int i) const;

    // Our own: parses one pattern line as the reader does; false when it does not hold four
    // values.
    static bool ParseLine(const char* line, PatternPoint& point);
    // Our own: the line the writer produces for a point, without its line end.
    static CString FormatLine(const PatternPoint& point);

protected:
    virtual bool ReadLine();
    virtual bool WriteLine(PatternPoint point);

    CString m_strFileName;
    CArray<PatternPoint, const PatternPoint&> m_Points;
    std::FILE* m_pFile = nullptr;

private:
    bool OpenFile(bool write);
    // With `keep`, a file opened for writing replaces the pattern file; without, it is dropped
    // and the pattern file stays as it was.
    bool CloseFile(bool keep = true);
    bool valid(int i) const { return i >= 0 && i < m_Points.GetSize(); }

    std::string m_strTempPath;   // while writing: the temporary beside the pattern file
    std::string m_strTargetPath; // the file it replaces
};
