#include "platform/web/WebPage.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/host/FrameDriver.h"
#include "platform/host/Host.h"
#include "platform/host/StateDump.h"
#include "platform/render/gl/FrameDraw.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/UiPainter.h"
#include "platform/render/model/FxLayer.h"
#include "platform/services/LocalAds.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebSave.h"

#include <backends/imgui_impl_opengl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
void fxjs_page_started();
void fxjs_first_frame(double ms);
void fxjs_show_thanks();
void fxjs_arm_back();
void fxjs_watch_context();
void fxjs_watch_orientation();
void fxjs_context_failed();
}

namespace fx {

namespace {

constexpr const char* kCanvas = "#canvas";

// gameMs and drawMs are sums that fx_web_stats divides by the number of game frames; the call
// counts are those of the last picture drawn. A negative firstFrameMs means nothing has been drawn
// yet.
struct Stats {
    long frames = 0;
    double gameMs = 0, gameMax = 0, drawMs = 0, drawMax = 0;
    int drawCalls = 0, sceneCalls = 0, uiCalls = 0, meshes = 0, uiElements = 0;
    double firstFrameMs = -1;
};

struct Page {
    Host& host;
    PageOptions opts;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>();
    FxLayer effects; // what only the picture shows: flung enemies, debris, the shake
    UiPainter painter;
    WebAudio audio;
    int drawW = 0, drawH = 0;
    double cssW = 1, cssH = 1;

    // Pointer events as they came from the browser, applied at the start of the next frame.
    struct PointerEvent {
        enum class Kind { Down, Move, Up } kind;
        Vec2 css;
        InputGate::Source source = InputGate::Source::Touch;
    };
    std::vector<PointerEvent> events;
    Vec2 lastCss{0}; // where the pointer was last seen
    long finger = -1; // identifier of the touch that is the finger, -1: none
    bool mouseHeld = false;
    bool escapeQueued = false;
    bool left = false, right = false, up = false, down = false;

    // The frame's phases, as in the window, and the game's pointer through its gate: one finger,
    // and nothing past the advert or the card below.
    FrameDriver driver;
    // Dear ImGui's pointer (the ad panel's buttons), in drawable pixels.
    Vec2 uiMouse{-1};
    // uiPressed stays set until the next ApplyInput even if the button has lifted, so Draw can
    // show a short tap to Dear ImGui.
    bool uiHeld = false, uiPressed = false;

    bool hidden = false, quit = false, ended = false;
    bool manual = false, redraw = true;
    // The WebGL context is gone (the browser took it back): no frames until it is restored, when
    // every GL object is made again and the game goes on from where it stopped.
    bool contextLost = false;
    int contextRestores = 0;
    // A card over the picture asks for the phone to be turned upright: the game waits under it, and
    // the driver's gate takes what the pointer does on it (a modal cover, like the advert).
    bool covered = false;
    // The previous tick's time in milliseconds; 0 means there is none to measure from, and the
    // next live frame then lasts 1/60 s.
    double last = 0;
    Stats stats;

    Page(Host& h, const PageOptions& o)
        : host(h), opts(o), driver(h, [] { return emscripten_get_now(); }), manual(o.manualFrames) {}

