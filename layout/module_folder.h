// The folders layout modules live in, at the top of the game's data: levels/,
// which every layout name is looked up in, and root/, which holds early
// modules (some sharing a name with a layout of levels/) that are reached
// only by asking for that folder.
#pragma once

#include <string>

namespace wb {

enum class ModuleFolder { Levels, Root };

// "levels" or "root".
const char* folder_name(ModuleFolder folder);
// The module's file as messages show it: "root/Loading Screen.json", the
// name as messages show outside text (engine/shown_text.h).
std::string module_file(ModuleFolder folder, const std::string& name);
// Why `name` cannot be a module of `folder` ("" when it can): a module name
// is a plain file name without ".json", so nothing can reach outside the
// folder (no separators, no "." or "..", no NUL, not empty).
std::string module_name_problem(ModuleFolder folder, const std::string& name);

}  // namespace wb
