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

// Installs resources/trundel.css for the whole screen.
void LoadStylesheet();

// Height in pixels of the window font's text at the screen's resolution.
int MeasuredTextHeight();

}  // namespace platform
