#pragma once
// The culture-aware ordering of texts (UTF-8) that ids and lists shown to people sort by, with
// no locale data: texts compare as a reader expects ("apple" < "Banana" < "cherry", "resume" <
// "résumé" < "rz"), in three rounds, each deciding only when the one before found the texts
// alike:
//   1. letters with their case and accents folded away: "Résumé" reads as "resume", "Straße"
//      as "strasse", "Œuvre" as "oeuvre"; punctuation and symbols sort before digits, digits
//      before letters, and letters before the other scripts (which keep code point order);
//   2. case, at the first place it differs: lower case before upper case ("a" < "A");
//   3. code points, at the first place they differ ("resume" < "résumé", "ss" < "ß").
// Folding covers ASCII, Latin-1 Supplement and Latin Extended-A; other scripts compare by code
// point in the first round. Bytes that are not valid UTF-8 (cut or overlong sequences,
// surrogates, stray continuation bytes) count one by one as characters after every valid one,
// in byte order, so any bytes compare without failing.
//
// The result is a strict total order: zero only for the same bytes. Linear in the texts'
// lengths, no allocation.

#include <string_view>

namespace Kavel::Base {

// Negative when `a` sorts before `b`, zero when they are the same bytes, positive after.
int CompareTextCultureAware(std::string_view a, std::string_view b);

}  // namespace Kavel::Base
