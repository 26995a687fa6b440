// The window a capture preview's picture shows in: a child of the window
// that takes the surface, painting the last frame of the capture graph's
// preview scaled to its own size and repainting as frames come.
#pragma once

namespace QuarnAV {

// Makes the capture manager's video surfaces windows of this library.
void InstallCaptureSurfaces();

} // namespace QuarnAV
