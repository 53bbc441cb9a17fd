/*
 * Turns log settings from the environment and the command line into a level per area, and hands
 * finished lines to SDL. Each setting is split at commas, trimmed and applied word by word to a
 * copy of the filter, which replaces the caller's only when every word was understood. The
 * environment is applied before the arguments, so an argument can override it. Writing a line
 * consults no filter, so that check belongs before the call.
 */
#include "engine/log.h"

#include <SDL2/SDL.h>

#include <vector>

#include "engine/shown_text.h"

namespace wb {

namespace {

// Indexed by LogArea's value, so the order must match the enum.
constexpr const char* kAreaNames[kLogAreas] = {"general", "render", "audio", "layout",
                                               "save",    "input",  "flow",  "physics"};

bool level_named(std::string_view word, LogLevel& out) {
  if (word == "error") out = LogLevel::Error;
  else if (word == "warn" || word == "warning") out = LogLevel::Warn;
  else if (word == "info") out = LogLevel::Info;
  else if (word == "debug" || word == "verbose") out = LogLevel::Debug;
  else return false;
  return true;
}

// Keeps empty pieces: "info,,debug" gives three, and the empty one is later refused as an unknown
// level.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  while (true) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

const char* log_area_name(LogArea area) { return kAreaNames[static_cast<std::size_t>(area)]; }

bool parse_log_filter(std::string_view spec, LogFilter& into, std::string* error) {
  LogFilter out = into;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (trim(spec).empty()) return fail("an empty log setting");
  for (std::string_view word : split(spec, ',')) {
    word = trim(word);
    const auto eq = word.find('=');
    LogLevel level;
    if (eq == std::string_view::npos) {
      if (!level_named(word, level)) return fail("unknown log level " + quoted_text(word));
      // Overwrites areas set by earlier words: "save=debug,info" leaves save at info, while
      // "info,save=debug" leaves it at debug.
      out.level.fill(level);
      continue;
    }
    const std::string_view area = trim(word.substr(0, eq)), value = trim(word.substr(eq + 1));
    if (!level_named(value, level)) return fail("unknown log level " + quoted_text(value));
    bool found = false;
    for (std::size_t i = 0; i < kLogAreas; ++i)
      if (area == kAreaNames[i]) {
        out.level[i] = level;
        found = true;
      }
    if (!found) return fail("unknown log area " + quoted_text(area));
  }
  into = out;
  return true;
}

bool log_filter_from(const char* environment, const std::vector<std::string>& args, LogFilter& into,
                     std::string* error) {
  LogFilter out = into;
  if (environment && *environment && !parse_log_filter(environment, out, error)) {
    // A failed parse has already written its reason when error is non-null, so the source is put
    // in front of it.
    if (error) *error = "WINGBEAT_LOG: " + *error;
    return false;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--verbose") {
      out.level.fill(LogLevel::Debug);
    } else if (args[i] == "--log") {
      if (i + 1 >= args.size()) {
        if (error) *error = "--log needs a setting such as debug or save=debug";
        return false;
      }
      // Stepping i consumes the setting, so the loop does not read it as an option of its own.
      if (!parse_log_filter(args[++i], out, error)) {
        if (error) *error = "--log: " + *error;
        return false;
      }
    }
  }
  into = out;
  return true;
}

int log_category(LogArea area) { return SDL_LOG_CATEGORY_CUSTOM + static_cast<int>(area); }

void emit_log(LogArea area, LogLevel level, const std::string& line) {
  // Indexed by LogLevel's value, from Error to Debug.
  static constexpr SDL_LogPriority kPriority[] = {SDL_LOG_PRIORITY_ERROR, SDL_LOG_PRIORITY_WARN,
                                                  SDL_LOG_PRIORITY_INFO, SDL_LOG_PRIORITY_DEBUG};
  const int category = log_category(area);
  // Our filter has already chosen; SDL must not drop what it lets through.
  SDL_LogSetPriority(category, SDL_LOG_PRIORITY_VERBOSE);
  // Whatever a message quoted, nothing in it may act on the terminal: a
  // layout's object name with an escape sequence reaches a few messages
  // that quote it whole.
  constexpr TextCut kWhole{std::string::npos, std::string::npos};
  // The line goes in as an argument to %s, so a percent sign in it is not read as a format.
  SDL_LogMessage(category, kPriority[static_cast<int>(level)], "%s", shown_text(line, kWhole).c_str());
}

}  // namespace wb
