// Checks layout files with the game's own reader (field order included) and
// prints each file's layers with their object counts. Exit status 1 when any
// file is refused, 2 on bad usage.
#include <cstdio>
#include <string>

#include "layout/layout_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  int bad = 0;
  for (int i = 1; i < argc; ++i) {
    std::string path = argv[i];
    auto r = wb::layout::read_layout_path(path, path);
    if (!r) {
      std::fprintf(stderr, "%s\n", r.error.c_str());
      ++bad;
      continue;
    }
    const auto& f = *r.file;
    std::printf("%s: \"%s\", %zu layers\n", path.c_str(), f.name.c_str(), f.layers.size());
    for (const auto& l : f.layers) std::printf("  %s: %zu objects\n", l.name.c_str(), l.objects.size());
  }
  if (bad) std::fprintf(stderr, "%d of %d files refused\n", bad, argc - 1);
  return bad ? 1 : 0;
}
