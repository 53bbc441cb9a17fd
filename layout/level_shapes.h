// The shapes of the physics world a layout takes as its level starts: its
// objects' bodies, each caged hero's (the game gives every cage a body of its
// own), and the coins of every CoinGenerator's ring, each as many shapes as
// the coin it copies and, on a repeated layer, its tile copies too. The reader
// bounds them by the room the world has, so that every coin a level holds
// gets its body.
#pragma once

namespace wb {

namespace layout {
struct LayoutFile;
struct ObjectRecord;
}  // namespace layout

// The shapes a ring coin of `file` takes on a layer that does not repeat: as
// many as the most any of its coins with a body has (the ring copies one of
// them), one when it has none (the game's own coin).
int ring_coin_shapes(const layout::LayoutFile& file);
// The shapes `o` takes on a layer `repeated` or not, each of its ring's coins
// `ring_coin` shapes where the layer does not repeat.
long level_shapes_of(const layout::ObjectRecord& o, bool repeated, int ring_coin);

}  // namespace wb
