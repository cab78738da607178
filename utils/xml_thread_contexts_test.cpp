/*
 * Drives the per-thread contexts mainly through XMLParser, and checks that reuse cannot be noticed
 * from outside: parses and queries answer as on a fresh thread, and what is kept stays bounded.
 * The size probes read the calling thread's state, so they must run on the thread that did the
 * parsing. Tests run on one thread share its contexts and may start with names and queries left by
 * earlier ones; a test that needs untouched state starts its own thread.
 */
#include "utils/xml_thread_contexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "utils/xml_parser.h"

namespace {

using BriselUtils::XMLParser;
using BriselUtils::XmlInternal::ParserContextLease;
using BriselUtils::XmlInternal::threadKeptQueryCount;
using BriselUtils::XmlInternal::threadParserDictionarySize;
using BriselUtils::XmlInternal::threadXPathContextMade;

std::string valueOf(XMLParser& parser, const std::string& query) {
  std::string value = "<none>";
  parser.stringValueForXQuery(query, value);
  return value;
}

// Each row parses `before` on the thread first (whatever its outcome), then
// `text`, which must come out as it would on a fresh thread.
TEST(XmlThreadContextsTest, AParseDoesNotInheritAnythingFromTheOneBefore) {
  struct Case {
    const char* label;
    std::string before;
    std::string text;
    // `query` and `value` are read when this is true, so such a row must set both; rows expecting
    // a refusal leave them null.
    bool parses;
    const char* query;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"bindings of a parse stopped inside an element", "<a xmlns:p='urn:x'><b>", "<p:c/>", false,
       nullptr, nullptr},
      {"bindings of a finished document", "<a xmlns:p='urn:x'><p:b/></a>", "<p:c/>", false, nullptr,
       nullptr},
      {"an internal subset refused before", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
       "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", false, nullptr, nullptr},
      {"a document after a refused subset", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
       "<r><v>1</v></r>", true, "/r/v", "1"},
      {"the encoding a document declared",
       "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>", "<a>caf\xC3\xA9</a>", true,
       "/a", "caf\xC3\xA9"},
      {"a malformed document", "<a><b></a>", "<r><v>3</v></r>", true, "/r/v", "3"},
  };
  for (const Case& c : cases) {
    {
      // Destroyed before the second parser exists, so what could leak into the next parse is state
      // outside the parser object.
      XMLParser first;
      first.initWithXMLString(c.before);
    }
    XMLParser parser;
    EXPECT_EQ(parser.initWithXMLString(c.text), c.parses) << c.label;
    if (c.parses) {
      EXPECT_EQ(valueOf(parser, c.query), c.value) << c.label;
    }
  }
}

TEST(XmlThreadContextsTest, BlanksAreDroppedOnEveryParseOfTheThread) {
  for (int round = 0; round < 3; ++round) {
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString("<r>\n  <v>1</v>\n  <w/>\n</r>"));
    void* root = nullptr;
    ASSERT_TRUE(parser.getRootNode(root));
    int count = 0;
    parser.getChildrenNodeList(root, &count);
    // The two are `v` and `w`; keeping the three runs of whitespace around them would give five.
    // Later rounds show that a reset context still drops blanks.
    EXPECT_EQ(count, 2) << round;
  }
}

TEST(XmlThreadContextsTest, TheNameDictionaryStaysBoundedAcrossPayloads) {
  size_t largest = 0;
  // Each document brings two new names, 40000 in all, so one dictionary kept throughout would far
  // exceed the limit.
  for (int n = 0; n < 20000; ++n) {
    const std::string name = "e" + std::to_string(n);
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString("<" + name + " a" + std::to_string(n) + "='v'/>")) << n;
    EXPECT_EQ(valueOf(parser, "/" + name + "/@a" + std::to_string(n)), "v");
    largest = std::max(largest, threadParserDictionarySize());
  }
  // The probe gives 0 when the thread has no parser context, so this keeps the upper bound from
  // passing on nothing.
  EXPECT_GT(largest, 0u);
  // Size is checked when a lease is released and exactly 4096 names are still kept, so the next
  // document's two names can push a reading past 4096; the 8 leaves room for that.
  EXPECT_LE(largest, 4096u + 8u);
}

TEST(XmlThreadContextsTest, TheKeptQueriesStayBoundedAcrossDistinctQueries) {
  XMLParser parser;
  ASSERT_TRUE(parser.initWithXMLString("<r><v>1</v><v>2</v><v>3</v></r>"));
  size_t largest = 0;
  for (int n = 0; n < 5000; ++n) {
    const std::string position = std::to_string(n % 3 + 1);
    // The second predicate is true for every n and just makes the text unique. For n = 4 the query
    // is "/r/v[2][4 >= 0]" and must give "2", as each `v` holds its own position.
    const std::string query = "/r/v[" + position + "][" + std::to_string(n) + " >= 0]";
    ASSERT_EQ(valueOf(parser, query), position) << query;
    largest = std::max(largest, threadKeptQueryCount());
  }
  EXPECT_GT(largest, 0u);
  // Storing a query when 512 are kept empties the table first, so the count falls to 1 and never
  // reaches 513.
  EXPECT_LE(largest, 512u);
  EXPECT_EQ(valueOf(parser, "/r/v[2]"), "2");
}

