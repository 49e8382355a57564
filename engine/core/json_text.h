#pragma once
// Reading JSON text from files the program does not control (content, saves) with bounds:
// nesting deeper than a limit is refused before anything is built (deep documents cost stack
// in every later walk over them, and indentation makes their written form grow with the
// square of the depth), and a number too large for a double is an error like any other, not
// an exception of its own kind.

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// A JSON text that cannot be used; what() is a reason that reads after "file: ".
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The deepest nesting of arrays and objects in `text` (0 for a bare value), counted outside
// strings. Stops counting once `stopAt` is passed. Linear time, no allocation.
inline int JsonNestingDepth(std::string_view text, int stopAt) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > stopAt) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

// Parses `text`, refusing nesting deeper than `maxDepth`. Throws JsonTextError.
inline nlohmann::json ParseJsonText(std::string_view text, int maxDepth) {
  if (JsonNestingDepth(text, maxDepth) > maxDepth)
    throw JsonTextError("lists and objects are nested more than " + std::to_string(maxDepth) +
                        " deep");
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::out_of_range& e) {
    // 406: a number beyond the range of a double, such as 1e400.
    std::string what = e.what();
    auto at = what.find("] ");
    throw JsonTextError("a number is out of range (" +
                        (at == std::string::npos ? what : what.substr(at + 2)) + ")");
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    auto at = what.find("] ");
    throw JsonTextError("not valid JSON: " +
                        (at == std::string::npos ? what : what.substr(at + 2)));
  }
}

}  // namespace engine
