// Counts what the flow's callbacks told of a run, for as long as it lives.
#pragma once

#include <map>

#include "flow/game.h"

namespace wb {

struct PlayCounts final : PlayListener {
  explicit PlayCounts(Game& game) : game(game) { game.add_listener(*this); }
  ~PlayCounts() override { game.remove_listener(*this); }
  PlayCounts(const PlayCounts&) = delete;
  PlayCounts& operator=(const PlayCounts&) = delete;

  void game_start() override { ++starts; }
  void game_win() override { ++wins; }
  void game_die() override { ++deaths; }
  void game_on_boss_victory() override { ++victories; }
  void delayed_delete(const DisplayRef& obj) override { ++deleted[obj.get()]; }

  Game& game;
  int starts = 0, wins = 0, deaths = 0, victories = 0;
  std::map<const DisplayObject*, int> deleted;  // how often each object went
};

}  // namespace wb
