#include "engine/system.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wb {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long days_from_civil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + long(doe) - 719468;
}

}  // namespace

long System::today() const {
  if (today_override) return *today_override;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return days_from_civil(local.tm_year + 1900L, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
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
  if (in.bad()) return std::nullopt;
  return ss.str();
}

void System::log(LogArea area, LogLevel level, const std::string& line) {
  // Bounded: a long run must not grow without end through its diagnostics.
  if (log_.size() < 100000) log_.push_back(line);
  if (!quiet && log_filter.shows(area, level)) emit_log(area, level, line);
}

}  // namespace wb
