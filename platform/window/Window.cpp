#include "platform/window/Window.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/InputLimits.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessClock.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/host/Host.h"
#include "platform/host/Script.h"
#include "platform/host/ScriptRecorder.h"
#include "platform/host/StateDump.h"
#include "platform/input/InputGate.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/GlReadback.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Screen.h"
#include "platform/render/gl/UiPainter.h"
#include "platform/services/LocalAds.h"
#include "platform/storage/Png.h"
#include "platform/ui/UIElement.h"
#include "platform/window/SdlAudio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fx {

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// SDL opens the GL library when it makes the window, and with it (through GLX) the driver: on Mesa
// one 25 MB library under every driver's name (swrast, iris, radeonsi, ...) linked with LLVM, some
// 30 ms of loading and linking. A thread of this opens the same files first, while SDL
// connects to the display (which opens no library: the dynamic loader serialises every dlopen and
// dlsym of the process), so that SDL's and Mesa's own dlopen find them loaded. Where GL is not
// Mesa's the driver file is not there, or GL does not use it: the handles are closed once the
// window's context is made, and what GL did not open again goes with them.
class GlDriverPreload {
  public:
    void Start() {
        worker_ = std::thread([this] {
            // What SDL's X11 video driver opens, with its flags, then Mesa's GLX library (as GLX
            // opens it) and its driver, the way Mesa's loader opens that.
            handles_.push_back(dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL));
            void* mesa = dlopen("libGLX_mesa.so.0", RTLD_LAZY);
            handles_.push_back(mesa);
            const std::string driver = MesaDriverPath(mesa);
            if (!driver.empty()) handles_.push_back(dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL));
            loaded_.set_value();
        });
    }
    /// Ready once the files are opened (or found missing); valid once Start ran.
    std::shared_future<void> Loaded() const { return loadedFuture_; }
    void Wait() {
        if (worker_.joinable()) worker_.join();
    }
    void Release() {
        Wait();
        for (void* h : handles_)
            if (h) dlclose(h);
        handles_.clear();
    }
    ~GlDriverPreload() { Release(); }

  private:
    // Mesa's drivers sit in LIBGL_DRIVERS_PATH's first folder when it is set, else in dri/ beside
    // Mesa's own libraries; "" when there is none.
    static std::string MesaDriverPath(void* mesaLibrary) {
        std::string dir;
        char origin[4096] = {};
        if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env) {
            dir = env;
            dir = dir.substr(0, dir.find(':'));
        } else if (mesaLibrary && dlinfo(mesaLibrary, RTLD_DI_ORIGIN, origin) == 0) {
            dir = std::string(origin) + "/dri";
        }
        const std::string path = dir + "/swrast_dri.so";
        return !dir.empty() && access(path.c_str(), R_OK) == 0 ? path : std::string();
    }
    std::thread worker_;
    std::promise<void> loaded_;
    std::shared_future<void> loadedFuture_ = loaded_.get_future().share();
    std::vector<void*> handles_;
};

// Keyboard and gamepad steering drag the finger sideways as a script's keys do.
constexpr float kSteerScreensPerSecond = kKeySteerScreensPerSecond;
// A stick's travel below this share of its range is the stick at rest.
constexpr float kStickDeadZone = 0.25f;

// One step of the virtual gamepad (a testing aid): at `frame`, a button goes down or up, or an
// axis moves to `value` (-1..1).
struct PadStep {
    std::uint64_t frame = 0;
    bool axis = false;
    int id = 0;
    float value = 0;
};

bool LoadPadSteps(const std::string& path, std::vector<PadStep>& out, std::string& error) {
    std::string text, why;
    if (!ReadRegularFile(path, Script::kMaxBytes, text, why)) {
        error = "cannot read the virtual gamepad's steps " + path + ": " + why;
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(n) + ": ";
        nlohmann::json j = JsonNestingDepth(line, 2) > 2 ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_unsigned()) {
            error = where + "a step is an object with a \"frame\" from 0";
            return false;
        }
        PadStep st;
        st.frame = j["frame"].get<std::uint64_t>();
        if (j.contains("button") && j["button"].is_string() && j.contains("down") && j["down"].is_boolean()) {
            st.id = SDL_GameControllerGetButtonFromString(j["button"].get<std::string>().c_str());
            st.value = j["down"].get<bool>() ? 1.0f : 0.0f;
            if (st.id == SDL_CONTROLLER_BUTTON_INVALID) {
                error = where + "unknown button (SDL's names: a, b, back, start, dpleft, ...)";
                return false;
            }
        } else if (j.contains("axis") && j["axis"].is_string() && j.contains("value") && j["value"].is_number()) {
            st.axis = true;
            st.id = SDL_GameControllerGetAxisFromString(j["axis"].get<std::string>().c_str());
            st.value = std::clamp(j["value"].get<float>(), -1.0f, 1.0f);
            if (st.id == SDL_CONTROLLER_AXIS_INVALID) {
                error = where + "unknown axis (SDL's names: leftx, lefty, ...)";
                return false;
            }
        } else {
            error = where + "a step has \"button\" with \"down\", or \"axis\" with \"value\"";
            return false;
        }
        out.push_back(st);
    }
    return true;
}

