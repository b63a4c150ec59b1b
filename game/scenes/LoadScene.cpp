/*
 * Requests the scene change straight from Start, with no wait.
 */
#include "game/scenes/LoadScene.h"

#include "platform/core/Scene.h"

void LoadScene::Start() { scene().LoadScene(1); }
