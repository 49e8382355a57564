// Typed text ids: equality, ordering, hashing, emptiness, and "no id" through optional/pointers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "foundation/base/singletons/kavel_id.h"

namespace Kavel::Base {
namespace {

// The tags are declared without a body, as they serve only to make each id family a separate type.
struct ItemTag;
struct LevelTag;
// This family has its own derived type, while LevelId is a plain alias, so both ways of declaring
// one are used below.
struct ItemId : KavelId<ItemTag> {
  using KavelId::KavelId;
};
using LevelId = KavelId<LevelTag>;

// A family that refines equality: ids differing only in letter case are the same.
struct LooseTag;
struct LooseId : KavelId<LooseTag> {
  using KavelId::KavelId;
  bool Equals(const KavelId& other) const override {
    // An id without text gives "" here, so under this rule it equals an id with empty text, which
    // the base rule keeps apart.
    std::string a = ToString(), b = other.ToString();
    // The cast to unsigned char comes first because std::tolower is undefined for negative values,
    // which a plain char may hold.
    for (auto& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a == b;
  }
};

static_assert(!std::is_convertible_v<LevelId, KavelId<ItemTag>>, "families do not mix");
static_assert(!std::equality_comparable_with<ItemId, LevelId>);

TEST(KavelIdTest, EqualityIsOrdinalAndHashesFollowTheText) {
  const ItemId a("sword"), b(std::string("sword")), upper("Sword");
  EXPECT_TRUE(a == b);
  EXPECT_EQ(std::hash<ItemId>{}(a), std::hash<ItemId>{}(b));
  EXPECT_TRUE(a != upper);
  EXPECT_FALSE(a.Equals(upper));
  EXPECT_TRUE(ItemId(std::nullopt) == ItemId(std::nullopt));
  // No text and empty text are different ids, even though IsEmpty is true for both.
  EXPECT_FALSE(ItemId(std::nullopt) == ItemId(""));

  std::unordered_set<ItemId> set{a, upper, ItemId("shield")};
  EXPECT_EQ(set.size(), 3u);
  // The lookup uses a new object, so it succeeds only if hash and equality go by text rather than
  // by address.
  EXPECT_EQ(set.count(ItemId("sword")), 1u);
  std::unordered_set<LevelId> levels{LevelId("1"), LevelId("1")};
  EXPECT_EQ(levels.size(), 1u);

  // Equality through the virtual Equals, so a derived family's rule is used by ==.
  EXPECT_TRUE(LooseId("Forest") == LooseId("forest"));
}

TEST(KavelIdTest, NoneIsAnEmptyOptionalOrANullPointer) {
  std::optional<ItemId> none, id = ItemId("key"), same = ItemId("key");
  EXPECT_TRUE(none == std::nullopt);
  EXPECT_FALSE(id == none);
  EXPECT_FALSE(none == id);
  EXPECT_TRUE(id == same);
  EXPECT_TRUE(std::optional<ItemId>() == none);

  const ItemId key("key");
  EXPECT_TRUE(KavelId<ItemTag>::Equals(nullptr, nullptr));
  EXPECT_FALSE(KavelId<ItemTag>::Equals(&key, nullptr));
  EXPECT_FALSE(KavelId<ItemTag>::Equals(nullptr, &key));
  // Two separate objects with the same text are equal through their pointers as well.
  EXPECT_TRUE(KavelId<ItemTag>::Equals(&key, &*id));
}

TEST(KavelIdTest, EmptinessCoversNullNoneAndTheEmptyText) {
  // A default id holds the empty text, while nullopt and a null character pointer both leave it
  // with no text at all.
  const ItemId text("a"), empty, null(std::nullopt), nullChars(static_cast<const char*>(nullptr));
  EXPECT_EQ(empty.Id(), std::optional<std::string>(""));
  EXPECT_FALSE(null.Id().has_value());
  EXPECT_FALSE(nullChars.Id().has_value());
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(null.IsEmpty());

  // The cast gives the null a pointer type, so the pointer form is the one called.
  EXPECT_TRUE(KavelId<ItemTag>::IsNullOrEmpty(static_cast<const KavelId<ItemTag>*>(nullptr)));
  EXPECT_TRUE(KavelId<ItemTag>::IsNullOrEmpty(&empty));
  EXPECT_TRUE(KavelId<ItemTag>::IsNullOrEmpty(&null));
  EXPECT_FALSE(KavelId<ItemTag>::IsNullOrEmpty(&text));
  EXPECT_TRUE(KavelId<ItemTag>::IsNullOrEmpty(std::optional<ItemId>()));
  EXPECT_FALSE(KavelId<ItemTag>::IsNullOrEmpty(std::optional<ItemId>(text)));

  EXPECT_EQ(null.ToString(), "");
  EXPECT_EQ(static_cast<std::string>(text), "a");
  EXPECT_EQ(text.ToString(), "a");
}

TEST(KavelIdTest, EmptyAndCreateMakeTheDerivedType) {
  // The result is already an ItemId, so callers need no conversion from the base. It holds empty
  // text, not a missing one.
  const ItemId e = KavelId<ItemTag>::Empty<ItemId>();
  EXPECT_EQ(e.Id(), std::optional<std::string>(""));
  const ItemId c = KavelId<ItemTag>::Create<ItemId>("lamp");
  EXPECT_EQ(c.ToString(), "lamp");
  EXPECT_FALSE(KavelId<ItemTag>::Create<ItemId>(std::nullopt).Id().has_value());
  const ItemId copy(c);
  EXPECT_TRUE(copy == c);
}

int SignOf(int v) {
  return (v > 0) - (v < 0);
}

TEST(KavelIdTest, CompareToOrdersByTextWithNullFirst) {
  const std::tuple<std::optional<std::string>, std::optional<std::string>, int> cases[] = {
      {"apple", "banana", -1},
      {"banana", "apple", 1},
      {"same", "same", 0},
      {"", "a", -1},
      {std::nullopt, "", -1},
      {"", std::nullopt, 1},
      {std::nullopt, std::nullopt, 0},
  };
  for (const auto& [a, b, sign] : cases)
    EXPECT_EQ(SignOf(ItemId(a).CompareTo(ItemId(b))), sign)
        << a.value_or("<null>") << " vs " << b.value_or("<null>");
  std::map<ItemId, int> ordered{{ItemId("c"), 3}, {ItemId("a"), 1}, {ItemId("b"), 2}};
  EXPECT_EQ(ordered.begin()->second, 1);
}

// The culture-aware order: letters folded first, then case (lower first), then code points;
// bytes that are not UTF-8 sort one by one after every character, by their value.
TEST(KavelIdTest, CompareToIsCultureAwareWithoutALocale) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"B", "a", 1},  // the letters decide first, whatever their case
      {"apple", "Banana", -1},
      {"a", "A", -1},            // lower case first when the letters are alike
      {"résumé", "rz", -1},      // and whatever their accents
      {"resume", "résumé", -1},  // alike but for the accent: code points decide
      {"Résumé", "résumé", 1},
      {"äpple", "Apple", -1},     // case decides before accents do
      {"résumé", "resumes", -1},  // a prefix first, whatever its accents
      {"Abc", "abcd", -1},        // a prefix first, whatever its case
      {"Ärger", "zebra", -1},
      {"strasse", "straße", -1},  // ß reads as ss
      {"Straße", "strasse", 1},
      {"oeuvre", "Œuvre", -1},  // Latin Extended-A: Œ reads as oe
      {"lodz", "ŁÓDŹ", -1},
      {"łódź", "lodz", 1},
      {"ÆON", "aeon", 1},
      {"Ĳssel", "ijssel", 1},
      {"item-2", "item2", -1},  // punctuation before digits
      {"a9", "ab", -1},         // digits before letters
      {"zebra", "ελλάδα", -1},  // other scripts after Latin letters
      {"same", "same", 0},
      {"", "", 0},
      {"", "\xC3", -1},                               // (invalid UTF-8 from here on)
      {"a\xFF", "a\xFE", 1},                          // stray bytes in byte order
      {"a\xFF", "ab", 1},                             // after every letter
      {"\xC3", "\xC3\xA9", 1},                        // a cut sequence is a stray byte, after é
      {"\xC0\x80", "\x01", 1},                        // an overlong NUL is two stray bytes
      {"\xED\xA0\x80", "\xED\xA0\x81", -1},           // surrogates are stray bytes
      {"x\xF4\x90\x80\x80", "x\xF4\x8F\xBF\xBF", 1},  // beyond U+10FFFF, after the last
      {"\x80\x80", "\x80\x80", 0},
  };
  for (const Case& c : cases) {
    const ItemId a(c.a), b(c.b);
    EXPECT_EQ(SignOf(a.CompareTo(b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(SignOf(b.CompareTo(a)), -c.sign) << c.b << " vs " << c.a;
  }
}

// A sort relies on a strict order: zero only for equal texts, and no cycles, over texts that mix
// every round and invalid bytes.
TEST(KavelIdTest, CompareToIsAStrictTotalOrder) {
  const std::vector<std::string> texts = {
      "",     "a",      "A",     "b",         "B",     "é",        "É",  "e",
      "E",    "ss",     "ß",     "SS",        "sß",    "Æ",        "ae", "AE",
      "æ",    "item-2", "item2", "item 2",    "2",     "~",        "ελ", "Ελ",
      "\xFF", "\xC3",   "a\xFF", "a\xC3\xA9", "C\xFF", "\xC0\x80", "z",  "Z\xC3\xA9",
  };
  for (const auto& a : texts)
    for (const auto& b : texts) {
      const int ab = SignOf(ItemId(a).CompareTo(ItemId(b)));
      ASSERT_EQ(ab, -SignOf(ItemId(b).CompareTo(ItemId(a)))) << a << " / " << b;
      ASSERT_EQ(ab == 0, a == b) << a << " / " << b;
      if (ab >= 0) continue;
      for (const auto& c : texts) {
        if (SignOf(ItemId(b).CompareTo(ItemId(c))) < 0) {
          ASSERT_LT(ItemId(a).CompareTo(ItemId(c)), 0) << a << " < " << b << " < " << c;
        }
      }
    }
  std::vector<ItemId> sorted;
  for (const char* t : {"cherry", "Banana", "apple", "Apple", "Äpple", "banana"})
    sorted.emplace_back(t);
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> names;
  for (const auto& id : sorted) names.push_back(id.ToString());
  EXPECT_EQ(names,
            (std::vector<std::string>{"apple", "Apple", "Äpple", "banana", "Banana", "cherry"}));
}

// Reads single values; the content loader supplies the real context.
struct ValueContext : engine::LoadContext {
  // Declared noreturn, so it has to throw; returning from it would be undefined behaviour.
  [[noreturn]] void Fail(const std::string& reason) override { throw engine::ContentError(reason); }
  void PushPath(std::string) override {}
  void PopPath() override {}
  // An id is a plain value and refers to no object, so this lookup and the ones below can stay
  // empty.
  engine::Object* LoadByPath(const std::string&, const engine::TypeInfo&) override {
    return nullptr;
  }
  void ResolveLater(std::string, std::string, const engine::TypeInfo&,
                    std::function<void(engine::Object*)>) override {}
};

TEST(KavelIdTest, ContentWritesAnIdAsItsTextOrNull) {
  ValueContext ctx;
  ItemId id;
  engine::LoadValue(engine::Json("torch"), id, ctx);
  EXPECT_EQ(id.ToString(), "torch");
  // The same id is loaded again on purpose: null has to clear the earlier "torch" instead of
  // leaving it in place.
  engine::LoadValue(engine::Json(nullptr), id, ctx);
  EXPECT_FALSE(id.Id().has_value());
  // A number is not taken as text; loading it ends in the error type that Fail throws.
  EXPECT_THROW(engine::LoadValue(engine::Json(3), id, ctx), engine::ContentError);
}

}  // namespace
}  // namespace Kavel::Base
