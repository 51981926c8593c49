/*
 * Turns workbook bytes into a Xerces DOM document under fixed bounds, and writes a document back
 * out as a UTF-8 string. ParseDocument sets up a NameCountingParser with validation off. It
 * refuses outside entities through RefusingEntityResolver, keeps the first error with
 * RejectingErrorHandler, caps entity expansion, and takes all memory from the caller's manager.
 * DocumentMemory throws OutOfMemoryException once its limit would be passed. After the parse, a
 * fixed sequence of checks runs on the tree, and ParseWorkbook adds the root and row checks,
 * releasing any document it rejects. SerializeDocument drives the library's LS serializer into a
 * string through StringTarget and WriterErrors.
 */
#include "framework/workbook/document_io.h"

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sys/mman.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "framework/workbook/names.h"
#include "framework/workbook/text.h"

using namespace xercesc;

namespace workbook {

namespace {

// Every block carries its size and how it was got in front.
struct BlockHeader {
    // The size the caller asked for, without the header; deallocate takes it back off inUse_ and
    // unmaps it plus kHeader.
    std::size_t size;
    // Chooses munmap or free when the block is given back.
    bool mapped;
};
// Rounds the header up to the strictest alignment, so the pointer handed out after it suits any
// type: a 12-byte header with 16-byte alignment gives (12 + 15) / 16 * 16 = 16.
constexpr std::size_t kHeader = (sizeof(BlockHeader) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);

// The document grows in chunks of half a megabyte. Those are mapped with
// their pages present at once: touching fresh pages one by one costs more
// than parsing them full.
constexpr std::size_t kMappedBlock = std::size_t(256) << 10;

// Collects the first problem of a parse; the library stops at a fatal one.
class RejectingErrorHandler : public ErrorHandler {
public:
    // Warnings never reject a document.
    void warning(const SAXParseException&) override {}
    // Errors and fatal errors alike mark the parse as failed.
    void error(const SAXParseException& e) override { Note(e); }
    void fatalError(const SAXParseException& e) override { Note(e); }
    // Clears both fields, so a later parse starts out unfailed.
    void resetErrors() override
    {
        failed_ = false;
        message_.clear();
    }

    bool failed() const { return failed_; }
    const std::string& message() const { return message_; }

private:
    void Note(const SAXParseException& e)
    {
        // Only the first problem is kept; later ones do not overwrite it.
        if (failed_)
            return;
        failed_ = true;
        message_ = "line " + std::to_string(e.getLineNumber()) + ", column " +
                   std::to_string(e.getColumnNumber()) + ": " + XmlToUtf8(e.getMessage());
    }

    bool failed_ = false;
    std::string message_;
};

// Refuses every external entity and DTD: nothing is opened, nothing fetched.
class RefusingEntityResolver : public EntityResolver {
public:
    // Returns null together with the default resolution that ParseDocument disables, and records
    // the refusal so the parse is then rejected.
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override
    {
        refused_ = true;
        // Each call overwrites the id, so the one reported is the last refused.
        refusedId_ = XmlToUtf8(systemId);
        return nullptr;
    }
    bool refused() const { return refused_; }
    const std::string& refusedId() const { return refusedId_; }

private:
    bool refused_ = false;
    std::string refusedId_;
};

// Collects the serialized bytes in a string.
class StringTarget : public XMLFormatTarget {
public:
    explicit StringTarget(std::string* out) : out_(out) {}
    void writeChars(const XMLByte* const bytes, const XMLSize_t count, XMLFormatter* const) override
    {
        // Appends each chunk in the order the formatter emits it; the string must outlive the
        // target.
        out_->append(reinterpret_cast<const char*>(bytes), count);
    }

private:
    std::string* out_;
};

class WriterErrors : public DOMErrorHandler {
public:
    bool handleError(const DOMError& e) override
    {
        // Only the first message is kept.
        if (message_.empty())
            message_ = XmlToUtf8(e.getMessage());
        // Warnings let the writer go on; errors stop it.
        return e.getSeverity() == DOMError::DOM_SEVERITY_WARNING;
    }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// Thrown out of the parse when a document has used more than kNameLimit
// distinct names.
struct TooManyNames {};

// The distinct names a document has used so far.
class NameCount {
public:
    // Notes a name; throws TooManyNames for the first one past the limit.
    void Add(const XMLCh* name)
    {
        // A null name is not counted.
        if (!name)
            return;
        // A view, so already seen names are looked up without a copy.
        const std::u16string_view view(name);
        if (seen_.count(view))
            return;
        // Checked before inserting: the distinct name past kNameLimit throws, while repeats of
        // known names never do, even at the limit.
        if (seen_.size() >= kNameLimit)
            throw TooManyNames();
        // The deque owns the characters; growing it never moves stored strings, so the views in
        // seen_ stay valid where a vector's reallocation would leave them dangling.
        seen_.insert(names_.emplace_back(view));
    }

private:
    std::deque<std::u16string> names_; // the views' characters
    std::unordered_set<std::u16string_view> seen_;
};

// The DOM parser, counting each name as the scanner hands it over and
// before the document builder takes it into the document's name pool.
class NameCountingParser : public XercesDOMParser {
public:
    // The parser's own allocations come from the given manager.
    explicit NameCountingParser(MemoryManager* memory) : XercesDOMParser(nullptr, memory) {}

