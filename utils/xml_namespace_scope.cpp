#include "utils/xml_namespace_scope.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "utils/xml_parser_internal.h"

namespace BriselUtils {
namespace XmlInternal {

namespace {

int ownDeclarations(xmlNodePtr element) {
  int count = 0;
  for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next) ++count;
  return count;
}

// Calls `visit` for each element of the subtree of the element `top`, in
// document order, walked without recursion.
template <typename Visit>
void forEachElement(xmlNodePtr top, Visit visit) {
  std::vector<xmlNodePtr> pending = {top};
  while (!pending.empty()) {
    xmlNodePtr element = pending.back();
    pending.pop_back();
    visit(element);
    for (xmlNodePtr child = element->last; child != nullptr; child = child->prev) {
      if (child->type == XML_ELEMENT_NODE) pending.push_back(child);
    }
  }
}

int mostDeclarationsInScope(xmlNodePtr top) {
  int most = 0;
  std::vector<std::pair<xmlNodePtr, int>> pending = {{top, declarationsInScope(top)}};
  while (!pending.empty()) {
    const auto [element, count] = pending.back();
    pending.pop_back();
    most = std::max(most, count);
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        pending.emplace_back(child, count + ownDeclarations(child));
      }
    }
  }
  return most;
}

// Scratch documents holding copies of elements with their declarations, and
// of the namespaces the originals are in; freed with the object.
class Copies {
 public:
  Copies() = default;
  Copies(const Copies&) = delete;
  Copies& operator=(const Copies&) = delete;
  ~Copies() {
    for (xmlDocPtr doc : mDocuments) xmlFreeDoc(doc);
    for (xmlNsPtr ns : mLoose) xmlFreeNs(ns);
  }

  bool failed() const { return mFailed; }

  xmlDocPtr newDocument() {
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (doc == nullptr) {
      mFailed = true;
    } else {
      mDocuments.push_back(doc);
    }
    return doc;
  }

  // The copy of `original`, with its declarations, as the last child of
  // `above` (an element or the document node of `doc`).
  xmlNodePtr copyElement(xmlNodePtr original, xmlNodePtr above, xmlDocPtr doc) {
    xmlNodePtr copy = xmlNewDocNode(doc, nullptr, BAD_CAST "c", nullptr);
    if (copy == nullptr) {
      mFailed = true;
      return nullptr;
    }
    linkLast(copy, above);
    mElements[original] = copy;
    for (xmlNsPtr ns = original->nsDef; ns != nullptr; ns = ns->next) {
      xmlNsPtr declared = xmlNewNs(copy, ns->href, ns->prefix);
      if (declared == nullptr) mFailed = true;
      mNamespaces[ns] = declared;
    }
    return copy;
  }

  // The copy of the element `original` and of the elements above it, made
  // once; the document node of `doc` for what is not an element.
  xmlNodePtr copyChain(xmlNodePtr original, xmlDocPtr doc) {
    std::vector<xmlNodePtr> missing;
    xmlNodePtr at = original;
    for (; isElement(at) && mElements.count(at) == 0; at = at->parent) missing.push_back(at);
    xmlNodePtr above = isElement(at) ? mElements[at] : reinterpret_cast<xmlNodePtr>(doc);
    for (auto it = missing.rbegin(); it != missing.rend() && above != nullptr; ++it) {
      above = copyElement(*it, above, doc);
    }
    return above;
  }

  xmlNodePtr copyOf(xmlNodePtr original) { return mElements[original]; }

  // The copy of the declaration `original` refers to; for one declared
  // nowhere among the copies, a declaration of the same prefix and name
  // that no element makes, as the original's is to the place it goes.
  xmlNsPtr namespaceOf(xmlNsPtr original, xmlNodePtr at) {
    if (original == nullptr) return nullptr;
    auto found = mNamespaces.find(original);
    if (found != mNamespaces.end()) return found->second;
    xmlNsPtr copy = nullptr;
    if (original->prefix != nullptr && xmlStrEqual(original->prefix, BAD_CAST "xml")) {
      copy = xmlSearchNs(at->doc, at, BAD_CAST "xml");
    } else {
      copy = xmlNewNs(nullptr, original->href, original->prefix);
      if (copy != nullptr) mLoose.push_back(copy);
    }
    if (copy == nullptr) mFailed = true;
    mNamespaces[original] = copy;
    return copy;
  }

 private:
  static bool isElement(xmlNodePtr node) {
    return node != nullptr && node->type == XML_ELEMENT_NODE;
  }

  std::vector<xmlDocPtr> mDocuments;
  std::vector<xmlNsPtr> mLoose;
  std::unordered_map<xmlNodePtr, xmlNodePtr> mElements;
  std::unordered_map<xmlNsPtr, xmlNsPtr> mNamespaces;
  bool mFailed = false;
};

}  // namespace

int declarationsInScope(xmlNodePtr element) {
  int count = 0;
  for (; element != nullptr && element->type == XML_ELEMENT_NODE; element = element->parent) {
    count += ownDeclarations(element);
  }
  return count;
}

bool usesNamespaces(xmlNodePtr top) {
  bool uses = false;
  forEachElement(top, [&uses](xmlNodePtr element) {
    uses = uses || element->nsDef != nullptr || element->ns != nullptr;
    for (xmlAttrPtr attr = element->properties; !uses && attr != nullptr; attr = attr->next) {
      uses = attr->ns != nullptr;
    }
  });
  return uses;
}

int declarationsOncePlaced(xmlNodePtr node, xmlNodePtr parent, PlaceFunction place) {
  Copies copies;
  // Placing within one document reconciles, across documents adopts: the
  // copies keep the originals' documents apart or together.
  xmlDocPtr sourceDoc = copies.newDocument();
  xmlDocPtr targetDoc = node->doc == parent->doc ? sourceDoc : copies.newDocument();
  if (copies.failed()) return -1;
  xmlNodePtr from = copies.copyChain(node->parent, sourceDoc);
  forEachElement(node, [&](xmlNodePtr original) {
    xmlNodePtr above = original == node ? from : copies.copyOf(original->parent);
    if (above != nullptr) copies.copyElement(original, above, sourceDoc);
  });
  // Declarations first, then what refers to them, wherever it is declared.
  forEachElement(node, [&](xmlNodePtr original) {
    xmlNodePtr copy = copies.copyOf(original);
    if (copy == nullptr) return;
    copy->ns = copies.namespaceOf(original->ns, copy);
    for (xmlAttrPtr attr = original->properties; attr != nullptr; attr = attr->next) {
      if (attr->ns == nullptr) continue;
      xmlAttrPtr attrCopy = xmlNewProp(copy, BAD_CAST "a", nullptr);
      if (attrCopy != nullptr) attrCopy->ns = copies.namespaceOf(attr->ns, copy);
    }
  });
  xmlNodePtr top = copies.copyOf(node);
  xmlNodePtr to = copies.copyChain(parent, targetDoc);
  if (copies.failed() || top == nullptr || to == nullptr) return -1;
  xmlUnlinkNode(top);
  place(top, to);
  return mostDeclarationsInScope(top);
}

}  // namespace XmlInternal
}  // namespace BriselUtils
