#include "platform/render/gl/UiPainter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/storage/Png.h"
#include "platform/ui/UIElement.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>

namespace fx {

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Baked sizes in pixels; a text is drawn from the nearest larger one, scaled down.
constexpr float kFontSizes[] = {24.0f, 60.0f};

ImU32 ToImColor(Color c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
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
    const std::string path = !fontPath.empty() && FileExists(fontPath) ? fontPath : std::string(kFontPath);
    ImGuiIO& io = ImGui::GetIO();
    // Latin-1, the Turkish letters (Ğğ İı Şş), dashes, the ellipsis and arrows: a small atlas.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x011E, 0x011F, 0x0130, 0x0131, 0x015E, 0x015F,
                                     0x2013, 0x2014, 0x2026, 0x2026, 0x2190, 0x2193, 0};
    fonts_.clear();
    if (FileExists(path)) {
        for (float s : kFontSizes) {
            ImFontConfig cfg;
            cfg.OversampleH = 1; // the big sizes are sharp enough; keeps the atlas small
            cfg.OversampleV = 1;
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.c_str(), s, &cfg, ranges)) fonts_.push_back(f);
        }
    }
    if (fonts_.empty()) {
        LogWarning("ui: no font at " + path + ", drawing texts with the built-in font");
        fonts_.push_back(io.Fonts->AddFontDefault());
    }
}

ImFont* UiPainter::FontFor(float pixels) const {
    if (fonts_.empty()) return ImGui::GetFont();
    for (ImFont* f : fonts_)
        if (f->FontSize >= pixels) return f;
    return fonts_.back();
}

void UiPainter::Draw(Scene& scene, ImDrawList* list, Vec2 origin, const Mat4* viewProj) {
    drawn_ = 0;
    const float cs = CanvasInfo::ScaleFor(scene.screenSize, CanvasInfo{}.reference);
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
        }
        if (r.z <= 0.0f || r.w <= 0.0f) continue;
        ImVec2 a(origin.x + r.x, origin.y + r.y), b(a.x + r.z, a.y + r.w);
        if (e->hasImage && e->image.color.a > 0) {
            const UIImage& im = e->image;
            ImU32 col = ToImColor(im.color);
            if (im.sprite == "circle") {
                list->AddCircleFilled(ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2), std::min(r.z, r.w) / 2, col,
                                      40);
            } else {
                ImVec2 end = b;
                if (im.filled) end.x = a.x + r.z * Clamp01(im.fillAmount);
                // Corners like a phone UI's: round on small buttons, capped on big panels.
                float rounding = im.sprite == "rounded" || im.sprite == "hand"
                                     ? std::min(std::min(r.z, r.w) * 0.3f, 26.0f * cs)
                                     : 0.0f;
                if (end.x > a.x) list->AddRectFilled(a, end, col, rounding);
            }
        }
        if (e->hasText && !e->text.text.empty() && e->text.color.a > 0) {
            // Scale tweens on the element or its panels scale its text too.
            float k = worldScale;
            for (const GameObject* p = o; p && p->Get<UIElement>(); p = p->parent())
                k *= std::abs(p->localScale().y);
            const float px = e->text.fontSize * cs * k;
            if (px >= 1.0f) {
                ImFont* f = FontFor(px);
                auto lines = WrapLines(f, px, e->text.text, r.z);
                const float lineH = px * 1.1f;
                float y = a.y + (r.w - lineH * float(lines.size())) / 2 + (lineH - px) / 2;
                for (std::string_view line : lines) {
                    float w = f->CalcTextSizeA(px, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
                    float x = e->text.align == 0 ? a.x : e->text.align == 2 ? b.x - w : a.x + (r.z - w) / 2;
                    if (anchor) {
                        // Over the scene, whatever lies behind: a dark outline keeps it readable.
                        const float d = std::max(1.5f, px * 0.07f);
                        const ImU32 edge = IM_COL32(20, 16, 30, e->text.color.a);
                        for (int i = 0; i < 8; ++i) {
                            float ang = float(i) * 0.785398f;
                            list->AddText(f, px, ImVec2(x + d * std::cos(ang), y + d * std::sin(ang)), edge,
                                          line.data(), line.data() + line.size());
                        }
                    }
                    list->AddText(f, px, ImVec2(x, y), ToImColor(e->text.color), line.data(),
                                  line.data() + line.size());
                    y += lineH;
                }
            }
        }
        ++drawn_;
    }
}

} // namespace fx
