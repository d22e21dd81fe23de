#pragma once
#define GW_XML_BINDING_H
// Typed views over an XML document: the mechanism under the SCL and the PLCopen
// bindings. A view is a node handle plus its document; the binding classes are
// described by tables (see xml_binding_declare.h) and add typed accessors.
//
// The rules a view follows:
// - children are matched by qualified or local name, in the owner's namespace, or
//   in any namespace when the owner has none;
// - a typed single-child getter creates the child when it is absent, an attribute
//   getter creates the attribute empty when it is absent;
// - typed attribute values are converted with the texts below; a typed read that
//   fails removes the empty attribute it has just created, so nothing invalid is
//   left behind;
// - structural changes made through the views keep the item lists current (only the
//   lists of the element whose children changed are touched); code that changes the
//   pugixml tree directly calls TXMLDocument::Changed afterwards;
// - a removed node stays allocated until its document goes: a view that still points at
//   it fails on use (EXMLNodeRemoved) and can be inserted again, which moves it back;
// - every text is checked by the one well-formedness check before it is parsed, and
//   setters refuse values and names that XML cannot hold, so that what they write reads
//   again.
#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gw_error.h"
#include "xml_wellformed.h"

namespace gw {

// A document that cannot be read or parsed.
class EXMLDocError : public Error {
 public:
  using Error::Error;
};

// An index outside a list: "List index out of bounds (%d)".
class EListError : public Error {
 public:
  using Error::Error;
};

// A view asked for a class its node is not bound to: "Interface not supported".
class EIntfCastError : public Error {
 public:
  using Error::Error;
};

// An element read as text that holds something else than one text node.
class EXMLTextError : public Error {
 public:
  using Error::Error;
};

// A text that is not well-formed XML: the check's code, line and column.
class EXMLParseError : public EXMLDocError {
 public:
  EXMLParseError(const std::string& message, std::int32_t code, std::size_t line, std::size_t column)
      : EXMLDocError(message), FCode(code), FLine(line), FColumn(column) {}
  std::int32_t Code() const { return FCode; }
  std::size_t Line() const { return FLine; }
  std::size_t Column() const { return FColumn; }

 private:
  std::int32_t FCode;
  std::size_t FLine, FColumn;
};

// A file or text larger than the read limits allow.
class EXMLTooLarge : public EXMLDocError {
 public:
  EXMLTooLarge(const std::string& message, std::uint64_t size) : EXMLDocError(message), FSize(size) {}
  std::uint64_t Size() const { return FSize; }

 private:
  std::uint64_t FSize;
};

// A view used after its node was removed from the document.
class EXMLNodeRemoved : public Error {
 public:
  using Error::Error;
};

// A value that XML cannot hold (bytes that are not UTF-8, NUL, control characters).
class EXMLValueError : public Error {
 public:
  using Error::Error;
};

// A name that XML cannot hold, or that the namespace rules refuse where it would go
// (an undeclared or reserved prefix, the same attribute twice).
class EXMLNameError : public EXMLValueError {
 public:
  using EXMLValueError::EXMLValueError;
};

// An attribute or child asked of a node that cannot hold one (text, CDATA, a comment).
class EXMLNodeKindError : public Error {
 public:
  using Error::Error;
};

class TXMLDocument;
struct TXMLClassInfo;

// One (tag, class) pair a class registers for its children.
struct TXMLRegistration {
  const char* tag;
  const TXMLClassInfo* cls;
};

// The static description of one binding class. `regs` ends with {nullptr, nullptr}.
struct TXMLClassInfo {
  const char* name;
  const TXMLClassInfo* base;
  const TXMLRegistration* regs;
  // Element collections: the item tag and item class; nullptr otherwise.
  const char* itemTag;
  const TXMLClassInfo* itemClass;

