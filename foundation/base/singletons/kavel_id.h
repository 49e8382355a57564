#pragma once
// KavelId<T>: an identifier made of one text, typed by a family tag T so that ids of different
// families cannot be mixed (comparing an ItemId with a LevelId does not compile). T is only a
// tag, never used as a value. Equality is ordinal (exact, case-sensitive), ordering is the
// culture-aware text ordering (text_order.h), hashing and text conversion go by the text.
//
//   struct ItemTag;
//   struct ItemId : KavelId<ItemTag> { using KavelId::KavelId; };
//   auto sword = KavelId<ItemTag>::Create<ItemId>("sword");
//   std::unordered_set<ItemId> owned{sword};
//
// The text may be null (no text at all), which is not the same as the empty text: a default
// id holds "", KavelId<T>(std::nullopt) holds null. Both count as empty.
//
// "No id at all" is expressed as an empty std::optional<KavelId<T>> (or of a derived id type):
// optional's comparisons give exactly the rules wanted — none equals none, none never equals an
// id, and two ids compare by Equals. Code that holds ids by pointer uses the static
// Equals(left, right) and IsNullOrEmpty(pointer), where nullptr is none.

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/reflection.h"
#include "foundation/base/singletons/text_order.h"

namespace Kavel::Base {

template <class T>
class KavelId {
 public:
  using Family = T;

  KavelId() : id_(std::string()) {}
  explicit KavelId(std::string id) : id_(std::move(id)) {}
  explicit KavelId(const char* id) : id_(id ? std::optional<std::string>(id) : std::nullopt) {}
  explicit KavelId(std::optional<std::string> id) : id_(std::move(id)) {}  // nullopt: null text
  KavelId(const KavelId&) = default;
  KavelId& operator=(const KavelId&) = default;
  virtual ~KavelId() = default;

  const std::optional<std::string>& Id() const { return id_; }  // nullopt for the null text

  // Ordinal equality of the texts; two null texts are equal. Virtual so a derived id type may
  // refine what counts as the same id; == calls it.
  virtual bool Equals(const KavelId& other) const { return id_ == other.id_; }
  // Pointer holders: none equals only none; otherwise left->Equals(*right), false for a none right.
  static bool Equals(const KavelId* left, const KavelId* right) {
    if (!left) return !right;
    return right && left->Equals(*right);
  }

  // Negative, zero or positive: the texts in culture-aware order, the same in every locale
  // ("apple" < "Banana", "a" < "A", "resume" < "résumé" < "rz"; CompareTextCultureAware). Zero
  // only for equal texts, so it agrees with Equals. A null text sorts before every text, the
  // empty one too.
  int CompareTo(const KavelId& other) const {
    if (!id_ || !other.id_) return id_ ? 1 : (other.id_ ? -1 : 0);
    return CompareTextCultureAware(*id_, *other.id_);
  }

  bool IsEmpty() const { return !id_ || id_->empty(); }  // null or ""
  static bool IsNullOrEmpty(const KavelId* id) { return !id || id->IsEmpty(); }
  template <class D>
  requires std::derived_from<D, KavelId>
  static bool IsNullOrEmpty(const std::optional<D>& id) { return !id || id->IsEmpty(); }

  size_t GetHashCode() const { return id_ ? std::hash<std::string>{}(*id_) : 0; }
  std::string ToString() const { return id_.value_or(std::string()); }  // "" for the null text
  operator std::string() const { return ToString(); }

  // A new D with the empty text "".
  template <class D>
  requires std::derived_from<D, KavelId> && std::default_initializable<D>
  static D Empty() { return D(); }
  // A new D with the given text (std::nullopt for the null text).
  template <class D>
  requires std::derived_from<D, KavelId> && std::default_initializable<D>
  static D Create(std::optional<std::string> id) {
    D d = Empty<D>();
    static_cast<KavelId&>(d).id_ = std::move(id);
    return d;
  }

  friend bool operator==(const KavelId& a, const KavelId& b) { return a.Equals(b); }
  friend bool operator<(const KavelId& a, const KavelId& b) { return a.CompareTo(b) < 0; }

 private:
  std::optional<std::string> id_;
};

// Any id type: KavelId<T> itself or a type derived from it.
template <class D>
concept AnyKavelId = requires {
  typename D::Family;
}
&&std::derived_from<D, KavelId<typename D::Family>>;

}  // namespace Kavel::Base

// Hashing by the text, for KavelId<T> and every id type derived from it.
template <Kavel::Base::AnyKavelId D>
struct std::hash<D> {
  size_t operator()(const D& id) const { return id.GetHashCode(); }
};

namespace engine {
// Content: an id field is written as its text, or null for the null text.
template <Kavel::Base::AnyKavelId D>
struct FieldCodec<D> : PlainCopy<D> {
  static void Load(const Json& j, D& out, LoadContext& ctx) {
    using Base = Kavel::Base::KavelId<typename D::Family>;
    out = Base::template Create<D>(LoadTextOrNull(j, ctx, "expected an id text (or null)"));
  }
};
}  // namespace engine
