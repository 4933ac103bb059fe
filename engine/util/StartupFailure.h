#pragma once

// The one flag every part of the engine may raise when start-up cannot go on
// (a manager not created, a missing required extension or shader source, a
// model that cannot be read). SDL is shut down at once and the GL context
// with it; the engine checks the flag at its next step (Engine::ThrowIfSdlQuit)
// instead of making GL calls without a context.
namespace StartupFailure {

// Raises the flag and shuts SDL down.
void QuitSdl();
// True once QuitSdl ran since the last ClearSdlQuit.
bool SdlWasQuit();
// Lowers the flag (a new start-up begins).
void ClearSdlQuit();

} // namespace StartupFailure
