#pragma once
// Loads the game's content (the scene and every template) from JSON files into a scene. Objects,
// transforms, tags, components and behaviours with their scene-set fields; references between
// objects as text:
//   "template:NAME"   a template root        "/A/B"   a path from the document's top
//   "."               the object itself       "./a/#1" a path below the object (#N = child N)
//   ".."              its parent              "@NAME"  the first scene object with that name
// A template object may be {"instance": "template:NAME", ...overrides} to nest a copy of another.
// Broken content is refused with messages naming the file and the object. Each component member
// ("mesh", "ui", ...) and the top-level "materials" and "sky" are read by the module that registered
// them (ComponentTypes.h); their formats are in the modules' *Module.cpp files.
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fx {

class Scene;

/// An object a scene must hold for the game to run: in scene `scene`, named `name` (empty: any
/// name), with a behaviour of type `behaviour`. The game gives its list to the host.
struct SceneRequirement {
    int scene = 0;
    std::string name, behaviour;
};

struct ContentError {
    std::string file;
    std::string object; // path of the object ("/castleBase/parts/#2")
    std::string message;
    std::string text() const { return file + ": " + object + ": " + message; }
};

class ContentLoader {
  public:
    explicit ContentLoader(Scene& scene);
    ~ContentLoader();
    /// Reads `dir`/templates/*.json and then the files of scene `sceneIndex` of the build (each in
    /// file name order). The scenes live in `dir`/scene/<index>/*.json; a content folder with a
    /// single scene has its files in `dir`/scene/ itself (or one `dir`/scene.json), whatever the
    /// index. The default is the game scene, 1, which tools and tests look at. All or nothing is
    /// not promised: on errors the scene holds what loaded, and errors() says what did not.
    bool LoadDirectory(const std::string& dir, int sceneIndex = 1);
    /// Reads only the files of scene `sceneIndex` (the templates are loaded already).
    bool LoadScene(const std::string& dir, int sceneIndex);
    /// Checks the files of a scene that loads later without creating anything: each must be a JSON
    /// object, and every "template:NAME" it names must be a loaded template. Errors go to errors().
    bool CheckScene(const std::string& dir, int sceneIndex);
    /// Builds scene `sceneIndex` once as a trial (Scene::BeginTrial: nothing is awoken, nothing
    /// stays) to find every fault its real load would meet, then checks that it holds the objects
    /// `required` names for it. Errors go to errors(); true when none.
    bool TryScene(const std::string& dir, int sceneIndex, const std::vector<SceneRequirement>& required = {});
    /// Checks that the scene's objects hold what `required` names for scene `sceneIndex` (in a
    /// trial, only the trial's objects count). Errors go to errors().
    bool CheckRequired(const std::string& dir, int sceneIndex, const std::vector<SceneRequirement>& required);
    /// Reads the files of the scenes that CheckScene will check; where there are threads, they
    /// are parsed on one beside the load that comes next (which does not need them).
    void WillCheck(const std::string& dir, const std::vector<int>& sceneIndexes);
    /// The build indexes that have a folder under `dir`/scene, ascending.
    static std::vector<int> SceneIndexes(const std::string& dir);
    /// The files of scene `sceneIndex` under `dir`, in load order (empty when there are none).
    static std::vector<std::string> SceneFiles(const std::string& dir, int sceneIndex);
    /// Adds one document (templates and/or scene objects) from JSON text. Several documents may be
    /// added; Finish() then resolves references across all of them and wakes the scene objects.
    bool AddDocument(std::string jsonText, const std::string& fileName);
    bool Finish();
    const std::vector<ContentError>& errors() const { return errors_; }
    std::string ErrorText() const;
    /// What one load takes: files up to kMaxFileBytes, nested up to kMaxDepth (objects, arrays and
    /// children together; the game's files nest under 20), templates that instance templates up
    /// to kMaxInstanceDepth deep, and up to kMaxCopiedObjects objects copied into instances
    /// (the game's content copies a few thousand). Past them the content is refused, with the
    /// file and the object named, instead of taking the stack or all the memory.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static constexpr int kMaxDepth = 128;
    static constexpr int kMaxInstanceDepth = 32;
    static constexpr std::size_t kMaxCopiedObjects = 50000;
    /// The start of the message for content that made the loader itself fail (a fault of the
    /// loader, not of the file: the fuzz target treats it as a crash).
    static constexpr const char* kInternalError = "the loader failed on this file: ";

  private:
    struct Impl;
    void Build(Impl& impl);
    Scene& scene_;
    std::vector<ContentError> errors_;
    std::vector<std::pair<std::string, std::string>> docs_; // text, file
    std::string contentDir_ = ".";                          // where pictures are read from
    struct Prefetch;
    std::unique_ptr<Prefetch> prefetch_; // files for CheckScene, read by WillCheck
    std::thread freeing_;                // frees the last load's parsed documents
    bool trial_ = false;                 // Finish leaves the objects unwoken (TryScene)
};

} // namespace fx
