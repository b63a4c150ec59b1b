#include "platform/render/gl/UiPainter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/Gl.h"
#include "platform/services/Platform.h"
#include "platform/storage/Png.h"
#include "platform/ui/UIElement.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace fx {

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Baked sizes in pixels; a text is drawn from the nearest larger one, scaled down.
constexpr float kFontSizes[] = {24.0f, 60.0f};
// A text's dark rim, as a share of its size (at least kMinRimPixels on the screen), and its drop
// shadow in the rim's colour, that far below the letters in rims.
constexpr float kRimShare = 0.08f;
constexpr float kMinRimPixels = 2.0f;
constexpr float kShadowDrop = 1.3f;
// The rim's radius baked into each size's rim font, in that font's pixels: the share of the size,
// and for the small size, which draws the small texts, a little more (their rims keep near the
// two pixels of the minimum).
float BakedRim(float fontSize) {
    return std::max(kRimShare * fontSize, fontSize < 30.0f ? 3.0f : 0.0f);
}

ImU32 ToImColor(Color c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

// A greyed card: its colour washed out towards a dark grey, same alpha (`k` how far).
Color Greyed(Color c, float k) {
    const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    auto m = [&](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::lround((float(v) + (lum - float(v)) * k) * (1.0f - 0.45f * k)));
    };
    return Color{m(c.r), m(c.g), m(c.b), c.a};
}
// The price the coins do not reach.
constexpr Color kAlertRed{255, 72, 60, 255};

// The colour darkened to `k` of its brightness, same alpha.
Color Shade(Color c, float k) {
    auto d = [k](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(float(v) * k)); };
    return Color{d(c.r), d(c.g), d(c.b), c.a};
}

// Splits `text` into lines: at '\n', and at word boundaries where a line would exceed `width`.
std::vector<std::string_view> WrapLines(ImFont* font, float px, std::string_view text, float width) {
    std::vector<std::string_view> out;
    const float scale = px / font->FontSize;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        const char* b = para.data();
        const char* e = para.data() + para.size();
        if (b == e) out.push_back(para);
        while (b < e) {
            const char* cut = width > 0 ? font->CalcWordWrapPositionA(scale, b, e, width) : e;
            if (cut == b) cut = e; // a single word wider than the box overflows it
            std::string_view line(b, std::size_t(cut - b));
            while (!line.empty() && line.back() == ' ')
                line.remove_suffix(1);
            out.push_back(line);
            b = cut;
            while (b < e && (*b == ' '))
                ++b;
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

} // namespace

void UiPainter::LoadFonts(const std::string& fontPath) {
    LoadFonts(*ImGui::GetIO().Fonts, fontPath);
}

void UiPainter::LoadFonts(ImFontAtlas& atlas, const std::string& fontPath) {
    const std::string path = !fontPath.empty() && FileExists(fontPath) ? fontPath : std::string(kFontPath);
    // Latin-1, the Turkish letters (Ğğ İı Şş), dashes, the ellipsis and arrows: a small atlas.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x011E, 0x011F, 0x0130, 0x0131, 0x015E, 0x015F,
                                     0x2013, 0x2014, 0x2026, 0x2026, 0x2190, 0x2193, 0};
    fonts_.clear();
    rims_.clear();
    if (FileExists(path)) {
        // The rim fonts hold no letters of their own (a space only): theirs are made below.
        static const ImWchar spaceOnly[] = {0x0020, 0x0020, 0};
        for (float s : kFontSizes) {
            ImFontConfig cfg;
            cfg.OversampleH = 1; // the big sizes are sharp enough; keeps the atlas small
            cfg.OversampleV = 1;
            ImFont* f = atlas.AddFontFromFileTTF(path.c_str(), s, &cfg, ranges);
            if (!f) continue;
            fonts_.push_back(f);
            rims_.push_back(atlas.AddFontFromFileTTF(path.c_str(), s, &cfg, spaceOnly));
        }
    }
    if (fonts_.empty()) {
        LogWarning("ui: no font at " + path + ", drawing texts with the built-in font");
        fonts_.push_back(atlas.AddFontDefault());
    }
    if (rims_.size() != fonts_.size() || std::find(rims_.begin(), rims_.end(), nullptr) != rims_.end() ||
        !MakeRims(atlas))
        rims_.clear();
}

