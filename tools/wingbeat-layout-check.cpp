// Checks layout files with the game's own reader (field order included) and
// prints each file's layers with their object counts. Exit status 1 when any
// file is refused, 2 on bad usage.
#include <cstdio>
#include <string>

#include "engine/shown_text.h"
#include "layout/layout_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", wb::shown_text(argv[0], wb::kPathCut).c_str());
    return 2;
  }
  int bad = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i], shown = wb::shown_text(path, wb::kPathCut);
    auto r = wb::layout::read_layout_path(path, shown);
    if (!r) {
      std::fprintf(stderr, "%s\n", r.error.c_str());
      ++bad;
      continue;
    }
    const auto& f = *r.file;
    std::printf("%s: %s, %zu layers\n", shown.c_str(), wb::quoted_text(f.name).c_str(), f.layers.size());
    for (const auto& l : f.layers) std::printf("  %s: %zu objects\n", wb::shown_text(l.name).c_str(), l.objects.size());
  }
  if (bad) std::fprintf(stderr, "%d of %d files refused\n", bad, argc - 1);
  return bad ? 1 : 0;
}
