// SPDX-License-Identifier: MIT
// Pictures as PNG images: 4-bit indexed colour over the VGA palette (or, for a picture with
// colours of its own, the smallest form that holds them), deflated a scanline at a time by the
// cell picture encoder, so that a picture of any height needs one scanline and the encoder's
// window of memory.
#pragma once

#include <cstdio>

#include "pixels/pixel_rows.h"

namespace kib {

// Writes the image of `pixels` to `out`; false when writing failed.
bool write_png(const PixelRows& pixels, std::FILE* out);

}  // namespace kib