struct FrameStats {
    long frames = 0;
    double gameCpuMs = 0, gameCpuMax = 0, renderMs = 0, renderMax = 0, uiMs = 0;
    long drawCalls = 0, instances = 0, uiDrawCalls = 0;
    int drawCallsMax = 0;
    std::vector<float> render; // every frame's drawing time, for the percentiles
    void Add(double game, double r, double ui, const RenderStats& rs, int uiCalls) {
        drawCalls += rs.drawCalls;
        instances += rs.instances;
        uiDrawCalls += uiCalls;
        drawCallsMax = std::max(drawCallsMax, rs.drawCalls + uiCalls);
        uiMs += ui;
        ++frames;
        gameCpuMs += game;
        renderMs += r;
        gameCpuMax = std::max(gameCpuMax, game);
        renderMax = std::max(renderMax, r);
        render.push_back(float(r));
    }
    double RenderPercentile(double p) {
        if (render.empty()) return 0;
        auto at = render.begin() + std::ptrdiff_t(p * double(render.size() - 1));
        std::nth_element(render.begin(), at, render.end());
        return *at;
    }
};

// Everything the window owns; torn down in reverse order by the destructor.
struct WindowRun {
    Host& host;
    const WindowOptions& opts;
    bool screenshot = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false, imguiSdl = false, imguiGl = false;
    bool events = false, gamepads = false; // SDL's subsystems this window started
    std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>();
    std::unique_ptr<GlReadback> readback;
    UiPainter painter;
    // The UI's letters and their rims, built on a thread of their own (fontBuild) while the window
    // opens; the ImGui context draws with this atlas but does not own it.
    std::unique_ptr<ImFontAtlas> fontAtlas;
    SdlAudio audio;
    Script script;
    // A script's keys (all but Escape) take the same way as the keyboard's own.
    Script::KeySink scriptKeys = [this](const std::string& key, bool down) { OnScriptKey(key, down); };
    ScriptRecorder recorder;
    bool recording = false;
    std::uint64_t adInputFrame = 0; // the frame whose input an advert's outcome is
    bool overlay = false, shapes = true;
    bool focused = true, minimized = false, fullscreen = false;
    // Every source's way into the game's input: one finger, and nothing past the advert.
    std::optional<InputGate> gate; // made once the game has booted (its scene holds the input)
    // Keyboard and gamepad: they hold the same finger (the gate's Keys), put down on a free point.
    Vec2 keysFingerAt{0};
    bool keyLeft = false, keyRight = false, keyUp = false, keyDown = false;
    bool padLeft = false, padRight = false;
    float stickX = 0;
    bool tapQueued = false;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* virtualPad = nullptr;
    std::vector<PadStep> padSteps;
    std::size_t padNext = 0;
    bool quit = false;
    FrameStats stats;
    double bootCpuMs = 0; // processor time of the game's boot (on its own thread)
    int lastUiDrawCalls = 0; // ImGui's calls of the previous frame (this frame's are not built yet)
    GlDriverPreload glPreload;
    std::thread fontBuild; // last: joined before anything it fills goes