  bool IsA(const TXMLClassInfo* other) const;
  // The class registered for a child tag (own registrations first, then the base's),
  // or nullptr.
  const TXMLClassInfo* FindRegistration(std::string_view qualifiedName,
                                        std::string_view localName) const;
};

// Behaviour that differs between the bindings, fixed per document.
struct TXMLDocOptions {
  // Null (an empty or absent value) converted to a boolean, number or text fails;
  // when off it reads as false, 0 or empty text.
  bool StrictNull = true;
  // Insert(index) with an index at or past the end appends; when off only -1 and
  // Count append and a larger index fails.
  bool InsertPastEndAppends = false;
  // Setting an attribute to null removes it; when off it writes an empty attribute.
  bool NullAttributeRemoves = false;
  // A single child that a getter creates, and an item Add gives a hosted list, go to their
  // place in the schema's sequence (the order of the class's rows); when off they are
  // appended after the last child.
  bool CreateInSchemaOrder = false;
  // Text of blanks only is kept where it is an element's whole content; between elements
  // it is dropped while parsing. When off, it is kept around the elements of mixed and
  // foreign content too (and dropped after parsing elsewhere), at the cost of time and
  // memory: readers that only read values turn it on.
  bool BlankTextOnlyAlone = false;
};

// What a read may be before it is refused (0: no limit).
struct TXMLReadLimits {
  std::uint64_t MaxBytes = 0;
  std::int32_t MaxDepth = 0;  // refused with EXMLParseError, code xfTooDeep
};

const char* const kXHTMLNamespace = "http://www.w3.org/1999/xhtml";

// Conversions of node values, with the platform's error texts. A null value is
// std::nullopt. Exposed for the bindings and their tests.
bool XMLValueToBool(const std::optional<std::string>& v, bool strictNull);
std::int64_t XMLValueToInt64(const std::optional<std::string>& v, bool strictNull);
std::int32_t XMLValueToInt32(const std::optional<std::string>& v, bool strictNull);
std::uint32_t XMLValueToUInt32(const std::optional<std::string>& v, bool strictNull);
// Decimal digits only (an XML Schema unsignedLong): no sign, fraction or word.
std::uint64_t XMLValueToUInt64(const std::optional<std::string>& v, bool strictNull);
// An integer from 0 to 65535: an optional sign and decimal digits, no fraction or word.
std::int32_t XMLValueToUShort(const std::optional<std::string>& v, bool strictNull);
std::string XMLValueToText(const std::optional<std::string>& v, bool strictNull);

// The namespace URI that `prefix` has in scope at `node` ("" for none).
std::string XMLLookupNamespace(pugi::xml_node node, std::string_view prefix);
// The namespace URI of an element (its prefix resolved in scope).
std::string XMLNamespaceOf(pugi::xml_node node);
std::string_view XMLLocalName(std::string_view qualifiedName);
// Whether a child element is in its parent's namespace, the parent's being known (an
// empty one takes every child), and the namespace of a child so known; most children
// are answered without looking at their ancestors.
bool XMLChildInNamespace(pugi::xml_node child, pugi::xml_node parent, const std::string& parentNs);
std::string XMLChildNamespace(pugi::xml_node child, pugi::xml_node parent, const std::string& parentNs);
std::string_view XMLPrefix(std::string_view qualifiedName);

class TXMLNodeList;

// The items of a list in document order. Removal anywhere leaves a hole that a tree of
// counts steps over, and a node's place is kept in a map: reading by index, finding a node
// and removing it take logarithmic time, and holes are closed once they are half the list.
// Adding at either end is constant; inserting in the middle moves the items after it.
class TXMLItemSequence {
 public:
  std::size_t size() const { return FSlots.size() - FHoles; }
  bool empty() const { return size() == 0; }
  pugi::xml_node operator[](std::size_t index) const;
  // The index of the node, or -1.
  std::ptrdiff_t IndexOf(pugi::xml_node node) const;
  void clear();
  void push_back(pugi::xml_node node);
  // Before the item at index (size() appends).
  void insert(std::size_t index, pugi::xml_node node);
  // Removes the node (with its index where known, -1 else); false when it is no item.
  bool erase(pugi::xml_node node, std::ptrdiff_t index = -1);
  std::vector<pugi::xml_node> ToVector() const;

 private:
  std::size_t SlotOf(std::size_t index) const;
  void Compact();
  void BuildTree() const;
  void BuildMap() const;
  void EraseSlot(std::size_t slot);

