/*
 * Browser events are queued on the attached world's input as they arrive, while hiding, leaving
 * and returning to the page become pause, quit and resume. The event handlers capture nothing, so
 * they reach the open platform through g_platform and share pointer state in g_input; Open sets
 * both up before it registers them. RunFrames passes the browser's animation frames to the caller,
 * and PollEvents keeps canvas and screen size up to date. The persistent folder is read from
 * browser storage on mounting and written back after a pause or quit has been delivered, both
 * asynchronously.
 */
#include "engine/platform/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/platform/frame_pacing.h"
#include "engine/platform/window_coordinates.h"
#include "engine/render/graphics.h"

namespace engine {
namespace {

// The platform opened last; its destructor clears this. The page's listeners are not removed, so
// they test it before use.
WebPlatform* g_platform = nullptr;
// Kept outside the platform because the frame loop's callback is a plain function pointer and
// cannot carry it.
std::function<void(float)> g_frame;
std::function<void(bool)> g_storageReady;
double g_lastFrameMs = -1;

// KeyboardEvent.code names the physical key whatever the keyboard layout, as desktop key codes do.
Key KeyFromCode(const char* code) {
  // The tests run left to right and stop at the first mismatch, so a short code is not read past
  // its end. "KeyC" gives 'C' - 'A' = 2, hence Key::A + 2.
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (code[5] - '0'));
  // "F12" gives n = 12 and Key::F1 + 11; "F13" is out of range, matches no name below and ends as
  // Key::None.
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int n = std::atoi(code + 1);
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + (n - 1));
  }
  static const struct {
    const char* code;
    Key key;
  } named[] = {{"Space", Key::Space},
               {"Enter", Key::Enter},
               {"NumpadEnter", Key::Enter},
               {"Escape", Key::Escape},
               {"Tab", Key::Tab},
               {"Backspace", Key::Backspace},
               {"ArrowLeft", Key::Left},
               {"ArrowRight", Key::Right},
               {"ArrowUp", Key::Up},
               {"ArrowDown", Key::Down},
               {"ShiftLeft", Key::LeftShift},
               {"ShiftRight", Key::RightShift},
               {"ControlLeft", Key::LeftControl},
               {"ControlRight", Key::RightControl},
               {"AltLeft", Key::LeftAlt},
               {"AltRight", Key::RightAlt}};
  for (const auto& n : named)
    if (std::strcmp(code, n.code) == 0) return n.key;
  return Key::None;
}

// The page would scroll on these; the game uses them.
bool KeepFromPage(Key k) {
  // Relies on Key keeping the four arrows in one run from Left to Down.
  return k == Key::Space || (k >= Key::Left && k <= Key::Down);
}

}  // namespace
}  // namespace engine

// Called by the page's listeners (pagehide / pageshow) and by the storage's completion.
extern "C" {
// KEEPALIVE stops the linker from dropping a function that only JavaScript calls; the page finds
// it on Module with a leading underscore.
EMSCRIPTEN_KEEPALIVE void engine_web_page_left(int mayReturn) {
  if (engine::g_platform) engine::g_platform->OnPageLeft(mayReturn != 0);
}
EMSCRIPTEN_KEEPALIVE void engine_web_page_returned() {
  if (engine::g_platform) engine::g_platform->OnPageReturned();
}
EMSCRIPTEN_KEEPALIVE void engine_web_storage_ready(int ok) {
  // Taken out and cleared before the call, so it runs once per mount and may itself start another
  // mount without losing the new callback.
  auto ready = std::move(engine::g_storageReady);
  engine::g_storageReady = nullptr;
  if (ready) ready(ok != 0);
}
}

namespace engine {
namespace {

// Touch identifiers are the browser's (any number); fingers get the lowest free index.
struct TouchSlots {
  std::vector<long> ids;  // index = finger, -1 = free
  int Find(long id) const {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return static_cast<int>(i);
    return -1;
  }
  // A touch that already has a finger keeps it, so moves can come through here too. With ids {7,
  // -1, 9}, touch 9 gives 2, a new touch 12 fills slot 1, and the next new one is appended as 3.
  int Take(long id) {
    if (int i = Find(id); i >= 0) return i;
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == -1) {
        ids[i] = id;
        return static_cast<int>(i);
      }
    ids.push_back(id);
    return static_cast<int>(ids.size()) - 1;
  }
  // The finger must come from Find or Take, as the index is not checked. The list does not shrink,
  // so the other fingers keep their indices.
  void Free(int finger) { ids[static_cast<size_t>(finger)] = -1; }
};

struct PageInput {
  TouchSlots touches;
  // Remembered between events because a move is queued together with the left button's state.
  bool mouseHeld = false;
  Vector2 cssSize{1, 1};
};
PageInput g_input;

}  // namespace

