#pragma once
// The scene: every live object, the templates, time, the frame loop, timed sequences, tweens,
// delayed calls and destroys, the random source, and the platform services the game reaches.
// What a module keeps for each scene (the materials, the UI's pointer) hangs on it as a SceneState.
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Sequence.h"
#include "platform/core/Tween.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fx {

class Behaviour;
class Material;
struct Platform;
enum class FramePhase : int;

/// A begin-contact event produced by a physics step.
struct ContactEvent {
    Obj a, b;
    bool trigger = true; // trigger-enter when set, collision-enter otherwise
};

/// What the frame loop needs of a physics engine (platform/physics implements it on Bullet).
class PhysicsBackend {
  public:
    virtual ~PhysicsBackend() = default;
    /// One fixed step of `dt` seconds; appends the contacts that began in it.
    virtual void Step(float dt, std::vector<ContactEvent>& began) = 0;
    /// Called when an object with physics components enters the scene, changes activity or moves
    /// by code, and when it is destroyed.
    virtual void OnObjectChanged(GameObject& o) = 0;
    virtual void OnObjectDestroyed(GameObject& o) = 0;
    /// The component kinds it mirrors: the scene tells it of the objects that carry one of them.
    virtual std::vector<ComponentKind> Kinds() const = 0;
};

/// What a module keeps for one scene (its materials, the UI's pointer state), made on first use by
/// Scene::State<T>() and freed with the scene.
class SceneState {
  public:
    virtual ~SceneState() = default;
    /// A trial (Scene::BeginTrial) begins: remember what it may change. EndTrial puts it back.
    virtual void BeginTrial() {}
    virtual void EndTrial() {}
    /// The scene's objects are being replaced by another scene's (LoadScene).
    virtual void OnSceneSwitch() {}
};

