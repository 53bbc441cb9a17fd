// How many coins a player can collect in a layout, read from its records
// alone, so the menus can tell without building the level: a coin with a
// body counts one, a chest (a coin with a "coins" count) that many, and a
// CoinGenerator its ring of num_coins.
#pragma once

namespace wb {

namespace layout {
struct LayoutFile;
struct ObjectRecord;
}  // namespace layout

int coins_held(const layout::LayoutFile& file);
// The coins one object holds, as coins_held counts them.
int coins_of(const layout::ObjectRecord& o);

}  // namespace wb