    void startElement(const XMLElementDecl& element, const unsigned int urlId,
                      const XMLCh* const prefix, const RefVectorOf<XMLAttr>& attributes,
                      const XMLSize_t attributeCount, const bool isEmpty,
                      const bool isRoot) override
    {
        // Names are counted before the base class builds the element, so the throw comes before
        // the library pools the name.
        names_.Add(element.getFullName());
        for (XMLSize_t i = 0; i < attributeCount; ++i)
            names_.Add(attributes.elementAt(i)->getQName());
        XercesDOMParser::startElement(element, urlId, prefix, attributes, attributeCount, isEmpty,
                                      isRoot);
    }

    void elementDecl(const DTDElementDecl& element, const bool isIgnored) override
    {
        // Declarations of the internal DTD subset count too.
        names_.Add(element.getFullName());
        XercesDOMParser::elementDecl(element, isIgnored);
    }

    void attDef(const DTDElementDecl& element, const DTDAttDef& attribute,
                const bool ignoring) override
    {
        names_.Add(attribute.getFullName());
        XercesDOMParser::attDef(element, attribute, ignoring);
    }

    void entityDecl(const DTDEntityDecl& entity, const bool isPEDecl, const bool isIgnored) override
    {
        names_.Add(entity.getName());
        XercesDOMParser::entityDecl(entity, isPEDecl, isIgnored);
    }

    void notationDecl(const XMLNotationDecl& notation, const bool isIgnored) override
    {
        names_.Add(notation.getName());
        XercesDOMParser::notationDecl(notation, isIgnored);
    }

    // Counts the names a save of the document read adds to it, so that the
    // document is measured as it will be once saved.
    void AddNamesWritten()
    {
        // Valid only after a successful parse; ParseDocument calls this once the document element
        // is known to exist.
        const DOMElement* root = getDocument()->getDocumentElement();
        for (const std::u16string& name : NamesWritten(PrefixesOf(root)))
            names_.Add(name.c_str());
    }

private:
    // One count shared by every callback of the parse and by AddNamesWritten.
    NameCount names_;
};

// How deep elements nest below the document (the root is at depth 1); the
// walk stops a level past `limit`. Walks without recursion.
int ElementDepth(const DOMNode* document, int limit)
{
    // depth is the level of the current element; deepest is the greatest level seen.
    int depth = 0, deepest = 0;
    const DOMNode* node = document->getFirstChild();
    while (node) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
            ++depth;
            if (depth > deepest)
                deepest = depth;
            // Stops as soon as the limit is passed: with limit 256 the walk returns 257 at most.
            if (deepest > limit)
                return deepest;
            if (const DOMNode* child = node->getFirstChild()) {
                node = child;
                continue;
            }
            // A leaf element is left at once, so its level is undone.
            --depth;
        }
        // Climbs while there is no next sibling, each step leaving an element. For a root with one
        // leaf child: the child reaches depth 2 and drops to 1, the climb to the root gives 0, the
        // document is reached, and 2 is returned.
        while (node && !node->getNextSibling()) {
            node = node->getParentNode();
            if (!node || node == document)
                return deepest;
            --depth;
        }
        node = node->getNextSibling();
    }
    return deepest;
}

// Rows added to a table stay this far from the last row a spreadsheet
// program reads: a table with rows beyond it is not one of ours.
constexpr long kRowHeadroom = 65536;

// Checks every worksheet's table; false with *error for the first one whose
// rows reach too far.
bool TablesLeaveRoom(const DOMElement* root, std::string* error)
{
    // An explicit stack instead of recursion. A worksheet's own subtree is not searched further,
    // and a worksheet is checked when its parent is popped.
    std::vector<const DOMElement*> pending{root};
    while (!pending.empty()) {
        const DOMElement* element = pending.back();
        pending.pop_back();
        for (DOMNode* node = element->getFirstChild(); node; node = node->getNextSibling()) {
            if (node->getNodeType() != DOMNode::ELEMENT_NODE)
                continue;
            auto* child = static_cast<const DOMElement*>(node);
            if (!IsSpreadsheetElement(child, u"Worksheet")) {
                pending.push_back(child);
                continue;
            }
            const DOMElement* table = FirstSpreadsheetElement(child, u"Table");
            // A worksheet without a Table counts as reaching row 0 and passes.
            const long last = table ? LastRowOf(table) : 0;
            // The bound is 1048576 - 65536 = 983040: a last row of 983040 passes and 983041 is
            // refused.
            if (last > kLastSheetRow - kRowHeadroom) {
                const DOMAttr* name = SpreadsheetAttribute(child, u"Name");
                *error = "the table of its worksheet \"" +
                         XmlToUtf8(name ? name->getValue() : u"") + "\" reaches row " +
                         std::to_string(last) +
                         ", too near the last row a spreadsheet program reads (" +
                         std::to_string(kLastSheetRow) + ")";
                return false;
            }
        }
    }
    return true;
}

// Lets unique_ptr hand library objects back through release() instead of delete.
struct Releaser {
    template <typename T>
    void operator()(T* p) const
    {
        if (p)
            p->release();
    }
};

} // namespace