  std::deque<pugi::xml_node> FSlots;  // null where an item was removed
  std::size_t FHoles = 0;
  std::int64_t FBase = 0;  // the id of FSlots[0]: ids stay when items come or go at the front
  mutable std::vector<std::int32_t> FTree;  // Fenwick tree of the filled slots, while there are holes
  mutable bool FTreeValid = false;
  mutable std::unordered_map<const void*, std::int64_t> FIdOf;
  mutable bool FMapValid = false;
};

// The plain view of a node, with the generic node operations.
class TXMLNode {
 public:
  static const TXMLClassInfo Info;

  TXMLNode() = default;
  TXMLNode(std::shared_ptr<TXMLDocument> doc, pugi::xml_node node, const TXMLClassInfo* cls)
      : FDoc(std::move(doc)), FNode(node), FClass(cls) {}

  bool IsNull() const { return !FNode; }
  explicit operator bool() const { return static_cast<bool>(FNode); }
  // The view's node is no longer in its document (its operations then fail).
  bool Removed() const;
  pugi::xml_node Node() const { return Live(); }
  const std::shared_ptr<TXMLDocument>& OwnerDocument() const { return FDoc; }
  const TXMLClassInfo* ClassInfo() const { return FClass; }
  bool operator==(const TXMLNode& o) const { return FNode == o.FNode; }

  // The class cast of an interface query: fails with "Interface not supported".
  template <class T>
  T As() const {
    if (!Supports(&T::Info)) throw EIntfCastError("Interface not supported");
    T t(FDoc, FNode, FClass);
    CopyScope(*this, t);
    return t;
  }
  template <class T>
  bool Is() const {
    return Supports(&T::Info);
  }
  bool Supports(const TXMLClassInfo* cls) const;

  std::string NodeName() const;  // the qualified name
  std::string LocalName() const;
  std::string Prefix() const;
  std::string NamespaceURI() const;
  std::string LookupNamespaceURI(std::string_view prefix) const;
  bool IsTextElement() const;  // an element whose content is text and CDATA nodes only, or none
  TXMLNode ParentNode() const;

  bool HasAttribute(std::string_view name) const;
  // The attribute's text, or null when it is absent; never creates it.
  std::optional<std::string> GetAttribute(std::string_view name) const;
  // Null removes the attribute when the document says so, else writes it empty. A value
  // XML cannot hold fails with EXMLValueError, a name it cannot hold (or a declaration the
  // namespace rules refuse) with EXMLNameError, and neither changes anything.
  void SetAttribute(std::string_view name, const std::optional<std::string>& value) const;
  void SetAttribute(std::string_view name, std::int64_t value) const;
  void SetAttribute(std::string_view name, const char* value) const {
    SetAttribute(name, std::optional<std::string>(value));
  }
  // Removing a declaration that gives names below their namespace fails with EXMLNameError
  // where another namespace would take over. Attributes and children of a node that is no
  // element fail with EXMLNodeKindError.
  void RemoveAttribute(std::string_view name) const;
  std::size_t AttributeCount() const;

  bool HasChildNodes() const;
  TXMLNodeList ChildNodes() const;
  // Creates a child element in this element's namespace; -1 appends.
  TXMLNode AddChild(std::string_view tag, std::int32_t index = -1) const;
  // Creates a child element in the given namespace, declaring it where needed. A name that
  // is no qualified name, a prefix that cannot stand for the namespace (xml, xmlns, a prefix
  // for no namespace) and the reserved namespaces fail with EXMLNameError.
  TXMLNode AddChildNS(std::string_view qualifiedName, std::string_view namespaceURI,
                      std::int32_t index = -1) const;

  // The text content: the text and CDATA nodes joined (an element holding anything else
  // fails with EXMLTextError); the setter replaces all content. A comment refuses "--" and
  // a final "-", a processing instruction "?>", with EXMLValueError: written, they would
  // end the node or be changed.
  std::string Text() const;
  void SetText(std::string_view text) const;
  // The text, or null when it is empty.
  std::optional<std::string> NodeValue() const;
  // The node's outer XML, unformatted, without an XML declaration.
  std::string XML() const;

