#include "apps/bricktown/options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace bricktown {
namespace {

bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}

bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !(v >= 0) || v == std::numeric_limits<float>::infinity()) return false;
  out = v;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX and '+' (a space); false for a broken escape or a control character.
bool DecodeQueryPart(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0) return false;
      c = static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    out += c;
  }
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: bricktown [--headless] [--frames N] [--seconds S] [--seed N] [--data-dir DIR]\n"
         "                 [--scene NAME] [--content DIR] [--screenshot FILE] [--size WxH]\n"
         "                 [--bot[=play|fall]] [--until-level N] [--until-unlocks N] [--until-excursions N]\n"
         "                 [--max-frames N] [--bench] [--bench-scale] [--record FILE] [--digest]\n"
         "                 [--digest-every N] [--digest-parts]\n"
         "       bricktown --replay FILE [--data-dir DIR] [--content DIR] [--frames N] [--digest-every N]\n"
         "                 [--screenshot FILE]\n"
         "       bricktown --check-content [--content DIR]\n"
         "  --headless       run without a window, with a fixed frame time of 1/60 s\n"
         "  --frames N       stop after N frames\n"
         "  --seconds S      stop after S seconds of game time\n"
         "  --seed N         seed the random generator (runs with the same seed play the same)\n"
         "  --data-dir DIR   keep saves in DIR instead of the user's data folder\n"
         "  --scene NAME     start with content/scenes/NAME.scene.json (default Loading)\n"
         "  --content DIR    read content from DIR instead of the built-in content folder\n"
         "  --screenshot FILE  with --headless: write a PNG of the frame after the run (default 1 frame)\n"
         "  --size WxH       the window's or the screenshot's size in pixels (default 1280x720)\n"
         "  --bot[=play|fall]  with --headless: the autoplay bot plays by touches; fall walks off the\n"
         "                   level, taps retry once and ends when the level stands again\n"
         "  --until-level N  with --bot: end the run once level N stands (status 3 if not reached)\n"
         "  --until-unlocks N  with --bot in the KitDemo scene: end the run after N unlocks (status 3\n"
         "                   if they do not happen)\n"
         "  --until-excursions N  with --bot in the KitDemo scene: end the run after N excursions\n"
         "                   completed through the far portal (status 3 if they are not)\n"
         "  --max-frames N   fail (status 3) when the bot's goal (--until-level, --until-unlocks,\n"
         "                   --until-excursions, --bot=fall) is not\n"
         "                   met within N frames\n"
         "                   (default for a bot with a goal: 216000 frames, an hour of game time)\n"
         "  --bench          with --headless: run the Stress scene (600 frames from the first, or\n"
         "                   --frames N) and print its load time, its awake and its settled frames\n"
         "                   (median, 99th percentile, split) and the awake physics step's ratio to\n"
         "                   bare Bullet stepping the same bodies\n"
         "  --bench-scale    with --headless: the same scene with 500, 2000, 8000 and 16000 bricks;\n"
         "                   prints load, awake step and settled frame per brick, and the awake\n"
         "                   step's ratio to bare Bullet\n"
         "  --record FILE    write what drives the run (seed, size, content digest, every frame's input)\n"
         "                   to FILE when it ends; --replay plays it back\n"
         "  --replay FILE    play a recording back headless, in a fresh data folder unless --data-dir\n"
         "                   names one; prints the summary and the state digest at the end\n"
         "  --digest         with --headless: print state=<hex>, a hash of the live state, at the end\n"
         "  --digest-every N  with --headless or --replay: also print frame=<n> state=<hex> every N frames\n"
         "  --digest-parts   with --digest or --replay: also print part=<hex> <type> <object path> for\n"
         "                   every component at the end, to find where two runs part\n"
         "  --check-content  load every scene, template and asset and check every level for what\n"
         "                   leaves it unwinnable or wrong; status 1 when anything fails\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    auto needValue = [&](const char* what) -> bool {
      if (hasInlineValue) return true;
      if (i + 1 >= args.size()) {
        r.error = arg + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    if (arg == "--headless" && !hasInlineValue) {
      o.headless = true;
    } else if ((arg == "--help" || arg == "-h") && !hasInlineValue) {
      o.help = true;
    } else if (arg == "--frames") {
      long long n;
      if (!needValue("a number of frames")) return r;
      if (!ParseInt(value, 0, std::numeric_limits<int>::max(), n)) {
        r.error = "--frames takes a whole number of frames, not \"" + value + "\"";
        return r;
      }
      o.frames = static_cast<int>(n);
    } else if (arg == "--seconds") {
      float s;
      if (!needValue("a number of seconds")) return r;
      if (!ParseFloat(value, s)) {
        r.error = "--seconds takes a non-negative number of seconds, not \"" + value + "\"";
        return r;
      }
      o.seconds = s;
    } else if (arg == "--seed") {
      long long n;
      if (!needValue("a number")) return r;
      if (!ParseInt(value, 0, std::numeric_limits<uint32_t>::max(), n)) {
        r.error = "--seed takes a whole number from 0 to 4294967295, not \"" + value + "\"";
        return r;
      }
      o.seed = static_cast<uint32_t>(n);
    } else if (arg == "--bot") {
      if (!hasInlineValue || value == "play") {
        o.bot = BotKind::Play;
      } else if (value == "fall") {
        o.bot = BotKind::Fall;
      } else {
        r.error = "--bot takes play or fall, not \"" + value + "\"";
        return r;
      }
    } else if (arg == "--until-level" || arg == "--max-frames" || arg == "--until-unlocks" ||
               arg == "--until-excursions") {
      long long n;
      if (!needValue(arg == "--until-level"        ? "a level number"
                     : arg == "--until-unlocks"    ? "a number of unlocks"
                     : arg == "--until-excursions" ? "a number of excursions"
                                                   : "a number of frames"))
        return r;
      if (!ParseInt(value, 1, std::numeric_limits<int>::max(), n)) {
        r.error = arg + " takes a whole number from 1, not \"" + value + "\"";
        return r;
      }
      (arg == "--until-level"        ? o.untilLevel
       : arg == "--until-unlocks"    ? o.untilUnlocks
       : arg == "--until-excursions" ? o.untilExcursions
                                     : o.maxFrames) = static_cast<int>(n);
    } else if (arg == "--record" || arg == "--replay") {
      if (!needValue("a file name")) return r;
      if (value.empty()) {
        r.error = arg + " needs a file name, e.g. " + arg + " run.recording";
        return r;
      }
      (arg == "--record" ? o.record : o.replay) = value;
    } else if (arg == "--digest" && !hasInlineValue) {
      o.digest = true;
    } else if (arg == "--digest-parts" && !hasInlineValue) {
      o.digestParts = true;
    } else if (arg == "--digest-every") {
      long long n;
      if (!needValue("a number of frames")) return r;
      if (!ParseInt(value, 1, std::numeric_limits<int>::max(), n)) {
        r.error = "--digest-every takes a whole number of frames from 1, not \"" + value + "\"";
        return r;
      }
      o.digestEvery = static_cast<int>(n);
    } else if (arg == "--check-content" && !hasInlineValue) {
      o.checkContent = true;
    } else if (arg == "--bench" && !hasInlineValue) {
      o.bench = true;
    } else if (arg == "--bench-scale" && !hasInlineValue) {
      o.bench = o.benchScale = true;
    } else if (arg == "--data-dir") {
      if (!needValue("a folder")) return r;
      if (value.empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = value;
    } else if (arg == "--scene") {
      if (!needValue("a scene name")) return r;
      if (value.empty() || value.find('/') != std::string::npos || value.find('\\') != std::string::npos ||
          value.find("..") != std::string::npos) {
        r.error = "--scene takes a scene name such as Main, not \"" + value + "\"";
        return r;
      }
      o.scene = value;
    } else if (arg == "--content") {
      if (!needValue("a folder")) return r;
      o.contentDir = value;
    } else if (arg == "--screenshot") {
      if (!needValue("a file name")) return r;
      if (value.empty()) {
        r.error = "--screenshot needs a file name, e.g. --screenshot shot.png";
        return r;
      }
      o.screenshot = value;
    } else if (arg == "--size") {
      if (!needValue("a size such as 1280x720")) return r;
      auto x = value.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !ParseInt(value.substr(0, x), 1, 16384, w) ||
          !ParseInt(value.substr(x + 1), 1, 16384, h)) {
        r.error = "--size takes WIDTHxHEIGHT in pixels from 1 to 16384, such as 1280x720, not \"" + value + "\"";
        return r;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      r.error = "unknown option \"" + args[i] + "\"";
      return r;
    }
  }
  if (!o.replay.empty()) {
    // A replay is the recorded run: what decided it comes from the file.
    const char* clash = o.bot != BotKind::None ? "--bot"
                        : o.seed               ? "--seed"
                        : o.scene != "Loading" ? "--scene"
                        : o.benchScale         ? "--bench-scale"
                        : o.bench              ? "--bench"
                        : o.checkContent       ? "--check-content"
                        : !o.record.empty()    ? "--record"
                        : o.seconds            ? "--seconds"
                                               : nullptr;
    if (clash) {
      r.error = std::string("--replay does not go with ") + clash + " (the recording says how the run goes)";
      return r;
    }
    o.headless = true;
  }
  if ((o.digest || o.digestEvery || o.digestParts) && !o.headless) {
    r.error = "--digest, --digest-every and --digest-parts need --headless or --replay";
    return r;
  }
  if (!o.record.empty() && (o.bench || o.checkContent)) {
    r.error = o.benchScale ? "--record does not go with --bench-scale"
             : o.bench    ? "--record does not go with --bench"
                          : "--record does not go with --check-content";
    return r;
  }
  if (o.checkContent && (o.headless || o.bench || o.bot != BotKind::None || !o.screenshot.empty() || o.frames ||
                         o.seconds)) {
    r.error = "--check-content runs no game: it goes with --content DIR only";
    return r;
  }
  if (!o.screenshot.empty() && !o.headless) {
    r.error = "--screenshot needs --headless (the picture is drawn off-screen)";
    return r;
  }
  if (o.bot != BotKind::None && !o.headless) {
    r.error = "--bot needs --headless";
    return r;
  }
  if (o.untilLevel && o.bot != BotKind::Play) {
    r.error = o.bot == BotKind::Fall ? "--until-level does not go with --bot=fall (the fall scenario ends after its retry)"
                                     : "--until-level needs --bot";
    return r;
  }
  if (o.untilUnlocks && (o.bot != BotKind::Play || o.scene != KIT_DEMO_SCENE)) {
    r.error = std::string("--until-unlocks needs --bot and --scene ") + KIT_DEMO_SCENE +
              " (unlocks are the kit showcase's goal)";
    return r;
  }
  if (o.untilExcursions && (o.bot != BotKind::Play || o.scene != KIT_DEMO_SCENE)) {
    r.error = std::string("--until-excursions needs --bot and --scene ") + KIT_DEMO_SCENE +
              " (excursions are the kit showcase's)";
    return r;
  }
  if (o.bot == BotKind::Fall && o.scene == KIT_DEMO_SCENE) {
    r.error = std::string("--bot=fall is the game's scenario; in ") + KIT_DEMO_SCENE + " the bot plays (--bot)";
    return r;
  }
  if (o.untilLevel && o.scene == KIT_DEMO_SCENE) {
    r.error = std::string("--until-level does not go with --scene ") + KIT_DEMO_SCENE +
              " (the kit showcase has no levels; use --until-unlocks N)";
    return r;
  }
  if (o.bench && !o.headless) {
    r.error = o.benchScale ? "--bench-scale needs --headless" : "--bench needs --headless";
    return r;
  }
  if (o.bench && o.bot != BotKind::None) {
    r.error = std::string(o.benchScale ? "--bench-scale" : "--bench") +
              " does not go with --bot (the benchmark steps the stress level untouched)";
    return r;
  }
  if (o.maxFrames &&
      !(o.bot == BotKind::Fall || (o.bot == BotKind::Play && (o.untilLevel || o.untilUnlocks || o.untilExcursions)))) {
    r.error =
        "--max-frames needs a goal to fail: --bot with --until-level N, --until-unlocks N or --until-excursions N, or "
        "--bot=fall";
    return r;
  }
  return r;
}

