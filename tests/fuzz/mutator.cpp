/*
 * Turns one JSON text into a mutant through one to four changes drawn from the class's single
 * seeded generator. A change first tries to edit the parsed document and falls back to editing raw
 * bytes, so text that no longer parses can still be mutated. Both routes draw on one table of
 * awkward JSON snippets. The order and number of random draws decide the result, so adding,
 * removing or moving a draw changes what a given seed produces.
 */
#include "tests/fuzz/mutator.h"

#include <nlohmann/json.hpp>

namespace fuzz {

// Each entry is JSON source text, pasted raw by the byte route and parsed first by the tree route.
// 4294967307 is 2^32 + 11, so a reader that truncates to 32 bits sees a plausible 11.
const std::vector<std::string>& HostileValues() {
  static const std::vector<std::string> values = {"1e400",
                                                  "-1e400",
                                                  "1e308",
                                                  "-1e308",
                                                  "1e30",
                                                  "3.5e38",
                                                  "4294967307",
                                                  "9223372036854775807",
                                                  "18446744073709551615",
                                                  "99999999999999999999999",
                                                  "-2147483649",
                                                  "2147483648",
                                                  "-1",
                                                  "0",
                                                  "-0",
                                                  "0.5",
                                                  "1e-320",
                                                  "null",
                                                  "true",
                                                  "\"\"",
                                                  "\"40\"",
                                                  "[]",
                                                  "{}",
                                                  "[[[[[[[[[[]]]]]]]]]]",
                                                  "{\"ref\": \"nowhere\"}",
                                                  "\"templates/missing.template.json\"",
                                                  "\"max\"",
                                                  "\"-infinity\"",
                                                  "[1e400, 0, 0]",
                                                  "[0, -5, 0]",
                                                  "[-1, -1, -1]",
                                                  "[1e30, 1e30, 1e30]",
                                                  "\"\\u0000\""};
  return values;
}

std::string Mutator::Mutate(const std::string& input) {
  std::string s = input;
  int changes = 1 + static_cast<int>(Below(4));
  for (int i = 0; i < changes; ++i)
    if (!(Chance(60) && MutateTree(s))) s = MutateBytes(std::move(s));
  return s;
}

std::string Mutator::MutateBytes(std::string s) {
  static const char interesting[] = "[]{}\",:-.e0123456789\\ \n";
  switch (Below(7)) {
    case 0:  // flip a bit
      if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
      break;
    case 1:  // replace a byte with one JSON cares about
      // The minus one keeps the array's terminating NUL out of the draw.
      if (!s.empty()) s[Below(s.size())] = interesting[Below(sizeof interesting - 1)];
      break;
    case 2: {  // cut a span
      if (s.empty()) break;
      size_t at = Below(s.size());
      // With 10 bytes and a cut at 7, Below(3) gives 0 to 2, so one to three bytes go and the cut
      // stays inside the string.
      s.erase(at, 1 + Below(std::min<size_t>(64, s.size() - at)));
      break;
    }
    case 3: {  // copy a span elsewhere
      if (s.empty()) break;
      size_t from = Below(s.size());
      std::string span = s.substr(from, 1 + Below(std::min<size_t>(256, s.size() - from)));
      s.insert(Below(s.size() + 1), span);
      break;
    }
    case 4: {  // a deep run of brackets
      size_t depth = Chance(50) ? 1 + Below(300) : 1 + Below(20000);
      size_t at = Below(s.size() + 1);
      s.insert(at, std::string(depth, Chance(50) ? '[' : '{'));
      break;
    }
    case 5: {  // a hostile number or value over some digits
      const auto& v = HostileValues();
      size_t at = Below(s.size() + 1);
      // Existing bytes all stay: 0.5 put at index 1 of 10 gives 10.50.
      s.insert(at, v[Below(v.size())]);
      break;
    }
    default:  // cut the end off
      s.resize(Below(s.size() + 1));
      break;
  }
  return s;
}

namespace {
// Every value of the document, for picking one.
void Collect(nlohmann::json& j, std::vector<nlohmann::json*>& out) {
  // The root goes in first, so the list is never empty and the caller's random index is valid.
  out.push_back(&j);
  if (j.is_structured())
    for (auto& child : j) Collect(child, out);
}
}  // namespace

bool Mutator::MutateTree(std::string& s) {
  nlohmann::json doc = nlohmann::json::parse(s, nullptr, false);
  if (doc.is_discarded()) return false;
  std::vector<nlohmann::json*> nodes;
  Collect(doc, nodes);
  nlohmann::json& node = *nodes[Below(nodes.size())];
  switch (Below(4)) {
    case 0: {  // a hostile value in its place
      const auto& v = HostileValues();
      nlohmann::json value = nlohmann::json::parse(v[Below(v.size())], nullptr, false);
      // Entries such as 1e400 overflow a double and fail to parse, so they reach a mutant only as
      // raw bytes.
      if (value.is_discarded()) return false;
      node = value;
      break;
    }
    case 1:  // repeated inside itself, a few times: deep and wide documents
      for (size_t i = 0, n = 1 + Below(4); i < n && node.is_structured(); ++i) {
        // The copy is taken before the node changes: [1] becomes [1,[1]], then [1,[1],[1,[1]]].
        // For an object, an earlier "children" survives inside the copy.
        nlohmann::json copy = node;
        if (node.is_array())
          node.push_back(copy);
        else
          node["children"] = nlohmann::json::array({copy});
      }
      break;
    case 2:  // a list item or an object member dropped
      if (node.is_array() && !node.empty())
        node.erase(Below(node.size()));
      else if (node.is_object() && !node.empty())
        node.erase(std::next(node.begin(), static_cast<long>(Below(node.size()))).key());
      break;
    default:  // a number scaled or negated
      if (node.is_number())
        node = node.get<double>() * (Chance(50) ? -1.0 : 1e6);
      else
        return false;
      break;
  }
  // Even an untouched tree comes back with its keys sorted and its original spacing gone; -1
  // writes one compact line, 1 indents by one space.
  s = doc.dump(Chance(50) ? -1 : 1);
  return true;
}

}  // namespace fuzz
