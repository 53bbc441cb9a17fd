// Lines of many alike said a few of each kind: a file can hold any number of
// bad values, a layout hundreds of bodies the world refuses, and a line each
// once wrote megabytes to stderr. The first few lines of a kind are said,
// the rest only counted, and one line per kind then says how many more there
// were.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wb {

class LinesPerKind {
 public:
  static constexpr std::size_t kShown = 5;

  // True when the next line of `kind` is one to say (among the first
  // kShown of it since the last more()); it is counted either way.
  bool take(std::string_view kind);
  // One line for each kind that had more than it said, in the order the
  // kinds first came ("49995 more values of stats.* that do not fit, not
  // listed one by one"), and the counts start again.
  std::vector<std::string> more();

 private:
  std::vector<std::pair<std::string, std::size_t>> counts_;  // a handful of kinds at most
};

}  // namespace wb
