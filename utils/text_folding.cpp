#include "utils/text_folding.h"

#include <unicode/errorcode.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>

#include "utils/string_utils.h"

namespace StringUtils {

std::string CaselessCompatibleForm(const std::string& name) {
  icu::ErrorCode status;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (status.isFailure() || nfkc == nullptr) return ToLower(name);
  const icu::UnicodeString composed = nfkc->normalize(icu::UnicodeString::fromUTF8(name), status);
  if (status.isFailure()) return ToLower(name);
  icu::UnicodeString folded;
  for (int32_t at = 0; at < composed.length(); at = composed.moveIndex32(at, 1)) {
    folded.append(u_tolower(u_toupper(composed.char32At(at))));
  }
  std::string out;
  return folded.toUTF8String(out);
}

}  // namespace StringUtils
