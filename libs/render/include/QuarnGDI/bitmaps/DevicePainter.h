// The rendering library brings device contexts into a process, so it is what
// lets the kernel's bitmaps draw into them. Loading the library installs the
// painter; a program that reaches bitmaps' device painting only through
// another library calls InstallDevicePainter to make sure it is there.
#pragma once

namespace QuarnGDI {

void InstallDevicePainter();

} // namespace QuarnGDI
