/*
 * Checks loaded content against what the level building needs and returns the faults as text. Two
 * sources are combined: the live scene, whose GameSetup fields lead to the templates, and the JSON
 * files, which tell where a template is declared and which others it copies. Sources reads the
 * files first, because the later messages take their file names from it. The checks then go
 * through chunk pools, templates that no track uses, end pieces, castles, splash effects and the
 * distance from slowdown to blast. Faults are collected rather than thrown, so one run reports as
 * many as it can.
 */
#include "game/flow/ContentValidator.h"

#include "game/GameModule.h"
#include "game/SceneRefs.h"
#include "game/combat/CannonController.h"
#include "game/combat/CastleController.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// The least a castle must hold for the castle numbers and the finish to work.
constexpr int kMinCastleParts = 10;
constexpr int kMinBigCannons = 3;
// The character's trigger tags that the track's pieces carry (pickups, beams, jumps, kill zones);
// a template with one of these, or with an obstacle's behaviour, is meant to be met on a track.
constexpr const char* kTrackTriggerTags[] = {"cannon",    "powerupTwo", "speedUpTemp", "Diamond",     "denge",
                                             "shortJump", "die",        "fallDie",     "fallDieRight"};

// Which file under templates/ declares each top-level template, and which scene file holds the
// game controller.
struct Sources {
    // Keyed by template name; if two files declare the same name, the one read last is reported.
    std::map<std::string, std::string> templateFile;
    // The templates each top-level template copies in ("instance"), at any depth, by name.
    std::map<std::string, std::set<std::string>> instances;
    // Used as it stands when no scene file read has a top-level object named "GameSetup".
    std::string gameSetupFile = "scene";

    // Walks one template's JSON through its "children" arrays and gathers the names it copies. It
    // does not open the copied templates; following those is left to the worklist in
    // ValidateContent.
    static void CollectInstances(const nlohmann::json& o, std::set<std::string>& out) {
        if (!o.is_object()) return;
        if (auto it = o.find("instance"); it != o.end() && it->is_string()) {
            const std::string ref = it->get<std::string>();
            const std::string prefix = "template:";
            // Both spellings end up as the bare name: "template:Rock" and "Rock" both give "Rock",
            // which is how templateFile is keyed.
            out.insert(ref.rfind(prefix, 0) == 0 ? ref.substr(prefix.size()) : ref);
        }
        if (auto it = o.find("children"); it != o.end() && it->is_array())
            for (const auto& c : *it) CollectInstances(c, out);
    }

    // Fills the maps from the files on disk. An empty path leaves them empty, which later turns
    // the unused template check off and makes the messages fall back to default file names.
    void Read(const std::string& contentDir) {
        if (contentDir.empty()) return;
        std::error_code ec;
        // Scenes may sit in folders by build index (scene/1/00_game.json).
        for (const char* sub : {"templates", "scene"}) {
            // With the error code passed in, a folder that can't be opened gives an end iterator
            // instead of an exception, so the loop is simply skipped.
            for (auto& e : fs::recursive_directory_iterator(fs::path(contentDir) / sub, ec)) {
                if (e.path().extension() != ".json") continue;
                std::ifstream in(e.path());
                // The last argument turns parse exceptions off: broken JSON comes back as a
                // discarded value, and the next line skips that file.
                nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
                if (doc.is_discarded() || !doc.is_object()) continue;
                // Rebuilt relative to the content folder, so messages read the same wherever it
                // lies: a file in folder 1 under scene gives scene/1/00_game.json.
                const std::string file = (fs::path(sub) / e.path().lexically_relative(fs::path(contentDir) / sub)).string();
                if (doc.contains("templates") && doc["templates"].is_array())
                    for (const auto& t : doc["templates"])
                        if (t.is_object() && t.contains("name") && t["name"].is_string()) {
                            templateFile[t["name"].get<std::string>()] = file;
                            // The index operator makes an entry even for a template that copies
                            // nothing, so an empty instances map means that no template was read
                            // at all.
                            CollectInstances(t, instances[t["name"].get<std::string>()]);
                        }
                if (doc.contains("objects") && doc["objects"].is_array())
                    for (const auto& o : doc["objects"])
                        if (o.is_object() && o.value("name", "") == "GameSetup") gameSetupFile = file;
            }
        }
    }
    // Gives the declaring file for a message, or plain "templates" if the name was not found on
    // disk.
    std::string FileOf(const fx::GameObject* templ) const {
        auto it = templateFile.find(templ->name());
        return it == templateFile.end() ? "templates" : it->second;
    }
};