WebPlatform::~WebPlatform() {
  // A platform opened later may have taken this place; it then stays.
  if (g_platform == this) g_platform = nullptr;
  if (context_ > 0) {
    Graphics::SetReady(false);
    emscripten_webgl_destroy_context(context_);
  }
}

bool WebPlatform::Open(const WebPlatformSettings& settings) {
  settings_ = settings;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  // WebGL2 is the browser's counterpart of GLES 3.0.
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  // Without an alpha channel the page cannot show through where the game writes an alpha below 1.
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(settings_.canvas.c_str(), &attrs);
  if (context <= 0) {
    error_ = "this browser cannot draw the game: it offers no WebGL2 on " + settings_.canvas +
             " (turn on hardware acceleration, or use a current browser)";
    return false;
  }
  context_ = static_cast<int>(context);
  emscripten_webgl_make_context_current(context);
  Graphics::SetReady(true);
  // Needed before any listener is registered: the handlers look the platform up here, and
  // ResizeCanvas gives them the two sizes they convert positions with.
  g_platform = this;
  ResizeCanvas();

  const char* canvas = settings_.canvas.c_str();
  // Returning EM_TRUE suppresses the browser's default action for the event. Unknown keys, and all
  // keys while no world is attached, are left to the page.
  auto key = [](int type, const EmscriptenKeyboardEvent* e, void*) -> EM_BOOL {
    Key k = KeyFromCode(e->code);
    Input* input = AttachedInput();
    if (k == Key::None || !input) return EM_FALSE;
    // Repeats are not queued but still reach the return below, since a held arrow key would
    // otherwise scroll the page.
    if (!e->repeat) input->QueueKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return KeepFromPage(k) ? EM_TRUE : EM_FALSE;
  };
  // Phones whose browser can vibrate do so; elsewhere the browser ignores the request.
  Vibration::SetHandler([](int ms) { emscripten_vibrate(ms); });
  // Listening on the window catches keys even when the canvas does not have the focus.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key);

  auto mouse = [](int type, const EmscriptenMouseEvent* e, void*) -> EM_BOOL {
    Input* input = AttachedInput();
    if (!input) return EM_FALSE;
    if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEDOWN) g_input.mouseHeld = true;
    if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEUP) g_input.mouseHeld = false;
    // Other buttons also queue the position, with mouseHeld unchanged. g_platform needs no test
    // here because AttachedInput returned an input.
    input->QueuePointer(
        WindowToScreen(e->targetX, e->targetY, g_input.cssSize, g_platform->framebuffer_),
        g_input.mouseHeld);
    return EM_TRUE;
  };
  emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, mouse);
  emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, mouse);
  emscripten_set_mouseup_callback(canvas, nullptr, EM_TRUE, mouse);

  // Handling the touches keeps the page from scrolling, zooming and making mouse events of them.
  auto touch = [](int type, const EmscriptenTouchEvent* e, void*) -> EM_BOOL {
    Input* input = AttachedInput();
    // Still claimed without a world, so that a swipe does not scroll the page.
    if (!input) return EM_TRUE;
    bool lifting = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      // The list also holds touches that this event is not about.
      if (!t.isChanged) continue;
      Vector2 at = WindowToScreen(t.targetX, t.targetY, g_input.cssSize, g_platform->framebuffer_);
      if (lifting) {
        int finger = g_input.touches.Find(t.identifier);
        // A touch that began while no world was attached was given no finger, so its lifting is
        // skipped.
        if (finger < 0) continue;
        input->QueueTouch(finger, at, false);
        g_input.touches.Free(finger);
      } else {
        input->QueueTouch(g_input.touches.Take(t.identifier), at, true);
      }
    }
    return EM_TRUE;
  };
  emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, touch);
  emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, touch);
  emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, touch);
  emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, touch);

  emscripten_set_visibilitychange_callback(
      nullptr, EM_FALSE, [](int, const EmscriptenVisibilityChangeEvent* e, void*) -> EM_BOOL {
        if (g_platform) g_platform->OnPageHidden(e->hidden != 0);
        return EM_FALSE;
      });
  // pagehide is the one leaving event every browser sends (phones rarely send unload);
  // `persisted` says the page goes into the back/forward cache and may come back.
  // JavaScript inside: kept as written
  // clang-format off
  EM_ASM({
    window.addEventListener('pagehide', function(e) { Module['_engine_web_page_left'](e.persisted ? 1 : 0); });
    window.addEventListener('pageshow', function(e) { if (e.persisted) Module['_engine_web_page_returned'](); });
  });
  // clang-format on
  return true;
}

