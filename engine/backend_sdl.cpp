#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "engine/backend.h"
#include "engine/content_frame.h"
#include "engine/content_stretch.h"
#include "engine/engine.h"
#include "engine/png_file.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"
#include "engine/shown_text.h"
#include "engine/window_picture.h"

namespace wb {

namespace {

// A Linux machine with no DRM device has no graphics card for OpenGL to use.
bool no_graphics_device() {
#ifdef __linux__
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
  std::error_code ec;
  return !std::filesystem::exists("/dev/dri", ec);
#else
  return false;
#endif
}

// Whether an accelerated renderer really runs on a CPU rasteriser (Mesa's
// llvmpipe or softpipe, as on a machine or virtual display with no GPU).
// SDL_RENDER_DRIVER still picks a renderer outright.
bool emulated_gl(SDL_Renderer* r) {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return false;
  const std::string name = info.name;
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return false;
  const unsigned char* text = get(0x1F01);  // GL_RENDERER
  if (!text) return false;
  const std::string gl = reinterpret_cast<const char*>(text);
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (gl.find(soft) != std::string::npos) return true;
  return false;
}

constexpr int kContentW = 960, kContentH = 640;
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Where the window opens, how big, and how.
struct WindowPlace {
  int x, y, w, h;
  Uint32 flags;
};

// Fullscreen asks a window manager to cover the screen, yet SDL takes the
// window to be the screen's size at once, asked or not. On a bare X server
// (a kiosk, a cabinet) nothing answers, and a window left at 960 by 640
// would show only the top-left of a picture drawn for the whole screen. So
// a fullscreen window opens covering its screen already, borderless: the
// size SDL draws for is the window's own, from the first frame, with a
// window manager or without.
WindowPlace window_place(const WindowOptions& opts) {
  WindowPlace p{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.width > 0 ? opts.width : kContentW,
                opts.height > 0 ? opts.height : kContentH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI};
  if (!opts.fullscreen) return p;
  p.flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The screen a centred window opens on.
  SDL_Rect screen{};
  if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0)
    p = {screen.x, screen.y, screen.w, screen.h, p.flags | SDL_WINDOW_BORDERLESS};
  return p;
}

class SdlBackend : public Backend {
 public:
  SdlBackend(std::string data_dir, const WindowOptions& opts) : data_dir_(std::move(data_dir)) {
    // Touches arrive as SDL_FINGER events and the mouse as touch 0; SDL's
    // own cross-translation would deliver each press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
      report(std::string("SDL video unavailable: ") + SDL_GetError());
      return;
    }
    inited_ = true;
    // Game pads are welcome but not needed to play.
    pads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    const WindowPlace place = window_place(opts);
    window_ = SDL_CreateWindow(opts.title.c_str(), place.x, place.y, place.w, place.h, place.flags);
    if (!window_) {
      report(std::string("cannot open a window: ") + SDL_GetError());
      return;
    }
    if (no_graphics_device()) {
      // Not even worth loading OpenGL (and the compiler it would bring) to find out.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    }
    if (renderer_ && emulated_gl(renderer_)) {
      // Without a graphics card, OpenGL is drawn by the processor anyway,
      // and SDL's own software renderer (with ours on top) costs far less.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      // Nor may SDL show the drawn picture through that OpenGL.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      report(std::string("cannot draw into the window: ") + SDL_GetError());
      return;
    }
    // The content area fills the whole window, stretched where the window's
    // shape is not 3:2: no logical size (SDL's keeps the shape, with bars),
    // so input arrives in the window's units and is mapped here.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
      // In software the frame is drawn as headless, one to one, and the
      // window shows it scaled once.
      frame_ = std::make_unique<ContentFrame>(data_dir_, [this](const std::string& l) { report(l); });
      picture_ = std::make_unique<WindowPicture>(renderer_, SDL_GetWindowPixelFormat(window_), kContentW, kContentH);
      if (!frame_->ok() || !picture_->ok()) {
        report(std::string("drawing the window straight, scaled piece by piece: ") + SDL_GetError());
        picture_.reset();
        frame_.reset();
      }
    }
    if (!frame_) {
      resources_ = std::make_unique<SdlResources>(renderer_, data_dir_);
      resources_->log = [this](const std::string& l) { report(l); };
      draw_ = std::make_unique<SdlRenderer>(renderer_, *resources_);
    }
    audio_ = make_sdl_audio([this](const std::string& l) { report(l); });
    if (pads_)
      for (int i = 0; i < SDL_NumJoysticks(); ++i) open_controller(i);
    // SDL starts with text input on; the game asks for it only while it takes text.
    SDL_StopTextInput();
    last_tick_ = SDL_GetPerformanceCounter();
  }

  ~SdlBackend() override {
    shot_.reset();
    audio_.reset();
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    picture_.reset();
    frame_.reset();
    draw_.reset();
    resources_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (inited_) SDL_QuitSubSystem(kSubsystems);
  }

  bool ok() const { return frame_ || draw_; }