 protected:
  // The node, after making sure it is still in the document.
  pugi::xml_node Live() const;
  // The namespace of the node: kept in the view once known, from the parent's view where
  // it can be, so that walking down does not look up the ancestors of every node.
  const std::string& Ns() const;
  // Gives `to` the namespace `from` knows, for a view of the same node or of a list
  // hosted on it.
  static void CopyScope(const TXMLNode& from, const TXMLNode& to);
  // The view of a child with the class given, its namespace derived from this view's.
  template <class T>
  T ChildView(pugi::xml_node child, const TXMLClassInfo* cls) const {
    T t(FDoc, child, cls);
    SetChildScope(t);
    return t;
  }
  void SetChildScope(const TXMLNode& child) const;
  template <class L>
  L HostedList(const char* itemTag, const TXMLClassInfo* itemClass) const {
    L l(FDoc, Live(), itemTag, itemClass, FClass);
    CopyScope(*this, l);
    return l;
  }

  // The child found by name in this element's namespace, or a null handle.
  pugi::xml_node FindChild(std::string_view tag) const;
  // The first child with the tag; an absent one is created, empty.
  pugi::xml_node FindOrCreateChild(std::string_view tag) const;
  template <class T>
  T ChildT(const char* tag) const {
    return ChildView<T>(FindOrCreateChild(tag), &T::Info);
  }
  // The attribute found by qualified or local name; null handle when absent.
  pugi::xml_attribute FindAttribute(std::string_view name) const;

  // Attribute accessor kinds.
  std::string GetTextAttr(const char* name) const;
  bool GetBoolAttr(const char* name) const;
  std::int32_t GetInt32Attr(const char* name) const;
  std::int64_t GetInt64Attr(const char* name) const;
  std::uint32_t GetUInt32Attr(const char* name) const;
  std::uint64_t GetUInt64Attr(const char* name) const;
  std::int32_t GetUShortAttr(const char* name) const;
  std::string GetNodeTextAttr(const char* name) const;
  void SetTextAttr(const char* name, const std::string& v) const;
  void SetBoolAttr(const char* name, bool v) const;
  void SetInt32Attr(const char* name, std::int32_t v) const;
  void SetInt64Attr(const char* name, std::int64_t v) const;
  void SetUInt32Attr(const char* name, std::uint32_t v) const;
  void SetUInt64Attr(const char* name, std::uint64_t v) const;
  // A value outside 0..65535 fails with ERangeError and writes nothing.
  void SetUShortAttr(const char* name, std::int32_t v) const;
  void SetNodeTextAttr(const char* name, const std::string& v) const { SetTextAttr(name, v); }
  // Text child elements.
  std::string GetTextChild(const char* tag) const;
  void SetTextChild(const char* tag, const std::string& v) const;

  const TXMLDocOptions& Options() const;
  // Wraps a child node with the class this view registers for it.
  TXMLNode WrapChild(pugi::xml_node child) const;
  // Creates the single child with the tag: appended, or at its place in the schema's
  // sequence of this view's class when the document says so.
  pugi::xml_node CreateChild(std::string_view tag) const;
  // Creates a child with the tag after the children of its kind: at its place in the
  // sequence of cls when the document says so, else at the end.
  pugi::xml_node CreateInSequence(std::string_view tag, const TXMLClassInfo* cls) const;

  template <class F>
  auto ConvertAttr(const char* name, F convert) const;

  std::shared_ptr<TXMLDocument> FDoc;
  mutable pugi::xml_node FNode;
  const TXMLClassInfo* FClass = &Info;
  mutable const std::string* FNs = nullptr;  // interned by the document
  mutable std::uint64_t FNsGeneration = 0;

  friend class TXMLNodeList;
  friend class TXMLNodeCollection;
  friend class TXMLDocument;
};

// The child list of a node, in document order (text and comment nodes included).
class TXMLNodeList {
 public:
  explicit TXMLNodeList(TXMLNode owner) : FOwner(std::move(owner)) {}
  std::int32_t Count() const;
  TXMLNode Get(std::int32_t index) const;
  TXMLNode operator[](std::int32_t index) const { return Get(index); }
  // The first element with the name (in the owner's namespace); null view if none.
  TXMLNode FindNode(std::string_view name) const;
  // As FindNode, but an absent element is created, empty.
  TXMLNode Nodes(std::string_view name) const;
  std::int32_t IndexOf(const TXMLNode& node) const;
  // Removes every child.
  void Clear() const;
  void Delete(std::int32_t index) const;
  // Removes the node; returns its former index or -1.
  std::int32_t Remove(const TXMLNode& node) const;
  // Moves an element of the same document to child position `index` (-1 appends); a
  // removed element comes back into the document there.
  void Insert(std::int32_t index, const TXMLNode& node) const;

