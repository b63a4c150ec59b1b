#include "platform/render/gl/Screen.h"

#include "platform/core/Scene.h"
#include "platform/render/gl/UiPainter.h"
#include "platform/render/model/Materials.h"
#include "platform/services/LocalAds.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace fx {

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

void DrawSideBars(ImDrawList* list, const Scene& scene, const Viewport& vp, int w, int h) {
    if (vp.x <= 0 && vp.y <= 0 && vp.width >= w && vp.height >= h) return;
    Color sky{140, 205, 255, 255}, water{68, 207, 255, 255};
    if (scene.sky) sky = scene.sky->GetColor("_Color");
    for (const auto& [name, m] : Materials(scene).materials())
        if (m->shader == "water") {
            water = m->GetColor("_WaterColor");
            break;
        }
    auto col = [](Color c, float k, Color to, int alpha = 255) {
        auto ch = [k](std::uint8_t a, std::uint8_t b) { return int(float(a) + (float(b) - float(a)) * k); };
        return IM_COL32(ch(c.r, to.r), ch(c.g, to.g), ch(c.b, to.b), alpha);
    };
    const Color white{255, 255, 255, 255};
    const ImU32 top = col(sky, 0.0f, white), haze = col(sky, 0.4f, white), low = col(water, 0.25f, white);
    const float picTop = float(h - vp.y - vp.height), picBottom = picTop + float(vp.height);
    const float left = float(vp.x), right = float(vp.x + vp.width);
    const float horizon = picTop + float(vp.height) * 0.42f;
    // The whole drawable in two bands; the picture is drawn over its own rectangle afterwards.
    auto bands = [&](float x0, float x1, float y0, float y1) {
        if (x1 <= x0 || y1 <= y0) return;
        const float mid = std::clamp(horizon, y0, y1);
        if (mid > y0) list->AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(x1, mid), top, top, haze, haze);
        if (y1 > mid) list->AddRectFilledMultiColor(ImVec2(x0, mid), ImVec2(x1, y1), haze, haze, low, low);
    };
    bands(0, left, 0, float(h));
    bands(right, float(w), 0, float(h));
    bands(left, right, 0, picTop);
    bands(left, right, picBottom, float(h));
    // A soft shade where the picture meets the bars.
    const float shade = 14.0f * float(vp.height) / 960.0f;
    const ImU32 dark = IM_COL32(10, 12, 30, 70), clear = IM_COL32(10, 12, 30, 0);
    if (left > 0) list->AddRectFilledMultiColor(ImVec2(left - shade, 0), ImVec2(left, float(h)), clear, dark, dark, clear);
    if (right < float(w))
        list->AddRectFilledMultiColor(ImVec2(right, 0), ImVec2(right + shade, float(h)), dark, clear, clear, dark);
}

namespace {

// Seconds before a shown interstitial can be closed, as real ones make the player wait.
constexpr double kCloseAfter = 3.0;

// When the advert on screen was first drawn (ImGui's clock), so the countdown starts with it.
double AdShownAt(const std::optional<AdPlacement>& showing) {
    static std::optional<AdPlacement> seen;
    static double since = 0;
    if (showing != seen) {
        seen = showing;
        since = ImGui::GetTime();
    }
    return since;
}

void DrawInterstitialCard(LocalAds& ads, ImFont* font, const Viewport& vp, float s) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetWindowPos();
    auto at = [&](float x, float y) { return ImVec2(o.x + x * s, o.y + y * s); };
    const float cardX = (float(vp.width) / s - 460) / 2;
    auto text = [&](const char* t, float size, float y, ImU32 c) {
        const float w = font->CalcTextSizeA(size * s, 1e9f, 0, t).x;
        dl->AddText(font, size * s, ImVec2(o.x + (float(vp.width) - w) / 2, o.y + y * s), c, t);
    };
    // The card and its picture: a low sun over hills, in the soft colours of an app's advert.
    dl->AddRectFilled(at(cardX, 150), at(cardX + 460, 810), IM_COL32(250, 248, 244, 255), 28 * s);
    dl->AddRectFilled(at(cardX, 150), at(cardX + 460, 480), IM_COL32(120, 200, 255, 255), 28 * s,
                      ImDrawFlags_RoundCornersTop);
    dl->PushClipRect(at(cardX, 150), at(cardX + 460, 480), true);
    dl->AddCircleFilled(at(cardX + 320, 300), 62 * s, IM_COL32(255, 214, 90, 255), 40);
    dl->AddCircleFilled(at(cardX + 110, 560), 200 * s, IM_COL32(110, 200, 120, 255), 48);
    dl->AddCircleFilled(at(cardX + 380, 600), 210 * s, IM_COL32(80, 170, 100, 255), 48);
    dl->PopClipRect();
    dl->AddRectFilled(at(cardX + 18, 168), at(cardX + 88, 196), IM_COL32(255, 210, 60, 255), 8 * s);
    dl->AddText(font, 18 * s, at(cardX + 28, 172), IM_COL32(40, 36, 30, 255), "AD");
    text("A game you might like", 30, 510, IM_COL32(30, 32, 48, 255));
    text("Stand-in advert of the test network", 19, 556, IM_COL32(110, 112, 128, 255));
    dl->AddRectFilled(at(cardX + 80, 650), at(cardX + 380, 720), IM_COL32(60, 170, 90, 255), 35 * s);
    text("INSTALL", 28, 669, IM_COL32(255, 255, 255, 255));
    // The corner: seconds left in a ring, then the close button.
    const double left = kCloseAfter - (ImGui::GetTime() - AdShownAt(ads.showing()));
    const ImVec2 c = at(cardX + 460 - 10, 150 + 10);
    const float r = 30 * s;
    dl->AddCircleFilled(c, r, IM_COL32(20, 22, 34, 220), 32);
    if (left > 0) {
        const float turn = float(left / kCloseAfter);
        dl->PathArcTo(c, r - 4 * s, -1.5708f, -1.5708f + 6.2832f * turn, 32);
        dl->PathStroke(IM_COL32(255, 255, 255, 255), 0, 4 * s);
        char n[16];
        std::snprintf(n, sizeof n, "%d", int(left) + 1);
        const ImVec2 ts = font->CalcTextSizeA(26 * s, 1e9f, 0, n);
        dl->AddText(font, 26 * s, ImVec2(c.x - ts.x / 2, c.y - ts.y / 2), IM_COL32(255, 255, 255, 255), n);
        return;
    }
    const float k = r * 0.4f;
    dl->AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), IM_COL32(255, 255, 255, 255), 4 * s);
    dl->AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), IM_COL32(255, 255, 255, 255), 4 * s);
    // The button's target is a little larger than the ring: a finger finds it.
    ImGui::SetCursorScreenPos(ImVec2(c.x - r * 1.4f, c.y - r * 1.4f));
    if (ImGui::InvisibleButton("##close", ImVec2(r * 2.8f, r * 2.8f))) ads.Resolve(AdOutcome::Close);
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
        // An advert between castles, drawn like one: a card with a picture, a title and a call to
        // act; its corner counts down and then holds the close button, which closes it.
        DrawInterstitialCard(ads, big, vp, s);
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
