// SPDX-License-Identifier: MIT
#include "ansi/escape.h"

namespace kib {

// Holds up drawing by polling the clock until a target tick. Midnight lowers the target by a day:
// 5 ticks from kTicksPerDay - 2 end at tick 3 of the new day.
void dlay(Clock& clock, std::uint16_t& ticks) {
  std::uint32_t tick_target = clock.read_clock().ticks + ticks;
  for (;;) {
    const ClockReading reading = clock.read_clock();
    if (reading.midnight) {
      tick_target -= kTicksPerDay;  // the count started again at 0
      continue;
    }
    if (reading.ticks >= tick_target) return;
  }
}

void wait_display_speed(EscapeContext& ctx) {
  if (ctx.render.DisplaySpeed <= 0) return;
  auto ticks = static_cast<std::uint16_t>(ctx.render.DisplaySpeed);
  dlay(ctx.console.clock, ticks);
}

}  // namespace kib