bool UiPainter::MakeRims(ImFontAtlas& atlas) {
    // A first build gives every letter's picture and place; then each rim font gets a letter of
    // its own, grown by the rim on every side and by the drop shadow below, and the second build
    // makes room for them.
    if (!atlas.Build()) return false;
    struct Made {
        std::size_t font;
        ImWchar codepoint;
        int rect;
    };
    std::vector<Made> made;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const float radius = BakedRim(fonts_[i]->FontSize);
        // One clear pixel round the grown letter: the quad's filtered edge shows nothing.
        const int grow = int(std::ceil(radius)) + 1, drop = int(std::ceil(radius * kShadowDrop)) + 1;
        for (const ImFontGlyph& g : fonts_[i]->Glyphs) {
            if (!g.Visible) continue;
            const int w = int(std::lround((g.U1 - g.U0) * float(atlas.TexWidth)));
            const int h = int(std::lround((g.V1 - g.V0) * float(atlas.TexHeight)));
            const auto c = static_cast<ImWchar>(g.Codepoint);
            made.push_back({i, c,
                            atlas.AddCustomRectFontGlyph(rims_[i], c, w + 2 * grow, h + grow + drop, g.AdvanceX,
                                                         ImVec2(g.X0 - float(grow), g.Y0 - float(grow)))});
        }
    }
    if (!atlas.Build()) return false;
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &tw, &th);
    if (!pixels) return false;
    // Each rim letter: the letter widened to a round pen of the rim's radius (the largest of its
    // pixels under a disc about each point, taken a row at a time), and the letter moved down by
    // the shadow's drop under it.
    std::vector<unsigned char> letter, widened;
    std::vector<std::vector<unsigned char>> rows;
    for (const Made& m : made) {
        const ImFontGlyph* g = fonts_[m.font]->FindGlyphNoFallback(m.codepoint);
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(m.rect);
        if (!g || !r || !r->IsPacked()) continue;
        const float radius = BakedRim(fonts_[m.font]->FontSize);
        const int grow = int(std::ceil(radius)) + 1;
        const int drop = int(std::lround(radius * kShadowDrop));
        const int x0 = int(std::lround(g->U0 * float(tw))), y0 = int(std::lround(g->V0 * float(th)));
        const int gw = int(std::lround(g->U1 * float(tw))) - x0, gh = int(std::lround(g->V1 * float(th))) - y0;
        const int W = int(r->Width), H = int(r->Height);
        if (gw <= 0 || gh <= 0 || gw + 2 * grow > W || gh + grow > H) continue;
        // The letter where it sits in the grown rectangle, nothing round it.
        letter.assign(std::size_t(W) * std::size_t(H), 0);
        for (int y = 0; y < gh; ++y)
            std::copy_n(pixels + std::size_t(y0 + y) * std::size_t(tw) + std::size_t(x0), std::size_t(gw),
                        letter.begin() + std::ptrdiff_t((y + grow) * W + grow));
        // For each half width of the disc's rows: every row's largest pixel within it.
        const float reach = radius + 0.5f;
        std::vector<int> halfOf(std::size_t(2 * grow + 1));
        for (int dy = -grow; dy <= grow; ++dy)
            halfOf[std::size_t(dy + grow)] =
                float(dy * dy) <= reach * reach ? int(std::floor(std::sqrt(reach * reach - float(dy * dy)))) : -1;
        // Half width h from h - 1: the largest over [x - h, x + h] is the larger of those over the
        // windows one narrower about x - 1 and x + 1.
        rows.assign(std::size_t(grow + 1), {});
        rows[0] = letter;
        for (int half = 1; half <= grow; ++half) {
            const std::vector<unsigned char>& in = rows[std::size_t(half - 1)];
            std::vector<unsigned char>& out = rows[std::size_t(half)];
            out.assign(letter.size(), 0);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const std::size_t i = std::size_t(y * W + x);
                    unsigned char v = in[i];
                    if (x > 0) v = std::max(v, in[i - 1]);
                    if (x + 1 < W) v = std::max(v, in[i + 1]);
                    out[i] = v;
                }
        }
        widened.assign(letter.size(), 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                unsigned char v = y >= drop ? letter[std::size_t((y - drop) * W + x)] : 0;
                for (int dy = -grow; dy <= grow; ++dy) {
                    const int half = halfOf[std::size_t(dy + grow)], yy = y + dy;
                    if (half >= 0 && yy >= 0 && yy < H) v = std::max(v, rows[std::size_t(half)][std::size_t(yy * W + x)]);
                }
                widened[std::size_t(y * W + x)] = v;
            }
        for (int y = 0; y < H; ++y)
            std::copy_n(widened.begin() + std::ptrdiff_t(y * W), std::size_t(W),
                        pixels + std::size_t(r->Y + y) * std::size_t(tw) + std::size_t(r->X));
    }
    return true;
}

