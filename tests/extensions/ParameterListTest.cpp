/*
 * Covers a list of parameters and its flat text form, which is a count followed by eighteen fields
 * for each entry. One helper builds a filled parameter and another compares two field by field,
 * and the export and import tests lean on both. The rest covers clamping to optional bounds,
 * operators that act on the value, and copying. A failed import must leave the existing list as it
 * was.
 */
#include <ionwright/extensions/ParameterList.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using Parameter = CParameterList::Parameter;

// Every number set here, apart from the value passed in, differs from its default, so a field lost
// on the way shows up in a comparison. The property and ramp data contain commas to exercise
// escaping.
Parameter makeParameter(const std::string& name, double value) {
    Parameter p;
    p.Name(name);
    p.Property("Prop," + name);
    p.VerifyProperty("V");
    p.AltVerifyProperty("AV");
    p.RampType("Linear");
    p.RampData("1,2,3");
    p.PolarityRelation("2");
    p.Value(value);
    p.Min(1.0);
    p.Max(5.0);
    p.StepSize(0.5);
    p.InterscanDelay(0.02);
    p.ScanTime(0.3);
    p.FineStepSize(0.1);
    p.VerifyMin(-1.0);
    p.VerifyMax(1e6);
    p.AltVerifyMin(0.25);
    p.AltVerifyMax(0.75);
    return p;
}

void expectSame(const Parameter& a, const Parameter& b) {
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Property(), b.Property());
    EXPECT_EQ(a.VerifyProperty(), b.VerifyProperty());
    EXPECT_EQ(a.AltVerifyProperty(), b.AltVerifyProperty());
    EXPECT_EQ(a.RampType(), b.RampType());
    EXPECT_EQ(a.RampData(), b.RampData());
    EXPECT_EQ(a.PolarityRelation(), b.PolarityRelation());
    // NaN never equals itself, so plain equality would reject two parameters whose bounds are both
    // unset.
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    EXPECT_PRED2(same, a.Value(), b.Value());
    EXPECT_PRED2(same, a.Min(), b.Min());
    EXPECT_PRED2(same, a.Max(), b.Max());
    EXPECT_PRED2(same, a.StepSize(), b.StepSize());
    EXPECT_PRED2(same, a.InterscanDelay(), b.InterscanDelay());
    EXPECT_PRED2(same, a.ScanTime(), b.ScanTime());
    EXPECT_PRED2(same, a.FineStepSize(), b.FineStepSize());
    EXPECT_PRED2(same, a.VerifyMin(), b.VerifyMin());
    EXPECT_PRED2(same, a.VerifyMax(), b.VerifyMax());
    EXPECT_PRED2(same, a.AltVerifyMin(), b.AltVerifyMin());
    EXPECT_PRED2(same, a.AltVerifyMax(), b.AltVerifyMax());
}

TEST(ParameterList, Defaults) {
    Parameter p;
    EXPECT_TRUE(p.Name().empty());
    EXPECT_TRUE(p.PolarityRelation().empty());
    EXPECT_EQ(p.Value(), 0.0);
    // Unset is marked in different ways: NaN for bounds and step size, but -1 for the two times.
    EXPECT_TRUE(std::isnan(p.Min()));
    EXPECT_TRUE(std::isnan(p.Max()));
    EXPECT_TRUE(std::isnan(p.StepSize()));
    EXPECT_EQ(p.InterscanDelay(), -1.0);
    EXPECT_EQ(p.ScanTime(), -1.0);
    EXPECT_EQ(p.FineStepSize(), 0.0);
    EXPECT_TRUE(std::isnan(p.VerifyMin()));
    EXPECT_TRUE(std::isnan(p.AltVerifyMax()));
}

TEST(ParameterList, ExportsFieldsInTheirOrder) {
    CParameterList list;
    list.Add(makeParameter("Cone", 3.0));
    // The order differs from that of the setters: the fine step follows the step, and the value 3
    // comes after the polarity relation 2. The number 1e6 must appear with a three-digit exponent.
    EXPECT_EQ(list.Export(), "1,Cone,Prop\\,Cone,1,5,0.5,0.1,Linear,1\\,2\\,3,0.02,0.3,2,3,V,-1,"
                             "1e+006,AV,0.25,0.75");
}

TEST(ParameterList, RoundTripKeepsEveryFieldAndOrder) {
    CParameterList list;
    // With three unlike entries in a row, a record that reads one field too many or too few spoils
    // the next one.
    list.Add(makeParameter("a,b", 3.0));
    list.Add(makeParameter("second", -2.5));
    list.Add(Parameter()); // every bound unset
    CParameterList back;
    back.Import(list.Export());
    ASSERT_EQ(back.Count(), 3u);
    for (unsigned int i = 0; i < 3; ++i)
        expectSame(list[i], back[i]);
}