 private:
  const TXMLItemSequence& Items() const;
  TXMLNode FOwner;
};

// The collection base: the items are the host element's children with the item tag
// whose wrapper has the item class. An element collection hosts on its own element;
// a hosted list hosts on its owner's element and has no element of its own.
class TXMLNodeCollection : public TXMLNode {
 public:
  static const TXMLClassInfo Info;
  // Element collections: the item tag and class come from the class info.
  TXMLNodeCollection(std::shared_ptr<TXMLDocument> doc, pugi::xml_node node,
                     const TXMLClassInfo* cls);
  // Hosted lists; the host's class places new items in its schema's sequence.
  TXMLNodeCollection(std::shared_ptr<TXMLDocument> doc, pugi::xml_node host,
                     const char* itemTag, const TXMLClassInfo* itemClass,
                     const TXMLClassInfo* hostClass = nullptr);

  std::int32_t Count() const;
  void Clear() const;
  void Delete(std::int32_t index) const;
  std::int32_t Remove(const TXMLNode& item) const;
  const char* ItemTag() const { return FItemTag; }

 protected:
  TXMLNode ItemNode(std::int32_t index) const;
  TXMLNode AddItem() const;
  TXMLNode InsertItem(std::int32_t index) const;
  const TXMLItemSequence& Items() const;

  const char* FItemTag = nullptr;
  const TXMLClassInfo* FItemClass = nullptr;
  const TXMLClassInfo* FHostClass = nullptr;
};

// Typed operations of a collection whose items are of class T.
template <class T>
class TXMLCollectionT : public TXMLNodeCollection {
 public:
  using TXMLNodeCollection::TXMLNodeCollection;
  T Items(std::int32_t index) const { return Typed(ItemNode(index)); }
  T operator[](std::int32_t index) const { return Items(index); }
  T Add() const { return Typed(AddItem()); }
  T Insert(std::int32_t index) const { return Typed(InsertItem(index)); }

 private:
  T Typed(const TXMLNode& n) const {
    T t(n.OwnerDocument(), n.Node(), &T::Info);
    CopyScope(n, t);
    return t;
  }
};

// A hosted list of items of class T.
template <class T>
using TXMLListT = TXMLCollectionT<T>;

// A hosted list whose items are plain elements read and written as text.
class TXMLTextList : public TXMLNodeCollection {
 public:
  using TXMLNodeCollection::TXMLNodeCollection;
  std::string Items(std::int32_t index) const;
  std::string operator[](std::int32_t index) const { return Items(index); }
  TXMLNode Add(std::string_view text) const;
  TXMLNode Insert(std::int32_t index, std::string_view text) const;
};

// How a document is written out.
struct TXMLSaveOptions {
  bool Declaration = true;  // write the XML declaration the document holds
  bool Indent = false;      // two spaces per level, mixed and foreign content kept
  const char* LineEnd = "\n";
  std::size_t SizeHint = 0;  // the bytes the text is expected to take: reserved at once
};

// One XML document with its options, its document bindings and the item caches of
// its views. Create it through Create; views share ownership of it.
class TXMLDocument : public std::enable_shared_from_this<TXMLDocument> {
 public:
  static std::shared_ptr<TXMLDocument> Create(const TXMLDocOptions& options = {});

