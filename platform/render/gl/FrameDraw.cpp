/*
 * Draws a frame in a fixed order, the scene first and Dear ImGui second. The painter is handed the
 * view-projection matrix that the renderer stored in this frame's pass, so that pass must come
 * earlier. UI drawn between ImGui's NewFrame and Render is only queued, and reaches GL together at
 * the end.
 */
#include "platform/render/gl/FrameDraw.h"

#include "platform/core/Scene.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/Screen.h"
#include "platform/render/gl/UiPainter.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace fx {

namespace {

// Dear ImGui's commands of this frame's draw data that draw something.
int ImGuiDrawCalls() {
    const ImDrawData* d = ImGui::GetDrawData();
    int n = 0;
    // Without draw data the null test ends the loop at once and the count is 0.
    for (int i = 0; d && i < d->CmdListsCount; ++i)
        for (const ImDrawCmd& c : d->CmdLists[i]->CmdBuffer)
            if (!c.UserCallback && c.ElemCount > 0) ++n;
    return n;
}

} // namespace

DrawnFrame DrawFrame(GlRenderer& renderer, UiPainter& painter, Scene& scene, LocalAds& ads,
                     const ScreenLayout& layout, const std::vector<GameObject*>& objects,
                     const FrameLook& look) {
    const Viewport& vp = layout.viewport;
    DrawnFrame drawn;
    glViewport(0, 0, layout.drawWidth, layout.drawHeight);
    // The renderer clears the picture's own rectangle; only the bars beside it are left.
    if (layout.letterboxed()) {
        glClearColor(0, 0, 0, 1);
        // glClear ignores the viewport, so this blackens the whole drawable as long as the scissor
        // test is off, as Render leaves it.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    renderer.Render(scene, objects, vp, look.physicsShapes);
    drawn.scene = renderer.stats();
    ImGui_ImplOpenGL3_NewFrame();
    if (look.platformNewFrame) look.platformNewFrame();
    ImGui::NewFrame();
    // ImGui's y runs down from the top, while glViewport's runs up from the bottom.
    const float top = layout.top();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    if (look.sideBars) DrawSideBars(list, scene, vp, layout.drawWidth, layout.drawHeight);
    list->PushClipRect(ImVec2(float(vp.x), top), ImVec2(float(vp.x + vp.width), top + float(vp.height)));
    const double u0 = look.clockMs ? look.clockMs() : 0.0;
    painter.Draw(scene, list, Vec2(float(vp.x), top), &renderer.viewProj());
    drawn.uiMs = look.clockMs ? look.clockMs() - u0 : 0.0;
    list->PopClipRect();
    DrawAdPanel(ads, painter, vp, top);
    if (look.panels) look.panels();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Counted after ImGui::Render because NewFrame invalidates the previous draw data.
    drawn.uiDrawCalls = ImGuiDrawCalls();
    return drawn;
}

} // namespace fx
