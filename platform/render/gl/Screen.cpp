#include "platform/render/gl/Screen.h"

#include "platform/render/gl/UiPainter.h"
#include "platform/services/LocalAds.h"

#include <imgui.h>

#include <algorithm>
#include <string>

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

void DrawAdPanel(LocalAds& ads, UiPainter& painter, const Viewport& vp, float top) {
    auto showing = ads.showing();
    if (!showing) return;
    const float s = float(vp.height) / 960.0f;
    ImGui::SetNextWindowPos(ImVec2(float(vp.x), top));
    ImGui::SetNextWindowSize(ImVec2(float(vp.width), float(vp.height)));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(24, 26, 38, 250));
    ImGui::Begin("##ad", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    const bool rewarded = IsRewarded(*showing);
    ImFont* big = painter.FontFor(40 * s);
    ImGui::PushFont(big);
    ImGui::SetWindowFontScale(40 * s / big->FontSize);
    const char* title = "Advertisement";
    ImGui::SetCursorPos(ImVec2((float(vp.width) - ImGui::CalcTextSize(title).x) / 2, 300 * s));
    ImGui::TextUnformatted(title);
    ImGui::SetWindowFontScale(24 * s / big->FontSize);
    std::string what = std::string(AdPlacementName(*showing)) + (rewarded ? " (rewarded)" : "");
    ImGui::SetCursorPos(ImVec2((float(vp.width) - ImGui::CalcTextSize(what.c_str()).x) / 2, 370 * s));
    ImGui::TextUnformatted(what.c_str());
    ImGui::SetWindowFontScale(30 * s / big->FontSize);
    const ImVec2 button(260 * s, 70 * s);
    const float x = (float(vp.width) - button.x) / 2;
    if (rewarded) {
        ImGui::SetCursorPos(ImVec2(x, 520 * s));
        if (ImGui::Button("Get reward", button)) ads.Resolve(AdOutcome::Reward);
    }
    ImGui::SetCursorPos(ImVec2(x, 620 * s));
    if (ImGui::Button("Close", button)) ads.Resolve(AdOutcome::Close);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    ImGui::End();
    ImGui::PopStyleColor();
}

} // namespace fx