  // Reads a file or takes a text, checks it and parses it; the former content is dropped
  // (views of it fail from then on). A text in a declared 8-bit encoding, and UTF-16 or
  // UTF-32 text are converted to UTF-8 first; bytes the encoding does not define, bytes
  // that are not UTF-8 in a text without mark or declaration (which is UTF-8), and a
  // byte-order mark or wide text before a declaration of a byte encoding, fail. A declared
  // encoding then reads UTF-8, as the document is held and written. A text that is not
  // well-formed fails with EXMLParseError naming the check's code, line and column.
  void LoadFromFile(const std::filesystem::path& file, const TXMLReadLimits& limits = {});
  void LoadFromText(std::string_view text, const TXMLReadLimits& limits = {});
  // The same with a buffer from pugixml's allocator, which belongs to the document from
  // here on, also when the load fails: a UTF-8 text is parsed where it lies, so a large
  // file is held once. `where` starts the error messages.
  void LoadOwnedBuffer(char* buffer, std::size_t size, const std::string& where,
                       const TXMLReadLimits& limits = {});
  // The same when the well-formedness check has run on these very bytes already (with the
  // same depth limit), as a reader may run it beside other work: its result stands for the
  // check, unless the text is converted to UTF-8 first, which is then checked as usual.
  void LoadOwnedBuffer(char* buffer, std::size_t size, const std::string& where, const TXMLReadLimits& limits,
                       const TXMLCheckResult& checked);
  // A parse of a copy of some bytes, made ahead (a reader runs it beside the hashing and the
  // check of the bytes); none where the bytes are no UTF-8 as they stand, or where the copy
  // cannot be made. LoadPreParsed then loads the document LoadOwnedBuffer would load from
  // the same bytes with that check result, and its errors.
  struct TPreParsed;
  static std::shared_ptr<TPreParsed> PreParse(std::string_view bytes, bool blankTextOnlyAlone);
  void LoadPreParsed(TPreParsed& parsed, const std::string& where, const TXMLCheckResult& checked);
  bool Active() const { return FActive; }

  const TXMLDocOptions& Options() const { return FOptions; }
  TXMLDocOptions& MutableOptions() { return FOptions; }
  // The null conversion of this document (the SCL reader turns it off per load).
  bool StrictNull() const { return FOptions.StrictNull; }
  void SetStrictNull(bool on) { FOptions.StrictNull = on; }

  // Registers (tag, class) for the document element under a namespace ("" = any).
  void RegisterDocBinding(std::string_view tag, std::string_view namespaceURI,
                          const TXMLClassInfo* cls);
  // The document element wrapped by the document bindings (null view when none).
  TXMLNode DocumentElement();
  // Registers the binding, creates the root when the document has none, and returns
  // the root as T (failing with "Interface not supported" for another root).
  template <class T>
  T GetDocBinding(std::string_view tag, std::string_view namespaceURI) {
    RegisterDocBinding(tag, namespaceURI, &T::Info);
    EnsureDocumentElement(tag, namespaceURI);
    return DocumentElement().template As<T>();
  }

  std::string SaveToString(const TXMLSaveOptions& options = {}) const;
  // Writes a temporary file beside the target and replaces the target when complete.
  void SaveToFile(const std::filesystem::path& file, const TXMLSaveOptions& options = {}) const;

  pugi::xml_document& Doc() { return FDoc; }
  const pugi::xml_document& Doc() const { return FDoc; }
  // To be called after the pugixml tree was changed directly: drops every item list and
  // every namespace the views know.
  void Changed() { ++FGeneration; }

  // The cached item list of a host element (tag nullptr: every child node).
  const TXMLItemSequence& ItemsOf(const TXMLNode& host, const char* itemTag);