DocumentMemory::DocumentMemory(std::size_t limit) : limit_(limit) {}

DocumentMemory::~DocumentMemory() = default;

MemoryManager* DocumentMemory::getExceptionMemoryManager()
{
    // Exceptions are built from the library's global manager, so throwing OutOfMemoryException
    // does not need memory from this exhausted heap.
    return XMLPlatformUtils::fgMemoryManager;
}

void* DocumentMemory::allocate(XMLSize_t size)
{
    // Written as a subtraction so that size + inUse_ cannot overflow. inUse_ never exceeds limit_,
    // because each allocation only adds what fits: with a 100 MB limit and 99 MB in use, a 2 MB
    // request throws.
    if (size > limit_ - inUse_)
        throw OutOfMemoryException();
    void* block = nullptr;
    bool mapped = false;
    // Large requests are mapped with their pages populated; a failed mapping falls back to malloc.
    if (size >= kMappedBlock) {
        block = ::mmap(nullptr, size + kHeader, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        // mmap reports failure as MAP_FAILED, not null.
        if (block == MAP_FAILED)
            block = nullptr;
        mapped = block != nullptr;
    }
    if (!block)
        block = std::malloc(size + kHeader);
    if (!block)
        throw OutOfMemoryException();
    *static_cast<BlockHeader*>(block) = BlockHeader{size, mapped};
    // Counts the requested bytes only, not the header or page rounding.
    inUse_ += size;
    return static_cast<char*>(block) + kHeader;
}

void DocumentMemory::deallocate(void* p)
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    // Copied out before the block is freed.
    BlockHeader header = *static_cast<BlockHeader*>(block);
    inUse_ -= header.size;
    if (header.mapped)
        ::munmap(block, header.size + kHeader);
    else
        std::free(block);
}

