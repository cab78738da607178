#include "utils/regex_gzip.h"

#include <zlib.h>

#include <algorithm>
#include <boost/regex.hpp>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "utils/no_throw.h"
#include "utils/string_utils.h"

namespace StringUtils {
namespace {

boost::regex compilePattern(const std::string& pattern, bool caseSensitive) {
  boost::regex::flag_type flags = boost::regex::normal;
  if (!caseSensitive) flags |= boost::regex::icase;
  return boost::regex(pattern, flags);
}

// zlib counts in 32-bit units; larger buffers are handed over in slices.
uInt sliceSize(size_t remaining) {
  return static_cast<uInt>(std::min<size_t>(remaining, UINT_MAX));
}

// A gzip text is a series of members (RFC 1952): what follows the end of
// one is the next when it begins with the gzip magic bytes. Anything else
// after a member is not gzip and is left unread.
bool startsAnotherMember(const std::string& compressed, size_t unread) {
  if (unread < 2) return false;
  const size_t at = compressed.size() - unread;
  return static_cast<unsigned char>(compressed[at]) == 0x1F &&
         static_cast<unsigned char>(compressed[at + 1]) == 0x8B;
}

}  // namespace

bool MatchRegularExpression(const std::string& text, const std::string& pattern,
                            bool caseSensitive) {
  // A pattern boost cannot compile, or a search past its complexity bound,
  // throws: either is no match.
  return BriselUtils::noThrow(false, [&] {
    const std::string utf8Text = NativeToUTF8(text);
    const boost::regex expression = compilePattern(NativeToUTF8(pattern), caseSensitive);
    return boost::regex_search(utf8Text, expression);
  });
}

std::string ReplaceRegularExpression(const std::string& text, const std::string& pattern,
                                     const std::string& format, bool caseSensitive) {
  return BriselUtils::noThrow(std::string(), [&] {
    const std::string utf8Text = NativeToUTF8(text);
    const std::string utf8Format = NativeToUTF8(format);
    const boost::regex expression = compilePattern(NativeToUTF8(pattern), caseSensitive);
    return UTF8ToNative(boost::regex_replace(utf8Text, expression, utf8Format));
  });
}

bool GunzipString(const std::string& compressed, std::string& out) {
  if (compressed.empty()) {
    out = compressed;
    return true;
  }

  z_stream stream{};
  const char* input = compressed.data();
  size_t inputLeft = compressed.size();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
  stream.avail_in = sliceSize(inputLeft);
  inputLeft -= stream.avail_in;
  // 15 window bits plus 16: only a gzip member with header and trailer is
  // accepted.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) {
    out.clear();
    return false;
  }

  // The buffer doubles when full, so highly compressed input costs a linear
  // number of copied bytes rather than a quadratic one; realloc may move
  // large blocks without copying and leaves unused pages untouched. It never
  // grows past one byte more than the limit: that byte tells a text that
  // passes the limit from one that just fits.
  const size_t ceiling = kMaxGunzipBytes + 1;
  size_t capacity = std::min(compressed.size(), ceiling);
  std::unique_ptr<char, decltype(&free)> buffer(static_cast<char*>(malloc(capacity)), &free);
  size_t produced = 0;
  bool outOfMemory = buffer == nullptr;
  while (!outOfMemory) {
    if (produced == capacity) {
      // A full buffer at the ceiling holds more than the limit.
      if (capacity == ceiling) break;
      const size_t grownCapacity = capacity > ceiling / 2 ? ceiling : capacity * 2;
      char* grown = static_cast<char*>(realloc(buffer.get(), grownCapacity));
      if (grown == nullptr) {
        outOfMemory = true;
        break;
      }
      buffer.release();
      buffer.reset(grown);
      capacity = grownCapacity;
    }
    if (stream.avail_in == 0 && inputLeft > 0) {
      stream.next_in =
          reinterpret_cast<Bytef*>(const_cast<char*>(input + (compressed.size() - inputLeft)));
      stream.avail_in = sliceSize(inputLeft);
      inputLeft -= stream.avail_in;
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.get() + produced);
    stream.avail_out = sliceSize(capacity - produced);
    const uInt offered = stream.avail_out;
    const int status = inflate(&stream, Z_SYNC_FLUSH);
    produced += offered - stream.avail_out;
    if (status == Z_STREAM_END && startsAnotherMember(compressed, inputLeft + stream.avail_in)) {
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status != Z_OK) break;
  }
  const bool tooLong = produced > kMaxGunzipBytes;

  if (inflateEnd(&stream) != Z_OK || outOfMemory || tooLong) {
    out.clear();
    return false;
  }
  // The whole input has been read by now, so `out` may also be the input.
  const bool kept = BriselUtils::noThrow(false, [&] {
    out.assign(buffer.get(), produced);
    return true;
  });
  if (!kept) out.clear();
  return kept;
}

}  // namespace StringUtils
