#pragma once

// Sprites and 3D sprites on the display. Main thread only. A 3D sprite has
// the number of the sprite it was made from. Every call on a number that
// names nothing does nothing.
bool sprite3dInit();                                 // false: 3D sprites cannot be drawn here
void spriteSetTransparentColor(int r, int g, int b); // for sprites made from now on; black at first
bool spriteCreate(int sprite, int width, int height); // texture mode, black
bool spriteBeginDraw(int sprite);                     // then images.h draw calls, imageEndDraw
void spriteRelease(int sprite);                       // also its 3D sprite
bool sprite3dCreate(int sprite);
void sprite3dSetSize(int sprite, int width, int height);
bool sprite3dBeginPass();                               // false: nothing may be drawn in this pass
void sprite3dDraw(int sprite, int x, int y, int alpha); // alpha 0-255, blended over the picture
void sprite3dEndPass();