  // Bookkeeping of the views' changes.
  std::uint64_t Generation() const { return FGeneration; }
  const std::string* Intern(std::string_view ns);
  // The children of host changed: its item lists are rebuilt on next use.
  void ChildrenChanged(pugi::xml_node host);
  // child was appended to host, or inserted anywhere among its children (host's namespace
  // given): the lists take it at its place instead of being rebuilt.
  void ChildAppended(pugi::xml_node host, pugi::xml_node child, const std::string& hostNs);
  void ChildInserted(pugi::xml_node host, pugi::xml_node child, const std::string& hostNs);
  // Takes the node out of the tree without freeing it; views of it and of everything
  // below it are dead from here on. The parent's lists drop it, or (listsFollow off, for
  // many removals in a row) are rebuilt on next use. `childIndex`, where known, is the
  // node's place among all its parent's children, which spares that list the search.
  void Detach(pugi::xml_node node, bool listsFollow = true, std::int64_t childIndex = -1);
  // The node came back into the tree (from the removed ones or from another place);
  // newParentNs is the namespace of its new parent.
  void Reattached(pugi::xml_node node, pugi::xml_node oldParent, pugi::xml_node newParent,
                  const std::string& newParentNs);
  // The parent a node had before Detach, or its parent when it was never removed.
  pugi::xml_node FormerParent(pugi::xml_node node) const;
  // The attributes of an element with many of them, by name, so that setting one does not
  // look through all: null for an element with few. Rebuilt after Changed or when the
  // element's last attribute is not the one the index knows.
  struct TAttributeIndex {
    std::uint64_t generation = 0;
    pugi::xml_attribute last;
    std::unordered_map<std::string, pugi::xml_attribute> byName;
    // The first prefixed attribute with a local name (namespace declarations aside).
    std::unordered_map<std::string, pugi::xml_attribute> byLocalName;
    // The namespace and local name of the prefixed attributes, as namespace + '\1' + local.
    std::unordered_set<std::string> expanded;
  };
  const TAttributeIndex* AttributeIndex(pugi::xml_node element);
  // An attribute was appended to the element through the views; `ns` is its namespace.
  void AttributeAppended(pugi::xml_node element, pugi::xml_attribute a, const std::string& ns);
  void AttributeRemoved(pugi::xml_node element) { FAttributes.erase(element.internal_object()); }
  bool MayHaveDeadViews() const { return FMayHaveDead; }
  bool IsDead(pugi::xml_node node) const;

 private:
  explicit TXMLDocument(const TXMLDocOptions& options) : FOptions(options) {}
  // intact: the same bytes, kept unchanged by the caller while the load runs (none: empty);
  // started: their check, when the caller began it already.
  void LoadChecked(char* buffer, std::size_t size, const std::string& where, const TXMLReadLimits& limits,
                   const TXMLCheckResult* checked, std::string_view intact = {},
                   std::future<TXMLCheckResult> started = {});
  void Adopt(pugi::xml_document&& doc);
  void EnsureDocumentElement(std::string_view tag, std::string_view namespaceURI);

  struct DocBinding {
    std::string tag;
    std::string ns;
    const TXMLClassInfo* cls;
  };
  struct TItemList {
    const char* tag;
    bool valid;
    std::uint64_t generation;
    TXMLItemSequence items;
  };
  struct THostLists {
    std::vector<TItemList> lists;  // a host has few: one per item tag asked for
  };

  TXMLDocOptions FOptions;
  pugi::xml_document FDoc;
  bool FActive = false;
  std::vector<DocBinding> FBindings;
  std::uint64_t FGeneration = 1;
  std::unordered_map<const void*, THostLists> FCache;
  std::unordered_map<std::string, std::unique_ptr<std::string>> FNamespaces;
  std::unordered_map<const void*, TAttributeIndex> FAttributes;
  // Removed nodes live on under a hidden element, so that no view ever reads freed memory.
  pugi::xml_node FRemovedHolder;
  std::unordered_set<const void*> FRemoved;  // every node below a removed one, itself included
  std::unordered_map<const void*, pugi::xml_node> FRemovedFrom;
  // Trees of former loads, kept for the views that may still point into them.
  std::vector<std::unique_ptr<pugi::xml_document>> FRetired;
  bool FMayHaveDead = false;
};

inline pugi::xml_node TXMLNode::Live() const {
  if (FDoc && FDoc->MayHaveDeadViews() && FDoc->IsDead(FNode))
    throw EXMLNodeRemoved("The node \"" + std::string(FNode.name()) + "\" was removed from its document");
  return FNode;
}

// Indents an XML text as a saved project is written: no XML declaration, each element
// on a line of its own indented by two spaces per level; elements with text content
// and elements of other namespaces than the root's (formatted XHTML text, vendor data)
// are written exactly as they are.
std::string FormatXMLText(std::string_view xml, const char* lineEnd = "\n");
// The same for an element of a document, without parsing it again.
std::string FormatXMLNode(const TXMLNode& node, const char* lineEnd = "\n");

// Writes a temporary file beside the target and replaces the target when complete.
void XMLWriteFileReplacing(const std::filesystem::path& file, std::string_view bytes);

}  // namespace gw
