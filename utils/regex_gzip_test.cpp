/*
 * Checks the regular-expression and gunzip helpers against tables of inputs and their expected
 * results. The gzip inputs are built at run time with zlib, by a one-shot compressor for small
 * texts and a streaming one for texts around the size limit. Most GunzipString outputs start as
 * "old", so a result that is appended or never written shows. Together the gunzip tests fix one
 * rule: damaged or foreign input still gives true with whatever was inflated, while a text over
 * the limit gives false.
 */
#include "utils/regex_gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using StringUtils::GunzipString;
using StringUtils::MatchRegularExpression;
using StringUtils::ReplaceRegularExpression;

// Compresses `data` with zlib; windowBits 31 writes a gzip member, 15 the zlib
// format and -15 raw deflate.
std::string deflateWith(const std::string& data, int windowBits) {
  z_stream stream{};
  // EXPECT_EQ and not ASSERT_EQ: a fatal gtest assertion returns void, which does not compile in a
  // function returning a string.
  EXPECT_EQ(
      deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY),
      Z_OK);
  // A single deflate call must end the stream, so the whole result needs room up front; with too
  // little, deflate returns Z_OK and the check below fails. The unused tail is cut off by
  // total_out.
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string gzip(const std::string& data) { return deflateWith(data, 31); }