// Looks at the descendants at any depth but not at the object itself. The tag and the trigger
// collider must be on the same object; a tagged solid collider does not count.
bool HasTriggerTagged(const fx::GameObject* o, const std::string& tag) {
    for (const fx::GameObject* c : o->children()) {
        const auto* col = c->Get<fx::Collider>();
        if (c->CompareTag(tag) && col && col->isTrigger) return true;
        if (HasTriggerTagged(c, tag)) return true;
    }
    return false;
}

// What makes a template a piece of the track: the first obstacle behaviour or track trigger tag
// found in it, or empty.
std::string TrackPieceKind(const fx::GameObject* o) {
    // Depth first, with the object before its children and behaviours before tags, so the
    // outermost match names the template. The text is ready for the message, such as: a "die"
    // trigger.
    for (const auto& b : o->behaviours())
        if (game::ObstacleBehaviours().count(b->typeName())) return std::string("a ") + b->typeName();
    const auto* col = o->Get<fx::Collider>();
    for (const char* tag : kTrackTriggerTags)
        if (o->CompareTag(tag) && col && col->isTrigger) return std::string("a \"") + tag + "\" trigger";
    for (const fx::GameObject* c : o->children())
        if (std::string k = TrackPieceKind(c); !k.empty()) return k;
    return "";
}

// Appends matching descendants to the list, parents before their children, and leaves out the
// starting object. Unlike HasTriggerTagged it asks for no collider.
void CollectTagged(const fx::GameObject* o, const std::string& tag, std::vector<const fx::GameObject*>& out) {
    for (const fx::GameObject* c : o->children()) {
        if (c->CompareTag(tag)) out.push_back(c);
        CollectTagged(c, tag, out);
    }
}

} // namespace