ImFont* UiPainter::FontFor(float pixels) const {
    if (fonts_.empty()) return ImGui::GetFont();
    for (ImFont* f : fonts_)
        if (f->FontSize >= pixels) return f;
    return fonts_.back();
}

ImFont* UiPainter::RimFor(const ImFont* font) const {
    for (std::size_t i = 0; i < rims_.size() && i < fonts_.size(); ++i)
        if (fonts_[i] == font) return rims_[i];
    return nullptr;
}

unsigned UiPainter::TextureFor(const TextureRef& t) {
    auto it = textures_.find(t->id);
    if (it != textures_.end()) return it->second.name;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows top to bottom, as ImGui's texture coordinates expect (0, 0) at the top left.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->image.width, t->image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    textures_[t->id] = GpuTexture{name, t};
    return name;
}

void UiPainter::DropUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            GLuint name = it->second.name;
            glDeleteTextures(1, &name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void UiPainter::ReleaseTextures() {
    for (auto& [id, t] : textures_) {
        GLuint name = t.name;
        glDeleteTextures(1, &name);
    }
    textures_.clear();
}

void UiPainter::Draw(Scene& scene, ImDrawList* list, Vec2 origin, const Mat4* viewProj) {
    drawn_ = 0;
    textCount_ = 0;
    DropUnused();
    const float cs = CanvasInfo::ScaleFor(scene.screenSize, CanvasInfo{}.reference);
    // Texts hung under scene objects ("+1", "-1") that would land on one drawn before them this
    // frame are lifted above it, each root once (its children go with it): they stack, never
    // overlap.
    stacked_.clear();
    lifts_.clear();
    Platform* platform = scene.platformOrNull();
    motion_.BeginFrame(scene.unscaledDeltaTime(), platform ? platform->audio : nullptr, cs);
    placed_.clear();
    // One layout pass for the whole canvas.
    for (const LaidElement& le : LayoutAll(scene)) {
        GameObject* o = le.object;
        const UIElement* e = o->Get<UIElement>();
        if (!e || (!e->hasImage && !e->hasText)) continue;
        Vec4 r = le.rect;
        // Hung under a scene object: laid out about the screen's centre, moved to that object's
        // point on the screen and scaled by its world scale.
        const GameObject* uiRoot = o;
        while (uiRoot->parent() && uiRoot->parent()->Get<UIElement>())
            uiRoot = uiRoot->parent();
        const GameObject* anchor = uiRoot->parent();
        float worldScale = 1.0f;
        if (anchor) {
            if (!viewProj) continue;
            Vec4 clip = *viewProj * Vec4(anchor->position(), 1.0f);
            if (clip.w <= 0.01f) continue;
            Vec2 at((clip.x / clip.w * 0.5f + 0.5f) * scene.screenSize.x,
                    (0.5f - clip.y / clip.w * 0.5f) * scene.screenSize.y);
            worldScale = std::abs(anchor->lossyScale().y);
            Vec2 centre = scene.screenSize * 0.5f;
            // The element's rectangle scales with the object and with the element's own root.
            const float k = worldScale * std::abs(uiRoot->localScale().y);
            r = Vec4(at.x + (r.x - centre.x) * k, at.y + (r.y - centre.y) * k, r.z * k, r.w * k);
            // Only a text that shows takes a place (a faded one gives way).
            const bool shows = o == uiRoot && e->hasText && e->text.color.a > 76;
            r.y += LiftOf(uiRoot, shows ? r : Vec4(0));
        }
        if (r.z <= 0.0f || r.w <= 0.0f) continue;
        // Canvas elements move with their look's effects (a pop, a shake) and their panels'.
        bool dim = false;
        if (!anchor) {
            Placed parent;
            if (const GameObject* p = o->parent())
                if (auto it = placed_.find(p); it != placed_.end()) parent = it->second;
            dim = parent.dim;
            const UiMotion::Place place = motion_.PlaceOf(*o, *e, r, parent.place, dim);
            placed_[o] = Placed{place, dim};
            r = place.Apply(r);
            worldScale = place.a;
        }
        ImVec2 a(origin.x + r.x, origin.y + r.y), b(a.x + r.z, a.y + r.w);
        if (e->hasImage && e->image.texture) {
            // The picture, untinted; the element's colour was only its stand-in.
            const TextureRef& t = e->image.texture;
            Vec4 f = e->image.preserveAspect ? FitRect(r, float(t->image.width), float(t->image.height)) : r;
            ImVec2 fa(origin.x + f.x, origin.y + f.y), fb(fa.x + f.z, fa.y + f.w);
            const auto tex = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(TextureFor(t)));
            if (e->image.sprite == "rounded")
                list->AddImageRounded(tex, fa, fb, ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE,
                                      std::min(std::min(f.z, f.w) * 0.15f, 12.0f * cs));
            else
                list->AddImage(tex, fa, fb);
        } else if (e->hasImage && e->image.color.a > 0) {
            DrawImage(list, *e, dim ? Greyed(e->image.color, e->look.greyed ? 0.85f : 0.6f) : e->image.color, a, b, cs);
        }
        if (e->hasText && !e->text.text.empty() && e->text.color.a > 0) {
            // Scale tweens on the element or its panels scale its text too (and so do its pops).
            float k = worldScale;
            for (const GameObject* p = o; p && p->Get<UIElement>(); p = p->parent())
                k *= std::abs(p->localScale().y);
            const float px = e->text.fontSize * cs * k;
            std::string counting;
            const bool counts = motion_.CountingText(*o, e->text.text, counting);
            if (counts || dim || e->look.alert) {
                UIText t = e->text;
                if (counts) t.text = counting;
                if (e->look.alert)
                    t.color = Color{kAlertRed.r, kAlertRed.g, kAlertRed.b, t.color.a};
                else if (dim) // a little dimmer on a greyed card, still easy to read
                    t.color = Shade(t.color, 0.85f);
                DrawText(list, o, t, a, b, px, false);
            } else {
                DrawText(list, o, e->text, a, b, px, k >= 0.999f && k <= 1.001f);
            }
            if (textCount_ == texts_.size()) texts_.emplace_back();
            texts_[textCount_].name.assign(o->name());
            texts_[textCount_++].pixels = px;
        }
        ++drawn_;
    }
    DrawMotion(list, origin, cs);
    motion_.EndFrame();
}

