// Regular-expression matching and replacement (Boost.Regex, Perl/ECMAScript
// syntax) and the inflation of gzip data (zlib). None of them logs and
// none throws.
#ifndef TESSALY_UTILS_REGEX_GZIP_H_
#define TESSALY_UTILS_REGEX_GZIP_H_

#include <cstddef>
#include <string>

namespace StringUtils {

// The most bytes GunzipString gives out. A gzip member of a few hundred
// kilobytes can describe gigabytes; the text is inflated whole in memory, so
// a larger one is refused rather than let take the host's memory.
constexpr size_t kMaxGunzipBytes = 128u << 20;

// True when `pattern` matches somewhere in `text` (not anchored unless the
// pattern says so); case-insensitive when `caseSensitive` is false. An invalid
// pattern or an expression too complex to match gives false.
bool MatchRegularExpression(const std::string& text, const std::string& pattern,
                            bool caseSensitive);

// `text` with every non-overlapping match of `pattern`, left to right, replaced
// by `format` expanded in Boost's default format syntax ("$&" the match, "$1"
// a group, "$$" a dollar sign). An invalid pattern gives the empty text.
std::string ReplaceRegularExpression(const std::string& text, const std::string& pattern,
                                     const std::string& format, bool caseSensitive);

// Inflates the gzip members in `compressed` (one, or several one after the
// other, as RFC 1952 allows) into `out` (replaced). True when the zlib stream
// could be set up and closed: damaged, truncated or non-gzip input still gives
// true, with the bytes inflated before the fault (none without a gzip header);
// bytes after a member that do not begin another are left unread. An empty
// input gives true and an empty out. False, out empty, when zlib cannot be set
// up or closed, memory runs out, or the inflated text of all members would be
// longer than kMaxGunzipBytes.
bool GunzipString(const std::string& compressed, std::string& out);

}  // namespace StringUtils

#endif  // TESSALY_UTILS_REGEX_GZIP_H_
