/*
 * Pins down the text that function extensions export and what they make of text on import. One
 * helper captures a type's own fields through DoExport, and the other sends an object through
 * Export and Import into a default object and captures the result. The tests compare those strings
 * with literals, so a change in field order, number format or escaping fails here. Further cases
 * cover list limits, counts that don't match the data, copying of caller-owned lists, and values
 * that are held in memory but not written.
 */
#include <ionwright/extensions/AutotuneExtension.h>
#include <ionwright/extensions/CenterPeakExtension.h>
#include <ionwright/extensions/DetectorGainExtension.h>
#include <ionwright/extensions/MCPCheckExtension.h>
#include <ionwright/extensions/MRMDaughterSearchExtension.h>
#include <ionwright/extensions/ResolutionCheckExtension.h>
#include <ionwright/extensions/ResolutionOptCheckExtension.h>
#include <ionwright/extensions/RioOptimiseExtension.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The data after the three framework fields.
std::string typeFields(const CFunctionExtension& e) {
    // Calling DoExport directly leaves out what Export puts in front, so the expected strings
    // start at the type's first own field.
    CCommaString out;
    e.DoExport(out);
    return out.Exported();
}

// Exports a, imports into a default object of the same type and exports that again.
template <class T> std::string roundTrip(const T& a) {
    T b;
    // The target starts at its defaults, so a field that Import skipped shows up as a default in
    // the returned string. The identifier is compared separately because typeFields leaves out the
    // leading fields.
    b.Import(a.Export());
    EXPECT_EQ(b.GetFunctionID(), a.GetFunctionID());
    return typeFields(b);
}

TEST(FunctionExtensions, DefaultsExportAsGiven) {
    EXPECT_EQ(typeFields(CAutotuneExtension()), "0,0,0,0,1,0,0");
    EXPECT_EQ(typeFields(CCenterPeakExtension()), "0,0,0,0");
    // The run of three commas is two empty texts standing between the numbers.
    EXPECT_EQ(typeFields(CMCPCheckExtension()), "0.15,0.3,,,0,0,100,5400,0,0,0,0");
    EXPECT_EQ(typeFields(CMRMDaughterSearchExtension()), "0,0,0,0,0,0,0,0");
    EXPECT_EQ(typeFields(CResolutionCheckExtension()), "0");
    EXPECT_EQ(typeFields(CResolutionOptCheckExtension()), "0,0,0,0,0,0,0");
    EXPECT_EQ(typeFields(CRioOptimiseExtension()), ",0,0,0,1,0,0");
    CDetectorGainExtension gain;
    // This type repeats its identifier in its own data, and the identifier differs between
    // objects, so the expected text is built from the object.
    EXPECT_EQ(typeFields(gain), std::to_string(gain.GetFunctionID()));
}

TEST(FunctionExtensions, ValuesSurviveExportAndImport) {
    CParameterList list;
    CParameterList::Parameter p;
    // The commas in the name and in the ramp data make the nested list depend on escaping at both
    // levels.
    p.Name("Cone, voltage");
    p.RampData("10,20,30");
    p.Value(35);
    list.Add(p);
    CAutotuneExtension autotune(3, 1.5, 2.5, 3.5, list);
    autotune.CenterMasses(false);
    autotune.SetResolutionTolerance(0.25);
    autotune.SetDiscardScanCount(2);
    autotune.SetScansToCombine(5);

    CCenterPeakExtension centre(7, 8, 9);
    centre.EnableBeamCheck(true);

    CMRMDaughterSearchExtension mrm(1, 2, 3, 4, 5, 6.5, 7, 8);
    // Ignore masses follow the eight fixed fields with no count in front, so they have to stay
    // last.
    mrm.AddIgnoreMass(100);
    mrm.AddIgnoreMass(200);

    CRioOptimiseExtension rio("Cone,Voltage", 10, 50, 2.5, 4, true);
    rio.EnableBeamCheck(true);

    CResolutionOptCheckExtension opt(620.5);
    std::vector<double> masses{100.5, 200.25, 300, 400};
    // The count 4 goes out ahead of the masses. The last argument, 99, does not appear in the
    // exported text.
    opt.SetupRefMasses(masses, 1, 2, 3, 4, 99);

    EXPECT_EQ(roundTrip(autotune), typeFields(autotune));
    EXPECT_EQ(roundTrip(centre), "7,8,9,1");
    EXPECT_EQ(roundTrip(mrm), "1,2,3,4,5,6.5,7,8,100,200");
    EXPECT_EQ(roundTrip(rio), "Cone\\,Voltage,10,50,2.5,4,1,1");
    EXPECT_EQ(roundTrip(opt), "620.5,4,100.5,200.25,300,400,0,1,2,3,4");
    EXPECT_EQ(roundTrip(CResolutionCheckExtension(1.25)), "1.25");
}

