/*
 * Exercises the lifetime, identity and data exchange of extensions. CountedPointer relies on a
 * count inside the object, SharedPointer serves objects that have none, and both delete with the
 * last holder. A function extension can be looked up by its identifier as long as it lives. The
 * factories turn a type name into an extension and import its data, which for functions starts
 * with the identifier and two scan counts. Destruction counters are static and shared between
 * tests, so each test that checks one resets it first.
 */
#include <ionwright/extensions/AutotuneExtension.h>
#include <ionwright/extensions/CenterPeakExtension.h>
#include <ionwright/extensions/DetectorGainExtension.h>
#include <ionwright/extensions/ExperimentExtension.h>
#include <ionwright/extensions/FunctionExtension.h>
#include <ionwright/extensions/MCPCheckExtension.h>
#include <ionwright/extensions/MRMDaughterSearchExtension.h>
#include <ionwright/extensions/ResolutionCheckExtension.h>
#include <ionwright/extensions/ResolutionOptCheckExtension.h>
#include <ionwright/extensions/RioOptimiseExtension.h>
#include <ionwright/extensions/TimedEventsExtension.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Counts its own destructions.
struct Probe : CFunctionExtension {
    static inline int destroyed = 0;
    ~Probe() override { ++destroyed; }
    std::string GetTypeID() const override { return "PROBE_EXTENSION"; }
    void DoImport(CCommaString& data) override { data >> value; }
    void DoExport(CCommaString& data) const override {
        // A logic_error is not a runtime_error, so what() sees this failure only if Export turns
        // it into one.
        if (failExport)
            throw std::logic_error("boom");
        data << value;
    }
    int value = 0;
    bool failExport = false;
};

struct Plain {
    static inline int destroyed = 0;
    virtual ~Plain() { ++destroyed; }
};

// Stands in for functions: only their addresses are stored.
CAcquisitionFunction* fakeFunction(int n) {
    // Each slot gives a distinct address to compare, so n must stay within 0 to 63; the pointers
    // must not be followed.
    static char slots[64];
    return reinterpret_cast<CAcquisitionFunction*>(&slots[n]);
}

