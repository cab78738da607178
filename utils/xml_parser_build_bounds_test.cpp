// The bounds of building with XMLParser (xml_parser_build.cpp): what is built
// stays within what the parse takes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "utils/xml_parser.h"

namespace {

using BriselUtils::XMLParser;

// True when the document the parser writes is taken by a strict parse.
bool parsesAgain(XMLParser& built) {
  std::string written;
  XMLParser again;
  return built.getXMLString(written) && again.initWithXMLString(written);
}

// A chain of `levels` elements under the root; the deepest one.
void* chain(XMLParser& parser, void* top, int levels) {
  void* node = top;
  for (int i = 0; i < levels && node != nullptr; ++i) {
    void* child = nullptr;
    node = parser.addChildToNode("c", "", node, child) ? child : nullptr;
  }
  return node;
}

// What the building operations make must parse again: they refuse a text, a
// name, a depth, an attribute count or a start tag past the bounds of the
// parse, and take all up to them.
TEST(XMLParserBuildBounds, BuildingStopsAtTheBoundsOfTheParse) {
  using BriselUtils::kMaxXmlAttributesPerElement;
  using BriselUtils::kMaxXmlDepth;
  using BriselUtils::kMaxXmlNameBytes;
  using BriselUtils::kMaxXmlStartTagBytes;
  using BriselUtils::kMaxXmlTextBytes;
  const std::string atText(kMaxXmlTextBytes, 'x');
  const std::string pastText(kMaxXmlTextBytes + 1, 'x');
  struct Case {
    const char* label;
    std::function<bool(XMLParser&, void*)> build;
    bool built;
  };
  const std::vector<Case> cases = {
      {"a text at its bound",
       [&](XMLParser& p, void* r) { return p.addChildToNode("t", atText, r); }, true},
      {"a text past its bound",
       [&](XMLParser& p, void* r) { return p.addChildToNode("t", pastText, r); }, false},
      {"a made element with a text past its bound",
       [&](XMLParser& p, void* r) {
         void* made = nullptr;
         return p.createNodeWithNameAndValue("t", pastText, made) && p.addChildToNode(made, r);
       },
       false},
      {"a value set past its bound",
       [&](XMLParser& p, void* r) {
         return p.addChildToNode("t", "", r) && p.setValueForXQuery("/r/t", pastText);
       },
       false},
      {"a name at its bound",
       [](XMLParser& p, void* r) {
         return p.addChildToNode(std::string(kMaxXmlNameBytes, 'n'), "", r);
       },
       true},
      {"a name past its bound",
       [](XMLParser& p, void* r) {
         return p.addChildToNode(std::string(kMaxXmlNameBytes + 1, 'n'), "", r);
       },
       false},
      {"elements at the depth bound",
       [](XMLParser& p, void* r) { return chain(p, r, kMaxXmlDepth - 1) != nullptr; }, true},
      {"an element past the depth bound",
       [](XMLParser& p, void* r) { return chain(p, r, kMaxXmlDepth) != nullptr; }, false},
      {"a subtree moved past the depth bound",
       [](XMLParser& p, void* r) {
         void* deep = chain(p, r, kMaxXmlDepth - 2);
         void* moved = nullptr;
         void* inner = nullptr;
         return deep != nullptr && p.createNodeWithNameAndValue("m", "", moved) &&
                p.addChildToNode("i", "", moved, inner) && p.addChildToNode(moved, deep);
       },
       false},
      {"attributes at their bound",
       [](XMLParser& p, void* r) {
         bool ok = true;
         for (int i = 0; i < kMaxXmlAttributesPerElement; ++i)
           ok = ok && p.addAttributeToNode(r, "a" + std::to_string(i), "v");
         return ok && p.addAttributeToNode(r, "a0", "replaced");
       },
       true},
      {"an attribute past their bound",
       [](XMLParser& p, void* r) {
         bool ok = true;
         for (int i = 0; i <= kMaxXmlAttributesPerElement; ++i)
           ok = ok && p.addAttributeToNode(r, "a" + std::to_string(i), "v");
         return ok;
       },
       false},
      // "<r" + " a=\"" + value + "\"" + ">" is the whole tag.
      {"a start tag at its bound",
       [](XMLParser& p, void* r) {
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes - 8, 'v'));
       },
       true},
      {"a start tag past its bound",
       [](XMLParser& p, void* r) {
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes - 7, 'v'));
       },
       false},
      {"a start tag past its bound once escaped",
       [](XMLParser& p, void* r) {
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes / 5, '&'));
       },
       false},
  };
  for (const Case& c : cases) {
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString("<r/>"));
    void* root = nullptr;
    ASSERT_TRUE(parser.getRootNode(root));
    EXPECT_EQ(c.build(parser, root), c.built) << c.label;
    EXPECT_TRUE(parsesAgain(parser)) << c.label;
  }
}

}  // namespace
