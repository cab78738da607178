#include "utils/string_utils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "testing/recording_logger.h"

namespace {

using StringUtils::SplitStrings;
using Pieces = std::vector<std::string>;

TEST(StringUtilsCopies, NullCStringGivesEmptyTextAndOthersCopy) {
  std::string out = "old";
  EXPECT_TRUE(StringUtils::NativeToUTF8(static_cast<const char*>(nullptr), out, nullptr));
  EXPECT_EQ(out, "");
  out = "old";
  EXPECT_TRUE(StringUtils::UTF8ToNative(static_cast<const char*>(nullptr), out, nullptr));
  EXPECT_EQ(out, "");

  const std::string text("a\xC3\xA9\0b", 5);
  EXPECT_TRUE(StringUtils::NativeToUTF8(text, out, nullptr));
  EXPECT_EQ(out, text);
  EXPECT_TRUE(StringUtils::UTF8ToNative(text, out, nullptr));
  EXPECT_EQ(out, text);
  EXPECT_EQ(StringUtils::NativeToUTF8(text), text);
  EXPECT_EQ(StringUtils::UTF8ToNative(text), text);
  EXPECT_TRUE(StringUtils::NativeToUTF8("xyz", out));
  EXPECT_EQ(out, "xyz");
}

TEST(StringUtilsNFC, ComposesLettersWithCombiningMarks) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain", "plain"},
      {"e\xCC\x81", "\xC3\xA9"},                           // e + combining acute -> é
      {"Cafe\xCC\x81 A\xCC\x8A", "Caf\xC3\xA9 \xC3\x85"},  // é and Å
      {"\xC3\xA9", "\xC3\xA9"},                            // already composed
      {"\xE2\x84\xAB", "\xC3\x85"},                        // ANGSTROM SIGN is a singleton
      {"q\xCC\x81", "q\xCC\x81"},                          // no precomposed letter exists
  };
  for (const Case& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(StringUtils::UTF8ToNFCNative(c.input, out, nullptr)) << c.input;
    EXPECT_EQ(out, c.expected) << c.input;
    out = "old";
    EXPECT_TRUE(StringUtils::UTF8ToNFCNative(c.input.c_str(), out, nullptr)) << c.input;
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(StringUtilsNFC, InvalidUTF8FailsAndLeavesOutAndNullGivesEmpty) {
  const std::vector<std::string> invalid = {
      "\xC3",              // truncated
      "a\xC0\xAF",         // overlong "/"
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",
      "\x80x",
  };
  for (const std::string& input : invalid) {
    std::string out = "old";
    EXPECT_FALSE(StringUtils::UTF8ToNFCNative(input, out, nullptr)) << input;
    EXPECT_EQ(out, "old") << input;
  }
  std::string out = "old";
  EXPECT_TRUE(StringUtils::UTF8ToNFCNative(static_cast<const char*>(nullptr), out, nullptr));
  EXPECT_EQ(out, "");
}

TEST(StringUtilsNumbers, NativeStringToLongReadsDecimalAndLeadingHex) {
  struct Case {
    std::string input;
    long long expected;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"42", 42},
      {"-7", -7},
      {"+8", 8},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0xFFFFFFFF", 4294967295LL},
      {" 0xFFFFFFFF", 0},  // the prefix counts only at the very first character
      {"  15", 15},
      {"12abc", 12},
      {"abc", 0},
      {"0x", 0},
      {"0xg", 0},
      {"0x1Fz", 31},
      {"010", 10},  // no octal
      {"9223372036854775807", LLONG_MAX},
      {"99999999999999999999", LLONG_MAX},
      {"-99999999999999999999", LLONG_MIN},
      {"0x7FFFFFFFFFFFFFFF", LLONG_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::NativeStringToLong(c.input, nullptr), c.expected) << c.input;
  }
}

TEST(StringUtilsNumbers, IntReadersFollowAtoi) {
  struct Case {
    std::string input;
    int expected;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"  12abc", 12},
      {"\t-3", -3},
      {"abc", 0},
      {"0x1F", 0},
      {"3.9", 3},
      {"- 4", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483649", INT_MIN},
      {"99999999999999999999", INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::NativeStringToInt(c.input, nullptr), c.expected) << c.input;
    EXPECT_EQ(StringUtils::UTF8ToInt(c.input, nullptr), c.expected) << c.input;
  }
}

TEST(StringUtilsNumbers, UTF8ToLongFollowsAtoll) {
  struct Case {
    std::string input;
    long long expected;
  };
  const std::vector<Case> cases = {
      {"", 0},      {" 4294967296x", 4294967296LL},      {"0x10", 0},
      {"-12", -12}, {"99999999999999999999", LLONG_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::UTF8ToLong(c.input, nullptr), c.expected) << c.input;
  }
}

