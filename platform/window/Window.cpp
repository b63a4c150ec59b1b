#include "platform/window/Window.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessClock.h"
#include "platform/core/Scene.h"
#include "platform/host/Host.h"
#include "platform/host/StateDump.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/gl/FrameDraw.h"
#include "platform/render/gl/Gl.h"
#include "platform/services/LocalAds.h"
#include "platform/window/Screenshot.h"
#include "platform/window/WindowRun.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace fx {

namespace {

using Clock = std::chrono::steady_clock;

// A stick's travel below this share of its range is the stick at rest.
constexpr float kStickDeadZone = 0.25f;

} // namespace

WindowRun::~WindowRun() {
    if (fontBuild.joinable()) fontBuild.join();
    glPreload.Wait();
    if (host.platform().audio == &audio) host.platform().audio = nullptr;
    if (host.started()) {
        host.scene().input().SetObserver(nullptr);
        host.ads().SetResolveObserver(nullptr);
    }
    if (pad) SDL_GameControllerClose(pad);
    virtualPad.Close();
    if (gamepads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (imgui) ImGui::DestroyContext();
    fontAtlas.reset(); // after the context that drew with it
    if (host.platform().readback == readback.get()) host.platform().readback = nullptr;
    if (host.platform().visualFx == &effects) host.platform().visualFx = nullptr;
    readback.reset();
    renderer.reset(); // its GL objects, while the context is still current
    if (gl) painter.ReleaseTextures();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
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

// SDL's start opens the D-Bus library and looks up its functions, and with no session bus D-Bus
// forks its launcher: done first, before the game's boot and the GL driver's files start threads
// of their own, so that the child is never forked while another thread holds a lock it needs
// (under AddressSanitizer the child then waited for the allocator's lock for ever).
bool WindowRun::StartEvents(std::string& error) {
    if (events) return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL's events: ") + SDL_GetError();
        return false;
    }
    events = true;
    return true;
}

bool WindowRun::Open(std::string& error) {
    if (!StartEvents(error)) return false;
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

ScreenLayout WindowRun::CurrentLayout() const {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    SDL_GetWindowSize(window, &ww, &wh);
    const Vec2 scale(ww > 0 ? float(w) / float(ww) : 1.0f, wh > 0 ? float(h) / float(wh) : 1.0f);
    return ScreenLayout::Fit(w, h, scale);
}

// The window's events of this frame, into the driver's gate (which the frame's BeginInput opened:
// while the advert is up it lets nothing through to the game).
void WindowRun::HandleEvents() {
    InputGate& gate = driver->gate();
    auto toViewport = [this](int x, int y) { return driver->layout().ToViewport(Vec2(float(x), float(y))); };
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
                gate.Down(InputGate::Source::Mouse, toViewport(e.button.x, e.button.y), overPanel);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                gate.Up(InputGate::Source::Mouse, toViewport(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            gate.Move(InputGate::Source::Mouse, toViewport(e.motion.x, e.motion.y), overPanel);
            break;
        default:
            break;
        }
    }
    gate.Axis("Horizontal", float(keyRight) - float(keyLeft));
    gate.Axis("Vertical", float(keyUp) - float(keyDown));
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
        driver->gate().Key("Escape");
        quit = true;
        break;
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: tapQueued = true; break;
    case SDL_SCANCODE_F1: overlay = !overlay; break;
    case SDL_SCANCODE_F9:
        // The game's development tool on this key (the wardrobe preview's export), if it offers one.
        host.RunDeveloperAction("F9");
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
            driver->gate().Key("Escape");
            quit = true;
        }
        break;
    default: break;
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
    if (!opts.virtualPadPath.empty() && !virtualPad.Load(opts.virtualPadPath, error)) {
        LogWarning("window: " + error);
        return 1;
    }
    if (!StartEvents(error)) {
        LogWarning("window: " + error);
        return 1;
    }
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
    host.platform().visualFx = &effects;
    renderer->SetEffects(&effects);
    driver.emplace(host, ThreadCpuMs);
    if (!opts.virtualPadPath.empty()) {
        StartGamepads();
        virtualPad.Attach();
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
    audio.Open();
    driver->AttachSound(audio);
    overlay = opts.debugOverlay;

    Scene& sc = host.scene();
    std::uint64_t frame = 0;
    bool presented = false;
    auto last = Clock::now();
    auto nextDue = last;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    double frameMs = 0;
    FrameLook look;
    look.platformNewFrame = [] { ImGui_ImplSDL2_NewFrame(); };
    look.panels = [this, &frameMs] { DrawOverlay(frameMs); };
    look.clockMs = ThreadCpuMs;
    for (;;) {
        const ScreenLayout layout = CurrentLayout();
        const bool paused = !screenshot && (!focused || minimized);

        // 1. Input of this frame: the window's events (the keys' and the pad's finger after them),
        //    then the script's actions, all through the driver's gate.
        recorder.SetFrame(frame);
        adInputFrame = frame;
        virtualPad.Play(frame); // SDL turns the steps into this frame's controller events
        driver->BeginInput(layout, paused);
        HandleEvents();
        if (!paused) {
            driver->DriveKeys(float(keyRight) - float(keyLeft) + float(padRight) - float(padLeft) + stickX, tapQueued);
            tapQueued = false;
        }
        if (!paused && !script.empty() && !script.Apply(frame, host, error, scriptKeys, &driver->gate())) {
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
            gameMs = driver->RunGame(dt);
            adInputFrame = frame + 1; // an advert closed on the panel below is the next frame's input
            frameMs = dt * 1000.0;
        }

        // 3. Draw: bars, the scene, the UI, ImGui's panels (the overlay among them).
        auto r0 = Clock::now();
        look.physicsShapes = overlay && shapes;
        const std::vector<GameObject*> objects = sc.AllObjects();
        const DrawnFrame drawn = DrawFrame(*renderer, painter, sc, host.ads(), layout, objects, look);
        lastUiDrawCalls = drawn.uiDrawCalls;

        const bool lastShot = screenshot && frame + 1 >= std::uint64_t(opts.frames);
        double shotMs = 0; // reading back and encoding the picture is not drawing
        const bool seriesShot =
            screenshot && opts.shotEvery > 0 && frame % std::uint64_t(opts.shotEvery) == 0;
        if (lastShot || seriesShot) {
            auto s0 = Clock::now();
            const std::string path = lastShot ? opts.screenshotPath : SeriesShotPath(opts.screenshotPath, frame);
            // The whole window, its bars too (at the default size the picture fills it).
            if (!WriteScreenshot(Viewport{0, 0, layout.drawWidth, layout.drawHeight}, path)) {
                LogWarning("window: cannot write " + path);
                return 1;
            }
            if (opts.shotMasks &&
                !WriteMask(*renderer, sc, objects, layout.viewport, path.substr(0, path.size() - 4) + ".mask.ppm")) {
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
            stats.Add(gameMs, renderMs, drawn.uiMs, drawn.scene, lastUiDrawCalls);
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
    stats.Print(host, renderer->drawPath());
    return quit && screenshot ? 1 : 0;
}


int RunWindow(Host& host, const WindowOptions& o) {
    WindowRun run(host, o);
    return run.Run();
}

} // namespace fx