float UiPainter::LiftOf(const GameObject* root, Vec4 r) {
    for (const auto& [who, dy] : lifts_)
        if (who == root) return dy;
    float dy = 0;
    // The letters of a short text fill the middle of its box: the stacking goes by that part, so
    // that a text moves up by about its own letters' height, not by its whole box.
    r = Vec4(r.x + r.z * 0.3f, r.y + r.w * 0.2f, r.z * 0.4f, r.w * 0.6f);
    if (r.z > 0 && r.w > 0) {
        auto overlaps = [&](const Vec4& q) {
            const float y = r.y + dy;
            return r.x < q.x + q.z && q.x < r.x + r.z && y < q.y + q.w && q.y < y + r.w;
        };
        // Up past whatever it lands on, again while the new place lands on another.
        for (int pass = 0; pass < 8; ++pass) {
            bool moved = false;
            for (const Vec4& q : stacked_)
                if (overlaps(q)) {
                    dy = q.y - r.w - r.y - 1.0f;
                    moved = true;
                }
            if (!moved) break;
        }
        // Never far from what it is about: at most two more rows up.
        dy = std::max(dy, -2.5f * r.w);
        stacked_.push_back(Vec4(r.x, r.y + dy, r.z, r.w));
    }
    lifts_.push_back({root, dy});
    return dy;
}

