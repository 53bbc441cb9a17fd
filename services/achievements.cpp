/*
 * Turns achievement keys into unlocks. On a device, a key becomes a service identifier that goes
 * to the game service; in the simulator, it becomes a fading notice on the stage and a flag in the
 * save record. The identifiers come from load_service_settings, whose result the constructor takes
 * over. Sign-in starts with init, which logs in once the provider reports a successful start. The
 * completed flags in the save record are the shared state: unlock checks them before anything
 * else, and show lists them through completed_keys.
 */
#include "services/achievements.h"

#include <algorithm>
#include <cstdlib>

#include "engine/capped_file.h"
#include "engine/engine.h"
#include "engine/shown_text.h"

namespace wb {

const std::vector<std::string>& achievement_keys() {
  static const std::vector<std::string> keys{
      // Unlocked by the gameplay itself.
      "laser50", "laser200", "laser500", "supersize_destroy1000", "cage50", "cage200", "head_bumps", "combo3",
      "combo4", "combo5", "level_1_9_perfect", "level_2_9_perfect", "level_3_9_perfect", "shield",
      "perfect_flag10", "control", "dragonslayer", "fast_dragonslayer", "chickenslayer", "fast_chickenslayer",
      "serpentslayer", "fast_serpentslayer",
      // Unlocked by the game flow.
      "level2", "level3", "level4", "all_level2", "followers", "customize", "rainbow", "unlock_all_heroes",
      "played_all_heroes", "world1_coins", "world2_coins", "world3_coins", "world1_stars", "world2_stars",
      "world3_stars", "world1_cleared", "world2_cleared", "world3_cleared", "starless", "play_2hours", "level1-1",
      "coins_0", "coins_5", "coins_10",
      // The heroes' own.
      "hero1", "hero2", "hero3", "hero4", "hero5", "hero7", "hero8", "hero9", "hero10", "hero11", "hero12",
      "hero13", "hero14", "hero15", "hero16", "hero19", "hero20"};
  return keys;
}

std::vector<std::string> completed_keys(SaveView record) {
  std::vector<std::string> out;
  for (const auto& key : achievement_keys())
    if (record.flag({"achievements", "completed", key}).value_or(false)) out.push_back(key);
  return out;
}

ServiceSettings load_service_settings(const System& system, std::string* problem) {
  ServiceSettings s;
  std::string path;
  // An empty variable counts as unset, so the resource file is then looked up as usual.
  if (const char* env = std::getenv("WINGBEAT_SERVICES_FILE"); env && *env) {
    path = env;
  } else if (auto p = system.resource_path("", "services.json")) {
    path = *p;
  }
  std::string text, why;
  // A handful of identifiers: the bound the save's reader keeps is plenty.
  const FileRead found = path.empty() ? FileRead::Absent : read_capped_file(path, kMaxServicesFileBytes, text, why);
  if (found == FileRead::Read) {
    // With exceptions turned off, malformed JSON gives a discarded value, so it ends as a message
    // in `why` rather than as a throw at start-up.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      why = "is not a JSON object";
    } else {
      if (auto ids = j.find("achievement_ids"); ids != j.end() && ids->is_object()) {
        // Entries are taken one at a time: an id that is not a string is skipped and the rest are
        // kept.
        for (auto it = ids->begin(); it != ids->end(); ++it)
          if (it->is_string()) s.achievement_ids[it.key()] = it->get<std::string>();
      }
      if (auto ad = j.find("ad_unit_id"); ad != j.end() && ad->is_string()) s.ad_unit_id = ad->get<std::string>();
    }
  }
  if (!why.empty() && problem)
    *problem = "the services settings file " + shown_text(path, kPathCut) + " " + why + "; the game runs without it";
  // Runs after the file is read, so the variable overrides the file's value and still applies when
  // the file was absent or unusable.
  if (const char* env = std::getenv("WINGBEAT_AD_UNIT_ID"); env && *env) s.ad_unit_id = env;
  return s;
}

Achievements::Achievements(Engine& engine, SaveRecord record, DeviceFlags device, ServiceSettings settings)
    : engine_(engine),
      record_(record),
      device_(device),
      settings_(std::move(settings)),
      service_(&engine) {}

