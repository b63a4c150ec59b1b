#pragma once
// Draws the scene's UI from platform/ui's model through Dear ImGui draw lists: images as filled
// rectangles (rounded, circles, horizontal fill; buttons on a darker lower edge) or drawn icons
// (gear, tick, coin, advert, lock, hand, arrow), texts in DejaVu Sans Bold with their alignment, a
// dark rim and a drop shadow, and an icon beside them. A text that does not fit its box is logged
// once. It only draws: presses reach the game through fx::Input and the scene's own hit-testing.
#include "platform/core/Math.h"
#include "platform/render/gl/UiMotion.h"
#include "platform/ui/Texture.h"

#include <set>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct ImFont;
struct ImFontAtlas;
struct ImDrawList;
struct ImVec2;

namespace fx {

class Scene;
class GameObject;
class UIElement;
struct UIText;

class UiPainter {
  public:
    /// Adds the game's font in a few sizes to ImGui's atlas (before the first frame builds it):
    /// `fontPath` when that file is there (an installed game's own copy), else the system's
    /// DejaVu; falls back to ImGui's own font with a warning when neither TTF file is there.
    void LoadFonts(const std::string& fontPath = "");
    /// The same into `atlas`, which no ImGui context need own yet: it is CPU work only (the
    /// letters, their rims and the atlas's pixels), so it may run on a thread of its own while
    /// nothing else touches this painter; the context that draws with it is made on `atlas`.
    void LoadFonts(ImFontAtlas& atlas, const std::string& fontPath);
    /// Draws every active element of the scene into `list`; `origin` is the top left of the game's
    /// viewport in window pixels. `viewProj` (the scene's camera of this frame) places the elements
    /// hung under a scene object rather than a canvas: they are drawn at that object's point on the
    /// screen, scaled by its world scale, with a dark outline; without it they are not drawn.
    void Draw(Scene& scene, ImDrawList* list, Vec2 origin, const Mat4* viewProj = nullptr);
    /// Elements drawn in the last Draw.
    int drawnCount() const { return drawn_; }
    /// A text drawn in the last Draw: its element's name and its letters' size in window pixels
    /// (for checking that texts stay readable on a small screen).
    struct DrawnText {
        std::string name;
        float pixels = 0;
    };
    /// The texts of the last Draw, in drawing order; valid until the next Draw.
    const DrawnText* drawnTexts(std::size_t& count) const {
        count = textCount_;
        return texts_.data();
    }
    /// The font closest above `pixels` in size (for the window's own panels too).
    ImFont* FontFor(float pixels) const;
    /// The rim font of one of FontFor's fonts: the same letters grown by their dark rim (none with
    /// ImGui's built-in font).
    ImFont* RimFor(const ImFont* font) const;

    /// Pictures held on the GPU now.
    std::size_t textureCount() const { return textures_.size(); }
    /// Frees every GPU copy (before the GL context goes).
    void ReleaseTextures();
    /// Forgets every GPU copy without freeing it: the GL context they lived in was lost, and their
    /// names mean nothing (or another object) in the new one. Each picture uploads again when it is
    /// next drawn.
    void ForgetTextures() { textures_.clear(); }

  private:
    void DrawImage(ImDrawList* list, const UIElement& e, Color color, ImVec2 a, ImVec2 b, float cs);
    /// What UiMotion keeps on top of the UI: coins in flight, confetti, coin tallies.
    void DrawMotion(ImDrawList* list, Vec2 origin, float cs);
    static void DrawSprite(ImDrawList* list, const std::string& sprite, ImVec2 a, ImVec2 b, Color color, float cs);
    /// `atRest`: no scale tween is running on it (a popping panel's texts are not judged for fit).
    /// `o`: the element (none for the painter's own labels), named when its text overflows.
    void DrawText(ImDrawList* list, const GameObject* o, const UIText& t, ImVec2 a, ImVec2 b, float px, bool atRest);
    struct GpuTexture {
        unsigned name = 0; // the GL texture
        std::weak_ptr<const Texture> source;
    };
    /// The GL texture of a picture, uploaded on first use.
    unsigned TextureFor(const TextureRef& t);
    /// Frees the copies of pictures nobody holds any more.
    void DropUnused();

    /// Builds the font atlas with rims_'s letters: each letter of fonts_ grown by its rim.
    bool MakeRims(ImFontAtlas& atlas);

    std::vector<ImFont*> fonts_; // ascending sizes
    std::vector<ImFont*> rims_;  // fonts_'s rim fonts, or none
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    int drawn_ = 0;
    /// How far up the element root hung under a scene object is moved this frame, set the first
    /// time it is drawn from its rectangle `r` (see Draw); 0 for a root not yet placed with none.
    float LiftOf(const GameObject* root, Vec4 r);
    std::vector<Vec4> stacked_;                              // this frame's placed floating texts
    std::vector<std::pair<const GameObject*, float>> lifts_; // and the lift of each root
    // Kept from frame to frame so that their names' storage is reused, not allocated anew.
    std::vector<DrawnText> texts_;
    std::size_t textCount_ = 0;
    std::set<std::string> overflowSeen_; // element name and text of each overflow already logged
    UiMotion motion_;
    struct Placed {
        UiMotion::Place place;
        bool dim = false;
    };
    std::unordered_map<const GameObject*, Placed> placed_; // this frame's, kept to reuse its memory
};

} // namespace fx
