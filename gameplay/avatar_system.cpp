// The hero controller as the game runs it: its functions behind the flow's
// hero slot.
#include "flow/play_session.h"
#include "flow/systems.h"
#include "gameplay/avatar.h"
#include "gameplay/heroes.h"

namespace wb {

namespace {

// A thin adapter: each call looks up the current session and passes it to the free function of the
// same name. It holds no hero state, so one controller serves run after run.
class HeroController final : public HeroSystem {
 public:
  explicit HeroController(Game& game) : game_(game) {}

  std::unique_ptr<LevelPart> avatar_game_init() override { return wb::avatar_game_init(session()); }

  DisplayRef avatar_create_from_data(const AvatarRequest& r) override {
    const HeroRecord* rec = hero_record(r.hero_index);
    // An unknown index falls back to hero 1. If that record or the group is missing too, the group
    // comes back as it was given.
    if (!rec) rec = hero_record(1);
    if (!r.group || !rec) return r.group;
    if (r.circle) r.group->fields.set("circle", r.circle);
    return wb::avatar_create_from_data(session(), *rec, r.group, r.cage, r.show_name);
  }

  void avatar_set_active(const DisplayRef& hero) override { wb::avatar_set_active(session(), hero); }
  void avatar_do_frame(double dt) override { wb::avatar_do_frame(session(), dt); }
  void avatar_group_destroy() override { wb::avatar_group_destroy(session()); }
  bool avatar_on_touch(Event& ev) override { return wb::avatar_on_touch(session(), ev).value_or(false); }

  // Takes the short kind or the record's field name, with the caller's seconds in place of the
  // fixed durations of from_kind. Unknown kinds and a missing hero do nothing.
  void avatar_apply_powerup(const std::string& kind, double seconds) override {
    PlaySession& s = session();
    if (!s.Avatar) return;
    PowerupRecord p;
    if (kind == "size" || kind == "grow_duration") p.grow_duration = seconds;
    else if (kind == "laser" || kind == "laser_duration") p.laser_duration = seconds;
    else if (kind == "shield" || kind == "shield_duration") p.shield_duration = seconds;
    else if (kind == "control" || kind == "control_duration") p.control_duration = seconds;
    else if (kind == "magnet" || kind == "magnet_duration") p.magnet_duration = seconds;
    else return;
    wb::avatar_apply_powerup(s, s.Avatar, p);
  }

  void avatar_join_line(const DisplayRef& hero) override {
    if (!hero) return;
    // The cage must be gone before avatar_add_follower runs, since that function would otherwise
    // throw its bars about. Here they vanish at once.
    if (auto* cage = avatar_cage(*hero)) {
      for (const auto& bar : *cage)
        if (bar) bar->remove();
      hero->fields.erase("cage");
    }
    // Its name was read when it was freed the first time.
    if (auto name = hero->fields.object("name_text")) {
      name->remove();
      hero->fields.erase("name_text");
    }
    avatar_add_follower(session(), hero);
  }

 private:
  // The level being played: the game holds a new session for every run.
  PlaySession& session() { return current_session(game_); }
  // Keep the game and not a session reference, which would be out of date with the next run.
  Game& game_;
};

}  // namespace

std::shared_ptr<HeroSystem> make_avatar_system(Game& game) { return std::make_shared<HeroController>(game); }

}  // namespace wb