TEST(FunctionExtensions, AutotuneListIsEscapedOnceMore) {
    CParameterList list;
    CParameterList::Parameter p;
    p.Name("a,b");
    list.Add(p);
    CAutotuneExtension a(1, 0, 0, 0, list);
    // The list itself writes 1,a\,b, and so on. Embedding it puts one backslash before every
    // comma, which gives 1\,a\\,b\, while backslashes already there are not doubled.
    std::string fields = typeFields(a);
    // The list's own escaped comma gains a second escape inside the extension data.
    EXPECT_NE(fields.find("1\\,a\\\\,b\\,"), std::string::npos) << fields;

    CAutotuneExtension b;
    b.Import(a.Export());
    CParameterList back = b.GetParameters();
    // Stops the test here on a wrong count, because indexing an empty list next would be invalid.
    ASSERT_EQ(back.Count(), 1u);
    EXPECT_EQ(back[0].Name(), "a,b");
    EXPECT_EQ(b.GetCount(), 1u);
    EXPECT_TRUE(b.GetCenterMasses());
}

TEST(FunctionExtensions, AutotuneParametersAreCopies) {
    CParameterList list;
    list.Add(CParameterList::Parameter());
    CAutotuneExtension a(0, 0, 0, 0, list);
    // Emptying first the list passed in and then the list handed back must leave the extension's
    // one parameter in place.
    list.Clear();
    CParameterList got = a.GetParameters();
    got.Clear();
    EXPECT_EQ(a.GetParameters().Count(), 1u);
}

TEST(FunctionExtensions, MRMIgnoreListHoldsFifty) {
    CMRMDaughterSearchExtension mrm;
    // Masses 1 to 60 are offered and the first fifty stay. The final ",50" below shows that the
    // last ten are dropped and do not overwrite earlier entries.
    for (unsigned int i = 0; i < 60; ++i)
        mrm.AddIgnoreMass(i + 1);
    EXPECT_EQ(mrm.GetNumIgnoreMasses(), 50u);
    std::string fields = typeFields(mrm);
    CCommaString in(fields);
    int n = 0;
    while (!in.empty()) {
        in.Extract();
        ++n;
    }
    EXPECT_EQ(n, 8 + 50);
    EXPECT_EQ(fields.substr(fields.size() - 3), ",50");

    // Reading takes every trailing field and drops those beyond the fiftieth.
    std::string data = "1,0,0,0,0,0,0,0,0,0,0";
    // The eleven fields before these are three framework and eight fixed ones. The masses run from
    // 1000 to 1054, so index 49 holds 1049.
    for (int i = 0; i < 55; ++i)
        data += "," + std::to_string(1000 + i);
    CMRMDaughterSearchExtension back;
    back.Import(data);
    EXPECT_EQ(back.GetNumIgnoreMasses(), 50u);
    EXPECT_EQ(back.GetIgnoreMass(49), 1049u);

    mrm.ClearIgnoreMasses();
    EXPECT_EQ(typeFields(mrm), "0,0,0,0,0,0,0,0");
}

