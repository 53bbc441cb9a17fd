// The layout reader's flat JSON document: values of every kind as nlohmann
// reads them, members in the order written, lists indexed, and its errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "layout/json_tree.h"

namespace wb::layout {
namespace {

TEST(JsonTree, ReadsEveryKindAsNlohmannDoesAndKeepsTheOrderWritten) {
  const std::string text =
      R"({"z": -3, "big": 18446744073709551615, "f": 0.1, "e": 2.5e3, "t": true, "n": null,)"
      R"( "s": "a\u00e9\"\\b", "empty": {}, "list": [1, [2, {"k": "v"}], "x"], "a": []})";
  JsonTree tree;
  tree.parse(text, 64);
  const JsonNode& root = tree.root();
  ASSERT_TRUE(root.is_object());
  EXPECT_TRUE(tree.written_twice().empty());

  std::vector<std::string> keys;
  for (auto it = root.begin(); it != root.end(); ++it) keys.emplace_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "big", "f", "e", "t", "n", "s", "empty", "list", "a"}));
  EXPECT_EQ(root.size(), 10u);

  // The same numbers as nlohmann's own document, kind by kind.
  const auto plain = nlohmann::json::parse(text);
  EXPECT_TRUE(root[0].is_number_integer());
  EXPECT_FALSE(root[0].is_number_unsigned());
  EXPECT_EQ(root[0].get<long long>(), plain["z"].get<long long>());
  EXPECT_TRUE(root[1].is_number_unsigned());
  EXPECT_EQ(root[1].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(root[2].get<double>(), plain["f"].get<double>());
  EXPECT_FALSE(root[2].is_number_integer());
  EXPECT_EQ(root[3].get<double>(), 2500.0);
  EXPECT_EQ(root[0].get<double>(), -3.0);
  EXPECT_TRUE(root[4].get<bool>());
  EXPECT_TRUE(root[5].is_null());
  EXPECT_EQ(root[5].size(), 0u);
  EXPECT_EQ(root[6].get<std::string>(), plain["s"].get<std::string>());
  EXPECT_EQ(root[6].size(), 1u);

  // Containers: empty ones, nested lists, items by index, names looked up.
  EXPECT_TRUE(root[7].is_object());
  EXPECT_EQ(root[7].size(), 0u);
  EXPECT_TRUE(root[7].begin() == root[7].end());
  const JsonNode& list = root[8];
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].get<long long>(), 1);
  EXPECT_EQ(list[1][0].get<long long>(), 2);
  EXPECT_EQ(list[1][1].begin().key(), "k");
  EXPECT_EQ(list[1][1][0].get<std::string>(), "v");
  EXPECT_EQ(list[2].get<std::string>(), "x");
  EXPECT_TRUE(root.contains("a"));
  EXPECT_FALSE(root.contains("k"));  // only its own members count
  EXPECT_FALSE(list.contains("x"));  // a list has no names
  int items = 0;
  for (const JsonNode& v : list) items += v.is_structured() ? 10 : 1;
  EXPECT_EQ(items, 12);

  // Asking for what is not there is an error, never a read beyond the end.
  EXPECT_THROW((void)list[3], std::exception);
  EXPECT_THROW((void)root[6].get<double>(), std::exception);
  EXPECT_THROW((void)root[0].get<std::string>(), std::exception);
}

TEST(JsonTree, ErrorsAreNlohmannsOwnAndANameWrittenTwiceIsNoted) {
  JsonTree tree;
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "nul", "[1e999]", "{} {}"}) {
    SCOPED_TRACE(bad);
    std::string ours, theirs;
    try {
      tree.parse(bad, 64);
    } catch (const std::exception& e) {
      ours = e.what();
    }
    try {
      const auto parsed = nlohmann::json::parse(bad);
      theirs = "parsed: " + parsed.dump();
    } catch (const std::exception& e) {
      theirs = e.what();
    }
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
  }
  tree.parse(R"({"a": 1, "b": {"a": 2}, "b": 3})", 64);
  EXPECT_EQ(tree.written_twice(), "b");
  // A tree parsed again starts afresh.
  tree.parse(R"({"b": 1})", 64);
  EXPECT_TRUE(tree.written_twice().empty());
  EXPECT_EQ(tree.root()[0].get<long long>(), 1);
  EXPECT_THROW(tree.parse("[[[1]]]", 2), std::runtime_error);
  EXPECT_NO_THROW(tree.parse("[[[]]]", 2));
}

}  // namespace
}  // namespace wb::layout
