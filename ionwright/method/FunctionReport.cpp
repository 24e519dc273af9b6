// The function's report text: its one-line description and its report page.
#include <ionwright/method/AcquisitionFunction.h>

#include <ionwright/outside/ResourceModule.h>

namespace {

// Copies the text into the returned CString while the guard still holds the resource context,
// because the guard ends only after the return value is built.
CString label(UINT id) {
    ionwright::ResourceContextGuard guard;
    return CString(ionwright::loadStringResource(id));
}

// Joins label and value with n copies of the separator, so "Mass", ':', 2 and "5.0" give
// "Mass::5.0". With n zero or negative the loop adds nothing and the two texts touch.
CString line(const CString& label, char separator, int n, const CString& value) {
    CString text = label;
    for (int i = 0; i < n; ++i)
        text += separator;
    text += value;
    return text;
}

CString number(double value, unsigned int precision) {
    CString text;
    // The star in the format takes an int argument, hence the cast; 12.34 with precision 1 gives
    // "12.3".
    text.Format("%.*f", int(precision), value);
    return text;
}

} // namespace

// Changes the object as well as returning the text, since the result is also kept in
// m_strDescription. The text ends like "Mass 50.00 to 600.00 ES+", where the format's last space
// separates the range from the ion mode name.
CString CAcquisitionFunction::Describe() {
    CString text = ConvertTypeToString(m_FunctionType);
    text.AppendFormat(", Time %.2f to %.2f, Mass %.2f to %.2f ", GetStartTime(), GetEndTime(),
                      m_flStartMass, m_flEndMass);
    // An alternating source replaces the function's own ion mode here, giving for example
    // "Bimox+".
    text += ConvertTypeToString(m_IonMode, m_Polarity, true);
    m_strDescription = text;
    return text;
}

// The function keeps ownership of the array. Each call builds a new one and destroys the one
// before, so a pointer from an earlier call dangles and the caller must not delete what it gets.
CArray<CString, CString>* CAcquisitionFunction::GetFunctionParamStrings(char s) {
    m_pParamStrings = std::make_unique<CArray<CString, CString>>();
    auto& lines = *m_pParamStrings;
    lines.Add(MakeParamString(23103, s, ConvertTypeToString(m_FunctionType)));
    lines.Add(MakeParamString(23104, s, ConvertTypeToString(m_DataFormat)));
    lines.Add(MakeParamString(23105, s, ConvertTypeToString(m_IonMode)));
    lines.Add(MakeParamString(23106, s, ConvertTypeToString(m_Polarity)));
    lines.Add(MakeParamString(23108, s, m_flStartMass));
    lines.Add(MakeParamString(23109, s, m_flEndMass));
    lines.Add(MakeParamString(23110, s, m_flStartTime));
    lines.Add(MakeParamString(23111, s, m_flEndTime));
    lines.Add(MakeParamString(23112, s, m_flScanTime));
    lines.Add(MakeParamString(23113, s, m_flInterScanTime));
    CString sum;
    // Formatted as a whole number first, since the double overload would print 5 as "5.0".
    sum.Format("%d", int(m_nScansToSum));
    lines.Add(MakeParamString(23114, s, sum));
    return m_pParamStrings.get();
}

CString CAcquisitionFunction::MakeParamString(UINT id, char s, const CString& value) {
    return line(label(id), s, 1, value);
}
CString CAcquisitionFunction::MakeParamString(UINT id, char s, double value) {
    return line(label(id), s, 1, number(value, 1));
}
CString CAcquisitionFunction::MakeParamString(UINT id, char s, double value, unsigned int p) {
    return line(label(id), s, 1, number(value, p));
}
CString CAcquisitionFunction::MakeParamString(UINT id, char s, int n, double value) {
    return line(label(id), s, n, number(value, 1));
}
CString CAcquisitionFunction::MakeParamString(UINT id, char s, int n, const CString& value) {
    return line(label(id), s, n, value);
}
// The count comes before the separator here and after it in the overloads above; both orders reach
// line the same way.
CString CAcquisitionFunction::MakeParamString(UINT id, unsigned int n, char s, double value) {
    return line(label(id), s, int(n), number(value, 1));
}
CString CAcquisitionFunction::MakeParamString(UINT id, unsigned int n, char s, double value,
                                              unsigned int p) {
    return line(label(id), s, int(n), number(value, p));
}
// The overloads from here on take the label as text, so they need no resource lookup.
CString CAcquisitionFunction::MakeParamString(const CString& text, char s, const CString& value) {
    return line(text, s, 1, value);
}
CString CAcquisitionFunction::MakeParamString(const CString& text, char s, double value) {
    return line(text, s, 1, number(value, 1));
}
CString CAcquisitionFunction::MakeParamString(const CString& text, char s, double value,
                                              unsigned int p) {
    return line(text, s, 1, number(value, p));
}
CString CAcquisitionFunction::MakeParamString(const CString& text, char s, int n, double value) {
    return line(text, s, n, number(value, 1));
}
CString CAcquisitionFunction::MakeParamString(const CString& text, char s, int n,
                                              const CString& value) {
    return line(text, s, n, value);
}
CString CAcquisitionFunction::MakeParamString(const CString& text, unsigned int n, char s,
                                              double value) {
    return line(text, s, int(n), number(value, 1));
}
CString CAcquisitionFunction::MakeParamString(const CString& text, unsigned int n, char s,
                                              double value, unsigned int p) {
    return line(text, s, int(n), number(value, p));
}
