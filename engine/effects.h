// Whole-screen effects: the faded copy, widening of video frames, and the view zoom.
#pragma once
#include <cstdint>

extern double  gZoomX, gZoomY;            // 1.0 .. 2.0
extern int32_t gMouseScreenX, gMouseScreenY;   // the mouse before the zoom mapping

// image: u16 width, u16 height, pixels; size is the block's size. The image must be
// 640 x 480; anything else is refused (-1).
int  ScreenCopyFaded(const void* image, uint32_t size, int level);
// frame: rows of 320 pixels; the last pixel of each row is averaged with itself.
void VideoFrameWiden555(const uint16_t* frame, int rows);
void VideoFrameWiden565(const uint16_t* frame, int rows);
void ScreenZoomSet(double zx, double zy);
void ScreenZoomAddX(double d);
void ScreenZoomAddY(double d);
void ScreenZoomSubX(double d);
void ScreenZoomSubY(double d);
double ScreenZoomGetX();
void ScreenZoomApply();
void ScreenZoomMouse();
void ScreenStretch(uint16_t* buffer, int srcW, int srcH, int w, int h, int pitch, int halfMask);