    bool Open();
    void FitCanvas();
    ScreenLayout CurrentLayout() const {
        return ScreenLayout::Fit(drawW, drawH, Vec2(float(drawW / cssW), float(drawH / cssH)));
    }
    void ApplyPointers();
    void ApplyInput();
    void GameFrame(double dt);
    void Draw();
    void AfterFrame();
    void End();
    void Tick();
    void Step(int frames);
    void LoseContext();
    void RestoreContext();
};

Page* gPage = nullptr;

// A function-local static is built on first use, so steps can be noted before any Page exists.
std::vector<std::pair<std::string, double>>& StartupSteps() {
    static std::vector<std::pair<std::string, double>> steps;
    return steps;
}

bool Page::Open() {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = false;
    a.depth = true;
    a.stencil = true; // the holes in the track's floor
    a.antialias = false;
    a.premultipliedAlpha = false;
    a.preserveDrawingBuffer = false;
    gl = emscripten_webgl_create_context(kCanvas, &a);
    // A valid handle is positive; zero and the negative error codes both mean failure.
    if (gl <= 0) {
        LogWarning("page: no WebGL 2 context");
        return false;
    }
    // The Dear ImGui backend and the renderer create their GL objects in the current context, so
    // this has to come before both.
    emscripten_webgl_make_context_current(gl);
    FitCanvas();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep Dear ImGui from writing its settings and log to files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "fendrix-page";
    painter.LoadFonts();
    ImGui::StyleColorsDark();
    if (!ImGui_ImplOpenGL3_Init(kImGuiGlslVersion)) {
        LogWarning("page: cannot start Dear ImGui's OpenGL backend");
        return false;
    }
    std::string error;
    if (!renderer->Init(error)) {
        LogWarning("page: " + error);
        return false;
    }
    return true;
}

// The canvas fills the viewport (CSS); its drawing buffer follows its CSS size times the pixel
// ratio (up to the cap), so the picture is sharp on dense screens and follows every resize.
void Page::FitCanvas() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    cssW = std::max(w, 1.0);
    cssH = std::max(h, 1.0);
    const double dpr = std::clamp(emscripten_get_device_pixel_ratio(), 0.25, std::max(opts.maxPixelRatio, 0.25));
    const int pw = std::max(1, int(std::lround(cssW * dpr)));
    const int ph = std::max(1, int(std::lround(cssH * dpr)));
    if (pw != drawW || ph != drawH) {
        emscripten_set_canvas_element_size(kCanvas, pw, ph);
        drawW = pw;
        drawH = ph;
        redraw = true;
    }
}

// The pointer's events since the last frame, through the driver's gate (opened by BeginInput).
void Page::ApplyPointers() {
    InputGate& gate = driver.gate();
    const ScreenLayout& layout = driver.layout();
    uiPressed = false;
    for (const PointerEvent& e : events) {
        // Dear ImGui's own windows (the ad panel) take the pointer while they are under it.
        const bool overPanel = ImGui::GetIO().WantCaptureMouse;
        uiMouse = Vec2(e.css.x * layout.deviceScale.x, e.css.y * layout.deviceScale.y);
        const Vec2 at = layout.ToViewport(e.css);
        switch (e.kind) {
        case PointerEvent::Kind::Down:
            uiHeld = true;
            uiPressed = true;
            gate.Down(e.source, at, overPanel);
            break;
        case PointerEvent::Kind::Up:
            uiHeld = false;
            gate.Up(e.source, at);
            break;
        case PointerEvent::Kind::Move:
            gate.Move(e.source, at, overPanel);
            break;
        }
    }
    events.clear();
}

void Page::ApplyInput() {
    ApplyPointers();
    InputGate& gate = driver.gate();
    if (escapeQueued) {
        // The back key: the game hears it in this frame (unless the advert takes it), then the page
        // ends.
        escapeQueued = false;
        gate.Key("Escape");
        quit = true;
    }
    gate.Axis("Horizontal", (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f));
    gate.Axis("Vertical", (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f));
}

void Page::GameFrame(double dt) {
    driver.BeginInput(CurrentLayout());
    ApplyInput();
    const double ms = driver.RunGame(dt);
    ++stats.frames;
    stats.gameMs += ms;
    stats.gameMax = std::max(stats.gameMax, ms);
    redraw = true;
}

void Page::Draw() {
    const double t0 = emscripten_get_now();
    Scene& sc = host.scene();
    FrameLook look;
    // The page's bars stay black: around the canvas is the page's own background.
    look.sideBars = false;
    look.platformNewFrame = [this] {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(drawW), float(drawH));
        io.DisplayFramebufferScale = ImVec2(1, 1);
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(uiMouse.x, uiMouse.y);
        // A tap that went down and up between two frames still shows as held for one frame.
        io.MouseDown[0] = uiHeld || uiPressed;
    };
    const std::vector<GameObject*> objects = sc.AllObjects();
    const DrawnFrame drawn = DrawFrame(*renderer, painter, sc, host.ads(), CurrentLayout(), objects, look);

    // Draw calls of this frame: the scene's (the sky included) and Dear ImGui's commands.
    stats.meshes = drawn.scene.drawn;
    stats.sceneCalls = drawn.scene.drawCalls;
    stats.uiCalls = drawn.uiDrawCalls;
    stats.drawCalls = drawn.scene.drawCalls + drawn.uiDrawCalls;
    stats.uiElements = painter.drawnCount();
    const double ms = emscripten_get_now() - t0;
    stats.drawMs += ms;
    stats.drawMax = std::max(stats.drawMax, ms);
    redraw = false;
    if (stats.firstFrameMs < 0) {
        // performance.now() counts from the navigation.
        stats.firstFrameMs = emscripten_get_now();
        NoteStartup("first frame");
        // The atlas lives in a GL texture now; its RGBA copy goes, but its letters (their rims are
        // drawn into them, a rebuild would lose those) stay for a context that is lost and restored.
        ImGuiIO& io = ImGui::GetIO();
        IM_FREE(io.Fonts->TexPixelsRGBA32);
        io.Fonts->TexPixelsRGBA32 = nullptr;
        fxjs_first_frame(stats.firstFrameMs);
        // Synthesis takes tens of milliseconds: after the first picture, not before it.
        audio.Arm();
    }
}