TEST(StringUtilsNumbers, PointerTextReadsBack) {
  int object = 0;
  const std::vector<const void*> pointers = {&object, nullptr, reinterpret_cast<void*>(0x1000)};
  for (const void* pointer : pointers) {
    std::string text;
    EXPECT_TRUE(StringUtils::PtrToNativeStr(pointer, text, nullptr));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(StringUtils::NativeStrToPtr(text, nullptr), pointer) << text;
  }
  EXPECT_EQ(StringUtils::NativeStrToPtr("", nullptr), nullptr);
  EXPECT_EQ(StringUtils::NativeStrToPtr("4096", nullptr), reinterpret_cast<void*>(4096));
  EXPECT_EQ(StringUtils::NativeStrToPtr("0XfF", nullptr), reinterpret_cast<void*>(255));
}

TEST(StringUtilsNumbers, NumbersToText) {
  std::string out;
  EXPECT_TRUE(StringUtils::IntToNativeString(-5, out, nullptr));
  EXPECT_EQ(out, "-5");
  EXPECT_TRUE(StringUtils::IntToNativeString(INT_MIN, out));
  EXPECT_EQ(out, "-2147483648");
  EXPECT_EQ(StringUtils::IntToNativeString(-5), "-5");
  EXPECT_EQ(StringUtils::IntToUTF8(123), "123");
  EXPECT_EQ(StringUtils::LongToUTF8(-9L), "-9");
  EXPECT_EQ(StringUtils::LongToUTF8(LONG_MAX), std::to_string(LONG_MAX));
  EXPECT_TRUE(StringUtils::LongToNativeString(LLONG_MIN, out));
  EXPECT_EQ(out, "-9223372036854775808");
  EXPECT_TRUE(StringUtils::DoubleToNativeString(0.5, out));
  EXPECT_EQ(out, "0.500000");
  EXPECT_TRUE(StringUtils::DoubleToNativeString(-2.0, out));
  EXPECT_EQ(out, "-2.000000");
}

TEST(StringUtilsGUID, UpperCaseVersion4LayoutAndFreshEachCall) {
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    std::string guid;
    ASSERT_TRUE(StringUtils::GUIDString(guid));
    ASSERT_EQ(guid.size(), 36u) << guid;
    for (size_t pos = 0; pos < guid.size(); ++pos) {
      if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
        EXPECT_EQ(guid[pos], '-') << guid;
      } else {
        EXPECT_TRUE(std::strchr("0123456789ABCDEF", guid[pos]) != nullptr && guid[pos] != '\0')
            << guid;
      }
    }
    EXPECT_EQ(guid[14], '4') << guid;
    EXPECT_TRUE(std::strchr("89AB", guid[19]) != nullptr) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST(StringUtilsErrors, GetLastErrorStringNamesNumberAndDescription) {
  EXPECT_EQ(StringUtils::GetLastErrorString(2), std::string("Error 2 ") + std::strerror(2));
  errno = EACCES;
  EXPECT_EQ(StringUtils::GetLastErrorString(-1),
            "Error " + std::to_string(EACCES) + " " + std::strerror(EACCES));
}

TEST(StringUtilsFormat, FormatsAndCutsAt4095Bytes) {
  EXPECT_EQ(StringUtils::StdStringFromStringWithFormat("%s-%d", "a", 7), "a-7");
  EXPECT_EQ(StringUtils::StdStringFromStringWithFormat("%s", ""), "");
  const std::string big(5000, 'x');
  const std::string cut = StringUtils::StdStringFromStringWithFormat("%s", big.c_str());
  EXPECT_EQ(cut, big.substr(0, 4095));
  const std::string exact(4095, 'y');
  EXPECT_EQ(StringUtils::StdStringFromStringWithFormat("%s", exact.c_str()), exact);
  EXPECT_EQ(StringUtils::StdStringFromStringWithFormat("%s!", exact.c_str()), exact);
}

TEST(StringUtilsReplace, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    std::string text, from, to, expected;
  };
  const std::vector<Case> cases = {
      {"A-B-C", "-", "", "ABC"},     {"aa", "a", "aa", "aaaa"},  {"aaa", "aa", "b", "ba"},
      {"abcabc", "bc", "X", "aXaX"}, {"none", "z", "y", "none"}, {"", "a", "b", ""},
      {"xx", "x", "xx", "xxxx"},     {"abc", "", "Z", "abc"},  // an empty from changes nothing
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    StringUtils::Replace(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
    EXPECT_EQ(StringUtils::StringFindAndReplace(c.text, c.from, c.to), c.expected) << c.text;
  }
  EXPECT_EQ(StringUtils::StringFindAndReplace(std::wstring(L"a-b"), L"-", L"+"), L"a+b");
}

