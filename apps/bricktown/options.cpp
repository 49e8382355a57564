/*
 * Turns command-line arguments, or the settings in a page address, into Options or into one
 * complaint. ParseOptions looks each argument up in the FLAGS table, whose rule says how the value
 * is taken and which function stores it, and then checks the finished set for flags that do not go
 * together. ParseQuery rewrites each setting as such an argument, tries it alone and finally hands
 * all of them to ParseOptions. The first complaint ends the work, so the options beside a
 * non-empty error may be half filled and must not be used.
 */
#include "apps/bricktown/options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>

namespace bricktown {
namespace {

// Accepts the text only when all of it is a decimal number within min..max: "12x" leaves end at
// the x and is refused. On failure out is left untouched.
bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno when the number overflows but never clears it, so an older error would
  // otherwise refuse a good number.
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
  // strtof also reads "nan" and "inf". Written as !(v >= 0), the test refuses NaN along with
  // negatives, since comparisons with NaN are false; infinity needs its own test. A number too
  // large, such as 1e40, is caught through errno.
  if (errno != 0 || *end != '\0' || !(v >= 0) || v == std::numeric_limits<float>::infinity())
    return false;
  out = v;
  return true;
}

// Gives -1 for a character that is no hex digit; DecodeQueryPart tests for that before it combines
// two digits.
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
      // Two characters must follow the percent sign: "%4" is refused, while "%41" gives 4 * 16 + 1
      // = 65, the letter A.
      if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0)
        return false;
      c = static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      // Skips the two digits; the loop's own step then moves past the last of them.
      i += 2;
    }
    // Tested after decoding, so "%0A" is refused just like a raw line break. Without the cast,
    // bytes from 0x80 up would be negative where char is signed, and UTF-8 text would be refused
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    out += c;
  }
  return true;
}

}  // namespace

std::string Usage() {
  // Nothing ties this text to the FLAGS table, so a flag that is added or changed there has to be
  // changed here by hand.
  return "usage: bricktown [--headless] [--frames N] [--seconds S] [--seed N] [--data-dir DIR]\n"
         "                 [--scene NAME] [--content DIR] [--screenshot FILE] [--size WxH]\n"
         "                 [--bot[=play|fall]] [--until-level N] [--until-unlocks N] "
         "[--until-excursions N]\n"
         "                 [--max-frames N] [--bench] [--bench-scale] [--record FILE] [--digest]\n"
         "                 [--digest-every N] [--digest-parts]\n"
         "       bricktown --replay FILE [--data-dir DIR] [--content DIR] [--frames N] "
         "[--digest-every N]\n"
         "                 [--screenshot FILE]\n"
         "       bricktown --check-content [--content DIR]\n"
         "  --headless       run without a window, with a fixed frame time of 1/60 s\n"
         "  --frames N       stop after N frames\n"
         "  --seconds S      stop after S seconds of game time\n"
         "  --seed N         seed the random generator (runs with the same seed play the same)\n"
         "  --data-dir DIR   keep saves in DIR instead of the user's data folder\n"
         "  --scene NAME     start with content/scenes/NAME.scene.json (default Loading)\n"
         "  --content DIR    read content from DIR instead of the built-in content folder\n"
         "  --screenshot FILE  with --headless: write a PNG of the frame after the run (default 1 "
         "frame)\n"
         "  --size WxH       the window's or the screenshot's size in pixels (default 1280x720)\n"
         "  --bot[=play|fall]  with --headless: the autoplay bot plays by touches; fall walks off "
         "the\n"
         "                   level, taps retry once and ends when the level stands again\n"
         "  --until-level N  with --bot: end the run once level N stands (status 3 if not "
         "reached)\n"
         "  --until-unlocks N  with --bot in the KitDemo scene: end the run after N unlocks "
         "(status 3\n"
         "                   if they do not happen)\n"
         "  --until-excursions N  with --bot in the KitDemo scene: end the run after N excursions\n"
         "                   completed through the far portal (status 3 if they are not)\n"
         "  --max-frames N   fail (status 3) when the bot's goal (--until-level, --until-unlocks,\n"
         "                   --until-excursions, --bot=fall) is not\n"
         "                   met within N frames\n"
         "                   (default for a bot with a goal: 216000 frames, an hour of game time)\n"
         "  --bench          with --headless: run the Stress scene (600 frames from the first, or\n"
         "                   --frames N) and print its load time, its awake and its settled "
         "frames\n"
         "                   (median, 99th percentile, split) and the awake physics step's ratio "
         "to\n"
         "                   bare Bullet stepping the same bodies\n"
         "  --bench-scale    with --headless: the same scene with 500, 2000, 8000 and 16000 "
         "bricks;\n"
         "                   prints load, unload, awake step and settled frame per brick, and\n"
         "                   the awake step's ratio to bare Bullet\n"
         "  --record FILE    write what drives the run (seed, size, content digest, every frame's "
         "input)\n"
         "                   to FILE when it ends; --replay plays it back\n"
         "  --replay FILE    play a recording back headless, in a fresh data folder unless "
         "--data-dir\n"
         "                   names one; prints the summary and the state digest at the end\n"
         "  --digest         with --headless: print state=<hex>, a hash of the live state, at the "
         "end\n"
         "  --digest-every N  with --headless or --replay: also print frame=<n> state=<hex> every "
         "N frames\n"
         "  --digest-parts   with --digest or --replay: also print part=<hex> <type> <object path> "
         "for\n"
         "                   every component at the end, to find where two runs part\n"
         "  --check-content  load every scene, template and asset and check every level for what\n"
         "                   leaves it unwinnable or wrong; status 1 when anything fails\n";
}

