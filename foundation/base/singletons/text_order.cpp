#include "foundation/base/singletons/text_order.h"

#include <cstdint>

namespace Kavel::Base {
namespace {

// A byte that is not part of a valid UTF-8 sequence stands for itself above every code point.
constexpr uint32_t STRAY_BYTE = 0x110000;

// Decodes the character at `at` and moves past it: a valid sequence gives its code point, any
// other byte gives STRAY_BYTE + the byte and moves one byte.
uint32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  uint32_t cp = 0, lowest = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1Fu, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0Fu, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07u, lowest = 0x10000;
  }
  if (length == 0 || text.size() - at < length) {
    ++at;
    return STRAY_BYTE + lead;
  }
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return STRAY_BYTE + lead;
    }
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and code points beyond Unicode are not valid UTF-8.
  if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return STRAY_BYTE + lead;
  }
  at += length;
  return cp;
}

// Base letters of U+00C0 to U+017F; '2' marks a letter that reads as two (the pair is in
// TwoLetters), '.' a character that is not a letter (× and ÷).
constexpr char LATIN_BASE[] =
    "aaaaaa2ceeeeiiiidnooooo.ouuuuy22"   // U+00C0 À … U+00DF ß
    "aaaaaa2ceeeeiiiidnooooo.ouuuuy2y"   // U+00E0 à … U+00FF ÿ
    "aaaaaaccccccccddddeeeeeeeeeegggg"   // U+0100 Ā … U+011F ğ
    "gggghhhhiiiiiiiiii22jjkkklllllll"   // U+0120 Ġ … U+013F Ŀ
    "lllnnnnnnnnnoooooo22rrrrrrssssss"   // U+0140 ŀ … U+015F ş
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs";  // U+0160 Š … U+017F ſ
static_assert(sizeof(LATIN_BASE) == 0x180 - 0xC0 + 1);

const char* TwoLetters(uint32_t cp) {
  switch (cp) {
    case 0xC6:  // Æ
    case 0xE6:
      return "ae";
    case 0xDE:  // Þ
    case 0xFE:
      return "th";
    case 0xDF:  // ß
      return "ss";
    case 0x132:  // Ĳ
    case 0x133:
      return "ij";
    default:  // U+0152 Œ, U+0153 œ: the last letters LATIN_BASE marks so
      return "oe";
  }
}

bool IsUpper(uint32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z';
  if (cp < 0x100) return cp >= 0xC0 && cp <= 0xDE && cp != 0xD7;
  if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return false;  // ĸ ŉ ſ have no upper case
  if (cp == 0x178) return true;                                 // Ÿ
  // Latin Extended-A pairs an upper with its lower case, upper first; three runs start on an
  // odd code point.
  const bool oddFirst = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  return cp < 0x180 && (cp % 2 == 1) == oddFirst;
}

// The first round's weights: symbols keep their code points (all below U+0180), then digits,
// then the letters a to z, then every other character in code point order, stray bytes last.
constexpr uint32_t DIGITS = 0x180;
constexpr uint32_t LETTERS = DIGITS + 10;
constexpr uint32_t OTHERS = 0x100;  // added to code points from U+0180 up, and to stray bytes

uint32_t LetterWeight(char letter) {
  return LETTERS + static_cast<uint32_t>(letter - 'a');
}

// Walks a text as the first two rounds see it: one weight and one case per folded letter.
class FoldedText {
 public:
  explicit FoldedText(std::string_view text) : text_(text) {}

  // The next folded letter; false at the end.
  bool Next(uint32_t& weight, bool& upper) {
    if (pending_) {
      weight = LetterWeight(pending_);
      upper = pendingUpper_;
      pending_ = 0;
      return true;
    }
    if (at_ >= text_.size()) return false;
    const uint32_t cp = NextCodePoint(text_, at_);
    upper = IsUpper(cp);
    if (cp >= '0' && cp <= '9') {
      weight = DIGITS + (cp - '0');
    } else if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) {
      weight = LetterWeight(static_cast<char>(cp | 0x20));
    } else if (cp < 0xC0) {
      weight = cp;
    } else if (cp < 0x180) {
      const char base = LATIN_BASE[cp - 0xC0];
      if (base == '.') {
        weight = cp;
      } else if (base == '2') {
        const char* pair = TwoLetters(cp);
        weight = LetterWeight(pair[0]);
        pending_ = pair[1];
        pendingUpper_ = upper;
      } else {
        weight = LetterWeight(base);
      }
    } else {
      weight = cp + OTHERS;
    }
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
  char pending_ = 0;  // the second letter of a letter that reads as two
  bool pendingUpper_ = false;
};

int Sign(bool before) {
  return before ? -1 : 1;
}

}  // namespace

int CompareTextCultureAware(std::string_view a, std::string_view b) {
  // Rounds 1 and 2 in one walk: the folded letters decide; the first case difference is kept
  // for when they are alike.
  FoldedText left(a), right(b);
  int byCase = 0;
  for (;;) {
    uint32_t wa = 0, wb = 0;
    bool ua = false, ub = false;
    const bool hasA = left.Next(wa, ua);
    const bool hasB = right.Next(wb, ub);
    if (!hasA || !hasB) {
      if (hasA != hasB) return Sign(!hasA);
      break;
    }
    if (wa != wb) return Sign(wa < wb);
    if (byCase == 0 && ua != ub) byCase = Sign(!ua);
  }
  if (byCase != 0) return byCase;
  // Round 3: code points.
  size_t ia = 0, ib = 0;
  while (ia < a.size() && ib < b.size()) {
    const uint32_t ca = NextCodePoint(a, ia);
    const uint32_t cb = NextCodePoint(b, ib);
    if (ca != cb) return Sign(ca < cb);
  }
  if (ia < a.size() || ib < b.size()) return Sign(ia >= a.size());
  return 0;
}

}  // namespace Kavel::Base