// Returns one message per fault, and an empty list when these checks find nothing. The pointers
// taken from the scene are used only during the call.
std::vector<std::string> ValidateContent(fx::Scene& scene, const std::string& contentDir) {
    std::vector<std::string> out;
    Sources src;
    src.Read(contentDir);

    fx::GameObject* gsObj = scene.Find("GameSetup");
    GameSetup* gs = gsObj ? gsObj->GetBehaviour<GameSetup>() : nullptr;
    if (!gs) {
        out.push_back(src.gameSetupFile +
                      ": /GameSetup: no scene object \"GameSetup\" with a GameSetup behaviour");
        // Everything below is reached through GameSetup's fields, so without it there is nothing
        // more to check.
        return out;
    }
    // Messages have the form file, object, text, for example: scene: /GameSetup:
    // GameSetup.castleBase is not set.
    auto fault = [&](const std::string& file, const std::string& object, const std::string& msg) {
        out.push_back(file + ": " + object + ": " + msg);
    };
    auto missing = [&](const char* field) {
        fault(src.gameSetupFile, "/GameSetup", std::string("GameSetup.") + field + " is not set");
    };

    // --- chunk pools ---
    const std::pair<const char*, const std::vector<fx::Obj>*> pools[] = {
        {"level00Maps", &gs->level00Maps}, {"level0Maps", &gs->level0Maps}, {"level1Maps", &gs->level1Maps},
        {"level2Maps", &gs->level2Maps},   {"level3Maps", &gs->level3Maps}, {"level4Maps", &gs->level4Maps},
        {"level5Maps", &gs->level5Maps},   {"level6Maps", &gs->level6Maps}, {"bonusMaps", &gs->bonusMaps},
    };
    for (const auto& [name, pool] : pools) {
        if (pool->empty()) {
            fault(src.gameSetupFile, "/GameSetup", std::string("GameSetup.") + name + " is an empty pool");
            // One message covers the whole pool.
            continue;
        }
        for (std::size_t i = 0; i < pool->size(); ++i) {
            const fx::GameObject* t = (*pool)[i].get();
            if (!t) {
                fault(src.gameSetupFile, "/GameSetup",
                      std::string("GameSetup.") + name + "[" + std::to_string(i) + "] is not set");
                continue;
            }
            const std::string where = "/" + t->name();
            // Compared exactly, which works because 1 and 3 have exact float values; a scale of
            // 2.99 is reported.
            const float z = t->localScale().z;
            if (z != 1.0f && z != 3.0f)
                fault(src.FileOf(t), where,
                      "chunk in " + std::string(name) + " has forward scale " + game::FormatNumber(z) +
                          " (must be 1 or 3)");
            if (!t->CompareTag("Map"))
                fault(src.FileOf(t), where, "chunk in " + std::string(name) + " is not tagged \"Map\"");
        }
    }

    // --- every obstacle, hazard and pickup template is met on some track: it is a pool's chunk or is
    //     copied into one (at any depth). Needs the content files, which tell what copies what. ---
    if (!src.instances.empty()) {
        // Spreads from the pools' chunks along the copy lists: if a pool holds A, A copies B and B
        // copies C, all three end up in the set. Whatever is left out of it can't be reached from
        // a pool.
        std::set<std::string> onTrack;
        std::vector<std::string> todo;
        for (const auto& [name, pool] : pools)
            for (const fx::Obj& t : *pool)
                if (t) todo.push_back(t->name());
        while (!todo.empty()) {
            const std::string n = todo.back();
            todo.pop_back();
            // A name already in the set is not expanded again, which saves work for shared pieces
            // and ends the loop even if templates copy each other in a circle.
            if (!onTrack.insert(n).second) continue;
            if (auto it = src.instances.find(n); it != src.instances.end())
                todo.insert(todo.end(), it->second.begin(), it->second.end());
        }
        for (const auto& [name, file] : src.templateFile) {
            if (onTrack.count(name)) continue;
            const fx::GameObject* t = scene.FindTemplate(name);
            // A template declared on disk but not loaded in this scene has no object to inspect,
            // so it is passed over.
            if (!t) continue;
            // Only templates that look like track pieces are reported; others, such as effects,
            // may well be placed from elsewhere.
            if (const std::string kind = TrackPieceKind(t); !kind.empty())
                fault(file, "/" + name,
                      "carries " + kind + " but no chunk of any pool places it: it never appears on a track");
        }
    }

    // --- end pieces ---
    const std::pair<const char*, const fx::Obj*> ends[] = {
        {"level00End", &gs->level00End}, {"level0End", &gs->level0End}, {"level1End", &gs->level1End},
        {"level2End", &gs->level2End},   {"level3End", &gs->level3End}, {"level4End", &gs->level4End},
        {"level5End", &gs->level5End},   {"level6End", &gs->level6End}, {"bonusFinish", &gs->bonusFinish},
    };
    for (const auto& [name, ref] : ends) {
        const fx::GameObject* t = ref->get();
        if (!t) {
            missing(name);
            // Without a template there is nothing to look into, so the tag and trigger checks are
            // skipped for this end piece.
            continue;
        }
        const std::string where = "/" + t->name();
        if (!t->CompareTag("Map")) fault(src.FileOf(t), where, "end piece is not tagged \"Map\"");
        for (const char* tag : {"speedUp", "speedDown"})
            if (!HasTriggerTagged(t, tag))
                fault(src.FileOf(t), where, std::string("end piece has no \"") + tag + "\" trigger volume");
    }

    // --- castles ---
    if (const fx::GameObject* c = gs->castleBase.get()) {
        const std::string where = "/" + c->name();
        // Child 2 is not demanded. Child 1 serves as the blast point further down, and child 3 is
        // searched as the cage.
        for (int i : {0, 1, 3})
            if (!c->child(i)) fault(src.FileOf(c), where, "castle has no child " + std::to_string(i));
        const auto* cc = c->GetBehaviour<CastleController>();
        if (!cc) {
            fault(src.FileOf(c), where, "castle has no CastleController");
        } else {
            // Counts filled slots only, so 12 slots with 3 empty give three slot messages and also
            // the one about having 9 parts.
            int parts = 0;
            for (std::size_t i = 0; i < cc->parts.size(); ++i) {
                // An empty slot would still count as a castle enemy to defeat: the castle could
                // never be won from that castle number on.
                if (!cc->parts[i])
                    fault(src.FileOf(c), where, "castle part " + std::to_string(i) + " is not set");
                else
                    ++parts;
            }
            if (parts < kMinCastleParts)
                fault(src.FileOf(c), where,
                      "castle has " + std::to_string(parts) + " parts (at least " +
                          std::to_string(kMinCastleParts) + " needed)");
        }
        if (!c->CompareTag("Castle"))
            fault(src.FileOf(c), where, "castle is not tagged \"Castle\" (the next build could not remove it)");
        // The search starts beneath child 3, so a "Princess" elsewhere in the castle, or the tag
        // on the cage object itself, does not satisfy it.
        std::vector<const fx::GameObject*> girls;
        if (const fx::GameObject* cage = c->child(3)) CollectTagged(cage, "Princess", girls);
        if (girls.empty()) fault(src.FileOf(c), where, "castle's child 3 (the cage) holds no \"Princess\"");
        std::vector<const fx::GameObject*> cannons;
        CollectTagged(c, "bigCannon", cannons);
        // Tag and behaviour must be on the same object: three tagged cannons of which one lacks a
        // CannonController count as 2 and are reported.
        int withController = 0;
        for (const fx::GameObject* g : cannons)
            withController += g->GetBehaviour<CannonController>() ? 1 : 0;
        if (withController < kMinBigCannons)
            fault(src.FileOf(c), where,
                  "castle has " + std::to_string(withController) + " \"bigCannon\" cannons (at least " +
                      std::to_string(kMinBigCannons) + " needed)");
    } else {
        missing("castleBase");
    }
    if (const fx::GameObject* c = gs->bonusCastle.get()) {
        // Only children 0 and 1 are demanded here; the parts, cage and cannon rules above apply to
        // castleBase alone.
        for (int i : {0, 1})
            if (!c->child(i))
                fault(src.FileOf(c), "/" + c->name(), "bonus castle has no child " + std::to_string(i));
        if (!c->CompareTag("Castle"))
            fault(src.FileOf(c), "/" + c->name(),
                  "bonus castle is not tagged \"Castle\" (the next build could not remove it)");
    } else {
        missing("bonusCastle");
    }

    // --- splash effects: one colour variant per theme, children 0 to 5 ---
    const std::pair<const char*, const fx::Obj*> splashes[] = {{"splash", &gs->splash},
                                                               {"splashCastle", &gs->splashCastle}};
    for (const auto& [name, ref] : splashes) {
        // Six or more children pass; the check does not look at what they contain.
        const fx::GameObject* t = ref->get();
        if (!t)
            missing(name);
        else if (t->childCount() < 6)
            fault(src.FileOf(t), "/" + t->name(),
                  std::string(name) + " has " + std::to_string(t->childCount()) + " colour variants (6 needed)");
    }

    // --- the jump comes before the power phase: the slowed-down phase must be in the flight, where
    //     the egg count is frozen (a death in it would leave the time scale at a quarter) ---
    if (const fx::GameObject* castle = gs->castleBase.get(); castle && castle->child(1))
        for (const auto& [name, ref] : ends) {
            const fx::GameObject* t = ref->get();
            // The end piece loop above has already reported an unset one.
            if (!t) continue;
            // The castle stands 45 past the end piece's centre (both placed without rotation);
            // templates stand at the origin, so their positions are relative to their roots.
            const float blastZ = 45.0f + castle->child(1)->position().z;
            std::vector<const fx::GameObject*> downs;
            // All tagged descendants are measured, with or without a trigger collider, so one end
            // piece can give several messages.
            CollectTagged(t, "speedDown", downs);
            for (const fx::GameObject* down : downs)
                if (blastZ - down->position().z <= 30.5f)
                    fault(src.FileOf(t), "/" + t->name() + "/" + down->name(),
                          "\"speedDown\" is within 30.5 of the castle's blast point: the power phase would "
                          "start before the jump");
        }
    return out;
}
