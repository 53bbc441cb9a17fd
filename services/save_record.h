// The save record as the game reads and writes it: every field by its path,
// typed and ranged by its rule in the schema (services/save_schema.h). A read
// gives nothing for a field that is missing or does not fit its rule, so no
// stored value can throw or overflow in a reader; a write keeps the value
// inside its rule's range, so the reader takes back everything the game
// writes. Nothing else reads the record's JSON (tools/check-save-reads).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/save_schema.h"

namespace wb {

// Reads only. A view, passed like the reference it holds; the record
// outlives it.
class SaveView {
 public:
  using Path = save_schema::Path;  // {"levels", name, "stars"}

  SaveView(const nlohmann::json& record) : rec_(&record) {}  // NOLINT: implicit on purpose

  // Paths must be the schema's: a path no rule has is a fault of the caller
  // (std::logic_error).
  std::optional<bool> flag(Path path) const;
  std::optional<double> number(Path path) const;
  std::optional<std::string> text(Path path) const;
  std::vector<std::string> texts(Path path) const;  // empty when missing or broken
  // A flag that is "set": it holds anything but false or nothing (a stored
  // record keeps only true or false; this reads a value put there by hand).
  bool is_set(Path path) const;

 protected:
  const nlohmann::json* rec_;
  static const save_schema::Rule& rule(Path path, save_schema::Kind kind);
  const nlohmann::json* find(Path path) const;
};

// What a live record knows beyond its rules: the keys the game's data names,
// which always have room, and where a write it cannot take is said.
struct RecordTerms {
  save_schema::OwnKeys own;
  std::function<void(const std::string&)> refused;
};

// Reads and writes.
class SaveRecord : public SaveView {
 public:
  SaveRecord(nlohmann::json& record) : SaveView(record), mut_(&record) {}  // NOLINT: implicit on purpose
  // `terms` outlives the record.
  SaveRecord(nlohmann::json& record, const RecordTerms* terms) : SaveView(record), mut_(&record), terms_(terms) {}

  void set_flag(Path path, bool v);
  // Clamped into the field's range (whole fields rounded down); NaN writes nothing.
  void set_number(Path path, double v);
  // The field's value (0 when it has none) plus `delta`, clamped.
  void add(Path path, double delta);
  // Cut to the longest text the field holds, at a character's edge.
  void set_text(Path path, const std::string& v);
  // Only names that fit, and no more than the list holds.
  void set_texts(Path path, const std::vector<std::string>& v);
  void set_null(Path path);  // a nullable field only
  void erase(Path path);

 private:
  nlohmann::json* mut_;
  const RecordTerms* terms_ = nullptr;
  // The slot for a write, its tables made on the way; null (said to the
  // terms) when a key does not fit its table or the table is full.
  nlohmann::json* slot(Path path);
  nlohmann::json* refuse(Path path, const std::string& why) const;
};

}  // namespace wb