    WindowRun(Host& h, const WindowOptions& o) : host(h), opts(o), screenshot(!o.screenshotPath.empty()) {}
    ~WindowRun() {
        if (fontBuild.joinable()) fontBuild.join();
        glPreload.Wait();
        if (host.platform().audio == &audio) host.platform().audio = nullptr;
        if (host.started()) {
            host.scene().input().SetObserver(nullptr);
            host.ads().SetResolveObserver(nullptr);
        }
        if (pad) SDL_GameControllerClose(pad);
        if (virtualPad) SDL_JoystickClose(virtualPad);
        if (gamepads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
        if (imguiSdl) ImGui_ImplSDL2_Shutdown();
        if (imgui) ImGui::DestroyContext();
        fontAtlas.reset(); // after the context that drew with it
        if (host.platform().readback == readback.get()) host.platform().readback = nullptr;
        readback.reset();
        renderer.reset(); // its GL objects, while the context is still current
        if (gl) painter.ReleaseTextures();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    void StartFonts();
    bool Open(std::string& error);
    void StartGamepads();
    void StartAudio();
    Viewport CurrentViewport(Vec2& pointScale) const;
    void HandleEvents(const Viewport& vp, Vec2 pointScale);
    void OnKey(const SDL_KeyboardEvent& k, bool down);
    void OnScriptKey(const std::string& key, bool down);
    void OnPadButton(int button, bool down);
    Vec2 FreePoint() const;
    void DriveKeysFinger(const Viewport& vp);
    void AttachVirtualPad();
    void PlayPadSteps(std::uint64_t frame);
    void DrawOverlay(double frameMs);
    bool WriteScreenshot(const Viewport& vp, const std::string& path);
    bool WriteMask(Scene& sc, const std::vector<GameObject*>& objects, const Viewport& vp, const std::string& path);
    int Run();
    int RunBench();
};

// Draw calls Dear ImGui makes for this frame's draw data (the game's UI and the window's panels).
int ImGuiDrawCalls() {
    const ImDrawData* d = ImGui::GetDrawData();
    int n = 0;
    if (d)
        for (int i = 0; i < d->CmdListsCount; ++i)
            n += d->CmdLists[i]->CmdBuffer.Size;
    return n;
}

// The font atlas is CPU work (stb_truetype's letters, the rims grown round them, the RGBA copy
// ImGui's GL backend uploads): it is made beside the window's opening, which it never touches. It
// starts once the GL driver's files are open: the two together slow each other down (the loader's
// mappings and the atlas's fresh memory share the process's address-space lock), and the atlas is
// ready long before the context that needs it.
void WindowRun::StartFonts() {
    fontAtlas = std::make_unique<ImFontAtlas>();
    fontBuild = std::thread([this, driverLoaded = glPreload.Loaded()] {
        driverLoaded.wait();
        painter.LoadFonts(*fontAtlas, opts.fontPath);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        fontAtlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    });
}

bool WindowRun::Open(std::string& error) {
    // SDL's start opens the D-Bus library and looks up its functions: done first, before the GL
    // driver's files are opened beside the display's connection.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL's events: ") + SDL_GetError();
        return false;
    }
    events = true;
    glPreload.Start();
    StartFonts();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8); // the holes in the track's floor
    glPreload.Wait();
    window = SDL_CreateWindow("Fendrix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.width, opts.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
    gl = SDL_GL_CreateContext(window);
    if (!gl) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, gl);
    glPreload.Release();
    // Fails on Xvfb (no vsync there); frames are then paced by the loop itself.
    if (!screenshot) SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    if (fontBuild.joinable()) fontBuild.join();
    ImGui::CreateContext(fontAtlas.get());
    imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini next to the player's files
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    imguiSdl = ImGui_ImplSDL2_InitForOpenGL(window, gl);
    imguiGl = ImGui_ImplOpenGL3_Init(kImGuiGlslVersion);
    if (!imguiSdl || !imguiGl) {
        error = "cannot start Dear ImGui's SDL/OpenGL backends";
        return false;
    }
    renderer->SetDrawPath(opts.perItemDraw ? DrawPath::PerItem : DrawPath::Instanced);
    if (!renderer->Init(error)) return false;
    readback = std::make_unique<GlReadback>(*renderer);
    return true;
}

// Gamepads are optional: without the subsystem the keyboard and mouse still play.
void WindowRun::StartGamepads() {
    if (gamepads) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        gamepads = true;
    else
        LogWarning(std::string("window: no gamepad support: ") + SDL_GetError());
}

void WindowRun::StartAudio() {
    audio.Open();
    host.platform().audio = &audio;
    audio.SetListenerVolume(host.scene().listenerVolume);
    audio.SetMusicOn(host.scene().musicOn);
    // Looping sources started while the game booted (the music plays on awake) had no device yet.
    for (GameObject* o : host.scene().AllObjects())
        if (AudioSource* s = o->Get<AudioSource>(); s && s->playing && s->loop && o->activeInHierarchy())
            audio.Play(*s);
}

Viewport WindowRun::CurrentViewport(Vec2& pointScale) const {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    SDL_GetWindowSize(window, &ww, &wh);
    pointScale = Vec2(ww > 0 ? float(w) / float(ww) : 1.0f, wh > 0 ? float(h) / float(wh) : 1.0f);
    Viewport v = Letterbox(std::max(w, 1), std::max(h, 1));
    return v;
}