/// Counts that the simulator's dump reports (sounds played, haptics, ad requests, log lines).
/// A count by name, looked up without building a key (std::less<>).
using CountMap = std::map<std::string, int, std::less<>>;
struct Counters {
    CountMap sounds, haptics, ads, services;
};
/// Adds one to `counts[key]`; a string is made only for a name not counted before.
inline void Bump(CountMap& counts, std::string_view key) {
    auto it = counts.find(key);
    if (it == counts.end()) it = counts.emplace(std::string(key), 0).first;
    ++it->second;
}

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- objects ---
    /// A new empty object in the scene (active, at the origin).
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    /// A new empty template: outside the scene, found by nothing, gets no calls.
    GameObject* CreateTemplate(const std::string& name, GameObject* parent = nullptr);
    /// Deep copy of `templ` (a template or a scene object) with its children, components and
    /// behaviours; handles that point inside the copied hierarchy point into the copy.
    /// The copy is placed at the world position and rotation given, under `parent`.
    GameObject* Instantiate(GameObject* templ, Vec3 pos, Quat rot = Identity(), GameObject* parent = nullptr);
    /// The same, keeping the template's own local transform.
    GameObject* Instantiate(GameObject* templ, GameObject* parent);
    /// A copy of `templ` made as a template (outside the scene) under the template `parent`.
    GameObject* CopyAsTemplate(GameObject* templ, GameObject* parent);
    /// Makes the existing, still empty object `target` a copy of `templ` (its tag, transform,
    /// components, behaviours and children); used by the content loader for nested templates.
    void CopyInto(GameObject* templ, GameObject* target);
    /// While loading, objects enter the scene without being awoken; EndLoading wakes them all in
    /// creation order once every field is set.
    void BeginLoading() { loading_ = true; }
    void EndLoading();
    /// Content tried before it is used (the host builds each later scene once at the start, so
    /// that broken content stops the start instead of the game): what is made between BeginTrial
    /// and EndTrial (objects, templates, materials, the sky) is taken out again by EndTrial as if
    /// it had never been. Nothing of it is awoken or reaches physics, and ids go on from where
    /// they were.
    void BeginTrial();
    void EndTrial();
    /// The id of the first object made in the running trial (0 when none runs): a trial's
    /// references to scene objects look only at its own.
    std::uint64_t trialFirstId() const { return trial_ ? trialFirstId_ : 0; }
    /// Removes the object and its children at the end of this frame, or after `delay` seconds of
    /// scaled time. OnDestroy runs on every awoken behaviour of the subtree.
    void Destroy(GameObject* o, float delay = 0.0f);

    /// The first active object in creation order with that name (or nullptr).
    GameObject* Find(const std::string& name) const;
    /// Active objects with that tag, in creation order.
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    /// Calls `fn` on each active object with that tag, in creation order, without building a
    /// list (for lookups every frame); `fn` must not create, destroy or retag objects.
    template <class F> void ForEachWithTag(const std::string& tag, F&& fn) const;
    GameObject* FindWithTag(const std::string& tag) const;
    /// Every object in the scene (active or not), in creation order.
    std::vector<GameObject*> AllObjects() const;
    /// A template by name (or nullptr).
    GameObject* FindTemplate(const std::string& name) const;
    /// Called by GameObject when a template loses its parent (it may then be found by name).
    void NoteTemplateRoot(GameObject* o);
    /// Called by GameObject when an object in the scene gets a component of a listed kind
    /// (ComponentType::listed).
    void NoteListed(GameObject& o, ComponentKind k);
    /// The objects in the scene that carry a component of the listed kind `k`, in creation order
    /// (one that gets it during a walk of the list comes last until the next call). A frame hook
    /// walks this list instead of every object, so that an object without one costs nothing there.
    const std::vector<GameObject*>& ObjectsCarrying(ComponentKind k);
    std::size_t objectCount() const { return objects_.size(); }
    /// Behaviours of type T on active objects, in creation order.
    template <class T> std::vector<T*> FindObjectsOfType() const;

    // --- time ---
    /// Scaled seconds of the current frame.
    float deltaTime() const { return static_cast<float>(deltaTime_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    /// Scaled seconds since the scene began, at the start of this frame.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale = 1.0f;
    static constexpr double kFixedStep = 0.02;
    /// Seconds of game time each fixed step (FixedUpdate and one physics step) stands for. The game
    /// keeps kFixedStep; the physics benchmark steps 1/60 s, as the engines it is compared with do.
    double fixedStep = kFixedStep;
    static constexpr double kMaxFrame = 1.0 / 3.0;
    std::uint64_t frameCount() const { return frame_; }
    int targetFrameRate = -1;

    // --- the frame ---
    /// Runs one frame of `realSeconds` of real time; phases in the order documented in Frame().
    void Frame(double realSeconds);
    Input& input() { return input_; }

    // --- sequences, tweens, delayed calls ---
    SequenceHandle StartSequence(Behaviour* owner, Co co);
    void StopSequence(SequenceHandle h);
    void StopAllSequences(Behaviour* owner);
    std::size_t liveSequences() const;
    TweenHandle StartTween(TweenSpec desc);
    /// Cancels every tween of the object (completion actions do not run).
    void KillTweens(GameObject* o);
    std::size_t liveTweens() const;
    /// Runs `fn` after `seconds` of scaled time (at the earliest in the next frame's sequence phase).
    void DelayedCall(float seconds, std::function<void()> fn);
    /// Thread-safe: queues `fn` to run on the main thread at the start of the next frame.
    void Post(std::function<void()> fn);

    // --- services ---
    Random& random() { return random_; }
    Counters& counters() { return counters_; }
    /// The lines this game logged (the dump's "log"): kept here while the scene runs a frame and
    /// while the host starts or runs it (LogBook::Scope).
    LogBook& log() { return log_; }
    Platform& platform() { return *platform_; }
    Platform* platformOrNull() const { return platform_; }
    void SetPlatform(Platform* p) { platform_ = p; }
    /// The physics world; none during a trial (BeginTrial), whose objects physics must never see.
    PhysicsBackend* physics() const { return trial_ ? nullptr : physics_.get(); }
    void SetPhysics(std::unique_ptr<PhysicsBackend> p);
    /// Whether the physics world mirrors components of kind `k`, and whether the object carries one.
    bool IsPhysicsKind(ComponentKind k) const;
    bool Physical(const GameObject& o) const;
    /// What module T keeps for this scene (made on first use, freed with the scene).
    template <class T> T& State();
    /// The same when it was made already; nullptr otherwise.
    template <class T> const T* FindState() const;
    /// The scene's sky material (the scene's materials are render/model's: Materials(scene)).
    Material* sky = nullptr;
    /// Global listener volume, 0..1.
    float listenerVolume = 1.0f;
    /// The player's music switch as the sound device hears it (for the calm loop it plays by
    /// itself where no music plays); the game's own music follows its own rules.
    bool musicOn = true;
    /// Screen size in pixels and safe area (x, y, w, h, origin bottom left as the platform reports it).
    Vec2 screenSize{540, 960};
    Vec4 safeArea{0, 0, 540, 960};
    /// Set by the back key handler; the host ends the program after the frame.
    bool quitRequested = false;

    // --- scenes of the build ---
    /// Replaces every object of the scene with those of scene `buildIndex` at the end of this
    /// frame: all objects are destroyed (OnDestroy on each awoken behaviour), every sequence,
    /// tween, delayed call and delayed destroy ends, then the new scene's objects are created and
    /// awoken; they start in the next frame. Templates, materials, time and the random source stay.
    /// A second request in the same frame replaces the first.
    void LoadScene(int buildIndex) { pendingScene_ = buildIndex; }
    /// The build index of the scene now loaded (-1 before the host loaded one).
    int sceneIndex() const { return sceneIndex_; }
    void setSceneIndex(int i) { sceneIndex_ = i; }
    /// Creates the objects of a scene by build index (set by the host; false when it has none).
    std::function<bool(int buildIndex)> sceneLoader;

    // Used by GameObject.
    void OnActivated(GameObject& o);
    void OnTagChanged(GameObject& o, const std::string& oldTag);
    void OnTransformChanged(GameObject& o);
    void OnBehaviourAdded(GameObject& o, Behaviour& b);

    /// What a copy made of what (Instantiate's own bookkeeping): the pairs in the order the copy
    /// was made, and sorted by source for lookup (an address only finds its pair; nothing is
    /// visited in address order).
    struct CloneMap {
        std::vector<std::pair<GameObject*, GameObject*>> objects, objectsBySource;
        std::vector<std::pair<Behaviour*, Behaviour*>> behaviours, behavioursBySource;
        void Clear();
        void Seal();
        GameObject* Find(GameObject* src) const;
        Behaviour* Find(Behaviour* src) const;
    };

  private:
    struct SeqEntry {
        std::uint64_t id;
        Obj owner;
        Behaviour* ownerBehaviour;
        Co::Handle h;
    };
    struct TweenEntry {
        std::uint64_t id;
        TweenSpec desc;
        Vec3 from{0};
        Quat fromRot = Identity(), toRot = Identity();
        double start = 0;
        std::uint64_t frame = 0;
        bool dead = false;
    };
    struct Delayed {
        double at;
        std::uint64_t frame;
        std::function<void()> fn;
    };

    GameObject* NewObject(const std::string& name, GameObject* parent, bool inScene);
    GameObject* CloneTree(GameObject* src, GameObject* parent, CloneMap& map, bool inScene = true);
    void FillClone(GameObject* src, GameObject* c, CloneMap& map, bool inScene);
    void RegisterSubtree(GameObject* root);
    void RemapCopy(CloneMap& map);
    void EnterScene(GameObject* root);
    GameObject* CloneIntoScene(GameObject* templ, GameObject* parent);
    void AwakeTree(GameObject* o);
    /// Whether the object carries a component that asks to be woken (ComponentType::wakes), and
    /// the call that wakes each of those (a play-on-awake sound starts).
    static bool WantsWake(const GameObject& o);
    static void WakeComponents(GameObject& o);
    /// Wakes the components of objects activated since `from` while a copy was being placed,
    /// once their behaviours have woken.
    void WakePending(std::size_t from);
    void NoteListedKinds(GameObject& o);
    void RunFrameHooks(FramePhase phase);
    void RunPendingStarts();
    void RunFixedSteps();
    void DispatchContacts();
    void ResumeSequences();
    bool StepSequence(Co::Handle h);
    void AdvanceTweens();
    void ApplyTween(TweenEntry& t, float p);
    void ProcessDestroys();
    void SwitchScene();
    void DestroyNow(GameObject* o);
    void DrainPosted();
    template <class F> void ForEachBehaviour(F&& f);

    std::vector<std::shared_ptr<GameObject>> objects_;   // in the scene, creation order
    std::vector<std::shared_ptr<GameObject>> templates_; // outside the scene
    // The templates that were made without a parent or lost theirs, in creation order: where
    // FindTemplate looks (each still checked for having no parent).
    std::vector<GameObject*> templateRoots_;
    std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
    std::vector<Behaviour*> behaviours_;                 // in the scene, creation order
    std::vector<Behaviour*> pendingStart_;
    std::vector<Obj> pendingWake_;
    std::vector<GameObject*> destroyNow_;
    std::vector<std::pair<double, Obj>> destroyLater_;
    std::vector<SeqEntry> sequences_;
    std::vector<TweenEntry> tweens_;
    std::vector<Delayed> delayed_;
    std::vector<ContactEvent> contacts_;
    // For each listed kind, the objects in the scene that carry it (ObjectsCarrying): kept in
    // creation order, sorted again when an object joins (it may be listed twice until then); an
    // object leaves it when it is freed.
    struct Listed {
        std::vector<GameObject*> objects;
        bool unsorted = false;
    };
    std::array<Listed, kMaxComponentKinds> listed_;
    std::vector<ComponentKind> physicsKinds_;
    // Scratch lists of the frame loop, kept so that a steady frame allocates nothing.
    std::vector<Behaviour*> contactReceivers_;
    std::vector<std::function<void()>> tweenCompletions_;
    std::vector<std::pair<std::vector<GameObject*>, std::vector<GameObject*>>> destroyScratch_;
    std::vector<Obj> destroyBatch_;
    // Scratch of copies and walks; a call made while one is in use (an Awake that places a copy)
    // takes the moved-from one and grows its own.
    CloneMap cloneScratch_;
    std::vector<GameObject*> walkScratch_, orderScratch_;
    std::vector<Behaviour*> startBatch_, startKeep_;
    std::vector<Obj> dueScratch_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::unique_ptr<SceneState>> states_; // by NewSceneStateSlot()
    std::unique_ptr<PhysicsBackend> physics_;
    Platform* platform_ = nullptr;
    Input input_;
    Random random_;
    Counters counters_;
    LogBook log_;
    SequenceClock clock_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextSeq_ = 1;
    std::uint64_t nextTween_ = 1;
    std::uint64_t frame_ = 0;
    double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDelta_ = 0, fixedAccumulator_ = 0;
    bool behavioursDirty_ = false;
    bool tearingDown_ = false;
    bool suppressAwake_ = false;
    bool loading_ = false;
    // A trial (BeginTrial): where the scene's lists stood, and what it changes that stays.
    bool trial_ = false;
    std::uint64_t trialFirstId_ = 0;
    std::size_t trialTemplates_ = 0, trialRoots_ = 0;
    Material* trialSky_ = nullptr;
    int pendingScene_ = -1;
    int sceneIndex_ = -1;
};

/// The slot of a kind of SceneState: 0, 1, ... in the order they are first asked for.
std::size_t NewSceneStateSlot();

template <class T> std::size_t SceneStateSlot() {
    static const std::size_t slot = NewSceneStateSlot();
    return slot;
}

template <class T> T& Scene::State() {
    const std::size_t slot = SceneStateSlot<T>();
    if (states_.size() <= slot) states_.resize(slot + 1);
    if (!states_[slot]) {
        states_[slot] = std::make_unique<T>();
        // Made during a trial: EndTrial takes back what the trial put in it too.
        if (trial_) states_[slot]->BeginTrial();
    }
    return static_cast<T&>(*states_[slot]);
}

template <class T> const T* Scene::FindState() const {
    const std::size_t slot = SceneStateSlot<T>();
    return slot < states_.size() ? static_cast<const T*>(states_[slot].get()) : nullptr;
}

template <class F> void Scene::ForEachWithTag(const std::string& tag, F&& fn) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) fn(o);
}

template <class T> std::vector<T*> Scene::FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy())
            for (auto& b : o->behaviours())
                if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
}

} // namespace fx
