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
  // A failed write ends the check before any parsing. The second parser is a fresh one, so `built`
  // keeps its own document and can still be compared afterwards.
  std::string written;
  XMLParser again;
  return built.getXMLString(written) && again.initWithXMLString(written);
}

// A chain of `levels` elements under the root; the deepest one.
void* chain(XMLParser& parser, void* top, int levels) {
  // With zero levels the result is `top` itself. Since depthOf counts the root element as level
  // one, kMaxXmlDepth - 1 levels under the root put the deepest element exactly at the bound, and
  // one more level is refused.
  void* node = top;
  for (int i = 0; i < levels && node != nullptr; ++i) {
    // Reset on every round, since a refused addition leaves the out parameter untouched. A refusal
    // turns `node` null, which ends the loop and becomes the result.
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
  // fitsInOneText compares with <=, so this length is the last one taken and `pastText` is the
  // first one refused.
  const std::string atText(kMaxXmlTextBytes, 'x');
  const std::string pastText(kMaxXmlTextBytes + 1, 'x');
  // `build` gets a parser holding just <r/> and its root element. `built` is the result expected
  // of the whole chain of calls, so the steps that prepare a refusal have to succeed for the case
  // to test what its label says.
  struct Case {
    const char* label;
    std::function<bool(XMLParser&, void*)> build;
    bool built;
  };
  // The lambdas that use the two long texts capture them by reference. That holds because the
  // table is run inside this same function, while both strings still exist.
  const std::vector<Case> cases = {
      {"a text at its bound",
       [&](XMLParser& p, void* r) { return p.addChildToNode("t", atText, r); }, true},
      {"a text past its bound",
       [&](XMLParser& p, void* r) { return p.addChildToNode("t", pastText, r); }, false},
      {"a made element with a text past its bound",
       [&](XMLParser& p, void* r) {
         // createNodeWithNameAndValue already refuses the text, before it makes a holding
         // document, so the && stops there and the null `made` is not passed on.
         void* made = nullptr;
         return p.createNodeWithNameAndValue("t", pastText, made) && p.addChildToNode(made, r);
       },
       false},
      {"a value set past its bound",
       [&](XMLParser& p, void* r) {
         // An empty value makes an element without a text child, which the query can still find.
         // The refusal then comes from setValueForXQuery, which checks the length before it looks
         // for the node.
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
         // The deepest element lies at level kMaxXmlDepth - 1, which leaves room for one level.
         // The moved <m> with its child <i> is two levels high, so heightOf gives 2 against a room
         // of 1 and the move is refused before anything is unlinked.
         void* deep = chain(p, r, kMaxXmlDepth - 2);
         void* moved = nullptr;
         void* inner = nullptr;
         return deep != nullptr && p.createNodeWithNameAndValue("m", "", moved) &&
                p.addChildToNode("i", "", moved, inner) && p.addChildToNode(moved, deep);
       },
       false},
      {"attributes at their bound",
       [](XMLParser& p, void* r) {
         // Once an addition fails, `ok` stays false and the remaining calls are skipped.
         bool ok = true;
         for (int i = 0; i < kMaxXmlAttributesPerElement; ++i)
           ok = ok && p.addAttributeToNode(r, "a" + std::to_string(i), "v");
         // The element is full here, yet setting a0 again succeeds: the count is checked just for
         // a name the element lacks, and an existing attribute has its value replaced.
         return ok && p.addAttributeToNode(r, "a0", "replaced");
       },
       true},
      {"an attribute past their bound",
       [](XMLParser& p, void* r) {
         bool ok = true;
         // The loop runs one round past the bound. In that last round attributeCount already
         // equals the bound and the name is new, so the addition is refused while the earlier
         // attributes stay.
         for (int i = 0; i <= kMaxXmlAttributesPerElement; ++i)
           ok = ok && p.addAttributeToNode(r, "a" + std::to_string(i), "v");
         return ok;
       },
       false},
      // "<r" + " a=\"" + value + "\"" + ">" is the whole tag.
      {"a start tag at its bound",
       [](XMLParser& p, void* r) {
         // writtenStartTagBytes counts 2 + 1 for the element name + 4 + 1 for the attribute name =
         // 8 bytes around the value, so this value brings the tag exactly to the bound.
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes - 8, 'v'));
       },
       true},
      // libxml2 held the siblings' tags as well in view.
      {"a start tag at its bound after long attribute values",
       [](XMLParser& p, void* r) {
         bool ok = true;
         // The siblings carry 20 * 9000 = 180000 bytes of values between them. The building side
         // counts one element's tag at a time, so none of this is charged to the child added next.
         for (int i = 0; i < 20; ++i) {
           void* sibling = nullptr;
           ok = ok && p.addChildToNode("s", "", r, sibling) &&
                p.addAttributeToNode(sibling, "a", std::string(9000, 'v'));
         }
         void* child = nullptr;
         return ok && p.addChildToNode("c", "", r, child) &&
                p.addAttributeToNode(child, "a", std::string(kMaxXmlStartTagBytes - 8, 'v'));
       },
       true},
      {"a start tag past its bound",
       [](XMLParser& p, void* r) {
         // One byte more than the value that fits: 8 + (bound - 7) is the bound plus one.
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes - 7, 'v'));
       },
       false},
      {"a start tag past its bound once escaped",
       [](XMLParser& p, void* r) {
         // Each & is written as five bytes. Integer division loses at most 4 bytes of the bound,
         // and the 8 bytes around the value more than make up for them, so the tag is at least 4
         // bytes too long although the raw value is far shorter than the bound.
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
    // Checked after refusals too, because the steps before a refusal may have changed the
    // document, as the attributes added before the refused one do.
    EXPECT_TRUE(parsesAgain(parser)) << c.label;
  }
}

