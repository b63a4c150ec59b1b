#include "platform/render/gl/Screen.h"

#include "platform/render/gl/UiPainter.h"
#include "platform/services/LocalAds.h"

#include <imgui.h>

#include <algorithm>

namespace fx {

Viewport Letterbox(int w, int h) {
    Viewport v;
    v.width = std::min(w, h * 9 / 16);
    v.height = v.width * 16 / 9;
    if (v.height > h) {
        v.height = h;
        v.width = h * 9 / 16;
    }
    v.width = std::max(v.width, 1);
    v.height = std::max(v.height, 1);
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

Vec2 ToViewport(Vec2 point, Vec2 scale, const Viewport& vp, int drawableHeight) {
    // The viewport's rectangle is in GL's coordinates (origin bottom left): its top edge from the top.
    const float top = float(drawableHeight - vp.y - vp.height);
    return Vec2(point.x * scale.x - float(vp.x), point.y * scale.y - top);
}

namespace {

// What a rewarded advert pays, in the player's words.
const char* RewardWords(AdPlacement p) {
    switch (p) {
    case AdPlacement::RewardedSkip:
        return "Watch it to the end to skip this castle";
    case AdPlacement::RewardedQuadra:
        return "Watch it to the end for 4\u00d7 the coins";
    case AdPlacement::RewardedCloth:
        return "Watch it to the end for the new item";
    case AdPlacement::RewardedUpgrade:
        return "Watch it to the end for a free SPEED level";
    default:
        return "";
    }
}

} // namespace

void DrawAdPanel(LocalAds& ads, UiPainter& painter, const Viewport& vp, float top) {
    auto showing = ads.showing();
    if (!showing) return;
    const float s = float(vp.height) / 960.0f;
    ImGui::SetNextWindowPos(ImVec2(float(vp.x), top));
    ImGui::SetNextWindowSize(ImVec2(float(vp.width), float(vp.height)));
    // Opaque: the game under the advert does not read through it.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(24, 26, 38, 255));
    ImGui::Begin("##ad", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    const bool rewarded = IsRewarded(*showing);
    ImFont* big = painter.FontFor(40 * s);
    ImGui::PushFont(big);
    auto centred = [&](const char* text, float size, float y) {
        ImGui::SetWindowFontScale(size * s / big->FontSize);
        ImGui::SetCursorPos(ImVec2((float(vp.width) - ImGui::CalcTextSize(text).x) / 2, y * s));
        ImGui::TextUnformatted(text);
    };
    if (!rewarded) {
        // An advert between castles: a tap anywhere on it closes it.
        centred("Advert \u2014 tap to close", 36, 420);
        ImGui::SetCursorPos(ImVec2(0, 0));
        if (ImGui::InvisibleButton("##close", ImVec2(float(vp.width), float(vp.height))))
            ads.Resolve(AdOutcome::Close);
    } else {
        centred("Advert", 44, 300);
        centred(RewardWords(*showing), 24, 370);
        ImGui::SetWindowFontScale(28 * s / big->FontSize);
        const ImVec2 button(380 * s, 70 * s);
        const float x = (float(vp.width) - button.x) / 2;
        ImGui::SetCursorPos(ImVec2(x, 520 * s));
        if (ImGui::Button("Watched to the end", button)) ads.Resolve(AdOutcome::Reward);
        ImGui::SetCursorPos(ImVec2(x, 620 * s));
        if (ImGui::Button("Close without it", button)) ads.Resolve(AdOutcome::Close);
    }
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    ImGui::End();
    ImGui::PopStyleColor();
}

} // namespace fx