TEST(StringUtilsPlainName, FindsSpaceControlAndInvisibleCharacters) {
  struct Case {
    std::string text;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"", false},
      {"launchApp", false},
      {"libs.query-2_x", false},
      {"\xc3\xa9t\xc3\xa9", false},  // é, letters beyond ASCII
      {"\xe2\x98\xba", false},       // a symbol
      {" a", true},
      {"a\t", true},
      {"a\nb", true},
      {"a\rb", true},
      {std::string("a\0b", 3), true},
      {"a\x7f", true},
      {"\xc2\x85", true},       // U+0085, a C1 control
      {"\xc2\xa0", true},       // U+00A0, no-break space
      {"a\xe2\x80\xa8", true},  // U+2028, line separator
      {"\xe3\x80\x80", true},   // U+3000, ideographic space
      {"\xe2\x80\x8b", true},   // U+200B, zero-width space
      {"\xef\xbb\xbf", true},   // U+FEFF
      {"\xe2\x80\xae", true},   // U+202E, a direction override
      {"\xc3", true},           // a cut sequence
      {"\xc0\xa0", true},       // an overlong space
      {"\xed\xa0\x80", true},   // a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::HoldsSpaceOrControl(c.text), c.holds) << c.text;
  }
}

TEST(StringUtilsReplace, ManyOccurrencesAreReplacedInOnePass) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "{1}x";
  StringUtils::Replace(text, "{1}", "");
  EXPECT_EQ(text, std::string(200000, 'x'));
  StringUtils::Replace(text, "x", "yz");
  EXPECT_EQ(text.size(), 400000u);
  EXPECT_EQ(text.substr(0, 4), "yzyz");
}

TEST(StringUtilsTrim, RemovesSetCharactersAtBothEnds) {
  struct Case {
    std::string text, set, expected;
  };
  const std::vector<Case> cases = {
      {" \t x y\t  ", " \t", "x y"},
      {"    ", " ", ""},
      {"", " ", ""},
      {"xyx", "x", "y"},
      {"abc", "", "abc"},
      {"a", " ", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::Trim(c.text, c.set), c.expected) << "[" << c.text << "]";
  }
}