void Page::AfterFrame() {
    if (quit || host.scene().quitRequested) End();
}

// Reached from Tick and Step through AfterFrame; the flag makes a second call do nothing. The Page
// itself is kept, so fx_web_state and fx_web_stats still answer afterwards.
void Page::End() {
    if (ended) return;
    ended = true;
    emscripten_cancel_main_loop();
    audio.SetSuspended(true);
    FlushSaveFolder();
    fxjs_show_thanks();
}

void Page::Tick() {
    if (ended) return;
    FitCanvas();
    const double now = emscripten_get_now();
    if (hidden || contextLost || covered) {
        last = now;
        if (covered && !hidden && !contextLost) {
            // What the pointer did on the card goes to the gate, which is shut under it, instead
            // of waiting for the first frame after the phone is turned. No game frame follows.
            driver.BeginInput(CurrentLayout(), true);
            ApplyPointers();
        }
        // A page opened sideways still draws its first picture under the card, so that the game is
        // there the moment the phone is turned (and the loading screen goes).
        if (covered && !hidden && !contextLost && stats.firstFrameMs < 0) Draw();
        return;
    }
    if (!manual) {
        double dt = last > 0 ? (now - last) / 1000.0 : 1.0 / 60.0;
        last = now;
        GameFrame(dt);
        Draw();
    } else {
        last = now;
        if (redraw) Draw();
    }
    AfterFrame();
}

void Page::Step(int frames) {
    if (ended || contextLost || covered) return;
    FitCanvas();
    for (int i = 0; i < frames && !ended; ++i) {
        GameFrame(1.0 / 60.0);
        if (quit || host.scene().quitRequested) break;
    }
    Draw();
    AfterFrame();
}

void Page::LoseContext() {
    if (contextLost) return;
    contextLost = true;
    // The finger cannot be followed with no picture: it counts as lifted.
    if (finger >= 0 || mouseHeld) events.push_back({PointerEvent::Kind::Up, lastCss});
    finger = -1;
    mouseHeld = false;
    LogWarning("page: the WebGL context was lost; the game waits for it to come back");
}

void Page::RestoreContext() {
    if (!contextLost || ended) return;
    emscripten_webgl_make_context_current(gl);
    // Dear ImGui's backend starts afresh: its objects (program, buffers, the font texture) are
    // deleted by name, which the new context answers with a warning and nothing else, and the
    // sizes it kept of its old buffers go with it; the font texture is made again from the
    // atlas's letters. The game's pictures upload again as they are drawn.
    ImGui_ImplOpenGL3_Shutdown();
    painter.ForgetTextures();
    std::string error;
    if (!renderer->Recreate(error) || !ImGui_ImplOpenGL3_Init(kImGuiGlslVersion) ||
        !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        LogWarning("page: the WebGL context came back but the renderer cannot start in it: " +
                   (error.empty() ? std::string("Dear ImGui's objects") : error));
        End();
        fxjs_context_failed();
        return;
    }
    contextLost = false;
    ++contextRestores;
    redraw = true;
    last = 0; // the time without a picture is not played
    Log("page: the WebGL context is back, every GL object made again");
}

