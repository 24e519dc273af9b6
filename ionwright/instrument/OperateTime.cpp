/*
 * Records when operate mode began as local time text in the registry, and later compares that text
 * with the current time. Both times pass through the same fixed text layout, so the format in
 * GetTickCount and the offsets in the field getters must change together.
 */
#include <ionwright/instrument/OperateTime.h>
#include <ionwright/definitions/RegistryEdit.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/platform/LocalTime.h>

#include <cstdlib>
#include <ctime>

namespace {
const char* const kKey = "SOFTWARE\\Dravix\\WizardLogic";
const char* const kValue = "InOperateTime";

int field(const std::string& text, size_t first, size_t count) {
    // The length check also keeps substr from throwing on a short text. For a record ending in
    // "14:07:09", offsets 11, 14 and 17 give 14, 7 and 9; atoi reads decimal, so a leading zero
    // does no harm.
    if (text.size() != 19)
        return 0;
    return std::atoi(text.substr(first, count).c_str());
}
} // namespace

void COperateTime::SetOperateStartTime() {
    std::string now = GetTickCount();
    WriteOperateTime(now);
}

std::string COperateTime::GetTickCount() {
    return ionwright::formatLocalTime(std::time(nullptr), "%d/%m/%Y %H:%M:%S");
}

void COperateTime::WriteOperateTime(std::string& text) {
    CRegistryEdit key(HKEY_LOCAL_MACHINE, kKey, KEY_READ | KEY_WRITE);
    // The record is kept without a terminating NUL.
    RegSetValueExA(key.GetKey(), kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                   DWORD(text.size()));
    if (GetZoneTraceLogLevel(ionwright::kTraceZoneInstrument) >= 3)
        TraceLine("Time Instrument switched into operate %s", text.c_str());
}

std::string COperateTime::ReadOperateTime() {
    CRegistryEdit key(HKEY_LOCAL_MACHINE, kKey, KEY_READ | KEY_WRITE);
    std::string text;
    if (!key.GetValue(kValue, text)) {
        if (GetZoneTraceLogLevel(ionwright::kTraceZoneInstrument) >= 3)
            TraceLine("Failed to read Time Instrument switched into operate.");
        return std::string();
    }
    return text;
}

bool COperateTime::InOperateOverAnHour() {
    std::string start = ReadOperateTime();
    std::string now = GetTickCount();
    // tm counts months from 0 and years from 1900, and -1 lets mktime work out daylight saving. An
    // empty record yields only zero fields; mktime then gives a time far in the past or -1, both
    // earlier than now.
    auto calendar = [this](std::string& t) {
        std::tm tm{};
        tm.tm_mday = GetDay(t);
        tm.tm_mon = GetMonth(t) - 1;
        tm.tm_year = GetYear(t) - 1900;
        tm.tm_hour = GetHours(t);
        tm.tm_min = GetMinutes(t);
        tm.tm_sec = GetSeconds(t);
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    };
    std::time_t from = calendar(start);
    std::time_t to = calendar(now);
    // A start that is equal to or later than now, as after the clock was set back, gives false.
    // The division drops the remainder, so 3599 seconds give 0 and 3600 give 1.
    if (from < to)
        return long(std::difftime(to, from)) / 3600 >= 1;
    return false;
}

int COperateTime::GetDay(std::string& text) {
    return field(text, 0, 2);
}
int COperateTime::GetMonth(std::string& text) {
    return field(text, 3, 2);
}
int COperateTime::GetYear(std::string& text) {
    return field(text, 6, 4);
}
int COperateTime::GetHours(std::string& text) {
    return field(text, 11, 2);
}
int COperateTime::GetMinutes(std::string& text) {
    return field(text, 14, 2);
}
int COperateTime::GetSeconds(std::string& text) {
    return field(text, 17, 2);
}
