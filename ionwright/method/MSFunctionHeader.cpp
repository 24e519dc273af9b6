/*
 * Builds a fixed-size binary description of one method function and passes it to and from other
 * processes through a named global memory block. Filling reads the method into a temporary
 * experiment, picks a function and translates its type, ion mode and polarity into the numeric
 * codes of the record. Numeric fields go through helpers that keep the bytes little-endian, so
 * Write and Read move the record as raw bytes without conversion.
 */
#include <ionwright/method/MSFunctionHeader.h>

#include <ionwright/method/BasicAcquisitionExperiment.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Serves both directions, because reversing bytes twice restores them. The int 80 is stored as the
// bytes 80, 0, 0, 0 on either kind of host.
void toLittle(const void* from, unsigned char* to, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, from, n);
    } else {
        const auto* f = static_cast<const unsigned char*>(from);
        for (size_t i = 0; i < n; ++i)
            to[i] = f[n - 1 - i];
    }
}

} // namespace

CMSFunctionHeader::CMSFunctionHeader() {
    Initialise();
}

void CMSFunctionHeader::Initialise() {
    std::memset(m_Record, 0, sizeof m_Record);
}

double CMSFunctionHeader::getDouble(int at) const {
    double v;
    toLittle(m_Record + at, reinterpret_cast<unsigned char*>(&v), 8);
    return v;
}

int32_t CMSFunctionHeader::getInt(int at) const {
    int32_t v;
    toLittle(m_Record + at, reinterpret_cast<unsigned char*>(&v), 4);
    return v;
}

void CMSFunctionHeader::putDouble(int at, double v) {
    toLittle(&v, m_Record + at, 8);
}

void CMSFunctionHeader::putInt(int at, int32_t v) {
    toLittle(&v, m_Record + at, 4);
}

// Both early returns come before the first change to m_Record, which is what keeps the old record
// on failure.
int CMSFunctionHeader::Initialise(const CString& methodPath, unsigned int n) {
    CBasicAcquisitionExperiment experiment;
    // A method that cannot be read leaves the record as it was; nobody is asked about it.
    experiment.Init();
    experiment.EnableIOWarnings(0);
    CString path = methodPath;
    if (experiment.Read(path) != 1)
        return 0;
    CAcquisitionFunction* f = experiment.GetFunction(n);
    if (!f)
        return 0;
    unsigned char reserved[4];
    std::memcpy(reserved, m_Record + kReserved, 4);
    // Clears the bytes no field covers as well, such as 16 to 63, so nothing from an earlier fill
    // remains there.
    Initialise();
    // The reserved word is not the library's to write.
    std::memcpy(m_Record + kReserved, reserved, 4);
    putDouble(kStartMass, f->GetStartMass());
    putDouble(kEndMass, f->GetEndMass());
    putDouble(kScanTime, f->GetScanTime());
    putDouble(kInterScanDelay, f->GetChannelDelay(0));
    putInt(kFunctionCode, ConvertFunctionTypeToTRNFunctionCode(f->GetFunctionType()));
    putInt(kIonModeCode, ConvertFunctionIonModeToTRNIonMode(f->GetIonMode()));
    putInt(kNegativePolarity, ConvertFunctionPolarityToTRNNegPolarity(f->GetPolarity()));
    return 1;
}

short CMSFunctionHeader::Write(const char* name) {
    short status = Create(name, kRecordSize);
    if (!status)
        return status;
    if (!Seek(0))
        return 0;
    return CGlobalMemory::Write(m_Record, kRecordSize);
}

short CMSFunctionHeader::Read(const char* name) {
    short status = Map(name);
    if (!status)
        return status;
    // Read into a local first, so a read that fails part way cannot damage m_Record.
    unsigned char record[kRecordSize];
    status = CGlobalMemory::Read(record, kRecordSize);
    if (status)
        std::memcpy(m_Record, record, kRecordSize);
    Unmap();
    return status;
}

int CMSFunctionHeader::ConvertTRNIonModeToFunctionIonMode(int code) {
    switch (code) {
    case 10:
        return 1;
    case 11:
        return 11;
    case 14:
        return 0;
    case 15:
        return 2;
    default:
        return code;
    }
}

int CMSFunctionHeader::ConvertFunctionIonModeToTRNIonMode(InstrumentIonMode mode) {
    switch (int(mode)) {
    case 0:
        return 14;
    case 1:
        return 10;
    case 2:
        return 15;
    case 3:
        return 1;
    case 5:
        return 2;
    case 11:
        return 11;
    default:
        // Modes without a case, such as 6, 8 and 10, share code 0.
        return 0;
    }
}

// Several types can share one code, as 1 and 44 share 80, so the type cannot be recovered from the
// code. Types without a case, such as 3, give 0.
int CMSFunctionHeader::ConvertFunctionTypeToTRNFunctionCode(FunctionType type) {
    switch (int(type)) {
    case 1:
    case 44:
        return 80;
    case 2:
    case 34:
    case 52:
    case 53:
    case 54:
        return 41;
    case 4:
        return 2;
    case 5:
    case 10:
        return 47;
    case 6:
        return 45;
    case 11:
        return 6;
    case 17:
    case 43:
    case 45:
    case 48:
    case 51:
        return 82;
    case 18:
    case 60:
    case 61:
    case 62:
    case 63:
        return 83;
    case 19:
    case 22:
        return 81;
    case 24:
        return 110;
    case 25:
        return 111;
    case 26:
    case 47:
        return 112;
    case 27:
    case 65:
        return 113;
    case 28:
    case 67:
        return 114;
    case 29:
    case 66:
        return 115;
    case 30:
        return 116;
    case 31:
        return 117;
    case 36:
    case 46:
        return 118;
    case 55:
        return 30;
    case 56:
        return 53;
    case 57:
        return 22;
    case 58:
        return 14;
    case 59:
        return 26;
    default:
        return 0;
    }
}

int CMSFunctionHeader::ConvertFunctionPolarityToTRNNegPolarity(Polarity polarity) {
    // The record holds a negative flag, the reverse of Polarity: 0 becomes 1.
    return int(polarity) == 0 ? 1 : 0;
}

uint16_t CMSFunctionHeader::ConvertFunctionSIRTimeToTRNChannelTime(double seconds) {
    // Written as a negated comparison so that NaN, which is not greater than 0, also gives 0.
    if (!(seconds > 0.0))
        return 0;
    // Must precede the cast, because converting a double beyond the range of uint16_t is
    // undefined. 2.9 passes both tests and becomes 2.
    if (seconds >= 65535.0)
        return 65535;
    return uint16_t(std::trunc(seconds));
}
