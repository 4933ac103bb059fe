/*
 * Gives every application its Engine, and with it every manager, on construction.
 */
#include "core/CApp.h"

#include "core/Engine.h"

CApp::CApp()
    : engine(std::make_unique<Engine>())
{
}

CApp::~CApp() = default;
