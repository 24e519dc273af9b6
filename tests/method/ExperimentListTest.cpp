// The function list: time order, moves, position checks, the list operations and the queries.
#include "MethodTestSupport.h"

#include <ionwright/method/AcquisitionExperiment.h>
#include <ionwright/platform/MessageBox.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds short experiments out of heap-allocated functions and checks how the list orders,
// numbers, moves and removes them. The helper here makes a function with a chosen start, end and
// type; a test hands it to the list and deletes it itself when the list refuses it. Another helper
// reads the start times back in list order, and a third compares the list's own records with the
// functions in it. List numbers run from 1, whereas GetFunctionPosition counts from 0. The last
// test changes static warning flags, which outlive its experiment and have to be put back.
CAcquisitionFunction* fn(double start, double end = 100.0, FunctionType type = FunctionType(1)) {
    auto* f = new CAcquisitionFunction(nullptr, true);
    f->SetStartTime(start);
    f->SetEndTime(end);
    f->SetFunctionType(type);
    return f;
}

// Walks the list by its 1-based numbers, so one vector comparison checks both the order and the
// count.
std::vector<double> starts(CAcquisitionExperiment& e) {
    std::vector<double> v;
    for (unsigned int n = 1; n <= unsigned(e.GetFunctionCount()); ++n)
        v.push_back(e.GetFunction(n)->GetStartTime());
    return v;
}

// Every function knows its place and the type list follows the functions.
void expectConsistent(CAcquisitionExperiment& e) {
    // Run this after a change to the list: an insert, move or delete shifts the functions behind
    // it, and their numbers and the parallel type list must shift too.
    for (unsigned int n = 1; n <= unsigned(e.GetFunctionCount()); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(e.GetFunction(n)->GetFunctionNumber(), n);
        EXPECT_EQ(e.GetFunction(n)->GetExperiment(), &e);
        EXPECT_EQ(e.GetFunctionType(n), e.GetFunction(n)->GetFunctionType());
        EXPECT_EQ(e.GetFunctionPosition(e.GetFunction(n)), int(n) - 1);
    }
}

TEST(ExperimentList, InsertKeepsTimeOrder) {
    CAcquisitionExperiment e;
    // Without a position argument, InsertFunction finds the place and returns its 1-based number.
    // Start 5.0 goes in first, 1.0 goes before it at 1, then 3.0 lands between them at 2.
    EXPECT_EQ(e.InsertFunction(fn(5.0, 10.0, FunctionType(5))), 1);
    EXPECT_EQ(e.InsertFunction(fn(1.0, 10.0, FunctionType(1))), 1);
    EXPECT_EQ(e.InsertFunction(fn(3.0, 10.0, FunctionType(3))), 2);
    EXPECT_EQ(starts(e), (std::vector<double>{1.0, 3.0, 5.0}));
    expectConsistent(e);

    // Equal starts order by end time; an equal start and end goes before the existing ones.
    CAcquisitionFunction* later = fn(3.0, 20.0);
    // The list holds starts 1, 3, 5, all ending at 10. The function ending at 20 goes behind the
    // existing 3.0 at place 3; this one ties with that 3.0 and takes place 2, which pushes the
    // longer one to 4.
    CAcquisitionFunction* same = fn(3.0, 10.0);
    EXPECT_EQ(e.InsertFunction(later), 3);
    EXPECT_EQ(e.InsertFunction(same), 2);
    EXPECT_EQ(e.GetFunction(2), same);
    EXPECT_EQ(e.GetFunction(4), later);
    expectConsistent(e);
}