namespace {

// A refused value, as every flag words it: what the flag takes, then what it was given.
std::string Refuse(const std::string& rule, const std::string& value) {
  return rule + ", not \"" + value + "\"";
}

// A whole number from `min` to `max` into `out`; else `rule` (what the flag takes) refuses it.
template <class T>
std::string ReadWhole(const std::string& value, long long min, long long max, std::optional<T>& out,
                      const std::string& rule) {
  long long n;
  // n has a value only when ParseInt succeeds. The cast below is unchecked, so the caller's min
  // and max must fit T.
  if (!ParseInt(value, min, max, n)) return Refuse(rule, value);
  out = static_cast<T>(n);
  return {};
}

// The ways a flag's value is read into the options: each returns the complaint when the value
// is refused, else empty.
using Apply = std::string (*)(Options& o, const std::string& flag, const std::string& value);

// Naming the member as a template argument gives every switch its own function of the Apply form,
// so the table needs no hand-written one for each. The value is ignored.
template <bool Options::*On>
std::string Switch(Options& o, const std::string&, const std::string&) {
  o.*On = true;
  return {};
}

// A count of at least one (a goal, a budget).
template <std::optional<int> Options::*Count>
std::string CountFromOne(Options& o, const std::string& flag, const std::string& value) {
  // The flag's name comes first in the message, because ParseQuery recognises it there and rewords
  // it for a page address.
  return ReadWhole(value, 1, std::numeric_limits<int>::max(), o.*Count,
                   flag + " takes a whole number from 1");
}

template <std::string Options::*File>
std::string FileName(Options& o, const std::string& flag, const std::string& value) {
  // An empty name can arrive as "--record=" or as an empty argument; a missing one is refused
  // earlier, in ParseOptions.
  if (value.empty()) return flag + " needs a file name, e.g. " + flag + " run.recording";
  o.*File = value;
  return {};
}

std::string Frames(Options& o, const std::string&, const std::string& value) {
  // Zero is allowed here, unlike in CountFromOne. As the field is optional, "--frames 0" still
  // counts as given in the conflict checks.
  return ReadWhole(value, 0, std::numeric_limits<int>::max(), o.frames,
                   "--frames takes a whole number of frames");
}

std::string Seconds(Options& o, const std::string&, const std::string& value) {
  float s;
  // Read into a local first, so a refused value leaves o.seconds as it was.
  if (!ParseFloat(value, s))
    return Refuse("--seconds takes a non-negative number of seconds", value);
  o.seconds = s;
  return {};
}

std::string Seed(Options& o, const std::string&, const std::string& value) {
  return ReadWhole(value, 0, std::numeric_limits<uint32_t>::max(), o.seed,
                   "--seed takes a whole number from 0 to 4294967295");
}

std::string DataDir(Options& o, const std::string&, const std::string& value) {
  if (value.empty()) return "--data-dir needs a folder";
  o.dataDir = value;
  return {};
}

// A name, never a path: the scene is read from content/scenes/NAME.scene.json.
std::string Scene(Options& o, const std::string&, const std::string& value) {
  // Either slash or ".." could lead out of the scenes folder. The test looks for ".." anywhere, so
  // a name like "a..b" is refused too.
  if (value.empty() || value.find('/') != std::string::npos ||
      value.find('\\') != std::string::npos || value.find("..") != std::string::npos)
    return Refuse("--scene takes a scene name such as Main", value);
  o.scene = value;
  return {};
}

std::string Content(Options& o, const std::string&, const std::string& value) {
  o.contentDir = value;
  return {};
}

std::string Screenshot(Options& o, const std::string&, const std::string& value) {
  if (value.empty()) return "--screenshot needs a file name, e.g. --screenshot shot.png";
  o.screenshot = value;
  return {};
}

std::string Size(Options& o, const std::string&, const std::string& value) {
  // Splits at the first x: "1280x720" gives 1280 and 720. In "1280x720x2" the second part is
  // "720x2", which ParseInt refuses, as it does an empty side. Both numbers must pass before
  // either is stored.
  auto x = value.find('x');
  long long w = 0, h = 0;
  if (x == std::string::npos || !ParseInt(value.substr(0, x), 1, 16384, w) ||
      !ParseInt(value.substr(x + 1), 1, 16384, h))
    return Refuse("--size takes WIDTHxHEIGHT in pixels from 1 to 16384, such as 1280x720", value);
  o.width = static_cast<int>(w);
  o.height = static_cast<int>(h);
  return {};
}

std::string Bot(Options& o, const std::string&, const std::string& value) {
  // "--bot" alone arrives here as "play", the value its rule in FLAGS supplies.
  if (value == "play")
    o.bot = BotKind::Play;
  else if (value == "fall")
    o.bot = BotKind::Fall;
  else
    return Refuse("--bot takes play or fall", value);
  return {};
}

std::string DigestEvery(Options& o, const std::string&, const std::string& value) {
  return ReadWhole(value, 1, std::numeric_limits<int>::max(), o.digestEvery,
                   "--digest-every takes a whole number of frames from 1");
}

std::string BenchScale(Options& o, const std::string&, const std::string&) {
  // Sets bench as well, so checks on o.bench cover both flags. Code that names the flag in a
  // message must therefore test benchScale first.
  o.bench = o.benchScale = true;
  return {};
}

// How a flag takes its value.
enum class Takes {
  Nothing,     // a switch: "--flag=value" is not a flag the game knows
  InlineOnly,  // "--flag" or "--flag=value"; never the next argument
  Value,       // "--flag value" or "--flag=value"
};

struct FlagRule {
  const char* name;
  Takes takes;
  // Takes::Value: what is missing when no value follows ("--frames needs a number of frames");
  // Takes::InlineOnly: the value "--flag" alone means.
  const char* value;
  Apply apply;
};

// Every flag, in the order the usage text lists them.
const FlagRule FLAGS[] = {
    {"--help", Takes::Nothing, "", Switch<&Options::help>},
    {"-h", Takes::Nothing, "", Switch<&Options::help>},
    {"--headless", Takes::Nothing, "", Switch<&Options::headless>},
    {"--frames", Takes::Value, "a number of frames", Frames},
    {"--seconds", Takes::Value, "a number of seconds", Seconds},
    {"--seed", Takes::Value, "a number", Seed},
    {"--data-dir", Takes::Value, "a folder", DataDir},
    {"--scene", Takes::Value, "a scene name", Scene},
    {"--content", Takes::Value, "a folder", Content},
    {"--screenshot", Takes::Value, "a file name", Screenshot},
    {"--size", Takes::Value, "a size such as 1280x720", Size},
    {"--bot", Takes::InlineOnly, "play", Bot},
    {"--until-level", Takes::Value, "a level number", CountFromOne<&Options::untilLevel>},
    {"--until-unlocks", Takes::Value, "a number of unlocks", CountFromOne<&Options::untilUnlocks>},
    {"--until-excursions", Takes::Value, "a number of excursions",
     CountFromOne<&Options::untilExcursions>},
    {"--max-frames", Takes::Value, "a number of frames", CountFromOne<&Options::maxFrames>},
    {"--bench", Takes::Nothing, "", Switch<&Options::bench>},
    {"--bench-scale", Takes::Nothing, "", BenchScale},
    {"--record", Takes::Value, "a file name", FileName<&Options::record>},
    {"--replay", Takes::Value, "a file name", FileName<&Options::replay>},
    {"--digest", Takes::Nothing, "", Switch<&Options::digest>},
    {"--digest-every", Takes::Value, "a number of frames", DigestEvery},
    {"--digest-parts", Takes::Nothing, "", Switch<&Options::digestParts>},
    {"--check-content", Takes::Nothing, "", Switch<&Options::checkContent>},
};

// Matches whole names only, so a shortened flag is not found. The pointer leads into the static
// table and stays valid; null means there is no such flag.
const FlagRule* FindFlag(const std::string& name) {
  for (const FlagRule& rule : FLAGS)
    if (name == rule.name) return &rule;
  return nullptr;
}

// A replay is the recorded run: what decided it comes from the file.
std::string ReplayConflict(const Options& o) {
  if (o.replay.empty()) return {};
  // Only the first clash in this order is named. --bench-scale comes before --bench because it
  // sets both. A scene given as Loading raises no clash, being equal to the value tested for, and
  // --frames is left out because a replay takes it.
  const char* clash = o.bot != BotKind::None ? "--bot"
                      : o.seed               ? "--seed"
                      : o.scene != "Loading" ? "--scene"
                      : o.benchScale         ? "--bench-scale"
                      : o.bench              ? "--bench"
                      : o.checkContent       ? "--check-content"
                      : !o.record.empty()    ? "--record"
                      : o.seconds            ? "--seconds"
                                             : nullptr;
  if (!clash) return {};
  return std::string("--replay does not go with ") + clash +
         " (the recording says how the run goes)";
}

// What the run writes or prints and the kind of run that can give it.
std::string OutputConflict(const Options& o) {
  // A replay passes this check because ParseOptions has already set headless for it.
  if ((o.digest || o.digestEvery || o.digestParts) && !o.headless)
    return "--digest, --digest-every and --digest-parts need --headless or --replay";
  if (!o.record.empty() && (o.bench || o.checkContent))
    return o.benchScale ? "--record does not go with --bench-scale"
           : o.bench    ? "--record does not go with --bench"
                        : "--record does not go with --check-content";
  // The digest flags need no mention here: without --headless the check above has already refused
  // them, and with it this one does.
  if (o.checkContent && (o.headless || o.bench || o.bot != BotKind::None || !o.screenshot.empty() ||
                         o.frames || o.seconds))
    return "--check-content runs no game: it goes with --content DIR only";
  if (!o.screenshot.empty() && !o.headless)
    return "--screenshot needs --headless (the picture is drawn off-screen)";
  return {};
}

// Who plays: the bot, its goals and the scene they belong to, or the benchmark.
std::string PlayerConflict(const Options& o) {
  const std::string kitDemo = KIT_DEMO_SCENE;
  if (o.bot != BotKind::None && !o.headless) return "--bot needs --headless";
  // The goal belongs to the playing bot; the two messages tell apart a run with the falling bot
  // and one with no bot at all.
  if (o.untilLevel && o.bot != BotKind::Play)
    return o.bot == BotKind::Fall ? "--until-level does not go with --bot=fall (the fall scenario "
                                    "ends after its retry)"
                                  : "--until-level needs --bot";
  if (o.untilUnlocks && (o.bot != BotKind::Play || o.scene != kitDemo))
    return "--until-unlocks needs --bot and --scene " + kitDemo +
           " (unlocks are the kit showcase's goal)";
  if (o.untilExcursions && (o.bot != BotKind::Play || o.scene != kitDemo))
    return "--until-excursions needs --bot and --scene " + kitDemo +
           " (excursions are the kit showcase's)";
  // From here on the scene decides: the falling bot and level goals belong to the game, not to the
  // kit showcase. These checks come after those on missing bots, so the more basic complaint is
  // given first.
  if (o.bot == BotKind::Fall && o.scene == kitDemo)
    return "--bot=fall is the game's scenario; in " + kitDemo + " the bot plays (--bot)";
  if (o.untilLevel && o.scene == kitDemo)
    return "--until-level does not go with --scene " + kitDemo +
           " (the kit showcase has no levels; use --until-unlocks N)";
  // Names the flag that was actually typed, since --bench-scale has set bench too.
  const std::string bench = o.benchScale ? "--bench-scale" : "--bench";
  if (o.bench && !o.headless) return bench + " needs --headless";
  if (o.bench && o.bot != BotKind::None)
    return bench + " does not go with --bot (the benchmark steps the stress level untouched)";
  // A frame budget needs something that can be missed. "--headless --bot --max-frames 100" is
  // refused, and adding "--until-level 2" makes it pass; the falling bot is a goal by itself.
  if (o.maxFrames &&
      !(o.bot == BotKind::Fall ||
        (o.bot == BotKind::Play && (o.untilLevel || o.untilUnlocks || o.untilExcursions))))
    return "--max-frames needs a goal to fail: --bot with --until-level N, --until-unlocks N or "
           "--until-excursions N, or --bot=fall";
  return {};
}

}  // namespace

