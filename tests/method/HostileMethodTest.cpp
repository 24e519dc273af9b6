// Damaged method files found by fuzzing: each reads to a clear result instead of taking the
// host down.
#include "MethodTestSupport.h"

#include <ionwright/extensions/ExperimentExtension.h>
#include <ionwright/method/BasicAcquisitionExperiment.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Looks for one recorded issue by exact section and entry. The problem text only has to contain
// the given part, so tests can check that it names the extension type without fixing the whole
// wording.
bool hasIssue(const CAcquisitionExperiment& e, const std::string& section,
              const std::string& entry, const std::string& problemPart) {
    for (const auto& issue : e.GetReadIssues())
        if (issue.section == section && issue.entry == entry &&
            issue.problem.find(problemPart) != std::string::npos)
            return true;
    return false;
}

TEST(HostileMethod, FunctionExtensionDataThatDoesNotImport) {
    // The first function's extension data stops after its identifier; the second function's
    // section carries on normally.
    const std::string dir = method_test::scratchDir();
    const std::string path = dir + "/bad-extension.exp";
    method_test::writeFile(path, "GENERAL INFORMATION\nNumber Of Functions,2\n"
                                 "Function Types,Scan Type 1,Scan Type 1\n\n"
                                 "FUNCTION 1\nFunction Type,Scan Type 1\nStart Mass,150\n"
                                 "FunctionExtension,RIO_OPTIMIZE_EXTENSION\n"
                                 "FunctionExtensionData,1\n\n"
                                 "FUNCTION 2\nFunction Type,Scan Type 1\nStart Mass,250\n");
    CString name(path);
    CBasicAcquisitionExperiment e;
    // The read as a whole succeeds although one function's import failed. A caller who needs to
    // know about the damage has to look at the read issues.
    ASSERT_EQ(e.Read(name), 1);
    ASSERT_EQ(e.GetFunctionCount(), 2);
    EXPECT_TRUE(e.GetFunction(1)->GetFunctionExtension().IsNull());
    // The start mass stands before the broken entry and is kept: the function loses its extension,
    // not the values already read. The 250 of the second function shows that reading went on.
    EXPECT_DOUBLE_EQ(e.GetFunction(1)->GetStartMass(), 150.0);
    EXPECT_DOUBLE_EQ(e.GetFunction(2)->GetStartMass(), 250.0);
    EXPECT_TRUE(hasIssue(e, "FUNCTION 1", "FunctionExtensionData", "RIO_OPTIMIZE_EXTENSION"));
}

// An extension whose import fails whatever the data says, so the test depends on the experiment's
// handling of the error and not on any real data format.
class ThrowingExtension : public CExperimentExtension {
public:
    std::string GetTypeID() const override { return "HOST_EXTENSION"; }
    void DoImport(CCommaString&) override { throw std::runtime_error("bad data"); }
    void DoExport(CCommaString&) const override {}
};

class HostFactory : public CExperimentExtensionFactory {
protected:
    // Adds one identifier and leaves the others to the base factory, so the known extension types
    // still work while this factory is registered.
    CountedPointer<CExperimentExtension> GenerateExtension(const std::string& id) override {
        if (id == "HOST_EXTENSION")
            return new ThrowingExtension;
        return CExperimentExtensionFactory::GenerateExtension(id);
    }
};

TEST(HostileMethod, ExperimentExtensionDataThatDoesNotImport) {
    const std::string dir = method_test::scratchDir();
    const std::string path = dir + "/bad-experiment-extension.exp";
    method_test::writeFile(path, "GENERAL INFORMATION\nRun Time,7\n"
                                 "ExperimentExtension,HOST_EXTENSION\n"
                                 "ExperimentExtensionData,x\n"
                                 "Number Of Functions,1\nFunction Types,Scan Type 1\n\n"
                                 "FUNCTION 1\nFunction Type,Scan Type 1\n");
    // The factory is registered for the whole class, not for one experiment, and must be in place
    // before the read meets the extension entry.
    CAcquisitionExperiment::RegisterExperimentExtensionFactory(
        SharedPointer<CExperimentExtensionFactory>(new HostFactory));
    CString name(path);
    CBasicAcquisitionExperiment e;
    int result = e.Read(name);
    // The standard factory goes back before the first check, because a failed ASSERT leaves the
    // test at once and later tests would then still get HostFactory.
    CAcquisitionExperiment::RegisterExperimentExtensionFactory(
        SharedPointer<CExperimentExtensionFactory>(new CExperimentExtensionFactory));
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(e.GetExperimentExtension().IsNull());
    EXPECT_DOUBLE_EQ(e.GetRunTime(), 7.0);
    EXPECT_EQ(e.GetFunctionCount(), 1);
    // An issue in an entry of the experiment itself is reported with an empty section, although
    // the entry stands under the GENERAL INFORMATION heading.
    EXPECT_TRUE(hasIssue(e, "", "ExperimentExtensionData", "HOST_EXTENSION"));
}

} // namespace
