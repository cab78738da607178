// The form in which names are compared when case and look-alike forms must
// not tell them apart.
#ifndef TESSALY_UTILS_TEXT_FOLDING_H_
#define TESSALY_UTILS_TEXT_FOLDING_H_

#include <string>

namespace StringUtils {

// `name` (UTF-8) in its compatibility composition (NFKC: wide and ligature
// forms become plain letters), each character taken to upper case and then
// to lower case, as a matcher that ignores case may take it ("\u017F" and
// "\u0131" become "s" and "i"). Bytes that are not UTF-8 become U+FFFD. When
// the normalisation data cannot be had, `name` in ASCII lower case.
std::string CaselessCompatibleForm(const std::string& name);

}  // namespace StringUtils

#endif  // TESSALY_UTILS_TEXT_FOLDING_H_