ParseResult ParseQuery(const std::string& query) {
  std::vector<std::string> args, seen;
  auto refuse = [](std::string error) {
    ParseResult r;
    r.error = std::move(error);
    return r;
  };
  size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string part = query.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string name, value;
    if (!DecodeQueryPart(part.substr(0, eq), name) ||
        (eq != std::string::npos && !DecodeQueryPart(part.substr(eq + 1), value)))
      return refuse("the page address has a broken setting \"" + part + "\"");
    bool known = false;
    for (const char* flag : PAGE_QUERY_FLAGS) known = known || name == flag;
    if (!known) {
      std::string error = "the page address sets \"" + name + "\", which the game does not take there; it takes";
      for (const char* flag : PAGE_QUERY_FLAGS) error += std::string(" ") + flag;
      return refuse(error);
    }
    // Which of two values a link meant cannot be known.
    for (const std::string& before : seen)
      if (before == name) return refuse("the page address sets \"" + name + "\" more than once; set it once");
    seen.push_back(name);
    std::string arg = eq == std::string::npos ? "--" + name : "--" + name + "=" + value;
    // Checked by itself, so that a bad value is told as the address's setting, not as a flag.
    ParseResult alone = ParseOptions({arg});
    if (!alone.error.empty()) {
      std::string error = alone.error;
      const std::string flag = "--" + name;
      if (error.rfind(flag, 0) == 0) error = "the page address's setting \"" + name + "\"" + error.substr(flag.size());
      return refuse(error);
    }
    args.push_back(arg);
  }
  return ParseOptions(args);
}

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/bricktown";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/bricktown";
  return "bricktown-data";
}

}  // namespace bricktown
