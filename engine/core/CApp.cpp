#include "core/CApp.h"

#include "core/Engine.h"

CApp::CApp()
    : engine(new Engine())
{
}

CApp::~CApp()
{
    delete engine;
    engine = nullptr;
}
