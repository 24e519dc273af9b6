// Channels, timing, the setters with a rule, copying and shared extensions.
#include "MethodTestSupport.h"

#include <ionwright/extensions/CenterPeakExtension.h>
#include <ionwright/method/AcquisitionFunction.h>
#include <ionwright/outside/SampleMass.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using method_test::ExposedFunction;

namespace {

// Checks a single acquisition function: its defaults, channel table, timing, setters, copying and
// the extensions it can share. The tests work through ExposedFunction, which also lets them reach
// the raw channel count, the EDC fields and the secondary number. Channel calls pass two limits,
// the count in use and the 32 records of the table, and the tests push on each separately. Masses
// marked as sample-list entries are fetched through a process-wide callback, so the test that
// installs it must also remove it. Copying comes in several forms that carry over different sets
// of fields.
TEST(FunctionBehaviour, HardDefaults) {
    ExposedFunction f(nullptr, true);
    EXPECT_DOUBLE_EQ(f.GetStartMass(), 100.0);
    EXPECT_DOUBLE_EQ(f.GetEndMass(), 1500.0);
    EXPECT_DOUBLE_EQ(f.GetEndTime(), 60.0);
    EXPECT_DOUBLE_EQ(f.GetCycleTime(), 0.6);
    EXPECT_EQ(f.scansToSum(), 1000000u);
    EXPECT_EQ(f.GetRepeats(), 1u);
    EXPECT_EQ(f.GetIonMode(), ION_MODE_ES);
    EXPECT_EQ(f.GetPolarity(), POLARITY_POSITIVE);
    EXPECT_DOUBLE_EQ(f.GetResolution(), 1000.0);
    EXPECT_DOUBLE_EQ(f.GetLockStep(), 0.02);
    EXPECT_EQ(f.secondaryNumber(), 1);
    EXPECT_EQ(f.GetFunctionNumber(), 1u);
    // Only the first channel record starts with masses of 1.0; the next one starts at zero.
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[0].m_flMass, 1.0);
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[0].m_flDaughterMass, 1.0);
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[1].m_flMass, 0.0);
    EXPECT_EQ(f.GetPeakParkingPortNumber(), 1);
    EXPECT_EQ(f.GetReferenceCentroidAverage(), 1);
    EXPECT_TRUE(f.GetAutoDwellFlag());
    // A fresh function reports one channel here, while GetNumChannels in the next test still reads
    // 0, so the two calls are not interchangeable.
    EXPECT_EQ(f.GetChannelCount(), 1);
    EXPECT_EQ(f.InitialiseWizardData(), 1);
    EXPECT_FALSE(f.GetFunctionExtension());
}

TEST(FunctionBehaviour, ChannelCountAndBoundedAccess) {
    ExposedFunction f(nullptr, true);
    // The setter accepts at most 31 although the table has 32 records. A refused count leaves the
    // old one in place.
    EXPECT_EQ(f.SetNumChannels(32), 0);
    EXPECT_EQ(f.GetNumChannels(), 0);
    EXPECT_EQ(f.SetNumChannels(31), 1);
    EXPECT_EQ(f.SetNumChannels(2), 1);

    struct Case {
        int channel;
        bool inUse;
    };
    // With two channels set, 0 and 1 are in use. Channel 2 is the first one past the count, and 31
    // lies inside the table but is still refused.
    for (Case c :
         {Case{0, true}, Case{1, true}, Case{2, false}, Case{-1, false}, Case{31, false}}) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(f.SetSirMass(c.channel, 200.0), c.inUse);
        // This setter reports success as 1.0 or 0.0 instead of a bool.
        EXPECT_EQ(f.SetMRMDaughterMass(c.channel, 80.0), c.inUse ? 1.0 : 0.0);
        EXPECT_EQ(f.SetUseAsLockMass(c.channel, true), c.inUse);
        EXPECT_EQ(f.SetUseSampleList2(c.channel, false), c.inUse);
        // The -1.0 shows whether the read wrote anything: on a refused channel the caller's
        // variable keeps its value.
        double out = -1.0;
        EXPECT_EQ(f.GetSirMass(c.channel, out), c.inUse);
        EXPECT_EQ(out, c.inUse ? 200.0 : -1.0);
        EXPECT_EQ(f.UseAsLockMass(c.channel), c.inUse);
    }
    // Past the count the bounded reads answer false, whatever the record holds.
    f.GetSirStruct()[5].m_bUseSampleList1 = 1;
    EXPECT_FALSE(f.UseSampleList1(5));
}