TEST(XmlThreadContextsTest, ALeaseTakenWhileTheThreadsOwnIsOutGetsAnotherContext) {
  ParserContextLease outer(true);
  // `outer` has marked the thread's context as in use, so this lease makes and later frees its
  // own. All three are alive together, which makes comparing their addresses meaningful.
  ParserContextLease inner(true);
  ParserContextLease fresh(false);
  ASSERT_NE(outer.get(), nullptr);
  ASSERT_NE(inner.get(), nullptr);
  ASSERT_NE(fresh.get(), nullptr);
  EXPECT_NE(outer.get(), inner.get());
  EXPECT_NE(outer.get(), fresh.get());
}

TEST(XmlThreadContextsTest, NoXPathContextForDocumentsOnlyBuiltAndWritten) {
  // A new thread starts with no contexts, whereas the test runner's thread may have made its XPath
  // context in an earlier test.
  std::thread([] {
    {
      XMLParser document;
      void* root = nullptr;
      std::string xml;
      ASSERT_TRUE(document.initWithXMLString("<xmldata></xmldata>"));
      ASSERT_TRUE(document.getRootNode(root));
      ASSERT_TRUE(document.addChildToNode("assetId", "A1", root));
      ASSERT_TRUE(document.getXMLString(xml));
    }
    EXPECT_FALSE(threadXPathContextMade());
    XMLParser queried;
    ASSERT_TRUE(queried.initWithXMLString("<r><v>1</v></r>"));
    EXPECT_EQ(valueOf(queried, "//v"), "1");
    EXPECT_TRUE(threadXPathContextMade());
  }).join();
}

TEST(XmlThreadContextsTest, QueriesOfInterleavedParsersAnswerFromTheirOwnDocuments) {
  XMLParser a;
  XMLParser b;
  ASSERT_TRUE(a.initWithXMLString("<r><v>a</v></r>"));
  ASSERT_TRUE(b.initWithXMLString("<r><v>b</v><w>only b</w></r>"));
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(valueOf(a, "//v"), "a");
    // Same query text as for `a`, so one compiled form serves both documents; the answer is right
    // because the context is pointed at the document before each evaluation.
    EXPECT_EQ(valueOf(b, "//v"), "b");
    EXPECT_FALSE(a.nodeExistsXQuery("//w"));
    EXPECT_TRUE(b.nodeExistsXQuery("//w"));
  }
}

TEST(XmlThreadContextsTest, FailedQueriesLeaveTheThreadsContextUsable) {
  XMLParser parser;
  ASSERT_TRUE(parser.initWithXMLString("<r><a><b>1</b></a><a><b>2</b></a></r>"));
  const std::vector<std::string> failing = {
      "//a[", "//a/b[nosuch()]", "//a[position() = nosuch()]/b", "count(//a)", "//a/$v",
  };
  // Queries that compile are kept even though they fail, so later rounds evaluate the kept form.
  // The many rounds would let any depth or operation count left by a failure add up if it were not
  // put back to zero.
  for (int round = 0; round < 2000; ++round) {
    for (const std::string& query : failing) EXPECT_FALSE(parser.nodeExistsXQuery(query)) << query;
  }
  EXPECT_EQ(valueOf(parser, "//a[2]/b"), "2");
  std::vector<std::string> values;
  int count = 0;
  EXPECT_TRUE(parser.stringValueListForXQuery("/r/a/b", values, &count));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
}

TEST(XmlThreadContextsTest, QueriesSeeNodesMovedInFromAParserThatIsGone) {
  XMLParser document;
  void* root = nullptr;
  ASSERT_TRUE(document.initWithXMLString("<command><xmlData/></command>"));
  {
    // Gone at the end of this block, so the later lookup of "A7" must not depend on anything this
    // parser owned.
    XMLParser payload;
    void* payloadRoot = nullptr;
    ASSERT_TRUE(payload.initWithXMLString("<data><assetId>A7</assetId></data>"));
    ASSERT_TRUE(payload.getRootNode(payloadRoot));
    EXPECT_EQ(valueOf(payload, "//assetId"), "A7");
    ASSERT_TRUE(document.addChildToNode(payloadRoot, document.getNodeForXQuery("//xmlData")));
  }
  ASSERT_TRUE(document.getRootNode(root));
  ASSERT_TRUE(document.addChildToNode("created", "new", root));
  EXPECT_EQ(valueOf(document, "/command/xmlData/data/assetId"), "A7");
  EXPECT_EQ(valueOf(document, "//created"), "new");
}

TEST(XmlThreadContextsTest, ParsersOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so each thread can count in its own element
  // without a lock; the joins come before the read.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int n = 0; n < 500; ++n) {
        // Carries the thread's number, as in "2-17", so an answer from another thread's document
        // would count as wrong.
        const std::string value = std::to_string(t) + "-" + std::to_string(n);
        XMLParser parser;
        if (!parser.initWithXMLString("<r><v>" + value + "</v></r>") ||
            valueOf(parser, "/r/v") != value) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
