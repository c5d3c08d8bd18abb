// SPDX-License-Identifier: MIT
// Pictures as PNG images: 4-bit indexed colour over the VGA palette (or, for a picture with
// colours of its own, the smallest form that holds them), deflated a scanline at a time by the
// cell picture encoder, so that a picture of any height needs one scanline and the encoder's
// window of memory; and as animated PNG images of two frames, for blinking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pixels/pixel_rows.h"

namespace kib {

// Writes the image of `pixels` to `out`; false when writing failed.
bool write_png(const PixelRows& pixels, std::FILE* out);

// How long a frame of an animated image shows: numerator / denominator seconds.
struct FrameDelay {
  std::uint16_t numerator;
  std::uint16_t denominator;
};

// A phase of the VGA's blinking: 16 frames of its 70 Hz display.
inline constexpr FrameDelay kBlinkPhaseDelay{16, 70};

// The scanlines [begin, end) of a frame.
struct ScanlineBand {
  std::size_t begin;
  std::size_t end;
};

// Writes an animated image (APNG) to `out` that shows `first`, then `second`, each for `delay`,
// over and over. `first` is the image's default image, all that a reader that does not animate
// shows. Of `second` only the scanlines of `band` are written (at least one), drawn over the
// first frame's.
// The two are phases of one picture, of one size, format and palette. False when writing
// failed.
bool write_two_frame_png(const PixelRows& first, const PixelRows& second, ScanlineBand band,
                         FrameDelay delay, std::FILE* out);

}  // namespace kib
