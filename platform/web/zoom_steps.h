// The page zoom levels that Ctrl+plus, Ctrl+minus and Ctrl+wheel step
// through: the ladder GNOME Web uses, from 30 % to 300 %.
#pragma once

namespace platform::internal {

inline constexpr double MinimumZoom = 0.30;
inline constexpr double MaximumZoom = 3.00;

// The level `steps` rungs above (or, negative, below) `level`. A level
// between two rungs goes to the next one in the direction asked; the ends
// hold.
double SteppedZoom(double level, int steps);

}  // namespace platform::internal