// The texts written next to one another are read back as one text (CDATA
// sections as one section): an operation that would leave a run longer than
// the parse takes refuses and changes nothing; up to the bound it goes on.
TEST(XMLParserBuildBounds, BuildingNeverJoinsTextsPastTheBound) {
  using BriselUtils::kMaxXmlTextBytes;
  // For an even bound, `half` twice makes exactly the bound, and `big` with `half` makes one byte
  // more. Each fits alone, so a refusal can come just from the joining.
  const std::string big(kMaxXmlTextBytes / 2 + 1, 'a');
  const std::string half(kMaxXmlTextBytes / 2, 'b');
  const auto cdata = [](const std::string& text) { return "<![CDATA[" + text + "]]>"; };
  const auto move = [](const char* node, const char* parent) {
    // The queries run when the case does, since no parser exists yet while the table is built.
    // Copying the captured pointers is enough, as they point to string literals.
    return [=](XMLParser& p) {
      return p.addChildToNode(p.getNodeForXQuery(node), p.getNodeForXQuery(parent));
    };
  };
  const auto remove = [](const char* node) {
    return [=](XMLParser& p) { return p.deleteNode(p.getNodeForXQuery(node)); };
  };
  const auto moveFromAnother = [](const std::string& xml) {
    return [=](XMLParser& p) {
      // This parser ends with the call, so a text that did move would have to belong wholly to the
      // document of `p` by then, which the adoption in attach provides for.
      XMLParser other;
      void* root = nullptr;
      return other.initWithXMLString(xml) && p.getRootNode(root) &&
             p.addChildToNode(other.getNodeForXQuery("/t/text()"), root);
    };
  };
  // The neighbour left beside the first text is the single byte "b". Setting the full bound
  // therefore makes a run of bound + 1 and is refused, while bound - 1 makes exactly the bound.
  const auto setFirstText = [](size_t bytes) {
    return
        [=](XMLParser& p) { return p.setValueForXQuery("/r/text()[1]", std::string(bytes, 'v')); };
  };
  // `built` also decides whether the document is compared: a refusal has to leave the written text
  // as it was.
  struct Case {
    const char* label;
    std::string xml;
    std::function<bool(XMLParser&)> build;
    bool built;
    // Run before the document is taken as it was: a parse never leaves two
    // texts side by side, deleting the element between them does.
    const char* deletedFirst = nullptr;
  };
  // Deleting or moving <x/> is judged by the texts it leaves side by side, moving a text by the
  // run it joins at the end of its new parent. When a text moves to the end of its own parent, it
  // is left out of the run it leaves and counted once, as the arriving one. The last case takes
  // two runs of `big`, together past the bound, because a text and a CDATA section are of
  // different kinds and stay apart.
  const std::vector<Case> cases = {
      {"deleting the element between two texts", "<r>" + big + "<x/>" + half + "</r>",
       remove("/r/x"), false},
      {"deleting the element between two texts at the bound", "<r>" + half + "<x/>" + half + "</r>",
       remove("/r/x"), true},
      {"moving the element between two texts away", "<r>" + big + "<x/>" + half + "<y/></r>",
       move("/r/x", "/r/y"), false},
      {"moving the element between two texts to their end", "<r>" + half + "<x/>" + half + "</r>",
       move("/r/x", "/r"), true},
      {"moving a text after a text", "<r><y>" + big + "</y><z>" + half + "</z></r>",
       move("/r/z/text()", "/r/y"), false},
      {"moving a text after a text at the bound", "<r><y>" + half + "</y><z>" + half + "</z></r>",
       move("/r/z/text()", "/r/y"), true},
      {"moving a text to the end of its own parent", "<r>" + big + "<x/>" + half + "</r>",
       move("/r/text()[1]", "/r"), false},
      {"moving a text of another parser after a text", "<r>" + big + "</r>",
       moveFromAnother("<t>" + half + "</t>"), false},
      {"setting a text beside another", "<r>a<x/>b</r>", setFirstText(kMaxXmlTextBytes), false,
       "/r/x"},
      {"setting a text beside another at the bound", "<r>a<x/>b</r>",
       setFirstText(kMaxXmlTextBytes - 1), true, "/r/x"},
      {"deleting the element between two CDATA sections",
       "<r>" + cdata(big) + "<x/>" + cdata(half) + "</r>", remove("/r/x"), false},
      {"deleting the element between a text and a CDATA section",
       "<r>" + big + "<x/>" + cdata(big) + "</r>", remove("/r/x"), true},
  };
  for (const Case& c : cases) {
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString(c.xml)) << c.label;
    if (c.deletedFirst != nullptr) {
      ASSERT_TRUE(parser.deleteNode(parser.getNodeForXQuery(c.deletedFirst))) << c.label;
    }
    // Taken after the preparing deletion, so that deletion does not count as a change made by the
    // refused operation.
    std::string before;
    ASSERT_TRUE(parser.getXMLString(before)) << c.label;
    EXPECT_EQ(c.build(parser), c.built) << c.label;
    EXPECT_TRUE(parsesAgain(parser)) << c.label;
    std::string after;
    ASSERT_TRUE(parser.getXMLString(after)) << c.label;
    if (!c.built) {
      // Comparing inside EXPECT_TRUE keeps a failure message short; EXPECT_EQ would print both
      // documents, which can be as long as the text bound.
      EXPECT_TRUE(after == before) << c.label << ": the refusal changed the document";
    }
  }
}

