/*
 * Matches SpreadsheetML elements and attributes by namespace rather than by the prefix written,
 * and keeps a table's declared extent consistent with its rows and cells. Split cuts a qualified
 * name at its colon, NamespaceOf looks the prefix up through the xmlns declarations of the element
 * and its ancestors, and InSpreadsheetNamespace accepts a bound prefix only by its URI. ExtentOf
 * follows Column, Row and Cell positions, including skips and spans, and its result feeds both
 * LastRowOf and KeepExpandedCountsTrue. RaiseTo only ever increases a count that is already
 * written, and IndexFirstColumn only adds an index where the first Column lacks one.
 */
#include "framework/workbook/names.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;

namespace workbook {

const char16_t kSpreadsheetNamespace[] = u"urn:schemas-microsoft-com:office:spreadsheet";

namespace {

// prefix is a copy, but local points into the name it was split from, so it is valid only while
// that name is.
struct QName {
    std::u16string prefix;
    const XMLCh* local;
};

// Cuts at the first colon: "ss:Name" gives prefix "ss" and local "Name"; a name without a colon
// gives an empty prefix and the whole name; null gives both empty.
QName Split(const XMLCh* name)
{
    if (!name)
        return {std::u16string(), u""};
    for (const XMLCh* p = name; *p; ++p) {
        if (*p == u':')
            return {std::u16string(name, p), p + 1};
    }
    return {std::u16string(), name};
}

// The namespace the prefix is bound to in scope at `at`; null when no
// declaration binds it.
const XMLCh* NamespaceOf(const DOMElement* at, const std::u16string& prefix)
{
    // The default namespace is declared by a plain xmlns attribute; a prefix by xmlns:prefix.
    const std::u16string declaration = prefix.empty() ? u"xmlns" : u"xmlns:" + prefix;
    // The walk starts at `at`, so the innermost declaration wins, and it stops at the first
    // ancestor that is not an element, such as the document node.
    for (const DOMNode* node = at; node && node->getNodeType() == DOMNode::ELEMENT_NODE;
         node = node->getParentNode()) {
        if (const DOMAttr* attr =
                static_cast<const DOMElement*>(node)->getAttributeNode(declaration.c_str()))
            return attr->getValue();
    }
    return nullptr;
}

bool InSpreadsheetNamespace(const DOMElement* at, const std::u16string& prefix)
{
    const XMLCh* uri = NamespaceOf(at, prefix);
    // A declaration that binds the prefix decides on its own, so an "ss" bound to some other URI
    // is refused; only when nothing binds it do the empty prefix and "ss" count.
    if (uri)
        return XMLString::equals(uri, kSpreadsheetNamespace);
    return prefix.empty() || prefix == u"ss";
}

bool IsElement(const DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::ELEMENT_NODE;
}

// Numbers are read up to this; anything larger stands as this.
constexpr long kLargestNumber = 1L << 30;

// Skips leading spaces, then reads decimal digits and ignores whatever follows: " 12x" gives 12;
// an empty value, a sign or any other first character gives otherwise.
long NumberOf(const DOMAttr* attr, long otherwise)
{
    if (!attr)
        return otherwise;
    const XMLCh* p = attr->getValue();
    while (*p == u' ')
        ++p;
    if (*p < u'0' || *p > u'9')
        return otherwise;
    long n = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        n = n * 10 + (*p - u'0');
        // Clamping after each digit means further digits cannot grow n: "9999999999" gives 2^30.
        if (n > kLargestNumber)
            n = kLargestNumber;
    }
    return n;
}

void RaiseTo(DOMAttr* attr, long needed)
{
    // A value that cannot be read counts as 0 and is rewritten; a larger value is left alone,
    // since the count is only raised.
    if (!attr || NumberOf(attr, 0) >= needed)
        return;
    const std::string digits = std::to_string(needed);
    attr->setValue(std::u16string(digits.begin(), digits.end()).c_str());
}

} // namespace

bool IsSpreadsheetElement(const DOMElement* element, const char16_t* local)
{
    if (!element)
        return false;
    const QName name = Split(element->getTagName());
    return XMLString::equals(name.local, local) && InSpreadsheetNamespace(element, name.prefix);
}

DOMAttr* SpreadsheetAttribute(const DOMElement* element, const char16_t* local)
{
    DOMNamedNodeMap* attributes = element->getAttributes();
    if (!attributes)
        return nullptr;
    for (XMLSize_t i = 0, n = attributes->getLength(); i < n; ++i) {
        auto* attr = static_cast<DOMAttr*>(attributes->item(i));
        const QName name = Split(attr->getName());
        // An attribute without a prefix is in no namespace.
        if (name.prefix.empty() || name.prefix == u"xmlns" || !XMLString::equals(name.local, local))
            continue;
        if (InSpreadsheetNamespace(element, name.prefix))
            return attr;
    }
    return nullptr;
}

DOMElement* FirstSpreadsheetElement(const DOMElement* parent, const char16_t* local)
{
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (IsElement(child) && IsSpreadsheetElement(static_cast<DOMElement*>(child), local))
            return static_cast<DOMElement*>(child);
    }
    // The second pass searches each child's whole subtree in turn, and that search again tries a
    // child's own children before going deeper.
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (!IsElement(child))
            continue;
        if (DOMElement* found = FirstSpreadsheetElement(static_cast<DOMElement*>(child), local))
            return found;
    }
    return nullptr;
}

