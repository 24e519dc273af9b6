/*
 * Feeds small XML texts to XML::NodeReader and checks which handlers run, in what order, and what
 * is traced on failure. Handlers are registered first, by element name or as defaults, and then
 * Load or LoadText parses the text and walks it. A Recorder turns the calls into a list of
 * strings, so a whole walk can be compared at once. Failures come in two kinds: text that does not
 * parse is reported as "Failed to load", a wrong root or a throwing handler as "Failed to parse".
 */
#include "common/TraceCapture.h"
#include "common/Scratch.h"

#include <ionwright/tune/XMLNodeReader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Records start and end events as "+name" and "-name".
struct Recorder {
    std::vector<std::string> events;
    XML::NodeHandler start() {
        // The handler keeps a pointer to this Recorder, which must outlive the walk. An element
        // with text and an attribute becomes "+a=text k:v"; one with neither is just "+b".
        return [this](const CString& n, const CString& v, const XML::AttributeMap& a) {
            std::string e = "+" + n.str();
            if (!v.IsEmpty())
                e += "=" + v.str();
            for (const auto& [key, value] : a)
                e += " " + key.str() + ":" + value.str();
            events.push_back(e);
        };
    }
    XML::NodeHandler end() {
        return [this](const CString& n, const CString&, const XML::AttributeMap&) {
            events.push_back("-" + n.str());
        };
    }
};

std::string writeFile(const std::string& name, const std::string& text) {
    return iwtest::scratch().write(name, text);
}

} // namespace

TEST(XMLNodeReader, WalksDepthFirstInDocumentOrderWithDefaults) {
    Recorder r;
    XML::NodeReader reader;
    reader.AddStartElementHandler("a", r.start());
    reader.AddEndElementHandler("a", r.end());
    // No default end handler is set, so root, b and c leave no "-" event. A named handler replaces
    // the default: "+a" appears once per element, not twice.
    reader.SetDefaultStartElementHandler(r.start());
    const std::string path = writeFile(
        "walk.xml", "<root x=\"1\"><a k=\"v\">text<b/></a><!-- c --><c>t2</c><a/></root>");
    ASSERT_TRUE(reader.Load(path.c_str()));
    EXPECT_EQ(r.events, (std::vector<std::string>{"+root x:1", "+a=text k:v", "+b", "-a", "+c=t2",
                                                  "+a", "-a"}));
}

TEST(XMLNodeReader, IgnoreNodeSkipsChildrenAndEndHandler) {
    Recorder r;
    XML::NodeReader reader;
    reader.SetDefaultStartElementHandler(r.start());
    reader.SetDefaultEndElementHandler(r.end());
    reader.AddStartElementHandler("skip",
                                  [&](const CString&, const CString&, const XML::AttributeMap&) {
                                      r.events.push_back("skip");
                                      // The exception drops x and the "-skip" event, but it is not
                                      // an error: the walk goes on with y, still closes r, and
                                      // LoadText returns true.
                                      throw XML::IgnoreNodeException();
                                  });
    ASSERT_TRUE(reader.LoadText("<r><skip><x/></skip><y/></r>", "mem"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"+r", "skip", "+y", "-y", "-r"}));
}

TEST(XMLNodeReader, RootMismatchIsTracedAndWalksNothing) {
    TraceCapture trace;
    Recorder r;
    XML::NodeReader reader;
    reader.SetDefaultStartElementHandler(r.start());
    // The third argument is the root name required. It is checked before a handler runs, so even
    // the default start handler sees nothing.
    EXPECT_FALSE(reader.LoadText("<Other><a/></Other>", "f.xml", "BoardStatuses"));
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(trace.contains("Failed to parse xml file f.xml, error: Root node mismatch: xml "
                               "root node name: Other, required root node name:BoardStatuses."));
    EXPECT_TRUE(reader.LoadText("<BoardStatuses/>", "f.xml", "BoardStatuses"));
}