void WindowRun::HandleEvents(const Viewport& vp, Vec2 pointScale) {
    int drawH = 0;
    SDL_GL_GetDrawableSize(window, nullptr, &drawH);
    auto toViewport = [&](int x, int y) {
        return ToViewport(Vec2(float(x), float(y)), pointScale, vp, drawH);
    };
    // The advert covers the screen: the gate lets nothing of this frame through to the game.
    gate->BeginFrame(host.ads().showing().has_value());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        // ImGui's own windows (the ad panel, the overlay) take the mouse when it is over them.
        const bool overPanel = ImGui::GetIO().WantCaptureMouse;
        switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                minimized = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(e.key, e.type == SDL_KEYDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad) pad = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                SDL_GameControllerClose(pad);
                pad = nullptr;
                padLeft = padRight = false;
                stickX = 0;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            OnPadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                const float v = float(e.caxis.value) / 32767.0f;
                stickX = std::fabs(v) < kStickDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                gate->Down(InputGate::Source::Mouse, toViewport(e.button.x, e.button.y), overPanel);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                gate->Up(InputGate::Source::Mouse, toViewport(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            gate->Move(InputGate::Source::Mouse, toViewport(e.motion.x, e.motion.y), overPanel);
            break;
        default:
            break;
        }
    }
    gate->Axis("Horizontal", float(keyRight) - float(keyLeft));
    gate->Axis("Vertical", float(keyUp) - float(keyDown));
}

void WindowRun::OnKey(const SDL_KeyboardEvent& k, bool down) {
    switch (k.keysym.scancode) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: keyLeft = down; return;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: keyRight = down; return;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W: keyUp = down; return;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S: keyDown = down; return;
    default: break;
    }
    if (!down || k.repeat) return;
    switch (k.keysym.scancode) {
    case SDL_SCANCODE_ESCAPE:
        // The back key: the game hears it in this frame (unless the advert takes it), then the
        // window closes.
        gate->Key("Escape");
        quit = true;
        break;
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: tapQueued = true; break;
    case SDL_SCANCODE_F1: overlay = !overlay; break;
    case SDL_SCANCODE_F9:
        // The development export of the wardrobe preview (GameSetup.SaveTexture).
        if (GameObject* g = host.scene().Find("GameSetup")) CallMethod(*g, "GameSetup.SaveTexture", "");
        break;
    case SDL_SCANCODE_F11:
        fullscreen = !fullscreen;
        if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            LogWarning(std::string("window: cannot change full screen: ") + SDL_GetError());
            fullscreen = !fullscreen;
        }
        break;
    default: break;
    }
}

void WindowRun::OnScriptKey(const std::string& key, bool down) {
    static const std::pair<const char*, SDL_Scancode> kCodes[] = {
        {"Space", SDL_SCANCODE_SPACE}, {"Enter", SDL_SCANCODE_RETURN}, {"Left", SDL_SCANCODE_LEFT},
        {"Right", SDL_SCANCODE_RIGHT}, {"Up", SDL_SCANCODE_UP},         {"Down", SDL_SCANCODE_DOWN},
        {"A", SDL_SCANCODE_A},         {"D", SDL_SCANCODE_D},           {"W", SDL_SCANCODE_W},
        {"S", SDL_SCANCODE_S},         {"F1", SDL_SCANCODE_F1},         {"F9", SDL_SCANCODE_F9},
        {"F11", SDL_SCANCODE_F11}};
    for (const auto& [name, code] : kCodes)
        if (key == name) {
            SDL_KeyboardEvent k{};
            k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            k.state = down ? SDL_PRESSED : SDL_RELEASED;
            k.keysym.scancode = code;
            k.keysym.sym = SDL_GetKeyFromScancode(code);
            OnKey(k, down);
            return;
        }
    // Script::Parse takes only the keys above (and Escape, which it hands to the game itself).
    LogWarning("window: a script key the window does not know: " + key);
}

void WindowRun::OnPadButton(int button, bool down) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: padLeft = down; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: padRight = down; break;
    case SDL_CONTROLLER_BUTTON_A:
        if (down) tapQueued = true;
        break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        if (down) {
            gate->Key("Escape");
            quit = true;
        }
        break;
    default: break;
    }
}

// A point of the screen that no UI element takes, so that a key's tap starts the run (or taps the
// power bar) instead of pressing a button: down the middle, below the character first.
Vec2 WindowRun::FreePoint() const {
    return FreeScreenPoint(host.scene());
}

