// System services: date, device facts, resource paths, file reading, log.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"

namespace wb {

class System {
 public:
  std::string data_dir = ".";       // holds levels/, images/, sounds/, sprites/, vfx/ (fonts/ if any)
  std::string save_dir;             // where save data goes
  std::string model = "Desktop";
  std::string environment = "simulator";  // desktop and headless behave as the simulator
  std::string platform = "linux";
  int pixel_width = 960, pixel_height = 640;
  int weekday_override = -1;        // tests pin the weekday
  std::optional<long> today_override;  // tests pin the day

  int weekday() const;  // local date, 0 = Sunday
  long today() const;   // local date, as days since 1970-01-01
  // Path of a resource inside data_dir/<folder>; nullopt when `name` is not a
  // plain file name (separators, "..", NUL, absolute).
  std::optional<std::string> resource_path(const std::string& folder, const std::string& name) const;
  std::optional<std::string> read_file(const std::string& path) const;

  // Every line is kept (log_lines); those the filter shows go to SDL's log,
  // which writes them to stderr unless a test catches them.
  void log(LogArea area, LogLevel level, const std::string& line);
  void log(const std::string& line) { log(LogArea::General, LogLevel::Warn, line); }
  const std::vector<std::string>& log_lines() const { return log_; }
  bool quiet = false;  // keep lines but print nothing
  LogFilter log_filter;

 private:
  std::vector<std::string> log_;
};

// True for a plain file name: non-empty, no '/', '\\', NUL, not "." or "..",
// no ".." component.
bool is_plain_name(const std::string& name);

}  // namespace wb
