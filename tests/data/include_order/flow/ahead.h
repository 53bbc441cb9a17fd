// Names types it must not know of, beside ones it may.
#pragma once
class Engine;  // below: fine
class Hud;
struct Tally;
enum class Medal;
class Nowhere;  // defined in no folder: fine
struct Frame {
  friend class Hud;
};