void UiPainter::DrawMotion(ImDrawList* list, Vec2 origin, float cs) {
    // Coins of a buy: along their curve, faster as they near the card, a little smaller at the end.
    for (const UiMotion::Coin& c : motion_.coins()) {
        if (c.t < 0) continue;
        const float u = std::clamp(c.t / c.seconds, 0.0f, 1.0f), e = u * u * (3 - 2 * u);
        const Vec2 p = (1 - e) * (1 - e) * c.from + 2 * (1 - e) * e * c.bend + e * e * c.to;
        const float half = (15.0f - 4.0f * e) * cs;
        DrawSprite(list, "coin", ImVec2(origin.x + p.x - half, origin.y + p.y - half),
                   ImVec2(origin.x + p.x + half, origin.y + p.y + half), Color{255, 200, 40, 255}, cs);
    }
    // The win's tally: a dark band, the coin and the count.
    for (const UiMotion::Tally& t : motion_.tallies()) {
        const ImVec2 a(origin.x + t.band.x, origin.y + t.band.y), b(a.x + t.band.z, a.y + t.band.w);
        list->AddRectFilled(a, b, IM_COL32(0, 0, 0, 110), std::min(t.band.w * 0.3f, 20.0f * cs));
        UIText label;
        label.text = t.text;
        label.color = Color{255, 214, 60, 255};
        label.icon = "coin";
        label.iconAfter = true;
        const float px = t.band.w * 0.62f * t.scale;
        const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
        const float hw = t.band.z * t.scale / 2, hh = t.band.w * t.scale / 2;
        DrawText(list, nullptr, label, ImVec2(c.x - hw, c.y - hh), ImVec2(c.x + hw, c.y + hh), px, false);
    }
    // Confetti: flat pieces tumbling (their width follows the flutter), opaque to the end of
    // their life, then gone in a short fade.
    for (const UiMotion::Piece& p : motion_.confetti()) {
        const float alpha = std::clamp((p.life - p.age) / 0.25f, 0.0f, 1.0f);
        const ImU32 col = (p.color & 0x00FFFFFFu) | (ImU32(alpha * 255.0f) << 24);
        const float w = p.size * (0.25f + 0.75f * std::abs(std::cos(p.age * p.flutter))), h = p.size * 0.6f;
        const float ca = std::cos(p.angle), sa = std::sin(p.angle);
        auto at = [&](float x, float y) {
            return ImVec2(origin.x + p.p.x + x * ca - y * sa, origin.y + p.p.y + x * sa + y * ca);
        };
        list->AddQuadFilled(at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2), col);
    }
}

void UiPainter::DrawImage(ImDrawList* list, const UIElement& e, Color color, ImVec2 a, ImVec2 b, float cs) {
    const UIImage& im = e.image;
    const ImU32 col = ToImColor(color);
    const float w = b.x - a.x, h = b.y - a.y;
    if (im.sprite.empty() || im.sprite == "rounded") {
        ImVec2 end = b;
        if (im.filled) end.x = a.x + w * Clamp01(im.fillAmount);
        if (end.x <= a.x) return;
        // Corners like a phone UI's: round on small buttons, capped on big panels.
        const float rounding = im.sprite == "rounded" ? std::min(std::min(w, h) * 0.3f, 26.0f * cs) : 0.0f;
        if (e.isButton && !im.filled) {
            // A button stands on a darker lower edge: a strip under its bottom and round corners
            // (not a whole second button under it: the fill is the software renderer's cost).
            const float edge = std::max(2.0f, std::min(6.0f * cs, h * 0.09f));
            const float top = std::max(a.y, end.y - edge - rounding);
            list->AddRectFilled(ImVec2(a.x, top), end, ToImColor(Shade(color, 0.62f)), rounding,
                                top > a.y ? ImDrawFlags_RoundCornersBottom : ImDrawFlags_RoundCornersAll);
            list->AddRectFilled(a, ImVec2(end.x, end.y - edge), col, rounding);
        } else {
            list->AddRectFilled(a, end, col, rounding);
        }
        return;
    }
    if (im.sprite == "circle" && e.isButton) {
        const float rad = std::min(w, h) / 2, edge = std::max(2.0f, rad * 0.1f);
        const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
        list->AddCircleFilled(c, rad, ToImColor(Shade(color, 0.62f)), 40);
        list->AddCircleFilled(ImVec2(c.x, c.y - edge / 2), rad - edge / 2, col, 40);
        return;
    }
    DrawSprite(list, im.sprite, a, b, color, cs);
}