// --- browser events ---

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* p = static_cast<Page*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also carries touches that are merely still down; only those this event is about
        // count.
        if (!t.isChanged) continue;
        const Vec2 at(float(t.targetX), float(t.targetY));
        // Remembered for the release that OnVisibility queues when the page is hidden in
        // mid-touch.
        if (t.identifier == p->finger || (type == EMSCRIPTEN_EVENT_TOUCHSTART && p->finger < 0)) p->lastCss = at;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // The first touch is the finger; others are ignored until it lifts.
            if (p->finger >= 0 || p->mouseHeld) continue;
            p->finger = t.identifier;
            p->events.push_back({Page::PointerEvent::Kind::Down, at});
        } else if (t.identifier == p->finger) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                p->events.push_back({Page::PointerEvent::Kind::Move, at});
            } else {
                // Both touchend and touchcancel come here, so a touch the browser takes away
                // releases the pointer too.
                p->events.push_back({Page::PointerEvent::Kind::Up, at});
                p->finger = -1;
            }
        }
    }
    return EM_TRUE; // no emulated mouse events, no scrolling or zooming
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* p = static_cast<Page*>(user);
    if (p->finger >= 0) return EM_FALSE;
    const Vec2 at(float(e->targetX), float(e->targetY));
    p->lastCss = at;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0 || p->mouseHeld) return EM_FALSE;
        p->mouseHeld = true;
        p->events.push_back({Page::PointerEvent::Kind::Down, at, InputGate::Source::Mouse});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button != 0 || !p->mouseHeld) return EM_FALSE;
        p->mouseHeld = false;
        p->events.push_back({Page::PointerEvent::Kind::Up, at, InputGate::Source::Mouse});
    } else {
        p->events.push_back({Page::PointerEvent::Kind::Move, at, InputGate::Source::Mouse});
    }
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* p = static_cast<Page*>(user);
    const bool isDown = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const std::string key = e->key;
    if (key == "Escape") {
        // Auto-repeat is skipped, so a held key asks for the end only once.
        if (isDown && !e->repeat) p->escapeQueued = true;
        return EM_TRUE;
    }
    bool* held = nullptr;
    // The key value changes with Shift and Caps Lock, so letters are matched in both cases.
    if (key == "ArrowLeft" || key == "a" || key == "A") held = &p->left;
    if (key == "ArrowRight" || key == "d" || key == "D") held = &p->right;
    if (key == "ArrowUp" || key == "w" || key == "W") held = &p->up;
    if (key == "ArrowDown" || key == "s" || key == "S") held = &p->down;
    // EM_FALSE leaves a key the game does not use to the browser; EM_TRUE below suppresses its
    // default action, such as scrolling with the arrows.
    if (!held) return EM_FALSE;
    *held = isDown;
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* p = static_cast<Page*>(user);
    p->hidden = e->hidden != 0;
    if (!p->ended) p->audio.SetSuspended(p->hidden);
    // Back from hiding, the game goes on from where it stopped: the time away is not played.
    if (!p->hidden) p->last = 0;
    if (p->hidden) {
        // A page hidden now may be closed without another word: what is written is saved.
        FlushSaveFolder();
        // The finger cannot lift while the page is away: it counts as lifted.
        if (p->finger >= 0 || p->mouseHeld)
            p->events.push_back({Page::PointerEvent::Kind::Up, p->lastCss,
                                 p->mouseHeld ? InputGate::Source::Mouse : InputGate::Source::Touch});
        p->finger = -1;
        p->mouseHeld = false;
    }
    return EM_FALSE;
}

void TickPage(void* user) {
    static_cast<Page*>(user)->Tick();
}

} // namespace

void SetMaxPixelRatio(double ratio) {
    if (!gPage || !std::isfinite(ratio) || ratio <= 0) return;
    gPage->opts.maxPixelRatio = ratio;
    gPage->FitCanvas();
}

void NoteStartup(const char* step) {
    StartupSteps().emplace_back(step, emscripten_get_now());
}

bool RunPage(Host& host, const PageOptions& options) {
    static std::unique_ptr<Page> page;
    page = std::make_unique<Page>(host, options);
    Page* p = page.get();
    if (!p->Open()) return false;
    NoteStartup("canvas");
    gPage = p;
    host.platform().visualFx = &p->effects;
    // The browser's reduced-motion wish is the default of the game's switch.
    host.platform().prefersReducedMotion = EM_ASM_INT({
        return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
    }) != 0;
    p->renderer->SetEffects(&p->effects);
    p->driver.AttachSound(p->audio);

    emscripten_set_touchstart_callback(kCanvas, p, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, p, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, p, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, p, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, p, EM_FALSE, OnMouse);
    // Moves and the release are followed outside the canvas too, like a held mouse on the desktop.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, p, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, p, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, OnKey);
    emscripten_set_visibilitychange_callback(p, EM_FALSE, OnVisibility);
    p->hidden = false;
    EmscriptenVisibilityChangeEvent vis;
    if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS) p->hidden = vis.hidden != 0;
    fxjs_arm_back();
    fxjs_watch_context();
    fxjs_watch_orientation();
    fxjs_page_started();
    emscripten_set_main_loop_arg(TickPage, p, 0, EM_FALSE);
    return true;
}

} // namespace fx