// The keyboard's and the gamepad's finger, once per game frame after the window's events: a tap
// goes down on a free point and lifts in the next frame; steering puts the finger down and drags
// it sideways at a steady rate until the keys and the stick are let go. The mouse, while it holds
// the pointer, has it to itself; the advert takes the keys' taps and steering (the gate).
void WindowRun::DriveKeysFinger(const Viewport& vp) {
    using Source = InputGate::Source;
    float steer = float(keyRight) - float(keyLeft) + float(padRight) - float(padLeft) + stickX;
    steer = std::clamp(steer, -1.0f, 1.0f);
    const bool tap = tapQueued;
    tapQueued = false;
    if (gate->heldBy(Source::Keys)) {
        if (steer == 0.0f) {
            gate->Up(Source::Keys, keysFingerAt);
        } else {
            keysFingerAt.x += steer * kSteerScreensPerSecond * float(vp.width) / 60.0f;
            gate->Move(Source::Keys, keysFingerAt);
        }
        return;
    }
    if (gate->held() || gate->modal()) return; // the mouse holds it, a tap is lifting, or the advert is up
    if (steer != 0.0f) {
        keysFingerAt = FreePoint();
        gate->Down(Source::Keys, keysFingerAt);
    } else if (tap) {
        gate->Tap(Source::Keys, FreePoint());
    }
}

void WindowRun::AttachVirtualPad() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Fendrix virtual gamepad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || !(virtualPad = SDL_JoystickOpen(index)))
        LogWarning(std::string("window: no virtual gamepad: ") + SDL_GetError());
}

// The virtual gamepad's steps of this frame, before the window reads its events: SDL turns them
// into the same controller events a real pad sends.
void WindowRun::PlayPadSteps(std::uint64_t frame) {
    for (; padNext < padSteps.size() && padSteps[padNext].frame <= frame; ++padNext) {
        if (!virtualPad) continue;
        const PadStep& st = padSteps[padNext];
        if (st.axis)
            SDL_JoystickSetVirtualAxis(virtualPad, st.id, Sint16(std::lround(st.value * 32767.0f)));
        else
            SDL_JoystickSetVirtualButton(virtualPad, st.id, st.value > 0 ? 1 : 0);
    }
}