DOMDocument* ParseDocument(const std::string& bytes, const char* systemId, MemoryManager* memory,
                           std::string* error)
{
    try {
        NameCountingParser parser(memory);
        // Nothing is validated and no schema or outside DTD is loaded. Without namespaces, names
        // are counted as whole qualified names. Entity contents are expanded inline instead of
        // kept as reference nodes.
        parser.setValidationScheme(XercesDOMParser::Val_Never);
        parser.setDoNamespaces(false);
        parser.setDoSchema(false);
        parser.setLoadSchema(false);
        parser.setLoadExternalDTD(false);
        parser.setSkipDTDValidation(true);
        parser.setDisableDefaultEntityResolution(true);
        parser.setCreateEntityReferenceNodes(false);
        RefusingEntityResolver resolver;
        parser.setEntityResolver(&resolver);
        RejectingErrorHandler errors;
        parser.setErrorHandler(&errors);
        SecurityManager security;
        // More expansions than kEntityExpansionLimit end the parse with an error.
        security.setEntityExpansionLimit(kEntityExpansionLimit);
        parser.setSecurityManager(&security);

        // The last argument tells the source not to adopt the buffer, so bytes must outlive the
        // parse.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                 systemId, false, memory);
        parser.parse(source);

        // The checks run in order: the library's first error, then a refused entity, then a
        // missing document.
        if (errors.failed()) {
            *error = errors.message();
            return nullptr;
        }
        if (resolver.refused()) {
            *error = "it refers to an outside entity \"" + resolver.refusedId() + "\"";
            return nullptr;
        }
        if (parser.getErrorCount() != 0 || !parser.getDocument() ||
            !parser.getDocument()->getDocumentElement()) {
            *error = "it holds no XML document";
            return nullptr;
        }
        // Its own try gives this case a message of its own; names found during the parse reach the
        // outer catch.
        try {
            parser.AddNamesWritten();
        } catch (const TooManyNames&) {
            *error = "with the names a save adds, it would use more than " +
                     std::to_string(kNameLimit) +
                     " different names of elements, attributes and declarations";
            return nullptr;
        }
        const int depth = ElementDepth(parser.getDocument(), kDepthLimit);
        if (depth > kDepthLimit) {
            *error = "its elements nest more than " + std::to_string(kDepthLimit) + " levels deep";
            return nullptr;
        }
        // What an outside DTD would declare is never read, so such a document
        // cannot be written back whole.
        DOMDocumentType* doctype = parser.getDocument()->getDoctype();
        // An empty system or public id counts as none.
        if (doctype && ((doctype->getSystemId() && *doctype->getSystemId()) ||
                        (doctype->getPublicId() && *doctype->getPublicId()))) {
            *error = "it depends on an outside DTD \"" + XmlToUtf8(doctype->getSystemId()) + "\"";
            return nullptr;
        }
        // The parser gives up the document, which would otherwise go when the parser is destroyed;
        // from here the caller releases it.
        return parser.adoptDocument();
    } catch (const TooManyNames&) {
        *error = "it uses more than " + std::to_string(kNameLimit) +
                 " different names of elements, attributes and declarations";
    } catch (const OutOfMemoryException&) {
        *error = "it needs more memory than a workbook may take";
    } catch (const XMLException& e) {
        *error = XmlToUtf8(e.getMessage());
    } catch (const DOMException& e) {
        *error = XmlToUtf8(e.getMessage());
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
    }
    // Every caught exception ends here with *error set.
    return nullptr;
}

DOMElement* WorkbookRoot(DOMDocument* document)
{
    if (!document)
        return nullptr;
    DOMElement* root = document->getDocumentElement();
    if (!root || !IsSpreadsheetElement(root, u"Workbook"))
        return nullptr;
    return root;
}

DOMDocument* ParseWorkbook(const std::string& bytes, const char* systemId, MemoryManager* memory,
                           std::string* error)
{
    // ParseDocument has already set *error.
    DOMDocument* document = ParseDocument(bytes, systemId, memory, error);
    if (!document)
        return nullptr;
    if (!WorkbookRoot(document)) {
        *error = "its root element is not a Workbook";
    } else {
        try {
            if (TablesLeaveRoom(document->getDocumentElement(), error))
                return document;
        } catch (const std::bad_alloc&) {
            *error = "out of memory";
        }
    }
    // A rejected document is never handed out, so it is released here.
    document->release();
    return nullptr;
}

bool SerializeDocument(DOMImplementation* implementation, DOMDocument* document, std::string* out,
                       std::string* error)
{
    // Starts empty, so out holds only bytes of this write.
    out->clear();
    try {
        // The serializer comes from the LS interface; without it the cast yields null.
        auto* ls = dynamic_cast<DOMImplementationLS*>(implementation);
        if (!ls) {
            *error = "the XML library has no DOM writer";
            return false;
        }
        // Both objects are released on every return and on any throw.
        std::unique_ptr<DOMLSSerializer, Releaser> writer(ls->createLSSerializer());
        std::unique_ptr<DOMLSOutput, Releaser> output(ls->createLSOutput());
        WriterErrors errors;
        writer->getDomConfig()->setParameter(XMLUni::fgDOMErrorHandler, &errors);
        StringTarget target(out);
        // Every byte the writer produces goes through target into out.
        output->setByteStream(&target);
        output->setEncoding(u"UTF-8");
        if (!writer->write(document, output.get())) {
            *error = errors.message().empty() ? "the DOM writer failed" : errors.message();
            return false;
        }
        return true;
    } catch (const OutOfMemoryException&) {
        *error = "out of memory";
    } catch (const XMLException& e) {
        *error = XmlToUtf8(e.getMessage());
    } catch (const DOMException& e) {
        *error = XmlToUtf8(e.getMessage());
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
    }
    return false;
}

} // namespace workbook