void UiPainter::DrawSprite(ImDrawList* list, const std::string& sprite, ImVec2 a, ImVec2 b, Color color,
                           float cs) {
    const ImU32 col = ToImColor(color);
    const float w = b.x - a.x, h = b.y - a.y, s = std::min(w, h);
    const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
    auto at = [&](float x, float y) { return ImVec2(c.x + x * s, c.y + y * s); }; // units of the box's short side
    if (sprite == "circle") {
        list->AddCircleFilled(c, s / 2, col, 40);
    } else if (sprite == "frame") {
        const float t = std::max(2.0f, 4.0f * cs);
        const float rounding = std::min(s * 0.3f, 26.0f * cs);
        list->AddRect(ImVec2(a.x + t / 2, a.y + t / 2), ImVec2(b.x - t / 2, b.y - t / 2), col, rounding, 0, t);
    } else if (sprite == "gear") {
        // Eight teeth round a ring.
        for (int i = 0; i < 8; ++i) {
            const float ang = float(i) * 0.785398f, ca = std::cos(ang), sa = std::sin(ang);
            auto p = [&](float along, float across) {
                return at(ca * along - sa * across, sa * along + ca * across);
            };
            list->AddQuadFilled(p(0.22f, -0.075f), p(0.46f, -0.06f), p(0.46f, 0.06f), p(0.22f, 0.075f), col);
        }
        list->AddCircle(c, s * 0.24f, col, 32, s * 0.17f);
    } else if (sprite == "tick") {
        const ImVec2 pts[3] = {at(-0.3f, 0.02f), at(-0.08f, 0.24f), at(0.32f, -0.22f)};
        list->AddPolyline(pts, 3, col, 0, std::max(2.0f, s * 0.14f));
    } else if (sprite == "coin") {
        list->AddCircleFilled(c, s / 2, ToImColor(Shade(color, 0.72f)), 32);
        list->AddCircleFilled(ImVec2(c.x, c.y - s * 0.04f), s * 0.46f, col, 32);
        list->AddCircle(ImVec2(c.x, c.y - s * 0.04f), s * 0.3f, ToImColor(Shade(color, 0.8f)), 32,
                        std::max(1.0f, s * 0.07f));
    } else if (sprite == "video") {
        // An advert: a red screen with a white play sign.
        const ImVec2 a2(c.x - s * 0.5f, c.y - s * 0.36f), b2(c.x + s * 0.5f, c.y + s * 0.36f);
        list->AddRectFilled(a2, b2, col, s * 0.16f);
        list->AddTriangleFilled(at(-0.14f, -0.2f), at(0.22f, 0.0f), at(-0.14f, 0.2f), IM_COL32(255, 255, 255, color.a));
    } else if (sprite == "lock") {
        list->AddRectFilled(at(-0.32f, -0.04f), at(0.32f, 0.42f), col, s * 0.08f);
        list->PathArcTo(at(0.0f, -0.06f), s * 0.2f, 3.14159f, 6.28318f, 16);
        list->PathStroke(col, 0, std::max(2.0f, s * 0.1f));
        list->AddCircleFilled(at(0.0f, 0.16f), s * 0.06f, ToImColor(Shade(color, 0.3f)), 12);
    } else if (sprite == "hand") {
        // A pointing hand: the index finger up, the palm under it, the thumb to the left.
        const ImU32 edge = IM_COL32(40, 40, 60, color.a);
        auto part = [&](ImVec2 p0, ImVec2 p1, float round) {
            list->AddRectFilled(ImVec2(p0.x - 2, p0.y - 2), ImVec2(p1.x + 2, p1.y + 2), edge, round + 2);
        };
        const ImVec2 f0 = at(-0.1f, -0.5f), f1 = at(0.08f, 0.05f), p0 = at(-0.22f, -0.05f), p1 = at(0.3f, 0.5f),
                     t0 = at(-0.36f, 0.02f), t1 = at(-0.16f, 0.3f);
        part(f0, f1, s * 0.09f);
        part(p0, p1, s * 0.14f);
        part(t0, t1, s * 0.09f);
        list->AddRectFilled(f0, f1, col, s * 0.09f);
        list->AddRectFilled(p0, p1, col, s * 0.14f);
        list->AddRectFilled(t0, t1, col, s * 0.09f);
    } else if (sprite == "arrowUp") {
        const ImU32 edge = IM_COL32(20, 60, 30, color.a);
        const ImVec2 head[3] = {at(0.0f, -0.48f), at(0.44f, 0.02f), at(-0.44f, 0.02f)};
        list->AddTriangleFilled(head[0], head[1], head[2], col);
        list->AddRectFilled(at(-0.18f, 0.0f), at(0.18f, 0.46f), col);
        list->AddPolyline(head, 3, edge, ImDrawFlags_Closed, std::max(1.5f, s * 0.05f));
    } else {
        list->AddRectFilled(a, b, col);
    }
}