void WindowRun::DrawOverlay(double frameMs) {
    if (!overlay) return;
    Scene& sc = host.scene();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("Debug (F1)", &overlay,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    // The UI's smallest baked font, drawn at 14 px.
    ImGui::SetWindowFontScale(14.0f / ImGui::GetFont()->FontSize);
    const double n = stats.frames > 0 ? double(stats.frames) : 1.0;
    ImGui::Text("frame %.2f ms (%.0f fps)", frameMs, frameMs > 0 ? 1000.0 / frameMs : 0.0);
    ImGui::Text("game %.3f ms, render %.2f ms, UI %.2f ms (mean)", stats.gameCpuMs / n, stats.renderMs / n,
                stats.uiMs / n);
    ImGui::Text("frame #%llu  time %.2f s  timeScale %.2f", static_cast<unsigned long long>(sc.frameCount()),
                sc.time(), double(sc.timeScale));
    const RenderStats& rs = renderer->stats();
    ImGui::Text("objects %zu  meshes %d (culled %d)  ui %d", sc.objectCount(), rs.drawn, rs.culled,
                painter.drawnCount());
    ImGui::Text("draw calls %d (scene %d, UI %d)  instances %d%s", rs.drawCalls + lastUiDrawCalls,
                rs.drawCalls, lastUiDrawCalls, rs.instances,
                renderer->drawPath() == DrawPath::PerItem ? "  per item" : "");
    ImGui::Text("tweens %zu  sequences %zu", sc.liveTweens(), sc.liveSequences());
    if (PhysicsWorld* pw = PhysicsOf(sc))
        ImGui::Text("physics bodies %d  shapes drawn %d", pw->bodyCount(), renderer->stats().shapes);
    ImGui::Text("sound voices %d%s  listener %.2f", audio.voiceCount(),
                audio.hasDevice() ? "" : " (no device)", double(sc.listenerVolume));
    ImGui::Checkbox("physics shapes", &shapes);
    ImGui::End();
}

bool WindowRun::WriteScreenshot(const Viewport& vp, const std::string& path) {
    Image img;
    img.width = vp.width;
    img.height = vp.height;
    std::vector<std::uint8_t> raw(std::size_t(vp.width) * std::size_t(vp.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(vp.x, vp.y, vp.width, vp.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    img.rgba.resize(raw.size());
    const std::size_t row = std::size_t(vp.width) * 4;
    // GL's rows run bottom-up; PNG's top-down.
    for (int y = 0; y < vp.height; ++y)
        std::copy_n(raw.data() + std::size_t(vp.height - 1 - y) * row, row,
                    img.rgba.data() + std::size_t(y) * row);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return WritePngFile(path, img);
}

// The class picture of this frame (GlRenderer::SetMask), drawn over the back buffer after the
// picture was read, as a binary PPM: the tests read it with no decoder.
bool WindowRun::WriteMask(Scene& sc, const std::vector<GameObject*>& objects, const Viewport& vp,
                          const std::string& path) {
    renderer->SetMask(true);
    renderer->Render(sc, objects, vp, false);
    renderer->SetMask(false);
    std::vector<std::uint8_t> raw(std::size_t(vp.width) * std::size_t(vp.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(vp.x, vp.y, vp.width, vp.height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << vp.width << " " << vp.height << "\n255\n";
    const std::size_t row = std::size_t(vp.width) * 3;
    for (int y = vp.height - 1; y >= 0; --y) // GL's rows run bottom-up
        out.write(reinterpret_cast<const char*>(raw.data() + std::size_t(y) * row), std::streamsize(row));
    return bool(out);
}

int WindowRun::Run() {
    std::string error;
    // A script that cannot be read or names an unknown action is a usage error, like the simulator's.
    if (!opts.scriptPath.empty() && !Script::Load(opts.scriptPath, script, error)) {
        std::fprintf(stderr, "fendrix: %s\n", error.c_str());
        return 2;
    }
    if (screenshot && opts.frames <= 0) {
        LogWarning("window: --screenshot needs --frames N with N > 0");
        return 1;
    }
    if (!opts.virtualPadPath.empty() && !LoadPadSteps(opts.virtualPadPath, padSteps, error)) {
        LogWarning("window: " + error);
        return 1;
    }
    std::stable_sort(padSteps.begin(), padSteps.end(),
                     [](const PadStep& a, const PadStep& b) { return a.frame < b.frame; });
    // The game boots while the window, the GL context, the shaders and the font atlas are made:
    // neither touches the other until both are done.
    std::string bootError;
    bool booted = true;
    std::thread booting;
    if (opts.boot)
        booting = std::thread([&] {
            booted = opts.boot(bootError);
            bootCpuMs = ThreadCpuMs();
        });
    const bool opened = Open(error);
    if (booting.joinable()) booting.join();
    if (!booted) {
        std::fprintf(stderr, "fendrix: the content is broken:\n%s", bootError.c_str());
        return 2;
    }
    if (!opened) {
        LogWarning("window: " + error);
        return 1;
    }
    host.platform().readback = readback.get(); // after the boot: its thread owns the host until then
    gate.emplace(host.scene().input());
    if (!opts.virtualPadPath.empty()) {
        StartGamepads();
        AttachVirtualPad();
    }
    if (!opts.recordPath.empty()) {
        if (!recorder.Open(opts.recordPath, opts.seed, opts.recordPrefsCopy, error)) {
            LogWarning("window: " + error);
            return 1;
        }
        recording = true;
        host.scene().input().SetObserver(&recorder);
        host.ads().SetResolveObserver([this](AdOutcome o) { recorder.OnAd(o, adInputFrame); });
    }
    StartAudio();
    overlay = opts.debugOverlay;

    Scene& sc = host.scene();
    std::uint64_t frame = 0;
    bool presented = false;
    auto last = Clock::now();
    auto nextDue = last;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    double frameMs = 0;
    for (;;) {
        Vec2 pointScale(1);
        Viewport vp = CurrentViewport(pointScale);
        const bool paused = !screenshot && (!focused || minimized);
        sc.screenSize = Vec2(float(vp.width), float(vp.height));
        sc.safeArea = Vec4(0, 0, float(vp.width), float(vp.height));

        // 1. Input of this frame: the window's events (the keys' and the pad's finger after them),
        //    then the script's actions.
        recorder.SetFrame(frame);
        adInputFrame = frame;
        if (!paused) sc.input().BeginFrame();
        PlayPadSteps(frame);
        HandleEvents(vp, pointScale);
        if (!paused) DriveKeysFinger(vp);
        if (!paused && !script.empty() && !script.Apply(frame, host, error, scriptKeys, &*gate)) {
            LogWarning("window: " + error);
            return 1;
        }
        if (!paused && opts.beforeFrame) opts.beforeFrame(frame);

        // 2. The game's frame (not while the window is in the background).
        auto now = Clock::now();
        // A recorded game steps like the simulator, so that its script replays it frame for frame.
        double dt = screenshot || recording ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        double gameMs = 0;
        if (!paused) {
            double c0 = ThreadCpuMs();
            host.Frame(dt);
            gameMs = ThreadCpuMs() - c0;
            adInputFrame = frame + 1; // an advert closed on the panel below is the next frame's input
            audio.SetListenerVolume(sc.listenerVolume);
            audio.SetMusicOn(sc.musicOn);
            audio.Update(float(dt));
            frameMs = dt * 1000.0;
        }

        // 3. Draw: bars, the scene, the UI, ImGui's panels.
        auto r0 = Clock::now();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        glViewport(0, 0, dw, dh);
        // The renderer clears the picture's own rectangle; only the bars beside it are left.
        if (vp.x != 0 || vp.y != 0 || vp.width != dw || vp.height != dh) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        std::vector<GameObject*> objects = sc.AllObjects();
        renderer->Render(sc, objects, vp, overlay && shapes);
        const RenderStats frameStats = renderer->stats(); // a class picture below draws once more
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        const float top = float(dh - vp.y - vp.height);
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        DrawSideBars(list, sc, vp, dw, dh);
        list->PushClipRect(ImVec2(float(vp.x), top), ImVec2(float(vp.x + vp.width), top + float(vp.height)));
        double u0 = ThreadCpuMs();
        painter.Draw(sc, list, Vec2(float(vp.x), top), &renderer->viewProj());
        double uiMs = ThreadCpuMs() - u0;
        list->PopClipRect();
        DrawAdPanel(host.ads(), painter, vp, top);
        DrawOverlay(frameMs);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        lastUiDrawCalls = ImGuiDrawCalls();

        const bool lastShot = screenshot && frame + 1 >= std::uint64_t(opts.frames);
        double shotMs = 0; // reading back and encoding the picture is not drawing
        const bool seriesShot =
            screenshot && opts.shotEvery > 0 && frame % std::uint64_t(opts.shotEvery) == 0;
        if (lastShot || seriesShot) {
            auto s0 = Clock::now();
            std::string path = opts.screenshotPath;
            if (!lastShot) {
                char num[16];
                std::snprintf(num, sizeof num, "-%05llu", static_cast<unsigned long long>(frame));
                auto dot = path.rfind(".png");
                path = (dot == std::string::npos ? path : path.substr(0, dot)) + num + ".png";
            }
            // The whole window, its bars too (at the default size the picture fills it).
            if (!WriteScreenshot(Viewport{0, 0, dw, dh}, path)) {
                LogWarning("window: cannot write " + path);
                return 1;
            }
            if (opts.shotMasks && !WriteMask(sc, objects, vp, path.substr(0, path.size() - 4) + ".mask.ppm")) {
                LogWarning("window: cannot write the class picture of " + path);
                return 1;
            }
            shotMs = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();
        }
        SDL_GL_SwapWindow(window);
        double renderMs = std::chrono::duration<double, std::milli>(Clock::now() - r0).count() - shotMs;
        if (!presented) {
            presented = true;
            // The font atlas lives in a GL texture now; its CPU copy (megabytes) is not needed again.
            ImGui::GetIO().Fonts->ClearTexData();
            // Gamepads plugged in now or later announce themselves from the next frame's events.
            StartGamepads();
            // Processor times are what a loaded machine cannot stretch: of this thread (window, GL,
            // fonts, the first frame) and of the game's boot beside it.
            std::fprintf(stderr,
                         "first frame presented after %.0f ms (processor ms: %.0f window and first frame, %.0f "
                         "booting the game beside it)\n",
                         MillisSinceProcessStart(), ThreadCpuMs(), bootCpuMs);
        }
        if (!paused) {
            stats.Add(gameMs, renderMs, uiMs, frameStats, lastUiDrawCalls);
            ++frame;
        }
        if (lastShot) break;
        if (quit || sc.quitRequested) break;
        if (!screenshot && opts.frames > 0 && frame >= std::uint64_t(opts.frames)) break;

        if (paused) {
            // In the background: wake for events only, and do not count the pause as game time.
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            nextDue = last;
        } else if (!screenshot) {
            // 60 frames a second when the swap does not wait for the display (no vsync on Xvfb).
            nextDue += period;
            auto t = Clock::now();
            if (nextDue > t)
                std::this_thread::sleep_for(nextDue - t);
            else if (t - nextDue > 4 * period)
                nextDue = t; // far behind (a hitch): start counting again
        }
    }
    recorder.Finish(frame);
    if (!opts.dumpPath.empty()) {
        std::ofstream out(opts.dumpPath);
        out << DumpState(sc) << "\n";
        if (!out) LogWarning("window: cannot write the dump to " + opts.dumpPath);
    }
    if (stats.frames > 0) {
        const double n = double(stats.frames);
        std::fprintf(stderr,
                     "window: %ld frames; game CPU %.3f ms/frame (max %.3f); "
                     "render %.2f ms/frame (median %.2f, 95th percentile %.2f, max %.2f, UI layout and draw "
                     "lists %.2f); draw calls %.1f/frame (scene %.1f, UI %.1f, max %d), instances %.1f/frame%s\n",
                     stats.frames, stats.gameCpuMs / n, stats.gameCpuMax, stats.renderMs / n,
                     stats.RenderPercentile(0.5), stats.RenderPercentile(0.95), stats.renderMax, stats.uiMs / n,
                     double(stats.drawCalls + stats.uiDrawCalls) / n, double(stats.drawCalls) / n,
                     double(stats.uiDrawCalls) / n, stats.drawCallsMax, double(stats.instances) / n,
                     renderer->drawPath() == DrawPath::PerItem ? " (per item)" : "");
        const FrameCosts& c = host.frameCosts();
        std::fprintf(
            stderr,
            "window: game frames (wall clock) longest %.3f ms, %ld over 2 ms; saves at the frame's end "
            "longest %.3f ms, %ld over 1 ms, %ld over 2 ms\n",
            c.maxMs, c.over2Ms, c.saveMaxMs, c.saveOver1Ms, c.saveOver2Ms);
    }
    return quit && screenshot ? 1 : 0;
}

int WindowRun::RunBench() {
    std::string error;
    if (!Open(error)) {
        LogWarning("window: " + error);
        return 1;
    }
    Scene& sc = host.scene();
    Vec2 pointScale(1);
    const Viewport vp = CurrentViewport(pointScale);
    sc.screenSize = Vec2(float(vp.width), float(vp.height));
    sc.safeArea = Vec4(0, 0, float(vp.width), float(vp.height));
    auto frame = [&](int f) {
        sc.input().BeginFrame();
        // The starting tap, on the empty track below the start screen once its first second is over.
        if (f == 72) sc.input().PointerDown(Vec2(float(vp.width) / 2, float(vp.height) * 0.625f));
        if (f == 76) sc.input().PointerUp(Vec2(float(vp.width) / 2, float(vp.height) * 0.625f));
        host.Frame(1.0 / 60.0);
    };
    constexpr int kWarmFrames = 180; // three seconds: the run has started and the track streams by
    for (int f = 0; f < kWarmFrames; ++f)
        frame(f);

    struct PathRun {
        DrawPath path;
        const char* name;
        std::vector<double> ms, cpu; // wall time; processor time of all the process's threads
        long drawCalls = 0, instances = 0, drawn = 0;
    };
    std::array<PathRun, 2> runs{PathRun{DrawPath::Instanced, "instanced", {}},
                                PathRun{DrawPath::PerItem, "per item", {}}};
    std::vector<GameObject*> objects;
    for (int i = 0; i < opts.benchFrames; ++i) {
        frame(kWarmFrames + i);
        objects = sc.AllObjects();
        for (int k = 0; k < 2; ++k) {
            PathRun& r = runs[std::size_t((i + k) % 2)]; // alternate which path goes first
            renderer->SetDrawPath(r.path);
            glViewport(0, 0, vp.width, vp.height);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glFinish();
            auto t0 = Clock::now();
            const double c0 = ProcessCpuMs();
            renderer->Render(sc, objects, vp, false);
            glFinish();
            r.cpu.push_back(ProcessCpuMs() - c0);
            r.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            r.drawCalls += renderer->stats().drawCalls;
            r.instances += renderer->stats().instances;
            r.drawn += renderer->stats().drawn;
        }
        SDL_GL_SwapWindow(window);
        SDL_PumpEvents();
    }
    const char* gl = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf(
        "render bench: %d game frames of a running level at %dx%d on %s, scene only (no UI), to glFinish\n",
        opts.benchFrames, vp.width, vp.height, gl ? gl : "?");
    double medians[2] = {0, 0}, cpuMedians[2] = {0, 0};
    for (std::size_t k = 0; k < runs.size(); ++k) {
        PathRun& r = runs[k];
        std::sort(r.ms.begin(), r.ms.end());
        std::sort(r.cpu.begin(), r.cpu.end());
        medians[k] = r.ms[r.ms.size() / 2];
        cpuMedians[k] = r.cpu[r.cpu.size() / 2];
        const double n = double(r.ms.size());
        std::printf("  %-9s ms per frame: median %.3f, min %.3f, max %.3f; processor ms (all threads) median "
                    "%.3f; draw calls %.1f, instances %.1f, meshes %.1f per frame\n",
                    r.name, medians[k], r.ms.front(), r.ms.back(), cpuMedians[k], double(r.drawCalls) / n,
                    double(r.instances) / n, double(r.drawn) / n);
    }
    if (medians[0] > 0 && cpuMedians[0] > 0)
        std::printf("  per item / instanced: %.2f (wall), %.2f (processor)\n", medians[1] / medians[0],
                    cpuMedians[1] / cpuMedians[0]);
    return 0;
}

} // namespace

int RunWindow(Host& host, const WindowOptions& o) {
    WindowRun run(host, o);
    return run.Run();
}

int RunRenderBench(Host& host, const WindowOptions& o) {
    WindowRun run(host, o);
    return run.RunBench();
}

} // namespace fx
