/*
 * Maps a module folder to its name, builds the file name that messages show, and explains why a
 * name is refused, with "" meaning it is accepted.
 */
#include "layout/module_folder.h"

#include "engine/shown_text.h"
#include "engine/system.h"

namespace wb {

const char* folder_name(ModuleFolder folder) { return folder == ModuleFolder::Root ? "root" : "levels"; }

std::string module_file(ModuleFolder folder, const std::string& name) {
  return std::string(folder_name(folder)) + "/" + shown_text(name) + ".json";
}

std::string module_name_problem(ModuleFolder folder, const std::string& name) {
  if (is_plain_name(name)) return "";
  return quoted_text(name) + " is not a plain name inside " + folder_name(folder) + "/";
}

}  // namespace wb