TEST(StringUtilsSplit, OneDelimiterKeepsEveryPiece) {
  struct Case {
    std::string text, delimiter;
    Pieces expected;
  };
  const std::vector<Case> cases = {
      {"a,b", ",", {"a", "b"}}, {"a,b,", ",", {"a", "b", ""}},
      {",a", ",", {"", "a"}},   {"", ",", {}},
      {",", ",", {"", ""}},     {"a,,b", ",", {"a", "", "b"}},
      {"abc", ",", {"abc"}},    {"a::b::", "::", {"a", "b", ""}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    Pieces out = {"stale"};
    EXPECT_EQ(SplitStrings(out, c.text, c.delimiter), static_cast<int>(c.expected.size()))
        << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(StringUtilsSplit, DelimiterListAppendsWithoutTrailingEmptyPiece) {
  struct Case {
    std::string text;
    Pieces delimiters;
    Pieces expected;
  };
  const std::vector<Case> cases = {
      {"a,,b", {","}, {"a", "", "b"}},
      {"a,", {","}, {"a"}},
      {"", {","}, {""}},
      {"a,b", {","}, {"a", "b"}},
      {"abc", {","}, {"abc"}},
      {"a;b,c", {",", ";"}, {"a;b", "c"}},
      {"a;b,", {",", ";"}, {"a", "b"}},
      {"a b;c", {";", " "}, {"a b", "c"}},
      {",a", {","}, {"", "a"}},
      {"a,b", {"", ","}, {"a", "b"}},
      {"abc", {}, {"abc"}},
      // A delimiter that only ends the text lets a later one end the piece.
      {"x;y,z,", {",", ";"}, {"x;y", "z"}},
      {"a,b;", {";", ","}, {"a", "b"}},
      {"a;;", {";"}, {"a", ""}},
      {"a--b-c", {"--", "-"}, {"a", "b", "c"}},
      {"a-b--c", {"--", "-"}, {"a-b", "c"}},
      {"aaa", {"aa"}, {"", "a"}},
  };
  for (const Case& c : cases) {
    Pieces out = {"kept"};
    EXPECT_EQ(SplitStrings(out, c.text, c.delimiters), static_cast<int>(c.expected.size()))
        << c.text;
    Pieces expected = {"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected) << c.text;
  }
}

TEST(StringUtilsSplit, DelimiterListSplitsALongTextIntoEveryPiece) {
  // The first delimiter of the list never occurs, so every piece is ended by
  // the second one.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += std::to_string(i % 10) + ",";
  text += "end";
  Pieces out;
  EXPECT_EQ(SplitStrings(out, text, Pieces{";", ","}), 100001);
  ASSERT_EQ(out.size(), 100001u);
  EXPECT_EQ(out[0], "0");
  EXPECT_EQ(out[99999], "9");
  EXPECT_EQ(out[100000], "end");
}

TEST(StringUtilsCombine, JoinsWithSeparatorBetweenNeighbours) {
  EXPECT_EQ(StringUtils::CombineStrings({"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(StringUtils::CombineStrings({"a"}, ", "), "a");
  EXPECT_EQ(StringUtils::CombineStrings({}, ", "), "");
  EXPECT_EQ(StringUtils::CombineStrings({"", ""}, "-"), "-");
}

TEST(StringUtilsCase, MapsOnlyASCIILetters) {
  EXPECT_EQ(StringUtils::ToUpper("stra\xC3\x9F"
                                 "e 1z"),
            "STRA\xC3\x9F"
            "E 1Z");
  EXPECT_EQ(StringUtils::ToLower("\xC3\x84"
                                 "BC@[`{"),
            "\xC3\x84"
            "bc@[`{");
  EXPECT_EQ(StringUtils::ToLower(""), "");
}

TEST(StringUtilsWide, IsMultiByteWhenAUnitReaches256) {
  EXPECT_FALSE(StringUtils::IsMultiByte(L""));
  EXPECT_FALSE(StringUtils::IsMultiByte(L"abc\u00FF"));
  EXPECT_TRUE(StringUtils::IsMultiByte(L"a\u0100"));
  EXPECT_TRUE(StringUtils::IsMultiByte(L"\U0001F600"));
}

TEST(StringUtilsQuote, QuotesDoublesApostrophesAndSeparatesWithComma) {
  std::string out;
  EXPECT_EQ(StringUtils::AppendQuotedString(out, "it's"), "'it''s'");
  EXPECT_EQ(StringUtils::AppendQuotedString(out, "b"), "'it''s','b'");
  EXPECT_EQ(out, "'it''s','b'");
  std::string empty;
  EXPECT_EQ(StringUtils::AppendQuotedString(empty, ""), "''");
}

TEST(StringUtilsCopy, BoundedCopyReportsCutsAndBadArguments) {
  const std::string kNull = "srcPtr or dstPtr is NULL";
  const std::string kZero = "destination or source length is zero";
  const std::string kSmall = "Failed to Copy SrcStr to DestStr, error: destination buffer is small";
  struct Case {
    const char* label;
    bool nullDestination;
    int destinationSize;
    const char* source;
    int sourceLength;
    bool expected;
    std::string expectedDestination;  // "#" marks an untouched buffer
    std::string expectedLog;
  };
  const std::vector<Case> cases = {
      {"fits", false, 4, "abc", 3, true, "abc", ""},
      {"cut", false, 3, "abc", 3, false, "ab", kSmall},
      {"size one", false, 1, "abc", 3, false, "", kSmall},
      {"empty source", false, 4, "", 1, true, "", ""},
      {"null source", false, 4, nullptr, 3, false, "#", kNull},
      {"null destination", true, 4, "abc", 3, false, "#", kNull},
      {"zero size", false, 0, "abc", 3, false, "#", kZero},
      {"zero length", false, 4, "abc", 0, false, "#", kZero},
      {"negative size", false, -1, "abc", 3, false, "#", kZero},
      {"length not checked", false, 8, "abcdef", 2, true, "abcdef", ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    buffer[1] = '\0';
    testhost::RecordingLogger rec;
    EXPECT_EQ(StringUtils::StringCopy(c.nullDestination ? nullptr : buffer, c.destinationSize,
                                      c.source, c.sourceLength, rec.asArg()),
              c.expected)
        << c.label;
    EXPECT_EQ(std::string(buffer), c.expectedDestination) << c.label;
    if (c.expectedLog.empty()) {
      EXPECT_TRUE(rec.lines().empty()) << c.label;
    } else {
      ASSERT_EQ(rec.lines().size(), 1u) << c.label;
      EXPECT_EQ(rec.lines()[0].level, 40) << c.label;
      EXPECT_EQ(rec.lines()[0].component, "StringUtils") << c.label;
      EXPECT_EQ(rec.lines()[0].message, c.expectedLog) << c.label;
    }
  }
}

TEST(StringUtilsCopy, WithoutPerCallLoggerLogsToProcessWideFunction) {
  testhost::GlobalLogCapture capture;
  char buffer[2];
  EXPECT_FALSE(StringUtils::StringCopy(buffer, 2, "abc", 3, nullptr));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].module, "BriselUtils");
  EXPECT_EQ(capture.lines()[0].component, "StringUtils");
  EXPECT_EQ(std::string(buffer), "a");
}

}  // namespace
