// The program's one way to say something: a level and an area per line,
// filtered here and written through SDL's log (a category per area, a
// priority per level), so a test can capture lines with
// SDL_LogSetOutputFunction. By default only warnings and errors show.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

enum class LogLevel { Error, Warn, Info, Debug };
enum class LogArea { General, Render, Audio, Layout, Save, Input, Flow, Physics };
constexpr std::size_t kLogAreas = 8;

const char* log_area_name(LogArea area);

// The most detailed level shown, per area.
struct LogFilter {
  std::array<LogLevel, kLogAreas> level;
  LogFilter() { level.fill(LogLevel::Warn); }
  bool shows(LogArea area, LogLevel l) const { return l <= level[static_cast<std::size_t>(area)]; }
};

// "debug", "info", "warn", "error" for every area, or per area
// "save=debug,render=info", the two mixed ("info,input=debug"); later words
// win. False (and `error` says why) on anything else, leaving `into` as it was.
bool parse_log_filter(std::string_view spec, LogFilter& into, std::string* error);

// The command-line and environment form shared by the game and the runner:
// WINGBEAT_LOG=SPEC first, then `--verbose` (everything) and `--log SPEC`
// from `args` in their order. False and `error` on a bad setting.
bool log_filter_from(const char* environment, const std::vector<std::string>& args, LogFilter& into,
                     std::string* error);

// SDL's log category of an area (one of its application categories).
int log_category(LogArea area);

// Writes one line through SDL's log, whatever the filter.
void emit_log(LogArea area, LogLevel level, const std::string& line);

}  // namespace wb
