#pragma once
// The element-handler XML reader of the tune pages: a file is loaded into a document and walked
// depth-first in document order; a handler registered for an element's name (or the default
// handler) runs when the element starts and when it ends. A start handler that throws
// XML::IgnoreNodeException skips the element's children and its end handler.
#include <ionwright/platform/CString.h>

#include <boost/function.hpp>

#include <map>
#include <stdexcept>
#include <string>

namespace XML {

// Raised for a document that is not what the caller asked for (its root element).
class NodeException : public std::runtime_error {
public:
    explicit NodeException(const std::string& message) : std::runtime_error(message) {}
};

// Thrown by a start handler to skip the element's subtree; deliberately not a std::exception.
class IgnoreNodeException {};

typedef std::map<CString, CString> AttributeMap;
// Element name, its text value (the text directly inside it) and its attributes.
typedef boost::function<void(const CString& name, const CString& value,
                             const AttributeMap& attributes)>
    NodeHandler;

class NodeReader {
public:
    NodeReader();
    ~NodeReader();
    NodeReader(const NodeReader&) = delete;
    NodeReader& operator=(const NodeReader&) = delete;

    // A handler for one element name; a second one for the same name replaces the first.
    void AddStartElementHandler(const CString& name, const NodeHandler& handler);
    void AddEndElementHandler(const CString& name, const NodeHandler& handler);
    // Handlers for names that have none of their own (an empty handler removes the default).
    void SetDefaultStartElementHandler(const NodeHandler& handler);
    void SetDefaultEndElementHandler(const NodeHandler& handler);
    void RemoveAllHandlers();

    // Loads `fileName` (through the path mapping) and walks it. False when the file cannot be
    // loaded as XML, when its root element is not `requiredRootName` (when one is given), or
    // when a handler raised an error; each is traced at trace level 2 or above. What handlers
    // did before an error stays done.
    bool Load(const CString& fileName, const CString& requiredRootName = CString());
    // The same on text in memory; `sourceName` stands for the file name in the traces.
    bool LoadText(const std::string& text, const CString& sourceName,
                  const CString& requiredRootName = CString());

private:
    bool walk(const void* document, const CString& fileName, const CString& requiredRootName);

    std::map<CString, NodeHandler> startHandlers_;
    std::map<CString, NodeHandler> endHandlers_;
    NodeHandler defaultStart_;
    NodeHandler defaultEnd_;
};

} // namespace XML
