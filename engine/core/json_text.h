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

// Where the nesting of `text` first goes deeper than `maxDepth`: the offset of the bracket that
// does, or npos. Counted outside strings; linear time, no allocation.
inline size_t JsonTooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

// "line L, column C" of the byte at `offset` of `text`, both counted from 1 (a column counts
// bytes), for messages about a place in a file.
inline std::string JsonPlace(std::string_view text, size_t offset) {
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line, lineStart = i + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

namespace detail {
// Reads a text as SAX events and builds nothing: only where parsing stopped, for an error
// whose exception does not say.
struct JsonErrorPlace {
  size_t at = 0;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(nlohmann::json::number_integer_t) { return true; }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
  bool number_float(nlohmann::json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(nlohmann::json::binary_t&) { return true; }
  bool start_object(size_t) { return true; }
  bool key(std::string&) { return true; }
  bool end_object() { return true; }
  bool start_array(size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(size_t position, const std::string& token, const nlohmann::json::exception&) {
    at = position >= token.size() ? position - token.size() : 0;  // where the token began
    return false;
  }
};
}  // namespace detail

// Parses `text`, refusing nesting deeper than `maxDepth`. Throws JsonTextError; its reason
// names the place (line and column) of what is wrong.
inline nlohmann::json ParseJsonText(std::string_view text, int maxDepth) {
  if (size_t at = JsonTooDeepAt(text, maxDepth); at != std::string_view::npos)
    throw JsonTextError(JsonPlace(text, at) + ": lists and objects are nested more than " +
                        std::to_string(maxDepth) + " deep");
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::out_of_range& e) {
    // 406: a number beyond the range of a double, such as 1e400. The exception has no place.
    detail::JsonErrorPlace place;
    nlohmann::json::sax_parse(text.begin(), text.end(), &place);
    std::string what = e.what();
    auto at = what.find("] ");
    throw JsonTextError(JsonPlace(text, place.at) + ": a number is out of range (" +
                        (at == std::string::npos ? what : what.substr(at + 2)) + ")");
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors: the library's text names the line and column itself.
    std::string what = e.what();
    auto at = what.find("] ");
    throw JsonTextError("not valid JSON: " +
                        (at == std::string::npos ? what : what.substr(at + 2)));
  }
}

}  // namespace engine