// A derived class may set the count field itself; the bounded operations still stop at the
// table's end.
TEST(FunctionBehaviour, ACountFieldBeyondTheTableStopsAtItsEnd) {
    ExposedFunction f(nullptr, true);
    // SetNumChannels would refuse 40, so the field is forced. Channels 32 to 39 then pass the
    // count check, and only the table limit can stop them.
    f.forceChannelCount(40);
    for (int c : {32, 35, 39}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(f.SetSirMass(c, 200.0));
        EXPECT_EQ(f.SetMRMDaughterMass(c, 80.0), 0.0);
        EXPECT_FALSE(f.SetUseAsLockMass(c, true));
        EXPECT_FALSE(f.SetUseSampleList1(c, true));
        EXPECT_FALSE(f.SetUseSampleList2(c, true));
        EXPECT_FALSE(f.UseSampleList1(c));
        EXPECT_FALSE(f.UseSampleList2(c));
        double out = -1.0;
        EXPECT_FALSE(f.GetSirMass(c, out));
        EXPECT_EQ(out, -1.0);
    }
    // Index 31 is the last record and must stay usable, which guards against a limit that is one
    // too low.
    EXPECT_TRUE(f.SetSirMass(31, 250.0));
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[31].m_flMass, 250.0);
}

TEST(FunctionBehaviour, UnboundedGettersStayInsideTheTable) {
    ExposedFunction f(nullptr, true);
    // A count of 32 puts the whole table in use, one more than SetNumChannels allows.
    f.forceChannelCount(32);
    for (int c = 0; c < 32; ++c) {
        // Masses, dwell times and lock flags are filled with non-zero values, so a zero or false
        // below cannot have come from one of these records.
        f.GetSirStruct()[c].m_flMass = 10.0 + c;
        f.GetSirStruct()[c].m_flDwellTime = 1.0;
        f.GetSirStruct()[c].m_bUseAsLockMass = 1;
    }
    // The last record holds 10 + 31 = 41.
    EXPECT_DOUBLE_EQ(f.GetSirMass(31), 41.0);
    // The values cover the first index past the end, negative ones and the extremes; the getters
    // answer zero or false for them.
    for (int c : {32, 33, -1, 1000000, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(f.GetSirMass(c), 0.0);
        EXPECT_EQ(f.GetMRMDaughterMass(c), 0.0);
        EXPECT_EQ(f.GetMRMParentMass(c), 0.0);
        EXPECT_EQ(f.GetDwellTime(c), 0.0);
        EXPECT_EQ(f.GetDelayTime(c), 0.0);
        EXPECT_FALSE(f.UseAsLockMass(c));
    }
}

// The callback is a plain function pointer without a context argument, so it has to record its
// calls in a global.
std::vector<int> askedFor;
double recordingSampleMass(int index) {
    askedFor.push_back(index);
    return 1000.0 + index;
}

TEST(FunctionBehaviour, SampleListMassesComeFromTheHost) {
    // The record is global, so calls left from an earlier run would spoil the comparison at the
    // end.
    askedFor.clear();
    ionwright::setSampleMassFunction(&recordingSampleMass);
    ExposedFunction f(nullptr, true);
    f.SetNumChannels(2);
    // The stored mass serves as the list index once the flag is on, cut toward zero: 3.9 asks for
    // entry 3 and gets 1003, and -2.7 asks for -2 and gets 998.
    f.SetSirMass(0, 3.9);
    f.SetUseSampleList1(0, true);
    f.SetMRMDaughterMass(1, -2.7);
    f.SetUseSampleList2(1, true);
    // Channel 1 has only list 2 switched on, which governs the daughter mass. Its own mass is
    // therefore returned as stored, without asking the host.
    f.SetSirMass(1, 55.5);
    EXPECT_DOUBLE_EQ(f.GetSirMass(0), 1003.0);
    EXPECT_DOUBLE_EQ(f.GetMRMDaughterMass(1), 998.0);
    EXPECT_DOUBLE_EQ(f.GetSirMass(1), 55.5);
    // A stored mass far outside int still gives the host an index in range.
    f.SetSirMass(0, 1e300);
    // Only the index passed to the host matters here. Converting 1e300 straight to int would be
    // undefined, so the index has to be limited to the largest int first.
    f.GetSirMass(0);
    // Uninstalled before the checks, so that later tests do not call into this recorder. Without a
    // host function the lookup answers 0.
    ionwright::setSampleMassFunction(nullptr);
    EXPECT_EQ(askedFor, (std::vector<int>{3, -2, std::numeric_limits<int>::max()}));
    EXPECT_EQ(MSGGetCurrentSampleMass(3), 0.0);
}

TEST(FunctionBehaviour, CycleTime) {
    struct Case {
        double cycle, delay, scanBefore, scanAfter;
    };
    // The scan time becomes cycle minus delay: 1.0 - 0.1 = 0.9. If nothing positive is left, as
    // with 0.05 or 0.1, the old 0.5 stays. In the last case 0.2334 becomes 0.234, the next
    // thousandth up, not the nearest.
    for (Case c : {Case{1.0, 0.1, 0.5, 0.9}, Case{0.05, 0.1, 0.5, 0.5}, Case{0.1, 0.1, 0.5, 0.5},
                   Case{0.3334, 0.1, 0.5, 0.234}}) {
        SCOPED_TRACE(c.cycle);
        ExposedFunction f(nullptr, true);
        // The delay is set through channel 3 and the dwell is read through channel 7, yet both act
        // on the function's one scan and cycle time.
        f.SetChannelDelay(3, c.delay);
        f.SetScanTime(c.scanBefore);
        f.SetCycleTime(c.cycle);
        EXPECT_DOUBLE_EQ(f.GetScanTime(), c.scanAfter);
        EXPECT_DOUBLE_EQ(f.GetChannelDwell(7), c.scanAfter);
        // The cycle is computed from scan and delay, so it can differ from the value just set:
        // after asking for 0.05 it reads 0.5 + 0.1 = 0.6.
        EXPECT_DOUBLE_EQ(f.GetCycleTime(), c.scanAfter + c.delay);
    }
}

TEST(FunctionBehaviour, SettersWithARule) {
    ExposedFunction f(nullptr, true);
    // The setter returns the previous threshold, first the default 100 and then the 20 just
    // stored.
    EXPECT_DOUBLE_EQ(f.SetLockMassThreshold(20.0), 100.0);
    EXPECT_DOUBLE_EQ(f.SetLockMassThreshold(30.0), 20.0);
    EXPECT_EQ(f.SetResolution(5000.0), 1);
    f.SetPositivePolarity(0);
    EXPECT_EQ(f.GetPolarity(), POLARITY_NEGATIVE);
    EXPECT_EQ(f.GetPositivePolarity(), 0);
    // Any non-zero argument selects positive, negative numbers included.
    f.SetPositivePolarity(-7);
    EXPECT_EQ(f.GetPolarity(), POLARITY_POSITIVE);
    f.SetPolarity(Polarity(2));
    // The positive flag follows the polarity set last, even when that came through the other
    // setter.
    EXPECT_EQ(f.GetPositivePolarity(), 0);
}

// Gives the source values that differ from the defaults, including fields a copy leaves out, so a
// test can tell copied from untouched.
void fillForCopy(ExposedFunction& f) {
    f.SetStartMass(222.0);
    f.SetEndTime(9.0);
    f.SetFunctionType(FunctionType(12));
    f.SetWMode(3);
    f.SetDREMode(1);
    f.SetEDCMaximumMode(2);
    f.edcValue() = 17;
    f.edcWords()[0] = 0xdeadbeef;
    f.edcWords()[3] = 42;
    f.setSecondaryNumber(9);
    f.SetNumFunctions(5);
    f.SetUseProbeRampMethod(1);
    f.SetLockMassFunction(true);
    // The count must come first, because SetSirMass refuses a channel beyond it.
    f.SetNumChannels(2);
    f.SetSirMass(1, 456.7);
    f.SetFunctionExtension(CountedPointer<CFunctionExtension>(new CCenterPeakExtension(1, 2, 3)));
}

TEST(FunctionBehaviour, CopyFunctionCopiesItsSet) {
    ExposedFunction source(nullptr, true);
    fillForCopy(source);
    ExposedFunction copy(nullptr, true);
    EXPECT_FALSE(copy.CopyFunction(nullptr));
    ASSERT_TRUE(copy.CopyFunction(&source));
    EXPECT_DOUBLE_EQ(copy.GetStartMass(), 222.0);
    EXPECT_DOUBLE_EQ(copy.GetEndTime(), 9.0);
    EXPECT_EQ(copy.GetFunctionType(), FunctionType(12));
    EXPECT_EQ(copy.GetWMode(), 3);
    EXPECT_EQ(copy.GetEDCMaximumMode(), 2);
    EXPECT_EQ(copy.edcValue(), 17);
    EXPECT_EQ(copy.edcWords()[0], 0xdeadbeefu);
    EXPECT_EQ(copy.edcWords()[3], 42u);
    EXPECT_EQ(copy.GetNumChannels(), 2);
    EXPECT_DOUBLE_EQ(copy.GetSirStruct()[1].m_flMass, 456.7);
    // The copy points at the same extension object; no second one is made.
    EXPECT_EQ(copy.GetFunctionExtension().get(), source.GetFunctionExtension().get());
    // Not part of a copy.
    EXPECT_EQ(copy.GetDREMode(), 0);
    EXPECT_EQ(copy.secondaryNumber(), 1);
    EXPECT_EQ(copy.UseProbeRampMethod(), 0);
    EXPECT_FALSE(copy.GetLockMassFunction());

    // With the EDC maximum mode off, the companion value and words stay.
    ExposedFunction plain(nullptr, true);
    plain.SetEDCMaximumMode(0);
    ExposedFunction target(nullptr, true);
    target.edcValue() = 5;
    target.CopyFunction(&plain);
    EXPECT_EQ(target.edcValue(), 5);
}

TEST(FunctionBehaviour, AssignmentCopiesLess) {
    ExposedFunction source(nullptr, true);
    fillForCopy(source);
    ExposedFunction target(nullptr, true);
    // The cast selects the base class operator, since the derived class's own assignment hides it.
    // Assigning from a reference carries the start mass but leaves W mode, EDC mode and extension
    // at their defaults.
    static_cast<CAcquisitionFunction&>(target) = static_cast<const CAcquisitionFunction&>(source);
    EXPECT_DOUBLE_EQ(target.GetStartMass(), 222.0);
    EXPECT_EQ(target.GetWMode(), 0);
    EXPECT_EQ(target.GetEDCMaximumMode(), 0);
    EXPECT_FALSE(target.GetFunctionExtension());

    ExposedFunction byPointer(nullptr, true);
    // Assigning from a pointer is a different operator and carries more, W mode and extension
    // included. One ampersand therefore decides what is copied.
    static_cast<CAcquisitionFunction&>(byPointer) =
        static_cast<const CAcquisitionFunction*>(&source);
    EXPECT_EQ(byPointer.GetWMode(), 3);
    EXPECT_TRUE(byPointer.GetFunctionExtension());
}

TEST(FunctionBehaviour, CloneSharesTheExtension) {
    ExposedFunction source(nullptr, true);
    fillForCopy(source);
    // A raw pointer adds no reference, so the counts below come from the functions alone.
    CFunctionExtension* ext = source.GetFunctionExtension().get();
    ASSERT_EQ(ext->GetReferenceCount(), 1);
    // Clone returns a plain pointer that the caller must delete; the unique_ptr takes that over.
    std::unique_ptr<CAcquisitionFunction> clone(source.Clone());
    EXPECT_EQ(clone->GetFunctionExtension().get(), ext);
    EXPECT_EQ(ext->GetReferenceCount(), 2);
    EXPECT_DOUBLE_EQ(clone->GetStartMass(), 222.0);
    clone.reset();
    EXPECT_EQ(ext->GetReferenceCount(), 1);
}

TEST(FunctionBehaviour, SharedExtensionParents) {
    // Declared before the functions, so this reference is released after they are destroyed.
    CountedPointer<CFunctionExtension> ext(new CCenterPeakExtension);
    std::vector<std::unique_ptr<ExposedFunction>> functions;
    for (int i = 0; i < 34; ++i)
        functions.push_back(std::make_unique<ExposedFunction>(nullptr, true));
    // With append on, the result is the function's index in the extension's parent table, starting
    // at 0.
    EXPECT_EQ(functions[0]->SetFunctionExtension(ext, true), 0);
    EXPECT_EQ(functions[1]->SetFunctionExtension(ext, true), 1);
    EXPECT_EQ(ext->GetIndexedParent(1), functions[1].get());
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(functions[size_t(i)]->SetFunctionExtension(ext, true), i);
    // The parent table is full: a further sharer holds the extension but is not listed.
    EXPECT_EQ(functions[32]->SetFunctionExtension(ext, true), -1);
    EXPECT_EQ(functions[33]->SetFunctionExtension(ext, true), -1);
    EXPECT_EQ(ext->GetNumParentFunctions(), 32u);
    EXPECT_EQ(functions[33]->GetFunctionExtension().get(), ext.get());
    // The 34 functions, the two unlisted ones included, plus the local pointer make 35 references.
    EXPECT_EQ(ext->GetReferenceCount(), 35);
    // Without append the parent is number 0.
    ExposedFunction other(nullptr, true);
    // An empty pointer has no parent table to join, so the result is -1 as well.
    EXPECT_EQ(other.SetFunctionExtension(CountedPointer<CFunctionExtension>(), true), -1);
    CountedPointer<CFunctionExtension> second(new CCenterPeakExtension);
    EXPECT_EQ(other.SetFunctionExtension(second, false), 0);
    EXPECT_EQ(second->GetParent(), &other);
}

} // namespace