// A gzip member of `size` zero bytes, compressed from a small buffer so that
// the test never holds the inflated text itself.
std::string gzipZeros(size_t size) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const std::string zeros(1 << 16, '\0');
  std::string out;
  char chunk[1 << 16];
  size_t left = size;
  int status = Z_OK;
  // Each round feeds at most 65536 zeros and passes Z_FINISH once nothing is left. For a size of
  // 65537 the first round feeds 65536 bytes with Z_NO_FLUSH, the second 1 byte with Z_FINISH,
  // which ends the stream.
  while (status != Z_STREAM_END) {
    const size_t now = std::min(left, zeros.size());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(now);
    left -= now;
    // A full chunk may mean that deflate still holds output, so it is called again until it leaves
    // room in the chunk.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(chunk);
      stream.avail_out = sizeof chunk;
      status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(chunk, sizeof chunk - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

TEST(MatchRegularExpression, FindsMatchesAnywhereWithTheCaseRule) {
  struct Case {
    std::string text, pattern;
    bool caseSensitive, expected;
  };
  // "^" binds to the start of the text, while an unanchored pattern may match further in. "(?i)"
  // inside the pattern wins over caseSensitive being true.
  const std::vector<Case> cases = {
      {"Hello", "^hel", true, false},
      {"Hello", "^hel", false, true},
      {"Hello", "^Hel", true, true},
      {"say Hello", "hello", false, true},
      {"say Hello", "^Hello", true, false},
      {"abc123", "\\d+$", true, true},
      {"abc", "(?i)ABC", true, true},
      {"", "^$", true, true},
      {"", "a", true, false},
      {"r\xC3\xA9sum\xC3\xA9", "\xC3\xA9sum", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchRegularExpression(c.text, c.pattern, c.caseSensitive), c.expected)
        << c.text << " / " << c.pattern << " / " << c.caseSensitive;
  }
}

TEST(MatchRegularExpression, InvalidOrRunawayPatternGivesFalse) {
  const std::vector<std::string> patterns = {"(abc", "[a-", "*a", "a{2,1}", "(?<", "\\"};
  for (const std::string& pattern : patterns) {
    EXPECT_FALSE(MatchRegularExpression("abc", pattern, true)) << pattern;
    EXPECT_FALSE(MatchRegularExpression("abc", pattern, false)) << pattern;
  }
  // Catastrophic backtracking makes Boost give up with an exception.
  EXPECT_FALSE(MatchRegularExpression(std::string(64, 'a') + "b", "(a*)*(a*)*c", true));
}

TEST(ReplaceRegularExpression, ExpandsTheFormatForEveryMatch) {
  struct Case {
    std::string text, pattern, format;
    bool caseSensitive;
    std::string expected;
  };
  // "$&" stands for the whole match and "$$" for one dollar sign, so "$$$&" turns "5" into "$5".
  // Matches do not overlap: in "aaa" the first two letters become "b" and the third stays.
  const std::vector<Case> cases = {
      {"a-b-c", "-", "+", true, "a+b+c"},
      {"a-b-c", "-", "[$&]", true, "a[-]b[-]c"},
      {"John Smith", "(\\w+) (\\w+)", "$2, $1", true, "Smith, John"},
      {"cost 5", "\\d", "$$$&", true, "cost $5"},
      {"AbAb", "a", "x", true, "AbAb"},
      {"AbAb", "a", "x", false, "xbxb"},
      {"aaa", "aa", "b", true, "ba"},
      {"no match", "z", "y", true, "no match"},
      {"", "a", "b", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceRegularExpression(c.text, c.pattern, c.format, c.caseSensitive), c.expected)
        << c.text << " / " << c.pattern << " / " << c.format;
  }
}

TEST(ReplaceRegularExpression, InvalidPatternGivesEmptyText) {
  // A pattern that does not compile gives an empty string, not the unchanged text.
  EXPECT_EQ(ReplaceRegularExpression("abc", "(abc", "x", true), "");
  EXPECT_EQ(ReplaceRegularExpression("abc", "[", "x", false), "");
}

TEST(GunzipString, InflatesGzipMembers) {
  const std::vector<std::string> contents = {
      "x", "Hello, gzip!", std::string("bin\0ary\xff", 8),
      std::string(1 << 20, 'z'),  // ~1000 times larger than its compressed form
  };
  for (const std::string& content : contents) {
    std::string out = "old";
    EXPECT_TRUE(GunzipString(gzip(content), out)) << content.size();
    EXPECT_TRUE(out == content) << content.size();
  }
}

TEST(GunzipString, InflatesRandomLookingDataSmallerThanItsInput) {
  std::string content;
  unsigned state = 12345;
  for (int i = 0; i < 100000; ++i) {
    // A fixed seed gives the same bytes on each run, the first being 211. Unsigned arithmetic
    // wraps by definition, and the top byte is taken because the low bits of such a generator
    // repeat after short periods.
    state = state * 1103515245u + 12345u;
    content.push_back(static_cast<char>(state >> 24));
  }
  std::string out;
  EXPECT_TRUE(GunzipString(gzip(content), out));
  EXPECT_TRUE(out == content);
}

TEST(GunzipString, EmptyInputGivesEmptyOut) {
  std::string out = "old";
  EXPECT_TRUE(GunzipString("", out));
  EXPECT_EQ(out, "");
}

TEST(GunzipString, NonGzipInputGivesTrueAndNothing) {
  const std::string content = "some text that is compressed";
  const std::vector<std::string> inputs = {
      deflateWith(content, 15),   // zlib format
      deflateWith(content, -15),  // raw deflate
      "plain text, not compressed at all",
      std::string("\x1f\x8b", 2),  // a gzip magic and nothing else
  };
  for (const std::string& input : inputs) {
    std::string out = "old";
    EXPECT_TRUE(GunzipString(input, out)) << input.size();
    EXPECT_EQ(out, "") << input.size();
  }
}

TEST(GunzipString, DamagedOrTruncatedMemberGivesTheBytesInflatedSoFar) {
  std::string content;
  // Gives 108890 bytes: 88890 digits and 20000 commas.
  for (int i = 0; i < 20000; ++i) content += std::to_string(i) + ",";
  const std::string member = gzip(content);
  std::string damagedMethod = member;
  damagedMethod[2] = 7;  // not deflate: refused while reading the header
  std::string damagedCrc = member;
  // The trailer is four bytes of CRC and then four of length, so the sixth byte from the end lies
  // in the CRC.
  damagedCrc[member.size() - 6] ^= 0x5A;  // only the trailer's check fails

  struct Case {
    const char* name;
    std::string input;
    size_t minSize, maxSize;  // bounds of the inflated size
  };
  // Cutting 8 bytes removes just the trailer, so the full text is still expected; 10 bytes are the
  // bare header, which holds no text. The first half must give something, but less than
  // everything.
  const std::vector<Case> cases = {
      {"first half", member.substr(0, member.size() / 2), 1, content.size() - 1},
      {"no trailer", member.substr(0, member.size() - 8), content.size(), content.size()},
      {"header only", member.substr(0, 10), 0, 0},
      {"bad method", damagedMethod, 0, 0},
      {"bad crc", damagedCrc, content.size(), content.size()},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(GunzipString(c.input, out)) << c.name;
    EXPECT_GE(out.size(), c.minSize) << c.name;
    EXPECT_LE(out.size(), c.maxSize) << c.name;
    EXPECT_TRUE(out == content.substr(0, out.size())) << c.name;
  }
}

// A member a thousandth of its inflated size must not take the host's memory.
TEST(GunzipString, RefusesTextsLongerThanItsLimit) {
  // The two-member case passes the limit only while the limit is even: 100 would give 50 + 51 =
  // 101, but 101 would give 50 + 51 = 101 as well, which is allowed.
  constexpr size_t kHalf = StringUtils::kMaxGunzipBytes / 2;
  struct Case {
    std::vector<size_t> members;  // inflated sizes
    bool inflates;
  };
  const std::vector<Case> cases = {
      {{StringUtils::kMaxGunzipBytes}, true},
      {{StringUtils::kMaxGunzipBytes + 1}, false},
      {{kHalf, kHalf + 1}, false},  // the bound holds for all members together
  };
  for (const Case& c : cases) {
    std::string input;
    size_t size = 0;
    for (size_t member : c.members) {
      input += gzipZeros(member);
      size += member;
    }
    std::string out = "old";
    EXPECT_EQ(GunzipString(input, out), c.inflates) << size;
    // A refused text leaves `out` empty, unlike a damaged member, whose inflated part is kept.
    EXPECT_EQ(out.size(), c.inflates ? size : 0) << size;
  }
}

TEST(GunzipString, OutMayBeTheInput) {
  // One string is both input and output, so GunzipString must not overwrite it while compressed
  // bytes are still to be read.
  std::string text = gzip("in place");
  EXPECT_TRUE(GunzipString(text, text));
  EXPECT_EQ(text, "in place");
}

// A gzip text may hold several members, as "cat a.gz b.gz" makes; they are
// all inflated, in order. What follows a member without beginning another is
// not gzip, and what was inflated before it stays the answer.
TEST(GunzipString, InflatesEveryMemberOfTheText) {
  const std::string second = gzip("second");
  struct Case {
    const char* name;
    std::string input;
    std::string inflated;
  };
  const std::vector<Case> cases = {
      {"two members", gzip("first") + second, "firstsecond"},
      {"an empty member between", gzip("first") + gzip("") + gzip("third"), "firstthird"},
      {"text after a member", gzip("first") + "not gzip", "first"},
      {"zero bytes after a member", gzip("first") + std::string(8, '\0'), "first"},
      {"a second member of its header only", gzip("first") + second.substr(0, 10), "first"},
      {"a second member without its trailer", gzip("first") + second.substr(0, second.size() - 8),
       "firstsecond"},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(GunzipString(c.input, out)) << c.name;
    EXPECT_EQ(out, c.inflated) << c.name;
  }
}

}  // namespace
