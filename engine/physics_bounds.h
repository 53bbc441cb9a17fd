// The most the physics world holds at once, apart from the world itself so
// that the layout reader can bound a layout by the same numbers.
#pragma once

namespace wb {

// Shapes (each tile copy of a tiled body counted), dynamic bodies and
// contacts (pairs of shapes whose boxes meet and whose filters let them
// touch). Box2D pairs every shape that moved in a step with every shape its
// box overlaps, so shapes stacked at one place cost a step with the square of
// their number, and each contact costs the solver; these bound a step. A body
// past the first two is refused (add_body says why), and a body whose layer's
// period comes later (a layer tiles once its bodies are made) gets only the
// tile copies that fit, said once in the log; a pair past the contacts passes
// through for as long as the world is that full, said once in the log, unless
// one of its bodies keeps its contacts (BodyDef::keepsContacts). The busiest
// shipped level holds 339 shapes, 49 dynamic bodies and 27 contacts.
constexpr int kMaxWorldShapes = 1536;
constexpr int kMaxWorldDynamicBodies = 256;
constexpr int kMaxWorldContacts = 2048;
// Shapes past kMaxWorldShapes that only bodies keeping their contacts (the
// playing hero's, its magnet's) may take: a world that tile copies and shots
// filled still gives the hero its body when it grows, turns invincible or
// passes to a follower, and the magnet its circle.
constexpr int kMaxKeptShapes = 16;
// Tile copies a side of a body on a repeated layer; a tiny period would need too many.
constexpr int kMaxTileCopies = 16;

}  // namespace wb