// Arguments are applied from left to right, so a repeated flag with a value overwrites the earlier
// one: "--frames 5 --frames 9" leaves 9. Conflicts are judged only after the last argument, which
// makes the order of different flags irrelevant to them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first equals sign and only for names that start with two dashes, so a value
    // may itself contain one.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const FlagRule* rule = FindFlag(name);
    // A switch given any inline value, even an empty one as in "--headless=", is reported as
    // unknown rather than having the value dropped.
    if (!rule || (rule->takes == Takes::Nothing && value)) {
      r.error = "unknown option \"" + args[i] + "\"";
      return r;
    }
    if (!value && rule->takes == Takes::Value) {
      if (i + 1 >= args.size()) {
        r.error = name + " needs " + rule->value;
        return r;
      }
      // The next argument is taken whatever it looks like: in "--frames --headless" the second
      // becomes the value and is refused as no number. The increment keeps it from being read
      // again as a flag.
      value = args[++i];
    }
    // Without a value at this point the rule is a switch, which ignores it, or an inline-only
    // flag, for which the table's text is the meaning of the bare flag.
    r.error = rule->apply(o, name, value ? *value : rule->value);
    if (!r.error.empty()) return r;
  }
  // The order matters: the clashes of a replay are found first, then the replay is made headless,
  // and only then come the checks that demand a headless run. Setting headless later would refuse
  // "--replay FILE --digest".
  r.error = ReplayConflict(o);
  if (!r.error.empty()) return r;
  if (!o.replay.empty()) o.headless = true;
  r.error = OutputConflict(o);
  if (r.error.empty()) r.error = PlayerConflict(o);
  return r;
}

