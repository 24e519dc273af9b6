/*
 * Keeps settings as a vector of value records that can be written out as text and read back. A
 * caller fills a Parameter through its setters, Add copies it into the list, and the stored copy
 * is then reached by index or by pointer iteration. The setters store what they are given, so a
 * value may lie outside its bounds until EnsureRange is called. The free operators after the class
 * let a parameter stand on either side of a comparison with a plain number.
 */
#pragma once
// An ordered list of named, bounded numeric settings that extensions carry, with its one-line
// comma-separated form. An unset bound is a quiet NaN and imposes no limit.
#include <limits>
#include <string>
#include <vector>

class CParameterList {
public:
    // One setting, made of seven strings and eleven doubles, which are the 18 fields of the
    // exported form. Each property is a pair of overloads: without an argument it reads, with one
    // it stores. No setter looks at another field, so Min and Max can be set in either order.
    class Parameter {
    public:
        Parameter() = default;

        const std::string& Name() const { return m_Name; }
        void Name(const std::string& v) { m_Name = v; }
        const std::string& Property() const { return m_Property; }
        void Property(const std::string& v) { m_Property = v; }
        const std::string& VerifyProperty() const { return m_VerifyProperty; }
        void VerifyProperty(const std::string& v) { m_VerifyProperty = v; }
        const std::string& AltVerifyProperty() const { return m_AltVerifyProperty; }
        void AltVerifyProperty(const std::string& v) { m_AltVerifyProperty = v; }
        const std::string& RampType() const { return m_RampType; }
        void RampType(const std::string& v) { m_RampType = v; }
        const std::string& RampData() const { return m_RampData; }
        void RampData(const std::string& v) { m_RampData = v; }
        const std::string& PolarityRelation() const { return m_PolarityRelation; }
        void PolarityRelation(const std::string& v) { m_PolarityRelation = v; }

        double Value() const { return m_Value; }
        // Stores the value without looking at the bounds: with Max at 10, Value(12) leaves 12 in
        // place until EnsureRange runs.
        void Value(double v) { m_Value = v; }
        double Min() const { return m_Min; }
        // Passing a quiet NaN takes the limit away again, because that is what an unset bound
        // holds.
        void Min(const double& v) { m_Min = v; }
        double Max() const { return m_Max; }
        void Max(const double& v) { m_Max = v; }
        double StepSize() const { return m_StepSize; }
        void StepSize(const double& v) { m_StepSize = v; }
        double InterscanDelay() const { return m_InterscanDelay; }
        void InterscanDelay(const double& v) { m_InterscanDelay = v; }
        double ScanTime() const { return m_ScanTime; }
        void ScanTime(const double& v) { m_ScanTime = v; }
        double FineStepSize() const { return m_FineStepSize; }
        void FineStepSize(const double& v) { m_FineStepSize = v; }
        double VerifyMin() const { return m_VerifyMin; }
        void VerifyMin(const double& v) { m_VerifyMin = v; }
        double VerifyMax() const { return m_VerifyMax; }
        void VerifyMax(const double& v) { m_VerifyMax = v; }
        double AltVerifyMin() const { return m_AltVerifyMin; }
        void AltVerifyMin(const double& v) { m_AltVerifyMin = v; }
        double AltVerifyMax() const { return m_AltVerifyMax; }
        void AltVerifyMax(const double& v) { m_AltVerifyMax = v; }

        // Shifts the value without applying the bounds: a value of 9 with Max at 10 becomes 11
        // after += 2. Call EnsureRange afterwards where the limits must hold.
        Parameter& operator+=(double d) {
            m_Value += d;
            return *this;
        }
        Parameter& operator-=(double d) {
            m_Value -= d;
            return *this;
        }

        // Brings the value within Min and Max; an unset bound is no limit.
        void EnsureRange();

    private:
        friend class CParameterList;
        // NaN is unequal to everything, itself included, so an unset bound has to be found with
        // std::isnan; m_Min == kUnset is false even for an unset bound.
        static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

        std::string m_Name;
        std::string m_Property;
        std::string m_VerifyProperty;
        std::string m_AltVerifyProperty;
        std::string m_RampType;
        std::string m_RampData;
        std::string m_PolarityRelation;
        double m_Value = 0.0;
        double m_Min = kUnset;
        double m_Max = kUnset;
        double m_StepSize = kUnset;
        // The delay and the scan time start at -1 instead of NaN, so a NaN test does not show that
        // they were left unset.
        double m_InterscanDelay = -1.0;
        double m_ScanTime = -1.0;
        double m_FineStepSize = 0.0;
        double m_VerifyMin = kUnset;
        double m_VerifyMax = kUnset;
        double m_AltVerifyMin = kUnset;
        double m_AltVerifyMax = kUnset;
    };

    CParameterList() = default;
    CParameterList(const CParameterList&) = default;
    CParameterList& operator=(const CParameterList&) = default;
    virtual ~CParameterList() = default;

    // Stores a copy, so later changes to p do not reach the list. Growing the vector can move its
    // elements: references from operator[] and pointers from begin() or end() must not be kept
    // across a call.
    void Add(const Parameter& p) { m_Parameters.push_back(p); }
    void Clear() { m_Parameters.clear(); }
    unsigned int Count() const { return static_cast<unsigned int>(m_Parameters.size()); }

    // No bounds check: the index must be below Count().
    Parameter& operator[](unsigned int i) { return m_Parameters[i]; }
    const Parameter& operator[](unsigned int i) const { return m_Parameters[i]; }

    // Plain pointers are enough for a range-based for loop. In an empty list begin() equals end()
    // even if data() is null, since adding zero to a null pointer is defined.
    Parameter* begin() { return m_Parameters.data(); }
    Parameter* end() { return m_Parameters.data() + m_Parameters.size(); }
    const Parameter* begin() const { return m_Parameters.data(); }
    const Parameter* end() const { return m_Parameters.data() + m_Parameters.size(); }

    // The count, then 18 fields per parameter. An empty list exports as "0".
    std::string Export() const;
    // Replaces the list with the parameters of exported text. Too few fields throw
    // std::runtime_error and leave the list as it was.
    void Import(const std::string& text);

private:
    std::vector<Parameter> m_Parameters;
};

// A parameter compares with a number by its value.
inline bool operator==(const CParameterList::Parameter& p, double d) {
    // Exact comparison without a tolerance: a value built by adding 0.1 ten times is not equal to
    // 1.0. If either side is NaN, this and the four ordering comparisons give false.
    return p.Value() == d;
}
// The mirrored form is needed because Parameter has no conversion to double, so a number on the
// left would find no operator.
inline bool operator==(double d, const CParameterList::Parameter& p) {
    return d == p.Value();
}
inline bool operator<(const CParameterList::Parameter& p, double d) {
    return p.Value() < d;
}
inline bool operator<(double d, const CParameterList::Parameter& p) {
    return d < p.Value();
}
inline bool operator>(const CParameterList::Parameter& p, double d) {
    return p.Value() > d;
}
inline bool operator>(double d, const CParameterList::Parameter& p) {
    return d > p.Value();
}
inline bool operator<=(const CParameterList::Parameter& p, double d) {
    return p.Value() <= d;
}
inline bool operator<=(double d, const CParameterList::Parameter& p) {
    return d <= p.Value();
}
inline bool operator>=(const CParameterList::Parameter& p, double d) {
    return p.Value() >= d;
}
inline bool operator>=(double d, const CParameterList::Parameter& p) {
    return d >= p.Value();
}