// Returns the message of a runtime_error, or "no error" when f returns normally. Exceptions of
// other types pass through and fail the calling test, so a matching message also proves the type.
std::string what(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(CountedPointer, CountsHoldersAndDeletesWithTheLast) {
    Probe::destroyed = 0;
    Probe* raw = new Probe;
    EXPECT_EQ(raw->GetReferenceCount(), 0);
    {
        CountedPointer<CFunctionExtension> a(raw);
        EXPECT_EQ(raw->GetReferenceCount(), 1);
        CountedPointer<CFunctionExtension> b = a;
        // With d below there are four holders, and a and c are both made straight from the raw
        // pointer; that works because the count lives in the object.
        CountedPointer<Probe> c(raw);
        CountedPointer<CFunctionExtension> d(c); // converting copy
        EXPECT_EQ(raw->GetReferenceCount(), 4);
        b = nullptr;
        auto& same = d;
        d = same; // self-assignment keeps the object
        EXPECT_EQ(raw->GetReferenceCount(), 3);
        // Moving hands over a's hold instead of adding one: c, d and e remain.
        CountedPointer<CFunctionExtension> e(std::move(a));
        EXPECT_TRUE(a.IsNull());
        EXPECT_EQ(raw->GetReferenceCount(), 3);
        EXPECT_EQ(Probe::destroyed, 0);
    }
    EXPECT_EQ(Probe::destroyed, 1);
}

TEST(CountedPointer, ReassignmentReleasesTheOldTarget) {
    Probe::destroyed = 0;
    CountedPointer<CFunctionExtension> p(new Probe);
    p = new Probe;
    EXPECT_EQ(Probe::destroyed, 1);
    p = CountedPointer<CFunctionExtension>();
    EXPECT_EQ(Probe::destroyed, 2);
}

TEST(CountedPointer, FollowingANullExtensionThrows) {
    CountedPointer<CFunctionExtension> none;
    EXPECT_EQ(what([&] { (void)none->GetFunctionID(); }),
              "CFunctionExtension::GetFunctionID called on null function extension.  Did you "
              "forget to add your extension to the function?");
    CountedPointer<CAutotuneExtension> derived;
    EXPECT_THROW((void)derived->GetFunctionID(), std::runtime_error);
    CountedPointer<CExperimentExtension> experiment;
    EXPECT_THROW((void)experiment->GetTypeID(), std::runtime_error);
}

TEST(CountedPointer, CountsStayExactAcrossThreads) {
    Probe::destroyed = 0;
    CountedPointer<CFunctionExtension> shared(new Probe);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The capture by value gives each thread a holder of its own. Eight threads make 20000
        // rounds of two copies, 320000 increments and as many decrements on one count; a lost
        // update would leave it off 1 or delete the object early.
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                CountedPointer<CFunctionExtension> copy(shared);
                CountedPointer<CFunctionExtension> other = copy;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    shared = nullptr;
    EXPECT_EQ(Probe::destroyed, 1);
}

// A node that owns the next one, as an intrusive list does.
struct Node : CCountedClass {
    static inline int destroyed = 0;
    explicit Node(int v) : value(v) {}
    ~Node() override { ++destroyed; }
    int value;
    CountedPointer<Node> next;
};

struct SharedNode {
    static inline int destroyed = 0;
    explicit SharedNode(int v) : value(v) {}
    virtual ~SharedNode() { ++destroyed; }
    int value;
    SharedPointer<SharedNode> next;
};

TEST(CountedPointer, MovingFromInsideTheReleasedTargetKeepsTheMovedObject) {
    // Popping the head of a list: the pointer moved from dies with the old head.
    Node::destroyed = 0;
    CountedPointer<Node> head(new Node(1));
    head->next = new Node(2);
    // The source lives inside node 1, which this assignment destroys. The pointer to node 2 must
    // be taken out before node 1 is released, or node 2 would go with it.
    head = std::move(head->next);
    EXPECT_EQ(Node::destroyed, 1);
    ASSERT_FALSE(head.IsNull());
    EXPECT_EQ(head->value, 2);
    EXPECT_EQ(head->GetReferenceCount(), 1);

    SharedNode::destroyed = 0;
    SharedPointer<SharedNode> shead(new SharedNode(1));
    shead->next = SharedPointer<SharedNode>(new SharedNode(2));
    shead = std::move(shead->next);
    EXPECT_EQ(SharedNode::destroyed, 1);
    ASSERT_FALSE(shead.IsNull());
    EXPECT_EQ(shead->value, 2);
    EXPECT_EQ(shead.UseCount(), 1);
}

TEST(SharedPointer, DeletesTheObjectWithTheLastHolder) {
    Plain::destroyed = 0;
    {
        SharedPointer<Plain> a(new Plain);
        EXPECT_EQ(a.UseCount(), 1);
        SharedPointer<Plain> b(a);
        SharedPointer<Plain> c;
        c = b;
        EXPECT_EQ(a.UseCount(), 3);
        a = SharedPointer<Plain>(new Plain); // the first object keeps two holders
        EXPECT_EQ(Plain::destroyed, 0);
        EXPECT_EQ(c.UseCount(), 2);
    }
    EXPECT_EQ(Plain::destroyed, 2);
    SharedPointer<Plain> none;
    EXPECT_EQ(none.UseCount(), 0);
    EXPECT_THROW((void)none.operator->(), std::runtime_error);
}

TEST(FunctionIdentifiers, EachNewExtensionTakesTheNextOne) {
    unsigned long first = GetUniqueFunctionID();
    EXPECT_EQ(GetUniqueFunctionID(), first + 1);
    // Each call for an identifier uses one up, so after two calls the probe gets first + 2. This
    // expects nothing else to take identifiers meanwhile.
    Probe p;
    EXPECT_EQ(p.GetFunctionID(), first + 2);
    EXPECT_EQ(FindFunctionExtension(p.GetFunctionID()), &p);
}

TEST(FunctionIdentifiers, UnknownIdentifierThrowsZero) {
    try {
        FindFunctionExtension(0xFFFFFFF0ul);
        FAIL() << "no throw";
    } catch (int e) {
        EXPECT_EQ(e, 0);
    }
    // The low 32 bits of this number are 1, so where unsigned long has 64 bits a lookup that cut
    // it down would search for identifier 1.
    EXPECT_THROW(FindFunctionExtension(0x100000001ul), int);
}

TEST(FunctionIdentifiers, ReleasingTheLastHolderUnregisters) {
    unsigned long id;
    {
        CountedPointer<CFunctionExtension> p(new Probe);
        id = p->GetFunctionID();
        EXPECT_EQ(FindFunctionExtension(id), p.get());
    }
    // The registry does not count as a holder; otherwise the probe would outlive the block and
    // still be found.
    EXPECT_THROW(FindFunctionExtension(id), int);
}

TEST(FunctionIdentifiers, ImportedIdentifierReplacesOwnButRegistryKeepsFirstKey) {
    Probe first;
    first.value = 42;
    first.SetDiscardScanCount(3);
    first.SetScansToCombine(4);
    std::string data = first.Export();
    // The common fields come first: identifier, discard count and scans to combine. The value
    // written by DoExport follows them.
    EXPECT_EQ(data, std::to_string(first.GetFunctionID()) + ",3,4,42");

    Probe second;
    unsigned long secondOwn = second.GetFunctionID();
    second.Import(data);
    EXPECT_EQ(second.GetFunctionID(), first.GetFunctionID());
    EXPECT_EQ(second.GetDiscardScanCount(), 3u);
    EXPECT_EQ(second.GetScansToCombine(), 4u);
    EXPECT_EQ(second.value, 42);
    // Import changes what second reports, not the key it is registered under. Both objects now
    // report the same identifier, but looking it up still finds first, and second is found under
    // its old one.
    EXPECT_EQ(FindFunctionExtension(first.GetFunctionID()), &first);
    EXPECT_EQ(FindFunctionExtension(secondOwn), &second);
}

TEST(ExtensionErrors, ImportAndExportFailuresNameTheType) {
    Probe p;
    // The three common fields use up all the data, so DoImport has nothing left to read and its
    // error becomes this message.
    EXPECT_EQ(what([&] { p.Import("1,2,3"); }),
              "Failed to import data for function extension type PROBE_EXTENSION");
    EXPECT_EQ(what([&] { p.Import(""); }),
              "Failed to import data for function extension type PROBE_EXTENSION");
    p.failExport = true;
    EXPECT_EQ(what([&] { (void)p.Export(); }),
              "Failed to export data for function extension type PROBE_EXTENSION");

    CTimedEventsExtension timed; // swallows short data itself
    EXPECT_EQ(what([&] { timed.Import(""); }), "no error");
    struct Failing : CExperimentExtension {
        std::string GetTypeID() const override { return "FAILING"; }
        void DoImport(CCommaString& d) override { d.Extract(); }
        // An int is not a std::exception, so Export has to catch more than those to give the
        // message below.
        void DoExport(CCommaString&) const override { throw 1; }
    } failing;
    EXPECT_EQ(what([&] { failing.Import(""); }),
              "Failed to import data for Experiment extension type FAILING");
    EXPECT_EQ(what([&] { (void)failing.Export(); }),
              "Failed to export data for Experiment extension type FAILING");
}

TEST(ExtensionErrors, TooFewTypeFieldsFailWithTheTypeName) {
    CFunctionExtensionFactory factory;
    // After the three common fields only 5 and 6 remain, while this type reads four fields of its
    // own.
    EXPECT_EQ(what([&] { factory.Create("CENTER_PEAK_EXTENSION", "1,0,0,5,6"); }),
              "Failed to import data for function extension type CENTER_PEAK_EXTENSION");
}

TEST(Parents, AppendingGivesEachFunctionItsOwnIndex) {
    Probe p;
    EXPECT_EQ(p.GetNumParentFunctions(), 0u);
    EXPECT_EQ(p.GetParent(), nullptr);
    p.SetParentFunction(fakeFunction(0), int(p.GetNumParentFunctions()));
    p.SetParentFunction(fakeFunction(1), int(p.GetNumParentFunctions()));
    EXPECT_EQ(p.GetNumParentFunctions(), 2u);
    EXPECT_EQ(p.GetParent(), fakeFunction(0));
    EXPECT_EQ(p.GetIndexedParent(1), fakeFunction(1));
    // Index 0 again replaces the first parent and still counts.
    p.SetParentFunction(fakeFunction(2), 0);
    EXPECT_EQ(p.GetParent(), fakeFunction(2));
    EXPECT_EQ(p.GetNumParentFunctions(), 3u);
}

TEST(Parents, IndexesOutsideTheTableAreIgnored) {
    Probe p;
    for (int i = 0; i < CFunctionExtension::kMaxParentFunctions; ++i)
        p.SetParentFunction(fakeFunction(i), i);
    // The table holds 32 parents at indexes 0 to 31. Calls with 32 or -1 neither store nor count,
    // and reading there gives null.
    p.SetParentFunction(fakeFunction(40), 32);
    p.SetParentFunction(fakeFunction(41), -1);
    EXPECT_EQ(p.GetNumParentFunctions(), 32u);
    EXPECT_EQ(p.GetIndexedParent(31), fakeFunction(31));
    EXPECT_EQ(p.GetIndexedParent(32), nullptr);
    EXPECT_EQ(p.GetIndexedParent(-1), nullptr);
}

TEST(Factories, DefaultFunctionFactoryKnowsSevenTypes) {
    CFunctionExtensionFactory factory;
    struct Case {
        const char* type;
        const char* data;
    } known[] = {
        {"RESOULTION_CHECK_EXTENSION", "9,0,0,1.5"},
        {"RIO_OPTIMIZE_EXTENSION", "9,0,0,Cone,1,2,0.5,3,1,0"},
        {"MRM_DAUGHTER_SEARCH_EXTENSION", "9,0,0,1,2,3,4,5,6,7,8"},
        {"AUTOTUNE_EXTENSION", "9,0,0,1,2,3,4,1,0,0"},
        {"CENTER_PEAK_EXTENSION", "9,0,0,1,2,3,0"},
        {"DETECTOR_GAIN_EXTENSION", "9,0,0,9"},
        {"RESOLUTION_OPT_CHECK_EXTENSION", "9,0,0,1,0,0,0,0,0,0"},
    };
    // Each row starts with the common fields 9,0,0. Exporting must give the very same text, so the
    // rows are written in the form the extensions produce; the imported 9 replaces the identifier
    // the object got when made.
    for (const auto& c : known) {
        CountedPointer<CFunctionExtension> e = factory.Create(c.type, c.data);
        ASSERT_FALSE(e.IsNull()) << c.type;
        EXPECT_EQ(e->GetTypeID(), c.type);
        EXPECT_EQ(e->GetFunctionID(), 9u);
        EXPECT_EQ(e->GetReferenceCount(), 1);
        EXPECT_EQ(e->Export(), c.data);
    }
    // Type names are compared exactly, case included, and an unknown one gives a null pointer
    // rather than an exception.
    for (const char* unknown :
         {"MCP_CHECK_EXTENSION", "autotune_extension", "", "TIMED_EVENTS_EXTENSION"})
        EXPECT_TRUE(factory.Create(unknown, "1,0,0").IsNull()) << unknown;
}

TEST(Factories, DefaultExperimentFactoryKnowsTimedEvents) {
    CExperimentExtensionFactory factory;
    CountedPointer<CExperimentExtension> e = factory.Create("TIMED_EVENTS_EXTENSION", "");
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(e->GetTypeID(), "TIMED_EVENTS_EXTENSION");
    EXPECT_EQ(e->GetParent(), nullptr);
    EXPECT_TRUE(factory.Create("AUTOTUNE_EXTENSION", "").IsNull());
}

TEST(Factories, AHostFactoryAddsTypesAndKeepsTheDefaults) {
    struct HostFactory : CFunctionExtensionFactory {
    protected:
        CountedPointer<CFunctionExtension> GenerateExtension(const std::string& type) override {
            if (type == "MCP_CHECK_EXTENSION")
                return new CMCPCheckExtension;
            // Passing other names on to the base is what keeps the default types available.
            return CFunctionExtensionFactory::GenerateExtension(type);
        }
    };
    SharedPointer<CFunctionExtensionFactory> factory(new HostFactory);
    CMCPCheckExtension mcp(1, 2, "a", "b", "c", 1, 2, 3, 4, 5, 6, 7, 8);
    // Create is called through the base class and reaches the host type by the virtual
    // GenerateExtension; the exported text of a ready-made object serves as its data.
    auto e = factory->Create("MCP_CHECK_EXTENSION", mcp.Export());
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(e->Export(), mcp.Export());
    EXPECT_FALSE(factory->Create("CENTER_PEAK_EXTENSION", "1,0,0,1,2,3,1").IsNull());
}

} // namespace
