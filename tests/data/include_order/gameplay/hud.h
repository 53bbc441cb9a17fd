// Types of the folder above flow/.
#pragma once
class Hud final : public Panel {
 public:
  int shown = 0;
};
struct Tally {
  int n = 0;
};
enum class Medal { None, Gold };