// --- window.fendrix (platform/web/shell/api.js) ---

extern "C" EMSCRIPTEN_KEEPALIVE const char* fx_web_state() {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static std::string dump;
    dump = fx::gPage ? fx::DumpState(fx::gPage->host.scene()) : std::string("null");
    return dump.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* fx_web_stats() {
    static std::string text;
    if (!fx::gPage) return "null";
    const fx::Page& p = *fx::gPage;
    const double n = p.stats.frames > 0 ? double(p.stats.frames) : 1.0;
    nlohmann::json j = {
        {"frames", p.stats.frames},
        {"gameMsMean", p.stats.gameMs / n},
        {"gameMsMax", p.stats.gameMax},
        {"drawMsMean", p.stats.drawMs / n},
        {"drawMsMax", p.stats.drawMax},
        {"drawCalls", p.stats.drawCalls},
        {"sceneDrawCalls", p.stats.sceneCalls},
        {"uiDrawCalls", p.stats.uiCalls},
        {"meshes", p.stats.meshes},
        {"uiElements", p.stats.uiElements},
        {"firstFrameMs", p.stats.firstFrameMs},
        {"canvas", {p.drawW, p.drawH}},
        {"maxPixelRatio", p.opts.maxPixelRatio},
        {"manual", p.manual},
        {"hidden", p.hidden},
        {"ended", p.ended},
        {"contextLost", p.contextLost},
        {"covered", p.covered},
        {"contextRestores", p.contextRestores},
        {"sound", p.audio.hasDevice()},
        {"voices", p.audio.voiceCount()},
    };
    for (const auto& [step, ms] : fx::StartupSteps())
        j["startup"][step] = ms;
    text = j.dump();
    return text.c_str();
}

/// The manual mode on (frames only through fx_web_step) or off.
extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_set_manual(int on) {
    if (!fx::gPage) return;
    fx::gPage->manual = on != 0;
    // The first live frame after a switch then lasts 1/60 s instead of a measured gap.
    fx::gPage->last = 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_step(int frames) {
    if (fx::gPage && frames > 0) fx::gPage->Step(frames);
}

/// The phone's back gesture (the page's history entry was popped).
extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_back() {
    // Handled like Escape: the next game frame reports the key and the page ends after it. In
    // manual mode that waits for fx_web_step.
    if (fx::gPage) fx::gPage->escapeQueued = true;
}

/// The texts of the last drawn frame: each element's name and its letters' size in CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fx_web_ui_texts() {
    static std::string text;
    if (!fx::gPage) return "[]";
    const fx::Page& p = *fx::gPage;
    std::size_t n = 0;
    const fx::UiPainter::DrawnText* t = p.painter.drawnTexts(n);
    const double toCss = p.cssW / double(std::max(p.drawW, 1));
    nlohmann::json j = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i)
        j.push_back({{"name", t[i].name}, {"css", double(t[i].pixels) * toCss}});
    text = j.dump();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_set_max_pixel_ratio(double ratio) {
    fx::SetMaxPixelRatio(ratio);
}

/// The card asking to turn the phone is shown (1) or gone (0).
extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_set_covered(int on) {
    if (!fx::gPage) return;
    fx::Page& p = *fx::gPage;
    if (p.covered == (on != 0)) return;
    p.covered = on != 0;
    p.driver.SetCovered(p.covered);
    if (p.covered) {
        // The finger that turned the phone is not steering: it counts as lifted.
        if (p.finger >= 0 || p.mouseHeld) p.events.push_back({fx::Page::PointerEvent::Kind::Up, p.lastCss});
        p.finger = -1;
        p.mouseHeld = false;
    }
    p.last = 0; // the time under the card is not played
    p.redraw = true;
}

extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_context_lost() {
    if (fx::gPage) fx::gPage->LoseContext();
}

extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_context_restored() {
    if (fx::gPage) fx::gPage->RestoreContext();
}

extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_reset_stats() {
    if (fx::gPage) {
        // Carried over because a negative value would make Draw repeat its first-frame work,
        // arming the sound again.
        const double first = fx::gPage->stats.firstFrameMs;
        fx::gPage->stats = fx::Stats{};
        fx::gPage->stats.firstFrameMs = first;
    }
}
