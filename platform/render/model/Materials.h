#pragma once
// The scene's shared materials by name, which content defines ("materials") and meshes and
// behaviours name: what render/model keeps for each scene (a SceneState). A trial of a later
// scene (Scene::BeginTrial) leaves them as they were.
#include "platform/core/Scene.h"
#include "platform/render/model/Material.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fx {

class SceneMaterials : public SceneState {
  public:
    /// The material of that name, made on first use; never freed before the scene.
    Material* material(const std::string& name);
    /// The material of that name, or nullptr.
    Material* FindMaterial(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<Material>>& materials() const { return materials_; }

    void BeginTrial() override;
    void EndTrial() override;

  private:
    std::map<std::string, std::unique_ptr<Material>> materials_;
    std::vector<std::pair<Material*, std::unique_ptr<Material>>> trial_; // each with its value
};

/// The scene's materials.
inline SceneMaterials& Materials(Scene& scene) {
    return scene.State<SceneMaterials>();
}
inline const SceneMaterials& Materials(const Scene& scene) {
    static const SceneMaterials none;
    const SceneMaterials* m = scene.FindState<SceneMaterials>();
    return m ? *m : none;
}

/// Registers the mesh, the cloth, the camera and the light with the core, in that order, and the
/// content's "materials" and "sky" (ModelModule.cpp).
void RegisterModelModule();

} // namespace fx
