/*
 * Supplies the date, resource paths and file contents, and collects log lines. The date methods
 * consult their overrides before the clock. resource_path only builds a path from a checked name;
 * read_file is what touches the disk, and both answer nullopt on failure.
 */
#include "engine/system.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wb {

long System::today() const {
  if (today_override) return *today_override;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  namespace ch = std::chrono;
  const ch::year_month_day date{ch::year{local.tm_year + 1900}, ch::month{unsigned(local.tm_mon + 1)},
                                ch::day{unsigned(local.tm_mday)}};
  // The local calendar date is what gets counted, so the number changes at local midnight: 2
  // January 1970 gives 1.
  return ch::sys_days{date}.time_since_epoch().count();
}

int System::weekday() const {
  if (weekday_override >= 0) return weekday_override % 7;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_wday;
}

bool is_plain_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::optional<std::string> System::resource_path(const std::string& folder, const std::string& name) const {
  if (!is_plain_name(name)) return std::nullopt;
  // An empty data_dir would otherwise leave a path starting at the root, such as /images/x.png.
  std::string p = data_dir.empty() ? "." : data_dir;
  if (!folder.empty()) p += "/" + folder;
  return p + "/" + name;
}

std::optional<std::string> System::read_file(const std::string& path) const {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets failbit on ss, not badbit on in, so it returns an empty string, not
  // nullopt.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

void System::log(LogArea area, LogLevel level, const std::string& line) {
  // Bounded: a long run must not grow without end through its diagnostics.
  if (log_.size() < 100000) log_.push_back(line);
  // Printing continues after the stored list is full.
  if (!quiet && log_filter.shows(area, level)) emit_log(area, level, line);
}

}  // namespace wb