void UiPainter::DrawText(ImDrawList* list, const GameObject* o, const UIText& t, ImVec2 a, ImVec2 b, float px,
                         bool atRest) {
    if (px < 1.0f) return;
    const float w = b.x - a.x, h = b.y - a.y;
    ImFont* f = FontFor(px);
    const bool icon = t.ShowsIcon();
    const float iconW = icon ? px * 1.15f : 0.0f; // the icon's square and the gap after it
    auto lines = WrapLines(f, px, t.text, w - iconW);
    const float lineH = px * 1.1f;
    float y = a.y + (h - lineH * float(lines.size())) / 2 + (lineH - px) / 2;
    // Every letter stands on a dark rim and a drop shadow, so it reads over the bright track, sky
    // and buttons alike (a dark text gets a light rim).
    const float lum = 0.2126f * t.color.r + 0.7152f * t.color.g + 0.0722f * t.color.b;
    const Color rimColor = lum > 110 ? Color{16, 16, 28, t.color.a} : Color{255, 255, 255, t.color.a};
    const ImU32 rim = ToImColor(rimColor), main = ToImColor(t.color);
    const float rw = std::max(kMinRimPixels, px * kRimShare);
    // The rim and the shadow: one copy in the rim font when there is one, else the letters drawn
    // nine times round about and below.
    ImFont* rimFont = RimFor(f);
    float widest = 0;
    bool first = true;
    for (std::string_view line : lines) {
        const float tw = f->CalcTextSizeA(px, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
        const float gw = tw + (first ? iconW : 0.0f);
        widest = std::max(widest, gw);
        float x = t.align == 0 ? a.x : t.align == 2 ? b.x - gw : a.x + (w - gw) / 2;
        if (first && icon) {
            const float ix = t.iconAfter ? x + tw + px * 0.15f : x;
            DrawSprite(list, t.icon, ImVec2(ix, y + px * 0.05f), ImVec2(ix + px, y + px * 1.05f),
                       t.icon == "coin" ? Color{255, 200, 40, t.color.a} : Color{225, 40, 40, t.color.a}, px / 28);
            if (!t.iconAfter) x += iconW;
        }
        const char* b0 = line.data();
        const char* e0 = line.data() + line.size();
        if (rimFont) {
            list->AddText(rimFont, px, ImVec2(x, y), rim, b0, e0);
        } else {
            list->AddText(f, px, ImVec2(x, y + rw * kShadowDrop), rim, b0, e0);
            static const float kRim[8][2] = {{-1, 0},        {1, 0},        {0, -1},       {0, 1},
                                             {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};
            for (const auto& d : kRim)
                list->AddText(f, px, ImVec2(x + d[0] * rw, y + d[1] * rw), rim, b0, e0);
        }
        list->AddText(f, px, ImVec2(x, y), main, b0, e0);
        y += lineH;
        first = false;
    }
    // A text wider or taller than its box spills over its neighbours: said once per element and text.
    const float tall = lineH * float(lines.size());
    if (o && atRest && (widest > w + 1.0f || tall > h + px * 0.25f)) {
        std::string key = o->name() + '\n' + t.text;
        if (overflowSeen_.insert(key).second)
            LogWarning("ui: the text \"" + t.text + "\" of " + o->name() + " overflows its box (" +
                       std::to_string(int(widest + 0.5f)) + "x" + std::to_string(int(tall + 0.5f)) + " px in " +
                       std::to_string(int(w + 0.5f)) + "x" + std::to_string(int(h + 0.5f)) + ")");
    }
}

} // namespace fx