// Namespace declarations in scope, as the parse counts them, include what
// the building operation itself declares: the xmlns="" of an element kept
// out of a default namespace, and what a moved subtree's namespaces need in
// their new place (re-declared by adoption across parsers, or reconciled
// within one). The count is exact: a move whose namespaces its new place
// already declares goes on.
TEST(XMLParserBuildBounds, BuildingKeepsNamespacesInScopeWithinTheBound) {
  using BriselUtils::kMaxXmlNamespacesInScope;
  // ` xmlns:p0="urn:u0" xmlns:p1="urn:u1" ...`, and attributes in them.
  const auto declare = [](const char* prefix, int count, const char* uri) {
    // Every declaration starts with a blank, so the result goes straight after an element name.
    // Prefix and URI stem are given separately, which lets a case declare the same URIs under
    // other prefixes: "q" with "u" names the namespaces that "p" with "u" does.
    std::string out;
    for (int i = 0; i < count; ++i) {
      out += std::string(" xmlns:") + prefix + std::to_string(i) + "=\"urn:" + uri +
             std::to_string(i) + "\"";
    }
    return out;
  };
  const auto use = [](const char* prefix, int count) {
    // These attributes make an element use the namespaces without declaring them, so the
    // declarations have to come from an ancestor and be found or made again wherever the element
    // is moved. The shared local name `a` is no duplicate, since each prefix stands for a
    // different URI.
    std::string out;
    for (int i = 0; i < count; ++i)
      out += std::string(" ") + prefix + std::to_string(i) + ":a=\"\"";
    return out;
  };
  const int all = kMaxXmlNamespacesInScope;
  // The second parser is unused here; it is taken so that all builders fit the one signature in
  // Case.
  const auto addChild = [](XMLParser& p, XMLParser&) {
    void* root = nullptr;
    return p.getRootNode(root) && p.addChildToNode("a", "v", root);
  };
  const auto move = [](const char* node, const char* parent) {
    return [=](XMLParser& p, XMLParser&) {
      return p.addChildToNode(p.getNodeForXQuery(node), p.getNodeForXQuery(parent));
    };
  };
  const auto moveFromOther = [](const char* node) {
    return [=](XMLParser& p, XMLParser& other) {
      void* root = nullptr;
      return p.getRootNode(root) && p.addChildToNode(other.getNodeForXQuery(node), root);
    };
  };
  struct Case {
    const char* label;
    std::string xml;
    std::string otherXml;
    std::function<bool(XMLParser&, XMLParser&)> build;
    bool built;
  };
  // A default namespace with all - 1 prefixes fills the bound, so the xmlns="" of a new child is
  // one too many; with all - 2 it just fits. Where source and target declare different URIs, 200 +
  // 200 pass the bound, while the same URIs under other prefixes are reused and stay at 200. Past
  // the half-declared bound it is 50 + 157 + 50 = 257. The last case has 100 in the target, 100 on
  // <e> and 100 on <f>, so it is the nested element that goes past.
  const std::vector<Case> cases = {
      {"a new child undeclaring the default",
       "<r xmlns=\"urn:x\"" + declare("p", all - 1, "u") + "/>", "<o/>", addChild, false},
      {"a new child undeclaring the default at the bound",
       "<r xmlns=\"urn:x\"" + declare("p", all - 2, "u") + "/>", "<o/>", addChild, true},
      {"a new child outside a default namespace", "<r" + declare("p", all, "u") + "/>", "<o/>",
       addChild, true},
      {"a moved element without namespaces undeclaring the default",
       "<r xmlns=\"urn:x\"" + declare("p", all - 1, "u") + "/>", "<e><f/></e>", moveFromOther("/e"),
       false},
      {"a moved element without namespaces at the bound",
       "<r xmlns=\"urn:x\"" + declare("p", all - 2, "u") + "/>", "<e><f/></e>", moveFromOther("/e"),
       true},
      {"an element moved within a parser, reconciled",
       "<r><s" + declare("p", 200, "u") + "><e" + use("p", 200) + "/></s><t" +
           declare("q", 200, "v") + "/></r>",
       "<o/>", move("/r/s/e", "/r/t"), false},
      {"an element moved within a parser, its namespaces declared above both places",
       "<r" + declare("p", 200, "u") + "><s><e" + use("p", 200) + "/></s><t/></r>", "<o/>",
       move("/r/s/e", "/r/t"), true},
      {"an element moved from another parser, adopted", "<t" + declare("q", 200, "v") + "/>",
       "<s" + declare("p", 200, "u") + "><e" + use("p", 200) + "/></s>", moveFromOther("/s/e"),
       false},
      {"an element moved from another parser to where its namespaces are declared",
       "<t" + declare("q", 200, "u") + "/>",
       "<s" + declare("p", 200, "u") + "><e" + use("p", 200) + "/></s>", moveFromOther("/s/e"),
       true},
      // Half of its namespaces declared there: 50 + 156 + the other 50.
      {"an element moved from another parser to where half its namespaces are declared",
       "<t" + declare("q", 50, "u") + declare("z", all - 100, "v") + "/>",
       "<s" + declare("p", 100, "u") + "><e" + use("p", 100) + "/></s>", moveFromOther("/s/e"),
       true},
      {"an element moved from another parser to where half its namespaces are declared, "
       "past the bound",
       "<t" + declare("q", 50, "u") + declare("z", all - 99, "v") + "/>",
       "<s" + declare("p", 100, "u") + "><e" + use("p", 100) + "/></s>", moveFromOther("/s/e"),
       false},
      {"a moved subtree whose own declarations pass the bound in its new place",
       "<t" + declare("q", 100, "v") + "/>",
       "<e" + declare("p", 100, "u") + "><f" + declare("r", 100, "w") + "/></e>",
       moveFromOther("/e"), false},
  };
  for (const Case& c : cases) {
    XMLParser parser;
    // Declared beside `parser` rather than inside the builder, so that the document a node was
    // taken from can be checked after the move.
    XMLParser other;
    ASSERT_TRUE(parser.initWithXMLString(c.xml)) << c.label;
    ASSERT_TRUE(other.initWithXMLString(c.otherXml)) << c.label;
    std::string before;
    ASSERT_TRUE(parser.getXMLString(before)) << c.label;
    EXPECT_EQ(c.build(parser, other), c.built) << c.label;
    EXPECT_TRUE(parsesAgain(parser)) << c.label;
    void* otherRoot = nullptr;
    // The source has to stay writable whether or not its node left. Where the moved node was the
    // root element itself, nothing is left to parse, so the check is skipped.
    if (other.getRootNode(otherRoot) && otherRoot != nullptr) {
      EXPECT_TRUE(parsesAgain(other)) << c.label;
    }
    std::string after;
    ASSERT_TRUE(parser.getXMLString(after)) << c.label;
    if (!c.built) {
      // The bounds are checked before the node is unlinked, so a refused move leaves neither a new
      // declaration nor a missing node in the target.
      EXPECT_EQ(after, before) << c.label << ": the refusal changed the document";
    }
  }
}

}  // namespace
