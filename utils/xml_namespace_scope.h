// The namespace declarations in scope on the elements of a tree, counted as
// the parse counts them (kMaxXmlNamespacesInScope, xml_parser.h), and what
// placing a subtree somewhere else would leave in scope there. Private to the
// XML wrapper's own sources.
#ifndef TESSALY_UTILS_XML_NAMESPACE_SCOPE_H_
#define TESSALY_UTILS_XML_NAMESPACE_SCOPE_H_

#include <libxml/tree.h>

namespace BriselUtils {
namespace XmlInternal {

// Declarations written on `element` and on its ancestor elements, each
// xmlns="" included: what the parse holds in scope once it has read the
// element's start tag.
int declarationsInScope(xmlNodePtr element);

// True when an element or attribute of the subtree of `top` declares or lies
// in a namespace.
bool usesNamespaces(xmlNodePtr top);

// Moves `node`, unlinked, under the element `parent`, declaring there what
// it needs.
using PlaceFunction = void (*)(xmlNodePtr node, xmlNodePtr parent);

// The most declarations in scope on an element of the subtree of the element
// `node` once `place` has moved it, from where it is, under the element
// `parent`. Found by placing copies of all that decides it (the elements
// above both places with their declarations, and the subtree's elements and
// namespaced attributes, each in the namespace the original is in), so that
// the count is what the move will declare and nothing changes; -1 when the
// copies cannot be made.
int declarationsOncePlaced(xmlNodePtr node, xmlNodePtr parent, PlaceFunction place);

}  // namespace XmlInternal
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_XML_NAMESPACE_SCOPE_H_