Achievements::~Achievements() {
  // The fade-in's completion handler captures `this`, so the tweens of a living notice are
  // cancelled before this object goes. Removing the group as well keeps a half-faded box from
  // staying on the stage.
  for (const auto& w : notices_)
    if (auto n = w.lock()) {
      engine_.tweens.cancel_target(n.get());
      n->remove();
    }
}

void Achievements::init() {
  if (device_.isSimulator) return;
  const std::string provider = device_.isApple ? "gamecenter" : "google";
  // Login waits for the init event. Other event types are ignored, and a failed init is logged
  // without a login attempt.
  service_.init(provider, [this](const ServiceEvent& e) {
    if (e.type != "init") return;
    if (e.isError)
      engine_.system.log(LogArea::Flow, LogLevel::Debug, "Error Code: " + std::to_string(e.errorCode));
    else
      service_.login();
  });
}

void Achievements::show() { service_.show_achievements(completed_keys(record_)); }

std::string Achievements::identifier_for(const std::string& key) const {
  if (device_.isSimulator) return "";
  // On Apple the key itself is the identifier, except that "level1-1" is sent as "level1_1". Other
  // devices depend on the settings map.
  if (device_.isApple) return key == "level1-1" ? "level1_1" : key;
  auto it = settings_.achievement_ids.find(key);
  return it == settings_.achievement_ids.end() ? "" : it->second;
}

void Achievements::unlock(const std::string& key) {
  if (record_.flag({"achievements", "completed", key}).has_value()) return;  // already sent
  if (device_.isSimulator) {
    show_notice(key);
    // With the flag set, the next unlock of this key returns at the top, so its notice is not
    // repeated.
    record_.set_flag({"achievements", "completed", key}, true);
    return;
  }
  const std::string id = identifier_for(key);
  if (id.empty()) {
    // The settings lack this key: nothing to send. The key is ours to log, the identifiers are not.
    engine_.system.log("achievement \"" + key + "\" has no service identifier in the settings");
    return;
  }
  service_.unlock(id);
}

void Achievements::show_notice(const std::string& key) {
  Stage& st = engine_.stage;
  // Units are hundredths of the content area. At 960 by 640, w is 9.6 and h is 6.4, which makes
  // the box 384 by 64 at (288, 576).
  const double w = st.content_width / 100, h = st.content_height / 100;
  auto group = st.new_group(st.root());
  group->name = "achievement notice";
  group->alpha = 0;
  auto box = st.new_rounded_rect(group, 30 * w, 90 * h, 40 * w, 10 * h, 3 * w);
  box->x = 30 * w, box->y = 90 * h;
  box->width = 40 * w, box->height = 10 * h;
  box->cornerRadius = 3 * w;
  box->strokeWidth = 1 * w;
  box->stroke = {0, 1, 1, 1};
  box->fill = Paint{};
  box->fill.color = {0, 0, 0, 0.5};
  auto text = st.new_text(group, key, 31 * w, 91 * h, "system", 2.5 * w);
  text->x = 31 * w, text->y = 91 * h;
  text->fill = Paint{};
  text->fill.color = {1, 1, 1, 1};
  notices_.push_back(group);

  // The handlers hold the group weakly, so a notice removed early is not kept alive by its own
  // tweens.
  std::weak_ptr<DisplayObject> weak = group;
  TweenParams in;
  in.to = {{"alpha", 1}};
  in.time = kNoticeFadeMs;
  in.onComplete = [this, weak] {
    auto g = weak.lock();
    if (!g || g->is_removed()) return;
    // The fade-out is created when the fade-in ends, and its delay is the reading time: 300 + 3000
    // + 300 ms, about 3.6 seconds in all.
    TweenParams out;
    out.to = {{"alpha", 0}};
    out.time = kNoticeFadeMs;
    out.delay = kNoticeHoldMs;
    out.onComplete = [weak] {
      if (auto g2 = weak.lock()) g2->remove();
    };
    engine_.tweens.to(g, out);
  };
  engine_.tweens.to(group, in);
}

std::vector<DisplayRef> Achievements::notices() const {
  std::vector<DisplayRef> out;
  for (const auto& w : notices_)
    if (auto n = w.lock(); n && !n->is_removed()) out.push_back(n);
  return out;
}

}  // namespace wb