// Null when no platform is open or it has no world; the handlers test this before they touch
// g_platform.
Input* WebPlatform::AttachedInput() {
  return g_platform && g_platform->world_ ? &g_platform->world_->input() : nullptr;
}

void WebPlatform::ResizeCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(settings_.canvas.c_str(), &cssW, &cssH);
  PixelSize pixels =
      CanvasPixelSize(cssW, cssH, emscripten_get_device_pixel_ratio(), settings_.maxPixelRatio);
  int w = pixels.width, h = pixels.height;
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(settings_.canvas.c_str(), &cw, &ch);
  // Setting a canvas's size clears it even when the size stays the same, so it is set on a change
  // only.
  if (cw != w || ch != h) emscripten_set_canvas_element_size(settings_.canvas.c_str(), w, h);
  g_input.cssSize = {static_cast<float>(cssW), static_cast<float>(cssH)};
  framebuffer_ = {static_cast<float>(w), static_cast<float>(h)};
}

// Measuring again on each call picks up resizing, rotation and zoom without a listener for them.
void WebPlatform::PollEvents() {
  ResizeCanvas();
  if (world_) world_->input().SetScreenSize(framebuffer_);
}

// One leaving can be reported twice, by visibilitychange and by pagehide; paused_ lets the first
// through and the second returns at once. After a quit nothing more is sent.
void WebPlatform::OnPageHidden(bool hidden) {
  if (!world_ || hidden == paused_ || quitSent_) return;
  paused_ = hidden;
  if (onApplicationPause) onApplicationPause(hidden);
  world_->SendApplicationPause(hidden);
  // Comes after the world has handled the pause, so files written in response are saved too.
  if (hidden) SavePersistentFolder();
}

void WebPlatform::OnPageLeft(bool mayReturn) {
  if (!world_ || quitSent_) return;
  if (mayReturn) {
    OnPageHidden(true);
    return;
  }
  // Set first, so that later page events send neither a second quit nor a pause.
  quitSent_ = true;
  world_->SendApplicationQuit();
  SavePersistentFolder();
}

void WebPlatform::OnPageReturned() {
  OnPageHidden(false);
}

// Returns at once; the browser then calls the lambda for each displayed frame, and EM_TRUE keeps
// the loop going. Call it once: a second call would start another loop beside the first.
void WebPlatform::RunFrames(std::function<void(float)> frame) {
  g_frame = std::move(frame);
  g_lastFrameMs = -1;
  emscripten_request_animation_frame_loop(
      [](double nowMs, void*) -> EM_BOOL {
        // Times of 1000 and 1016 ms give 0.016 s.
        float elapsed = AnimationFrameElapsed(g_lastFrameMs, nowMs);
        g_lastFrameMs = nowMs;
        if (g_frame) g_frame(elapsed);
        return EM_TRUE;
      },
      nullptr);
}

void WebPlatform::MountPersistentFolder(const std::string& folder,
                                        std::function<void(bool)> ready) {
  // Stored before the script runs, because a failed mount reports back before this function
  // returns. Otherwise the stored files are there only once `ready` is called; with false the
  // folder starts without them.
  g_storageReady = std::move(ready);
  // JavaScript inside: kept as written
  // clang-format off
  EM_ASM(
      {
        var folder = UTF8ToString($0);
        try {
          FS.mkdirTree(folder);
          FS.mount(IDBFS, {}, folder);
        } catch (e) {
          console.warn('saves stay in memory for this visit: the browser storage cannot be mounted (' + e + ')');
          Module['_engine_web_storage_ready'](0);
          return;
        }
        FS.syncfs(true, function(err) {
          if (err) console.warn('saves stay in memory for this visit: the browser storage cannot be read (' + err + ')');
          Module['_engine_web_storage_ready'](err ? 0 : 1);
        });
      },
      folder.c_str());
  // clang-format on
}

// One save runs at a time. Calls made meanwhile just set saveAgain, so three calls during a
// running save lead to one further save, which includes what they had written.
void WebPlatform::SavePersistentFolder() {
  // JavaScript inside: kept as written
  // clang-format off
  EM_ASM({
    if (Module['savingFolder']) {
      Module['saveAgain'] = true;
      return;
    }
    Module['savingFolder'] = true;
    var run = function() {
      // False copies from memory to the browser storage; the true used on mounting copies the
      // other way.
      FS.syncfs(false, function(err) {
        if (err) console.error('the progress was not saved to the browser storage: ' + err);
        // savingFolder stays set through the repeat, so calls arriving then are also gathered into
        // one more run.
        if (Module['saveAgain']) {
          Module['saveAgain'] = false;
          run();
          return;
        }
        Module['savingFolder'] = false;
        if (!err) console.info('progress saved to the browser storage');
      });
    };
    run();
  });
  // clang-format on
}

}  // namespace engine
