// Containers that distort their children (envelope, perspective, roughen)
// draw a picture as its outline filled with the picture: with a picture as
// the first child, every child takes that picture as its fill.
#pragma once

class CContainerDo;

void TakeFirstChildPictureFill(CContainerDo& container);