  void set_text_input(bool on) override {
    if (on)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

  bool headless() const override { return false; }
  ResourceProvider& resources() override {
    if (frame_) return frame_->resources();
    return *resources_;
  }
  Audio& audio() override { return *audio_; }

  bool pump(Engine& engine) override {
    deliver_injected(engine);
    SDL_Event ev;
    bool keep = true;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          keep = false;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (ev.key.repeat) break;  // holding a key is one press
          engine.keyboard_key(SDL_GetKeyName(ev.key.keysym.sym), ev.type == SDL_KEYDOWN);
          break;
        }
        case SDL_TEXTINPUT:
          engine.text(ev.text.text);
          break;
        case SDL_CONTROLLERDEVICEADDED:
          open_controller(ev.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED: {
          auto it = controllers_.find(ev.cdevice.which);
          if (it != controllers_.end()) {
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
          }
          break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          const char* s = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button));
          std::string name = map_controller_button_name(s ? s : "");
          if (!name.empty()) engine.key(name, ev.type == SDL_CONTROLLERBUTTONDOWN);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
          mouse_down_ = true;
          mouse_touch(engine, "began", ev.button.x, ev.button.y);
          break;
        case SDL_MOUSEMOTION:
          if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
          mouse_touch(engine, "moved", ev.motion.x, ev.motion.y);
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
          mouse_down_ = false;
          mouse_touch(engine, "ended", ev.button.x, ev.button.y);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          // Normalised to the window, which the content fills.
          const double x = ev.tfinger.x * kContentW, y = ev.tfinger.y * kContentH;
          const int id = finger_id(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
          if (id < 0) break;
          engine.touch(ev.type == SDL_FINGERDOWN ? "began" : ev.type == SDL_FINGERUP ? "ended" : "moved", x, y, id);
          if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
          break;
        }
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_HIDDEN:
              engine.suspend();
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_SHOWN:
              engine.resume();
              break;
            default:
              break;
          }
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          engine.suspend();
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          engine.resume();
          break;
        default:
          break;
      }
    }
    return keep;
  }

  void render(const Stage& stage) override {
    last_stage_ = &stage;
    if (frame_) {
      frame_->draw(stage);
      picture_->show(*frame_->surface());
      SDL_RenderPresent(renderer_);
      return;
    }
    // Each axis at its own scale, set again as the window changes size;
    // texts are made as fine as the finer axis shows them.
    const SDL_FPoint s = stretch_over_output(renderer_, kContentW, kContentH);
    if (s.x > 0 && s.y > 0) draw_->pixel_scale = std::max(s.x, s.y);
    draw_->draw(stage);
    SDL_RenderPresent(renderer_);
  }

  void prepare(const Stage& stage, const std::vector<std::string>& also) override {
    if (frame_)
      frame_->prepare(stage, also);
    else if (draw_)
      draw_->prepare(stage, also);
  }

  bool save_png(const std::string& path) override {
    if (!last_stage_) return false;
    if (frame_) {
      // The frame the window shows, as it was drawn.
      std::string why;
      if (write_png(frame_->surface(), path, why)) return true;
      report("cannot write " + shown_text(path, kPathCut) + ": " + why);
      return false;
    }
    // The window's back buffer is gone after presenting; draw the same stage
    // once more off-screen at content size.
    if (!shot_) {
      shot_ = make_headless_backend(data_dir_);
      shot_->log = [this](const std::string& l) { report(l); };
    }
    shot_->render(*last_stage_);
    return shot_->save_png(path);
  }

  void wait_next_frame(double frame_ms) override {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = static_cast<double>(now - last_tick_) * 1000.0 / freq;
    if (elapsed < frame_ms) SDL_Delay(static_cast<Uint32>(frame_ms - elapsed));
    const Uint64 after = SDL_GetPerformanceCounter();
    // A late frame does not make the next ones hurry to catch up.
    const double behind = static_cast<double>(after - last_tick_) * 1000.0 / freq - frame_ms;
    last_tick_ = (behind > 0 && behind < frame_ms) ? after - static_cast<Uint64>(behind * freq / 1000.0) : after;
  }

 private:
  std::string data_dir_;
  bool inited_ = false;
  bool pads_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // Drawing in software: the frame, and its copy in the window.
  std::unique_ptr<ContentFrame> frame_;
  std::unique_ptr<WindowPicture> picture_;
  // Else drawn straight into the window, scaled as it goes.
  std::unique_ptr<SdlResources> resources_;
  std::unique_ptr<SdlRenderer> draw_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Backend> shot_;
  const Stage* last_stage_ = nullptr;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::map<SDL_FingerID, int> fingers_;
  bool mouse_down_ = false;
  Uint64 last_tick_ = 0;

  void open_controller(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(device_index);
    if (!c) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (controllers_.count(id)) {
      SDL_GameControllerClose(c);  // already open (added events also come for pads present at start)
      return;
    }
    controllers_[id] = c;
  }

  // Fingers are numbered from 1 (the mouse is touch 0), lowest free number first.
  int finger_id(SDL_FingerID f, bool down) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    if (!down) return -1;
    int id = 1;
    for (bool taken = true; taken; ) {
      taken = false;
      for (auto& [k, v] : fingers_)
        if (v == id) {
          taken = true;
          ++id;
        }
    }
    fingers_[f] = id;
    return id;
  }

  // The mouse, touch 0, arrives in the window's units (points on a
  // high-DPI screen, where the drawing is in pixels).
  void mouse_touch(Engine& engine, const char* phase, int wx, int wy) const {
    const Point p = window_to_content(window_, wx, wy, kContentW, kContentH);
    engine.touch(phase, p.x, p.y, 0);
  }
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const std::string& data_dir, const WindowOptions& opts) {
  auto b = std::make_unique<SdlBackend>(data_dir, opts);
  if (!b->ok()) return nullptr;
  return b;
}

}  // namespace wb
