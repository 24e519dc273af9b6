/*
 * Reads XML from a file or from memory and reports its elements to registered handlers. Load and
 * LoadText differ only in where the text comes from: both parse it, check its outer shape and pass
 * the document to walk. Handlers have to be registered before loading, because walk looks them up
 * by element name as it reaches each start and end. Failures and exceptions become a trace line
 * and a false result.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/tune/XMLNodeReader.h>

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace XML {

namespace {

void trace(const char* format, const char* a, const char* b = nullptr) {
    if (GetGlobalTraceLogLevel() < 2)
        return;
    if (b)
        TraceLine(format, a, b);
    else
        TraceLine(format, a);
}

// A name registered with an empty handler yields null, not the fallback, so an empty handler
// silences the default for that one name. The pointer refers to the reader's own entry and is good
// only until that entry is replaced or cleared.
const NodeHandler* pick(const std::map<CString, NodeHandler>& table, const CString& name,
                        const NodeHandler& fallback) {
    auto it = table.find(name);
    if (it != table.end())
        return it->second.empty() ? nullptr : &it->second;
    return fallback.empty() ? nullptr : &fallback;
}

// Binary mode passes the bytes to the parser unchanged. An empty file still counts as read; parse
// refuses it later because it has no element. On failure the output text is left as it was.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    text = buffer.str();
    return true;
}

// The parser takes fragments; a document holds exactly one element and, beside it, only the
// prolog's kinds of nodes.
bool wellFormed(const pugi::xml_document& document) {
    int elements = 0;
    for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_element:
            ++elements;
            break;
        case pugi::node_comment:
        case pugi::node_pi:
        case pugi::node_declaration:
        case pugi::node_doctype:
            break;
        default:
            return false;
        }
    }
    // "<a/><b/>" counts two elements and is refused, as is a document with comments alone, which
    // counts none.
    return elements == 1;
}

pugi::xml_parse_result parse(pugi::xml_document& document, const void* data, size_t size) {
    pugi::xml_parse_result result = document.load_buffer(data, size);
    if (result && !wellFormed(document)) {
        // Overwriting the status makes the result test false, so callers need a single check for
        // syntax errors and a wrong outer shape alike.
        result.status = pugi::status_no_document_element;
        document.reset();
    }
    return result;
}

} // namespace

NodeReader::NodeReader() = default;
NodeReader::~NodeReader() = default;

void NodeReader::AddStartElementHandler(const CString& name, const NodeHandler& handler) {
    startHandlers_[name] = handler;
}

void NodeReader::AddEndElementHandler(const CString& name, const NodeHandler& handler) {
    endHandlers_[name] = handler;
}

void NodeReader::SetDefaultStartElementHandler(const NodeHandler& handler) {
    defaultStart_ = handler;
}

void NodeReader::SetDefaultEndElementHandler(const NodeHandler& handler) {
    defaultEnd_ = handler;
}

void NodeReader::RemoveAllHandlers() {
    startHandlers_.clear();
    endHandlers_.clear();
    defaultStart_.clear();
    defaultEnd_.clear();
}

bool NodeReader::Load(const CString& fileName, const CString& requiredRootName) {
    pugi::xml_document document;
    std::string text;
    if (!readFile(ionwright::mapPath(fileName.str()), text) ||
        !parse(document, text.data(), text.size())) {
        trace("Failed to load xml file %s", fileName);
        return false;
    }
    return walk(&document, fileName, requiredRootName);
}

bool NodeReader::LoadText(const std::string& text, const CString& sourceName,
                          const CString& requiredRootName) {
    pugi::xml_document document;
    if (!parse(document, text.data(), text.size())) {
        trace("Failed to load xml file %s", sourceName);
        return false;
    }
    return walk(&document, sourceName, requiredRootName);
}

// The document comes as a void pointer, which keeps pugixml out of the header; it must point to a
// pugi::xml_document. The handlers run inside the outer try, so an exception from one ends the
// walk with false.
bool NodeReader::walk(const void* doc, const CString& fileName, const CString& requiredRootName) {
    const auto& document = *static_cast<const pugi::xml_document*>(doc);
    try {
        pugi::xml_node root = document.document_element();
        // An empty required name accepts any root. A mismatch is thrown before any handler has
        // run, and is caught and traced below.
        if (!requiredRootName.IsEmpty() && requiredRootName != root.name())
            throw NodeException(std::string("Root node mismatch: xml root node name: ") +
                                root.name() +
                                ", required root node name:" + requiredRootName.str());

        // Depth-first in document order without recursion, so that the depth of a document
        // costs heap, never stack. An entry is visited twice: once to start the element and
        // push its children, once (after them) to end it.
        struct Entry {
            pugi::xml_node node;
            bool started;
        };
        std::vector<Entry> stack{{root, false}};
        while (!stack.empty()) {
            // A copy, not a reference, because the push_back calls below can reallocate the stack.
            Entry entry = stack.back();
            pugi::xml_node node = entry.node;
            const CString name(node.name());
            auto call = [&](const NodeHandler& handler) {
                AttributeMap attributes;
                // emplace does not overwrite, so if an attribute name is repeated the first value
                // stays.
                for (pugi::xml_attribute a : node.attributes())
                    attributes.emplace(CString(a.name()), CString(a.value()));
                // child_value gives only the first run of text: for "<a>x<b/>y</a>" the handler
                // receives "x".
                handler(name, CString(node.child_value()), attributes);
            };
            if (entry.started) {
                stack.pop_back();
                // This lies outside the inner try, so an IgnoreNodeException from an end handler
                // is not a skip: it reaches the catch-all and fails the walk.
                if (const NodeHandler* h = pick(endHandlers_, name, defaultEnd_))
                    call(*h);
                continue;
            }
            // Set on the stack itself, not on the copy, and before the children are pushed, while
            // this entry is still at the back.
            stack.back().started = true;
            if (const NodeHandler* h = pick(startHandlers_, name, defaultStart_)) {
                try {
                    call(*h);
                } catch (const IgnoreNodeException&) {
                    // Removing the entry before its children are pushed drops the whole subtree
                    // and the end call together.
                    stack.pop_back();
                    continue;
                }
            }
            // Children go on in reverse so that the first child is visited first.
            const size_t mark = stack.size();
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
                if (child.type() == pugi::node_element)
                    stack.push_back({child, false});
            // For "<a><b/><c/></a>" the stack becomes a, c, b, so the calls run: start a, start b,
            // end b, start c, end c, end a. Only the part above the mark is reversed, which leaves
            // waiting ancestors and siblings in place.
            std::reverse(stack.begin() + std::ptrdiff_t(mark), stack.end());
        }
    } catch (const std::exception& e) {
        trace("Failed to parse xml file %s, error: %s.", fileName, e.what());
        return false;
    } catch (...) {
        // Catches what does not derive from std::exception and so has no text to trace.
        trace("Failed to parse xml file %s, Unknown error.", fileName);
        return false;
    }
    return true;
}

} // namespace XML