TEST(ParameterList, UnsetBoundsWriteNanAndReadBackUnset) {
    CParameterList list;
    list.Add(Parameter());
    // Unset texts become empty fields, not missing ones, so the entry still has eighteen fields
    // after the count.
    EXPECT_EQ(list.Export(), "1,,,nan,nan,nan,0,,,-1,-1,,0,,nan,nan,,nan,nan");
    CParameterList back;
    back.Import(list.Export());
    EXPECT_TRUE(std::isnan(back[0].Min()));
    EXPECT_TRUE(std::isnan(back[0].AltVerifyMax()));
}

TEST(ParameterList, EmptyListExportsZeroAndZeroEmpties) {
    CParameterList list;
    EXPECT_EQ(list.Export(), "0");
    list.Add(Parameter());
    // Import replaces the contents, so the entry just added must disappear.
    list.Import("0");
    EXPECT_EQ(list.Count(), 0u);
}

TEST(ParameterList, ShortDataThrowsAndKeepsTheList) {
    CParameterList one;
    one.Add(makeParameter("only", 1.0));
    std::string data = one.Export();
    // Raising the count from 1 to 2 promises a second entry, and the text runs out after the
    // first.
    data.replace(0, 1, "2");

    CParameterList list;
    list.Add(makeParameter("kept", 4.0));
    EXPECT_THROW(list.Import(data), std::runtime_error);
    ASSERT_EQ(list.Count(), 1u);
    // The first entry in the data, "only", is complete, yet it must not show up: nothing may reach
    // the list until the whole text has been read.
    EXPECT_EQ(list[0].Name(), "kept");
    // A count far beyond the data fails the same way.
    EXPECT_THROW(list.Import("4294967295,x"), std::runtime_error);
    // A negative count is an error here, not another way to say empty.
    EXPECT_THROW(list.Import("-1"), std::runtime_error);
    EXPECT_EQ(list.Count(), 1u);
}

TEST(ParameterList, EnsureRange) {
    // NAN leaves that side open: {NAN, 5, 9, 5} is cut from above only, and with both sides NAN
    // the value -100 stays.
    struct Case {
        double min, max, value, expected;
    } cases[] = {
        {1, 5, 0, 1},         {1, 5, 7, 5},   {1, 5, 3, 3},    {NAN, NAN, -100, -100},
        {NAN, NAN, 100, 100}, {NAN, 5, 9, 5}, {1, NAN, -9, 1},
    };
    for (const auto& c : cases) {
        Parameter p;
        p.Min(c.min);
        p.Max(c.max);
        p.Value(c.value);
        p.EnsureRange();
        EXPECT_EQ(p.Value(), c.expected) << c.min << ' ' << c.max << ' ' << c.value;
    }
}

TEST(ParameterList, ArithmeticAndComparisonsUseTheValue) {
    Parameter p;
    p.Value(2.0);
    // 2 + 1.5 is 3.5, and taking off 0.5 gives 3. All of these are exact in binary, so equality is
    // reliable.
    p += 1.5;
    EXPECT_EQ(p.Value(), 3.5);
    p -= 0.5;
    // Both operand orders are tried because a plain number on the left needs an overload of its
    // own.
    EXPECT_TRUE(p == 3.0 && 3.0 == p);
    EXPECT_TRUE(p < 4.0 && 2.0 < p);
    EXPECT_TRUE(p > 2.0 && 4.0 > p);
    EXPECT_TRUE(p <= 3.0 && 3.0 <= p);
    EXPECT_TRUE(p >= 3.0 && 3.0 >= p);
    EXPECT_FALSE(p < 3.0);
}

TEST(ParameterList, ListOperations) {
    CParameterList list;
    for (int i = 0; i < 3; ++i)
        list.Add(makeParameter("p" + std::to_string(i), i));
    EXPECT_EQ(list.Count(), 3u);
    double sum = 0;
    for (const auto& p : list)
        sum += p.Value();
    EXPECT_EQ(sum, 3.0);
    CParameterList copy(list);
    // The copy was made before this change, so it still holds 1; only the assignment below brings
    // over the 10.
    list[1].Value(10);
    EXPECT_EQ(copy[1].Value(), 1.0);
    copy = list;
    EXPECT_EQ(copy[1].Value(), 10.0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.begin(), list.end());
}

} // namespace