TEST(FunctionExtensions, MRMImportWithThreeTrailingFields) {
    CMRMDaughterSearchExtension mrm;
    // This mass must be gone after the import: the list is replaced, giving three entries and not
    // four.
    mrm.AddIgnoreMass(5);
    mrm.Import("1,0,0,1,2,3,4,5,6,7,8,301,302,303");
    ASSERT_EQ(mrm.GetNumIgnoreMasses(), 3u);
    EXPECT_EQ(mrm.GetIgnoreMass(0), 301u);
    EXPECT_EQ(mrm.GetIgnoreMass(2), 303u);
    // Indexes count from zero within the type's own fields, so index 5 is the sixth of them.
    EXPECT_EQ(mrm.GetValue(5), 6.0);
    EXPECT_EQ(mrm.GetSecondCount(), 8u);
}

TEST(FunctionExtensions, MCPThirdTextIsNotStored) {
    CMCPCheckExtension a(0.5, 0.6, "one", "two", "three", 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(typeFields(a), "0.5,0.6,one,two,1,2,3,4,5,6,7,8");
    CMCPCheckExtension b;
    b.Import(a.Export());
    EXPECT_EQ(b.GetText(0), "one");
    EXPECT_EQ(b.GetText(1), "two");
    EXPECT_EQ(b.GetText(2), "");
    EXPECT_EQ(b.GetValue(7), 8.0);
    // Index 7 is the last of the eight values, and one step past it reads as zero.
    EXPECT_EQ(b.GetValue(8), 0.0);
}

TEST(FunctionExtensions, DetectorGainCarriesTheFirstIdentifier) {
    CDetectorGainExtension first, second;
    // Without two different identifiers to begin with, the equality after the import would prove
    // nothing.
    ASSERT_NE(first.GetFunctionID(), second.GetFunctionID());
    second.Import(first.Export());
    EXPECT_EQ(second.GetFunctionID(), first.GetFunctionID());
    // The type's own field wins over the leading one.
    second.Import("5,0,0,77");
    EXPECT_EQ(second.GetFunctionID(), 77u);
}

TEST(FunctionExtensions, ResolutionOptReferenceMasses) {
    CResolutionOptCheckExtension a(3, 1, 2, 3, 4, 6);
    EXPECT_TRUE(a.IsConfigured());
    std::vector<double> masses{1, 2, 3, 4};
    a.SetupRefMasses(masses, 5, 6, 7, 8, 0);
    // The masses still appear in the export after this, so SetupRefMasses must have copied them.
    masses.clear();
    EXPECT_EQ(typeFields(a), "0,4,1,2,3,4,6,5,6,7,8");

    // The vector follows the count read: shrinking and emptying.
    CResolutionOptCheckExtension b;
    b.Import(a.Export());
    EXPECT_EQ(b.GetRefMasses().size(), 4u);
    EXPECT_FALSE(b.IsConfigured()); // memory-only fields are not read
    EXPECT_EQ(b.GetMode(), 6);
    // After the leading three fields come 9, the count 1, the mass 42 and five trailing fields.
    // With count 0, as in the next import, those five follow the count directly.
    b.Import("1,0,0,9,1,42,0,0,0,0,0");
    ASSERT_EQ(b.GetRefMasses().size(), 1u);
    EXPECT_EQ(b.GetRefMasses()[0], 42.0);
    b.Import("1,0,0,9,0,0,0,0,0,0");
    EXPECT_TRUE(b.GetRefMasses().empty());
    // A count beyond the data fails with the import error, not a huge allocation.
    EXPECT_THROW(b.Import("1,0,0,9,4000000000,1"), std::runtime_error);
}

TEST(FunctionExtensions, RioOptimiseAccessors) {
    CRioOptimiseExtension rio;
    EXPECT_EQ(rio.GetRepeatCount(), 1u);
    rio.SetRamp(1, 2, 0.1, 7);
    rio.SetRioProperty("Capillary");
    EXPECT_EQ(rio.GetRampStart(), 1.0);
    EXPECT_EQ(rio.GetRampEnd(), 2.0);
    // Exact comparison works because the same double is stored and returned without passing
    // through text.
    EXPECT_EQ(rio.GetRampStepSize(), 0.1);
    EXPECT_EQ(rio.GetRepeatCount(), 7u);
    EXPECT_EQ(rio.GetRioProperty(), "Capillary");
    EXPECT_FALSE(rio.IsBeamCheckEnabled());
    EXPECT_FALSE(rio.GetFinalFlag());
}

} // namespace