// Reads parts of the form name=value separated by "&", with or without a leading question mark. An
// address without settings gives the same result as an empty command line.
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
    // The last part has no "&" after it and runs to the end of the text; start then moves beyond
    // the size and ends the loop.
    if (end == std::string::npos) end = query.size();
    std::string part = query.substr(start, end - start);
    start = end + 1;
    // Doubled or trailing separators, as in "a=1&&b=2", leave empty parts, which are skipped.
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string name, value;
    // Cut at "&" and "=" before decoding, so an escaped %26 or %3D stays part of the value. With
    // no equals sign, substr takes the whole part as the name.
    if (!DecodeQueryPart(part.substr(0, eq), name) ||
        (eq != std::string::npos && !DecodeQueryPart(part.substr(eq + 1), value)))
      return refuse("the page address has a broken setting \"" + part + "\"");
    bool known = false;
    // Compared after decoding, so an escaped spelling of a name is treated like the plain one,
    // here and in the search for repeats.
    for (const char* flag : PAGE_QUERY_FLAGS) known = known || name == flag;
    if (!known) {
      std::string error =
          "the page address sets \"" + name + "\", which the game does not take there; it takes";
      for (const char* flag : PAGE_QUERY_FLAGS) error += std::string(" ") + flag;
      return refuse(error);
    }
    // Which of two values a link meant cannot be known.
    for (const std::string& before : seen)
      if (before == name)
        return refuse("the page address sets \"" + name + "\" more than once; set it once");
    seen.push_back(name);
    // "name" becomes the bare flag and "name=" a flag with an empty value, which the rules treat
    // differently. Keeping the value inside one argument means it can never be read as a flag of
    // its own.
    std::string arg = eq == std::string::npos ? "--" + name : "--" + name + "=" + value;
    // Checked by itself, so that a bad value is told as the address's setting, not as a flag.
    ParseResult alone = ParseOptions({arg});
    if (!alone.error.empty()) {
      // Swaps the leading flag for the setting's name: "--seed takes a whole number" becomes the
      // page address's setting "seed" takes a whole number. A message that does not start with
      // this flag is passed on as it is. Because the conflict checks run on the lone argument too,
      // a flag that needs a companion, as --bot needs --headless, is refused here even when the
      // address also sets the companion.
      std::string error = alone.error;
      const std::string flag = "--" + name;
      if (error.rfind(flag, 0) == 0)
        error = "the page address's setting \"" + name + "\"" + error.substr(flag.size());
      return refuse(error);
    }
    args.push_back(arg);
  }
  // The single results were only tests and are dropped; parsing all arguments together builds the
  // options and finds conflicts between settings.
  return ParseOptions(args);
}

std::string DefaultDataDir() {
  // A variable that is set but empty counts as unset, here and for HOME; otherwise the folder
  // would end up directly under the root.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/bricktown";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/bricktown";
  // With neither variable set, saves go to a folder relative to the working directory.
  return "bricktown-data";
}

}  // namespace bricktown
