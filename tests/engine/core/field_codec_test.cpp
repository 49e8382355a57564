// Reading single values: whole numbers at the edges of their types, enums over signed and wide
// underlying types, and the named limits of float and double fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/reflection.h"

namespace engine {

// Feeds short JSON texts to LoadValue and compares the outcome with a table of cases. Check walks
// the table and hands each text to Read, which returns an empty string on success or the message
// of the ContentError that ValueContext throws from Fail. Tilt and Wide get their names through
// EnumNames specialisations, which must be declared before the first LoadValue that needs them.
enum class Tilt : int8_t { Low = -3, High = 5 };
enum class Wide : uint64_t { Zero = 0, Top = std::numeric_limits<uint64_t>::max() };

// Sits outside the unnamed namespace because a specialisation has to be declared in a namespace
// enclosing its primary template. The entry order matters: the unknown-name error below expects
// "Low, High".
template <>
struct EnumNames<Tilt> {
  static constexpr std::pair<const char*, Tilt> entries[] = {{"Low", Tilt::Low},
                                                             {"High", Tilt::High}};
};
template <>
struct EnumNames<Wide> {
  static constexpr std::pair<const char*, Wide> entries[] = {{"Zero", Wide::Zero},
                                                             {"Top", Wide::Top}};
};

namespace {

// Fail has to leave by throwing, since returning from a [[noreturn]] function is undefined. The
// other overrides do nothing because single values need no path or object lookup.
struct ValueContext : LoadContext {
  [[noreturn]] void Fail(const std::string& reason) override { throw ContentError(reason); }
  void PushPath(std::string) override {}
  void PopPath() override {}
  Object* LoadByPath(const std::string&, const TypeInfo&) override { return nullptr; }
  void ResolveLater(std::string, std::string, const TypeInfo&,
                    std::function<void(Object*)>) override {}
};

// The value read from `text`, or the error it gives.
template <class F>
std::string Read(const char* text, F& out) {
  ValueContext ctx;
  try {
    // Only ContentError is caught, so a malformed text makes the parser's own exception escape and
    // fails the test.
    LoadValue(Json::parse(text), out, ctx);
    return "";
  } catch (const ContentError& e) {
    return e.what();
  }
}

template <class F>
struct Case {
  const char* text;
  F expected;           // when it reads
  const char* problem;  // a fragment of the error when it does not ("" when it reads)
};

template <class F>
void Check(std::initializer_list<Case<F>> cases) {
  for (const Case<F>& c : cases) {
    F value{};
    std::string problem = Read(c.text, value);
    // An empty fragment selects the success branch. In the error branch the value is not compared,
    // so the expected 0 in those rows is only a filler.
    if (*c.problem) {
      EXPECT_NE(problem.find(c.problem), std::string::npos)
          << c.text << " gave \"" << problem << "\"";
    } else {
      EXPECT_EQ(problem, "") << c.text;
      EXPECT_EQ(value, c.expected) << c.text;
    }
  }
}

TEST(FieldCodecTest, WholeNumbersHoldToTheEdgesOfTheirType) {
  Check<int8_t>({{"127", 127, ""},
                 {"-128", -128, ""},
                 {"128", 0, "the whole number 128 is outside -128 to 127"},
                 {"-129", 0, "the whole number -129 is outside -128 to 127"},
                 {"-128.0", -128, ""},
                 {"127.5", 0, "expected a whole number, got 127.5"}});
  Check<uint8_t>({{"255", 255, ""},
                  {"-1", 0, "the whole number -1 is outside 0 to 255"},
                  {"256.0", 0, "outside 0 to 255"}});
  // 9223372036854775808 is 2^63, one above the maximum. -4611686018427387904.0 is -2^62, which a
  // double holds exactly, so it must read without loss.
  Check<int64_t>({{"-9223372036854775808", std::numeric_limits<int64_t>::lowest(), ""},
                  {"9223372036854775807", std::numeric_limits<int64_t>::max(), ""},
                  {"9223372036854775808", 0,
                   "the whole number 9223372036854775808 is outside -9223372036854775808"},
                  {"-4611686018427387904.0", -4611686018427387904, ""},
                  {"9.3e18", 0, "is outside -9223372036854775808 to 9223372036854775807"}});
  // 1.8446744073709552e19 parses to the double 2^64, one above the maximum. The maximum itself
  // rounds to 2^64 as a double, so a plain comparison in doubles would let this value through.
  Check<uint64_t>({{"18446744073709551615", std::numeric_limits<uint64_t>::max(), ""},
                   {"-1", 0, "the whole number -1 is outside 0 to 18446744073709551615"},
                   {"1.8446744073709552e19", 0, "is outside 0 to 18446744073709551615"},
                   {"\"7\"", 0, "expected a whole number, got text"}});
}

TEST(FieldCodecTest, EnumsReadNamesAndOnlyNamedNumbers) {
  // -2 fits int8_t but matches no entry, while -129 already fails the range check of the
  // underlying type.
  Check<Tilt>({{"\"Low\"", Tilt::Low, ""},
               {"-3", Tilt::Low, ""},
               {"5", Tilt::High, ""},
               {"-2", Tilt{}, "the value -2 is not one of this field's values"},
               {"-129", Tilt{}, "the whole number -129 is outside -128 to 127"},
               {"\"Level\"", Tilt{}, "unknown value \"Level\"; expected one of Low, High"},
               {"true", Tilt{}, "expected a value name or number, got true/false"}});
  // The last two numbers differ by one and would round to the same double, so they tell exact
  // 64-bit reading apart from a detour through floating point.
  Check<Wide>({{"\"Top\"", Wide::Top, ""},
               {"18446744073709551615", Wide::Top, ""},
               {"18446744073709551614", Wide{},
                "the value 18446744073709551614 is not one of this field's values"}});
}

TEST(FieldCodecTest, NumbersNameTheirLimitsAndRefuseWhatTheirTypeCannotHold) {
  // 1e308 is finite as a double but far above the float maximum of about 3.4e38; the double table
  // below accepts the same text.
  Check<float>({{"\"max\"", std::numeric_limits<float>::max(), ""},
                {"\"-max\"", std::numeric_limits<float>::lowest(), ""},
                {"\"-infinity\"", -std::numeric_limits<float>::infinity(), ""},
                {"1e308", 0, "the number 1e+308 is too large for this field"},
                {"\"most\"", 0, "expected a number, got text"}});
  Check<double>({{"\"max\"", std::numeric_limits<double>::max(), ""},
                 {"\"infinity\"", std::numeric_limits<double>::infinity(), ""},
                 {"1e308", 1e308, ""},
                 {"null", 0, "expected a number, got null"}});
}

}  // namespace
}  // namespace engine
