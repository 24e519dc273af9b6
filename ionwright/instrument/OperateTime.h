#pragma once
// When the instrument went into operate mode, kept as the text "dd/mm/YYYY HH:MM:SS" (local
// time) in the value "InOperateTime" of HKEY_LOCAL_MACHINE\SOFTWARE\Dravix\WizardLogic.
#include <string>

class COperateTime {
public:
    COperateTime() = default;
    COperateTime(const COperateTime&) = default;
    COperateTime& operator=(const COperateTime&) = default;
    virtual ~COperateTime() = default;

    // Records the current local time. Throws std::runtime_error when the key cannot be opened.
    void SetOperateStartTime();
    // The current local time in the record's form.
    std::string GetTickCount();
    // True once at least an hour has passed since the recorded start; a record that is not a
    // time at all counts as long past. Throws as SetOperateStartTime does.
    bool InOperateOverAnHour();

private:
    void WriteOperateTime(std::string& text);
    std::string ReadOperateTime();
    // One field of a record; 0 for a text that is not 19 characters long.
    int GetDay(std::string& text);
    int GetMonth(std::string& text);
    int GetYear(std::string& text);
    int GetHours(std::string& text);
    int GetMinutes(std::string& text);
    int GetSeconds(std::string& text);
};
