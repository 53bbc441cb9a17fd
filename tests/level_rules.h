// The rules every playable layout keeps, checked on the layout as the game
// loads it. Each broken rule comes back as a fault naming the rule, so a test
// over many layouts says which layout broke which rule.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout/module_folder.h"

namespace wb {

class Engine;
class Layout;
class PhysicsWorld;

namespace level_rules {

struct Fault {
  // "reader", "settings", "properties", "layers", "start", "flag", "bounds",
  // "coins", "category", "sprite", "picture", "body"
  std::string rule;
  std::string detail;  // which object or file, and how
};

// The layouts in `levels_dir` (or a root/ folder) that have a Player layer, by name.
std::vector<std::string> playable_layouts(const std::filesystem::path& levels_dir);

// One layout loaded with its bodies: `data` holds its levels/ (or root/, with
// that `folder`), `art` the images/ and sprites/ its pictures and sprites
// must be in.
class Loaded {
 public:
  Loaded(const std::filesystem::path& data, const std::filesystem::path& art, const std::string& name,
         ModuleFolder folder = ModuleFolder::Levels);
  ~Loaded();
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  // The reader's rule: the file reads and builds without a warning.
  std::vector<Fault> reader() const;
  // Canvas, parallax and gravity, star scores and background, layer set and
  // order, start object, flag and its trigger, top and bottom bounds, coins
  // in the field, body
  // category and mask by class, sprites, pictures.
  std::vector<Fault> contract() const;
  // Every body lies inside the box its object shows (but the listed exceptions).
  std::vector<Fault> bodies() const;

  const std::string name;

 private:
  std::filesystem::path art_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<PhysicsWorld> world_;
  std::shared_ptr<Layout> layout_;
  std::string error_;
};

// "Level1 breaks rule category: coin_3: ..." one line a fault; "" for none.
std::string report(const std::string& layout, const std::vector<Fault>& faults);
bool breaks(const std::vector<Fault>& faults, const std::string& rule);

}  // namespace level_rules
}  // namespace wb
