#include "screens/keyboard.h"

#include <cctype>

#include "engine/engine.h"
#include "engine/utf8.h"
#include "screens/modal.h"
#include "services/cursor.h"

namespace wb {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string utf8_sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (const Utf8Unit u = utf8_unit(s, i); u.whole) {
      out.append(s.substr(i, u.length));
      i += u.length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

Keyboard::Keyboard(Engine& engine, Cursor& cursor) : engine_(engine), cursor_(cursor) {}

Keyboard::~Keyboard() {
  release_keys();
  if (keyboard_level_ && !keyboard_level_->is_removed()) {
    if (keyboard_level_->view) engine_.tweens.cancel_target(keyboard_level_->view.get());
    if (Layer* layer = keyboard_level_->find_layer("keyboard")) engine_.tweens.cancel_target(layer->view.get());
    keyboard_level_->remove();
  }
}


bool Keyboard::is_open() const { return keyboard_level_ != nullptr; }

std::string Keyboard::text() const {
  auto l = keyboard_level_;
  if (!l) return "";
  auto f = l->find_object("keyboard_text_field");
  return f ? f->view->text : "";
}

void Keyboard::set_text(const std::string& t) {
  auto l = keyboard_level_;
  if (!l) return;
  if (auto f = l->find_object("keyboard_text_field")) {
    f->view->text = t;
    engine_.stage.measure_text(*f->view);
  }
}

void Keyboard::set_captions(bool upper) {
  auto l = keyboard_level_;
  if (!l) return;
  for (const auto& key : l->objects_with_class("key")) {
    if (!key->button_label) continue;
    std::string& t = key->button_label->text;
    for (char& ch : t) ch = char(upper ? std::toupper((unsigned char)ch) : std::tolower((unsigned char)ch));
    engine_.stage.measure_text(*key->button_label);
  }
  is_upper_ = upper;
  l->fields.set("is_upper", upper);
}

void Keyboard::keyboard_make_lower() { set_captions(false); }
void Keyboard::keyboard_make_upper() { set_captions(true); }

void Keyboard::type(const std::string& s) {
  const std::string t = text();
  if (utf8_length(t) >= kMaxLength) return;
  set_text(t + s);
}

void Keyboard::type_text(const std::string& typed) {
  // Each byte on its own: a character the keys type is one byte, and every
  // byte of a longer UTF-8 character (or a control one) is none of them.
  for (char c : typed)
    if (typeable_.find(c) != std::string::npos) type(std::string(1, c));
}

void Keyboard::delete_one() {
  std::string t = text();
  if (t.empty()) return;
  std::size_t cut = t.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;  // a whole character
  set_text(t.substr(0, cut));
}

bool Keyboard::on_key(Event& e) {
  if (!is_open()) {
    release_keys();  // its layout went without the fade-out
    return false;
  }
  if (closing_) return true;  // on its way out: nothing acts, nothing passes
  if (e.name == "text") {
    type_text(e.text);
    return true;
  }
  if (e.name != "key") return false;
  const bool down = e.phase == "down";
  const std::string& k = e.keyboardKey;
  if (k.empty()) {
    // A game pad drives the focus cursor over the keys; its Back cancels.
    if (e.keyName != "back") return false;
    if (down) close(false);
    return true;
  }
  if (k == "backspace") {
    if (down) delete_one();
  } else if (k == "escape" || k == "ac back") {
    if (down) close(false);
  } else if (k == "return" || k == "return2" || k == "keypad enter") {
    if (down) close(true);
  } else if (k == "up" || k == "down" || k == "left" || k == "right") {
    return false;  // the focus cursor's
  }
  // Any other key types what it types, which arrives as text.
  return true;
}

void Keyboard::release_keys() {
  if (keys_) engine_.release_keys(keys_);
  keys_ = 0;
}

void Keyboard::show(const KeyboardOptions& o) {
  if (is_open()) return;  // one keyboard at a time, also while one fades out
  Engine& e = engine_;
  LoadResult r = load_layout(e, "Keyboard");
  if (!r) return;
  keyboard_level_ = r.layout;
  auto l = r.layout;
  closing_ = false;

  cursor_.push_level(l);
  cursor_.add_objects(l.get(), l->objects_with_class("button"));
  cursor_.add_objects(l.get(), l->objects_with_class("key"));
  cursor_.set_target(l.get(), l->find_object("btn_keyboard_accept"));

  on_accept_ = o.on_accept;

  if (Layer* layer = l->find_layer("keyboard")) {
    auto shade = make_modal_shade(e, layer->view, kShadeAlpha);
    shade->to_back();
  }
  // Presses act at once: the controls take touches while the keyboard fades in.
  for (const char* cls : {"button", "key"})
    for (const auto& o : l->objects_with_class(cls)) o->view->fields.set("isHitTestable", true);
  l->view->alpha = 0;
  TweenParams in;
  in.to = {{"alpha", 1}};
  in.time = kFadeMs;
  e.tweens.to(l->view, in);

  if (auto label = l->find_object("keyboard_label")) {
    label->view->text = utf8_sanitize(o.label);
    e.stage.measure_text(*label->view);
  }
  set_text(utf8_sanitize(o.value));

  // Every handler acts on the release only, and not at all once closing.
  auto on_release = [this](std::function<void(Event&)> fn) {
    return [this, fn = std::move(fn)](Event& ev) {
      if (ev.phase != "ended") return false;
      if (!closing_) fn(ev);
      return true;
    };
  };
  if (auto b = l->find_object("btn_keyboard_shift"))
    b->on_button_event = on_release([this](Event&) { set_captions(!is_upper_); });
  if (auto b = l->find_object("btn_keyboard_space")) b->on_button_event = on_release([this](Event&) { type(" "); });
  if (auto b = l->find_object("btn_keyboard_del")) b->on_button_event = on_release([this](Event&) { delete_one(); });
  if (auto b = l->find_object("btn_keyboard_accept")) b->on_button_event = on_release([this](Event&) { close(true); });
  if (auto b = l->find_object("btn_keyboard_cancel"))
    b->on_button_event = [this](Event& ev) { return btn_keyboard_cancel(ev); };

  for (const auto& key : l->objects_with_class("key")) {
    key->view->fields.set("button_label", key->button_label);
    key->on_button_event = on_release([this](Event& ev) {
      if (utf8_length(text()) >= kMaxLength) return;
      DisplayRef label = ev.target ? ev.target->fields.object("button_label") : nullptr;
      if (!label) return;
      type(label->text);
      if (is_upper_) keyboard_make_lower();  // the shift lasts one character
    });
  }
  // What a real keyboard may enter: the characters the keys type, in either
  // case as SHIFT gives them, and SPACE's blank; nothing the keys cannot.
  typeable_.assign(1, ' ');
  for (const auto& key : l->objects_with_class("key")) {
    if (!key->button_label) continue;
    for (unsigned char c : key->button_label->text) {
      if (c < 0x20 || c >= 0x7F) continue;  // a key types one plain character
      for (int k : {std::tolower(c), std::toupper(c)})
        if (typeable_.find(char(k)) == std::string::npos) typeable_ += char(k);
    }
  }
  keyboard_make_lower();
  keys_ = e.own_keys([this](Event& ev) { return on_key(ev); });
}

bool Keyboard::btn_keyboard_cancel(Event& e) {
  if (e.phase != "ended") return false;
  close(false);
  return true;
}

void Keyboard::close_dialog() { close(true); }

void Keyboard::close(bool accept) {
  auto l = keyboard_level_;
  if (!l || closing_) return;
  closing_ = true;
  Engine& e = engine_;
  DisplayRef fade_view = l->view;
  if (Layer* layer = l->find_layer("keyboard")) fade_view = layer->view;
  TweenParams out;
  out.to = {{"alpha", 0}};
  out.time = kFadeMs;
  out.onComplete = [this, weak = std::weak_ptr<Layout>(l), keys = keys_] {
    if (keys_ == keys) release_keys();
    auto still = weak.lock();
    if (!still || still != keyboard_level_) return;
    remove_layout(*still);
    keyboard_level_.reset();
    closing_ = false;
  };
  e.tweens.to(fade_view, out);
  if (accept)
    if (auto cb = on_accept_) cb(text());
  cursor_.pop_level(l.get());
}

}  // namespace wb
