// Layer-internal: the stylesheet that makes each widget fit its designed box,
// and the faces that stand in for the designed fonts.
#pragma once

namespace platform {

// "MS Sans Serif" resolves to this face; "Times New Roman" to its
// metric-compatible stand-in.
inline constexpr char SansFace[] = "Liberation Sans";
inline constexpr char SerifFace[] = "Liberation Serif";
// The designed window font: 8 points, 11 pixels at 96 pixels per inch.
inline constexpr int WindowFontPixels = 11;
// The resolution the windows were designed at.
inline constexpr double DesignedResolution = 96.0;

// Installs resources/trundel.css for the whole screen, with the window font
// at the screen's resolution.
void LoadStylesheet();

// The screen's logical resolution in pixels per inch: the desktop's setting
// (Xft.dpi, or its text scaling factor) times GDK_DPI_SCALE; 96 without one.
double ScreenResolution();

// A designed font height (pixels at 96 pixels per inch) at the screen's
// resolution, rounded to whole pixels as the system scales a font.
int ScaledFontHeight(int designed_pixels);

// Height in pixels of the window font's text at the screen's resolution.
int MeasuredTextHeight();

}  // namespace platform