TEST(XMLNodeReader, HandlerErrorsStopTheWalkKeepingEarlierWork) {
    TraceCapture trace;
    Recorder r;
    XML::NodeReader reader;
    reader.SetDefaultStartElementHandler(r.start());
    reader.AddStartElementHandler("bad",
                                  [](const CString&, const CString&, const XML::AttributeMap&) {
                                      throw std::runtime_error("broken element");
                                  });
    // An int is not a std::exception and carries no text, so the trace can say no more than
    // "Unknown error".
    reader.AddStartElementHandler(
        "odd", [](const CString&, const CString&, const XML::AttributeMap&) { throw 42; });
    EXPECT_FALSE(reader.LoadText("<r><a/><bad/><c/></r>", "x.xml"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"+r", "+a"}));
    EXPECT_TRUE(trace.contains("Failed to parse xml file x.xml, error: broken element."));
    EXPECT_FALSE(reader.LoadText("<r><odd/></r>", "y.xml"));
    EXPECT_TRUE(trace.contains("Failed to parse xml file y.xml, Unknown error."));
}

TEST(XMLNodeReader, RefusesWhatIsNotXml) {
    // The last text is given its length, 3 + 1 + 4 = 8 characters; without it the string would end
    // at the nul and merely repeat the unclosed case.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"text only", "just some text"},
        {"comment only", "<!-- nothing -->"},
        {"unclosed", "<r><a></r>"},
        {"two roots", "<r/><s/>"},
        {"bad attribute", "<r a=1/>"},
        {"truncated", "<r><BitLamp bit=\"0"},
        {"nul inside", std::string("<r>\0</r>", 8)},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps an earlier case's line from satisfying the check.
        TraceCapture trace;
        Recorder r;
        XML::NodeReader reader;
        reader.SetDefaultStartElementHandler(r.start());
        EXPECT_FALSE(reader.LoadText(c.text, "bad.xml")) << c.name;
        EXPECT_TRUE(r.events.empty()) << c.name;
        EXPECT_TRUE(trace.contains("Failed to load xml file bad.xml")) << c.name;
    }
    TraceCapture trace;
    XML::NodeReader reader;
    EXPECT_FALSE(reader.Load("/nonexistent/dir/none.xml"));
    EXPECT_TRUE(trace.contains("Failed to load xml file /nonexistent/dir/none.xml"));
}

TEST(XMLNodeReader, TracesOnlyAtLevelTwo) {
    // Capturing at level 1 silences the trace but not the result: LoadText still returns false.
    TraceCapture trace(1);
    XML::NodeReader reader;
    EXPECT_FALSE(reader.LoadText("<r>", "quiet.xml"));
    EXPECT_TRUE(trace.lines().empty());
}

TEST(XMLNodeReader, DeepDocumentsCostNoStack) {
    // A walk that called itself for each level would need about 20 MB at just 100 bytes a call,
    // more than a usual 8 MB stack.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    int starts = 0, ends = 0;
    XML::NodeReader reader;
    reader.AddStartElementHandler(
        "n", [&](const CString&, const CString&, const XML::AttributeMap&) { ++starts; });
    reader.AddEndElementHandler(
        "n", [&](const CString&, const CString&, const XML::AttributeMap&) { ++ends; });
    EXPECT_TRUE(reader.LoadText(text, "deep.xml"));
    EXPECT_EQ(starts, depth);
    EXPECT_EQ(ends, depth);
}

TEST(XMLNodeReader, EntitiesAreNotExpandedFromOutside) {
    // A document type with an external entity: the parser never fetches it.
    Recorder r;
    XML::NodeReader reader;
    reader.SetDefaultStartElementHandler(r.start());
    const std::string text = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                             "<r a=\"&amp;&lt;\">&x;</r>";
    // The result is ignored because either outcome will do: the text may be refused or walked. The
    // checks that follow hold for both.
    reader.LoadText(text, "xxe.xml");
    for (const std::string& e : r.events)
        EXPECT_EQ(e.find("root:"), std::string::npos) << e;
    if (!r.events.empty()) {
        EXPECT_EQ(r.events[0].rfind("+r", 0), 0u);
        // The built-in entities in the attribute are still decoded, so "&amp;&lt;" arrives as
        // "&<".
        EXPECT_NE(r.events[0].find("a:&<"), std::string::npos);
    }
}
