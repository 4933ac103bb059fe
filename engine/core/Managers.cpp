/*
 * Defines the registry's process-wide pointers, each null at program start, and Clear, which nulls
 * them all again without deleting anything. The Engine calls Clear before it creates managers and
 * again when creation throws; Shutdown empties entries one at a time.
 */
#include "core/Managers.h"

GraphicsCore* Managers::graphicsCore = nullptr;
TextureManager* Managers::textureManager = nullptr;
WindowManager* Managers::windowManager = nullptr;
EventManager* Managers::eventManager = nullptr;
Utils* Managers::utils = nullptr;
SoundManager* Managers::soundManager = nullptr;
ShaderManager* Managers::shaderManager = nullptr;
Camera* Managers::camera = nullptr;
CameraManager* Managers::cameraManager = nullptr;
FontManager* Managers::fontManager = nullptr;
Logger* Managers::logger = nullptr;
LightManager* Managers::lightManager = nullptr;
GameObject3DManager* Managers::gameObject3DManager = nullptr;

void Managers::Clear()
{
    graphicsCore = nullptr;
    textureManager = nullptr;
    windowManager = nullptr;
    eventManager = nullptr;
    utils = nullptr;
    soundManager = nullptr;
    shaderManager = nullptr;
    camera = nullptr;
    cameraManager = nullptr;
    fontManager = nullptr;
    logger = nullptr;
    lightManager = nullptr;
    gameObject3DManager = nullptr;
}