TEST(ExperimentList, MoveFunction) {
    ionwright::MessageBoxRecorder boxes;
    CAcquisitionExperiment e;
    for (double s : {1.0, 3.0, 5.0})
        e.InsertFunction(fn(s));
    struct Case {
        unsigned int from, to;
    };
    // With three functions, 0 and 4 lie just outside the range on either side. These moves return
    // 0 without a message box, unlike a move refused for its times.
    for (Case c : {Case{0, 1}, Case{4, 1}, Case{1, 0}, Case{1, 4}, Case{2, 1025}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(e.MoveFunction(c.from, c.to), 0);
    }
    EXPECT_EQ(boxes.count(), 0u);
    // Out of time order: refused with the message.
    EXPECT_EQ(e.MoveFunction(1, 3), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Cannot move function: Times must be in ascending order");
    EXPECT_EQ(boxes.shown()[0].caption, "Experiment");
    // The mask demands that these style bits are set and lets the box carry others as well.
    EXPECT_EQ(boxes.shown()[0].style & 0x10030u, 0x10030u);
    // A refused move must leave the list as it was.
    EXPECT_EQ(starts(e), (std::vector<double>{1.0, 3.0, 5.0}));

    CAcquisitionExperiment same;
    CAcquisitionFunction* third = nullptr;
    for (int i = 0; i < 3; ++i) {
        // Identical times make any order valid, so moves are allowed here and the types 1, 2, 3
        // tell the functions apart. After the loop the pointer holds the last one added.
        third = fn(2.0, 9.0, FunctionType(i + 1));
        same.AddFunction(third, 1);
    }
    // Moving 3 to 1 gives the type order 3, 1, 2; the move from 1 to 2 below then gives 1, 3, 2.
    EXPECT_EQ(same.MoveFunction(3, 1), 1);
    EXPECT_EQ(same.GetFunction(1), third);
    EXPECT_EQ(same.GetFunctionType(1), FunctionType(3));
    expectConsistent(same);
    EXPECT_EQ(same.MoveFunction(1, 2), 1);
    EXPECT_EQ(same.GetFunction(2), third);
    expectConsistent(same);
}

TEST(ExperimentList, CheckFunctionPosition) {
    CAcquisitionExperiment e;
    for (double s : {1.0, 2.0, 3.0, 4.0, 5.0})
        e.AddFunction(fn(s), 1);
    CAcquisitionFunction* moved = e.GetFunction(2);
    // In order, or out of range: nothing changes.
    for (int n : {0, 1, 2, 5, 6})
        EXPECT_EQ(e.CheckFunctionPosition(n), 0) << n;
    // Changing the start time does not reorder the list. The function stays at place 2 until
    // CheckFunctionPosition is called with that number.
    moved->SetStartTime(4.5);
    // The result is the new 1-based place, and 0 means nothing moved. Start 4.5 passes 3.0 and
    // 4.0, so the function goes from 2 to 4.
    EXPECT_EQ(e.CheckFunctionPosition(2), 4);
    EXPECT_EQ(e.GetFunction(4), moved);
    EXPECT_EQ(starts(e), (std::vector<double>{1.0, 3.0, 4.0, 4.5, 5.0}));
    expectConsistent(e);

    CAcquisitionExperiment one;
    one.AddFunction(fn(7.0), 1);
    EXPECT_EQ(one.CheckFunctionPosition(1), 0);
}

TEST(ExperimentList, ListOperations) {
    CAcquisitionExperiment e;
    EXPECT_EQ(e.DeleteFunction(), 0);
    EXPECT_EQ(e.GetFunction(1), nullptr);
    EXPECT_EQ(e.GetFunctionType(1), FunctionType(0));
    EXPECT_EQ(e.AddFunction(nullptr, 1), 0);

    EXPECT_EQ(e.AddFunction(fn(1.0, 5.0, FunctionType(1)), 1), 1);
    // Without update the number and the count stay as they were.
    CAcquisitionFunction* quiet = fn(2.0, 5.0, FunctionType(2));
    quiet->SetFunctionNumber(77);
    EXPECT_EQ(e.AddFunction(quiet, 0), 1);
    EXPECT_EQ(quiet->GetFunctionNumber(), 77u);
    EXPECT_EQ(e.GetFunctionCount(), 2);

    // With two functions the valid places are 1 to 3, where 3 appends. A refused function still
    // belongs to the caller, hence the delete.
    for (unsigned int pos : {0u, 4u}) {
        CAcquisitionFunction* f = fn(0.0);
        EXPECT_EQ(e.InsertFunction(f, pos), 0) << pos;
        delete f;
    }
    // With a position argument the result is a success flag, not a place: inserting at 4 below
    // also returns 1.
    EXPECT_EQ(e.InsertFunction(fn(0.5, 5.0, FunctionType(9)), 1), 1);
    EXPECT_EQ(e.InsertFunction(fn(9.0, 9.5, FunctionType(8)), 4), 1);
    // The function numbered 77 now stands third, so this passes only if the inserts renumbered it.
    expectConsistent(e);
    EXPECT_EQ(e.GetFunctionType(1), FunctionType(9));
    EXPECT_EQ(e.GetFunctionType(4), FunctionType(8));

    EXPECT_EQ(e.DeleteFunction(0), 0);
    EXPECT_EQ(e.DeleteFunction(5), 0);
    EXPECT_EQ(e.DeleteFunction(1), 1);
    expectConsistent(e);
    // Without an argument the last function goes. The types were 9, 1, 2, 8; deleting place 1
    // leaves 1, 2, 8, and this call leaves 1, 2.
    EXPECT_EQ(e.DeleteFunction(), 1);
    EXPECT_EQ(e.GetFunctionCount(), 2);
    EXPECT_EQ(e.GetFunctionType(2), FunctionType(2));
    EXPECT_EQ(e.GetFunctionPosition(nullptr), -1);
}

TEST(ExperimentList, AtMost1024Functions) {
    CAcquisitionExperiment e;
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(e.AddFunction(fn(i), 1), 1);
    CAcquisitionFunction* extra = fn(2000.0);
    EXPECT_EQ(e.AddFunction(extra, 1), 0);
    EXPECT_EQ(e.InsertFunction(extra), 0);
    // Place 1025 would be the append position after 1024 functions, so it is the capacity limit
    // that refuses it.
    EXPECT_EQ(e.InsertFunction(extra, 1025), 0);
    EXPECT_EQ(e.InsertFunction(extra, 1), 0);
    EXPECT_EQ(e.GetFunctionCount(), 1024);
    // All four attempts were refused, so the test still owns the function and frees it once.
    delete extra;
    // Moving a function onto its own place counts as success and keeps its number.
    EXPECT_EQ(e.MoveFunction(1024, 1024), 1);
    EXPECT_EQ(e.GetFunction(1024)->GetFunctionNumber(), 1024u);
}

TEST(ExperimentList, Queries) {
    CAcquisitionExperiment e;
    // An empty experiment answers with the fixed mass range 0 to 1.
    EXPECT_DOUBLE_EQ(e.GetMinimumMass(), 0.0);
    EXPECT_DOUBLE_EQ(e.GetMaximumMass(), 1.0);
    EXPECT_FALSE(e.IsMutiModeExperiment());
    EXPECT_EQ(e.GetEDCMaximumMode(), 0);
    EXPECT_EQ(e.GetReferenceScanFreq(), 0u);
    e.SetReferenceRepeatFrequency(10.0);
    // With a repeat frequency set but no function to give a cycle time, the answer is 1.
    EXPECT_EQ(e.GetReferenceScanFreq(), 1u);

    CAcquisitionFunction* a = fn(0.0);
    a->SetStartMass(300.0);
    a->SetEndMass(900.0);
    // Scan time 0.9 plus delay 0.1 makes a cycle of 1.0, so a repeat frequency of 10 gives the
    // reference scan frequency 10 expected below.
    a->SetScanTime(0.9);
    a->SetChannelDelay(0, 0.1);
    CAcquisitionFunction* b = fn(1.0);
    b->SetStartMass(50.0);
    b->SetEndMass(2000.0);
    e.AddFunction(a, 1);
    EXPECT_FALSE(e.IsMutiModeExperiment());
    e.AddFunction(b, 1);
    // The mass range spans both functions: the lowest start is 50 and the highest end is 2000,
    // here both from the second one.
    EXPECT_DOUBLE_EQ(e.GetMinimumMass(), 50.0);
    EXPECT_DOUBLE_EQ(e.GetMaximumMass(), 2000.0);
    EXPECT_EQ(e.GetReferenceScanFreq(), 10u);
    EXPECT_FALSE(e.IsMutiModeExperiment());
    EXPECT_FALSE(e.IsPolaritySwitchingExperiment());
    b->SetIonMode(ION_MODE_APPI);
    b->SetPolarity(POLARITY_NEGATIVE);
    EXPECT_TRUE(e.IsMutiModeExperiment());
    EXPECT_TRUE(e.IsPolaritySwitchingExperiment());
    a->SetEDCMaximumMode(4);
    // The experiment reports a flag, so a function's mode of 4 comes back as 1.
    EXPECT_EQ(e.GetEDCMaximumMode(), 1);

    // A cycle time of zero has no ratio; the answer stays in range.
    a->SetScanTime(0.0);
    // The delay is part of the cycle time, so it must be cleared too before the cycle can be zero.
    a->SetChannelDelay(0, 0.0);
    EXPECT_EQ(e.GetReferenceScanFreq(), 1u);
    a->SetScanTime(1e-300);
    // 10 divided by 1e-300 is far beyond an unsigned int, so the result is held at the largest
    // 32-bit value.
    EXPECT_EQ(e.GetReferenceScanFreq(), 4294967295u);
}

TEST(ExperimentList, DefaultsAndSwitches) {
    // The two flags start out different, so the check after construction shows that creating an
    // experiment passes its own flag on to the functions.
    CAcquisitionExperiment::m_bDisplayWarningMessages = 0;
    CAcquisitionFunction::m_bDisplayWarningMessages = 1;
    {
        CAcquisitionExperiment e;
        EXPECT_EQ(CAcquisitionFunction::m_bDisplayWarningMessages, 0);
        EXPECT_EQ(e.GetParamFile(), nullptr);
        EXPECT_EQ(e.GetExperimentName(), "Default Experiment");
        EXPECT_EQ(e.GetVersion(), "1.0");
        EXPECT_DOUBLE_EQ(e.GetRunTime(), 60.0);
        EXPECT_EQ(e.GetOptionalText(), "NotInFile");
        EXPECT_EQ(e.GetAnalogChannelDescription(8), "Channel 8");
        EXPECT_DOUBLE_EQ(e.GetReferenceConeVoltage(), 35.0);
        EXPECT_EQ(e.GetReferenceCentroidAverage(), 1);
        EXPECT_EQ(e.GetPositivePolarity(), 1);
        EXPECT_EQ(e.GetNegCalibrationAvailable(), 1);
        EXPECT_EQ(e.GetPeakParkingPortNumber(), 1);
        EXPECT_DOUBLE_EQ(e.GetInterScanDelaySwitch(), 0.03);
        EXPECT_EQ(e.Wizard(FunctionType(7), 3), FunctionType(7));
        EXPECT_EQ(e.CreateFunction(FunctionType(1)), nullptr);
        // Out-of-range solvent-delay periods never reach the table.
        e.GetSolventDelayTemp(9) = 99.0;
        for (int p = 0; p < 4; ++p)
            EXPECT_DOUBLE_EQ(e.GetSolventDelayTemp(p), 0.0);

        // These values differ from the defaults, so the checks after Init show which ones it
        // resets: the name goes back, while the calibration flag and experiment number stay.
        e.SetNegCalibrationAvailable(0);
        e.SetExperimentName("Changed");
        e.SetSampleText(3, "sample");
        e.SetExperimentNumber(4);
        e.Init();
        EXPECT_NE(e.GetParamFile(), nullptr);
        EXPECT_EQ(e.GetExperimentName(), "Default Experiment");
        EXPECT_EQ(e.GetNegCalibrationAvailable(), 0);
        EXPECT_EQ(e.GetExperimentNumber(), 4);
        // Set again after Init, so that the empty text below can only be the work of InitSpecial,
        // which clears text 3 but leaves text 12.
        e.SetSampleText(3, "sample");
        e.SetSampleText(12, "kept");
        e.SetWMode(2);
        EXPECT_EQ(e.InitSpecial(), 1);
        EXPECT_TRUE(e.GetSampleText(3).IsEmpty());
        EXPECT_EQ(e.GetSampleText(12), "kept");
        EXPECT_EQ(e.GetWMode(), 0);
    }
    // The flags are static and would otherwise carry over into later tests in the same process.
    CAcquisitionExperiment::m_bDisplayWarningMessages = 1;
    CAcquisitionFunction::m_bDisplayWarningMessages = 1;
}

} // namespace