Prefixes PrefixesOf(const DOMElement* root)
{
    Prefixes prefixes;
    const QName rootName = Split(root->getTagName());
    if (!rootName.prefix.empty())
        prefixes.element = rootName.prefix + u":";
    prefixes.attribute = u"ss:";
    const XMLCh* ss = NamespaceOf(root, u"ss");
    // "ss" unbound, or bound to SpreadsheetML, keeps "ss:" for attributes.
    if (!ss || XMLString::equals(ss, kSpreadsheetNamespace))
        return prefixes;
    // "ss" means something else here: take a prefix that is bound to it.
    DOMNamedNodeMap* attributes = root->getAttributes();
    // Only the root's own declarations are searched; when none binds SpreadsheetML, attributes
    // keep "ss:".
    for (XMLSize_t i = 0, n = attributes ? attributes->getLength() : 0; i < n; ++i) {
        auto* attr = static_cast<DOMAttr*>(attributes->item(i));
        const QName name = Split(attr->getName());
        if (name.prefix == u"xmlns" && XMLString::equals(attr->getValue(), kSpreadsheetNamespace)) {
            prefixes.attribute = std::u16string(name.local) + u":";
            break;
        }
    }
    return prefixes;
}

std::vector<std::u16string> NamesWritten(const Prefixes& prefixes)
{
    std::vector<std::u16string> names;
    // Six element names come first, then five attribute names, eleven in all.
    for (const char16_t* element : {u"Worksheet", u"Table", u"Column", u"Row", u"Cell", u"Data"})
        names.push_back(prefixes.element + element);
    for (const char16_t* attribute : {u"Name", u"Index", u"AutoFitWidth", u"Width", u"Type"})
        names.push_back(prefixes.attribute + attribute);
    return names;
}

namespace {

// The last row and the last column a table fills; indices count from 1.
struct Extent {
    long lastRow = 0;
    long lastColumn = 0;
};

Extent ExtentOf(const DOMElement* table)
{
    // Rows and cells may skip ahead (ss:Index) and stand for several
    // (ss:Span, ss:MergeAcross).
    Extent extent;
    // Columns have a position cursor of their own, apart from the cells of rows: a Column with
    // Index 3 and Span 2 ends at 5, and the next Column without an index stands at 6.
    long lastColumnDeclared = 0;
    for (DOMNode* node = table->getFirstChild(); node; node = node->getNextSibling()) {
        if (!IsElement(node))
            continue;
        auto* child = static_cast<DOMElement*>(node);
        if (IsSpreadsheetElement(child, u"Column")) {
            const long index =
                NumberOf(SpreadsheetAttribute(child, u"Index"), lastColumnDeclared + 1);
            // A Span counts the extra columns beyond the first, so the last column is the index
            // plus the span.
            lastColumnDeclared = index + NumberOf(SpreadsheetAttribute(child, u"Span"), 0);
            if (lastColumnDeclared > extent.lastColumn)
                extent.lastColumn = lastColumnDeclared;
        } else if (IsSpreadsheetElement(child, u"Row")) {
            // lastRow also serves as the cursor for the next row: after Index 4 and Span 1 it is
            // 5, and a following row without an index is 6.
            const long index = NumberOf(SpreadsheetAttribute(child, u"Index"), extent.lastRow + 1);
            extent.lastRow = index + NumberOf(SpreadsheetAttribute(child, u"Span"), 0);
            // The cell cursor starts again in every row; a first cell without an index is at 1,
            // and a cell with Index 3 and MergeAcross 2 reaches 5.
            long cell = 0;
            for (DOMNode* c = child->getFirstChild(); c; c = c->getNextSibling()) {
                if (!IsElement(c) || !IsSpreadsheetElement(static_cast<DOMElement*>(c), u"Cell"))
                    continue;
                auto* element = static_cast<DOMElement*>(c);
                const long at = NumberOf(SpreadsheetAttribute(element, u"Index"), cell + 1);
                cell = at + NumberOf(SpreadsheetAttribute(element, u"MergeAcross"), 0);
                if (cell > extent.lastColumn)
                    extent.lastColumn = cell;
            }
        }
    }
    return extent;
}

} // namespace

long LastRowOf(const DOMElement* table)
{
    return ExtentOf(table).lastRow;
}

void IndexFirstColumn(DOMElement* table, const std::u16string& attributePrefix)
{
    for (DOMNode* node = table->getFirstChild(); node; node = node->getNextSibling()) {
        if (!IsElement(node))
            continue;
        auto* child = static_cast<DOMElement*>(node);
        // Only Columns before the first Row are looked at, and of those only the first; an index
        // it already has is kept, whatever its value.
        if (IsSpreadsheetElement(child, u"Row"))
            return;
        if (!IsSpreadsheetElement(child, u"Column"))
            continue;
        if (!SpreadsheetAttribute(child, u"Index"))
            child->setAttribute((attributePrefix + u"Index").c_str(), u"1");
        return;
    }
}

void KeepExpandedCountsTrue(DOMElement* table)
{
    DOMAttr* rowCount = SpreadsheetAttribute(table, u"ExpandedRowCount");
    DOMAttr* columnCount = SpreadsheetAttribute(table, u"ExpandedColumnCount");
    // Counts are only raised where the table already carries them, so a table with neither is not
    // scanned.
    if (!rowCount && !columnCount)
        return;
    const Extent extent = ExtentOf(table);
    RaiseTo(rowCount, extent.lastRow);
    RaiseTo(columnCount, extent.lastColumn);
}

} // namespace workbook
