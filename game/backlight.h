// Keeping the backlight on while the game runs: the backlight time-outs in
// the registry are raised for the run and put back at the end, and the power
// manager is asked to keep the backlight at full power.
//
// A time-out value that did not exist (or could not be read) at start-up is
// removed again at the end, never written back with a value nobody read.
#pragma once

#include "platform/types.h"

constexpr DWORD kBacklightRunTimeout = 1200000;

// Reads "BatteryTimeout" and "ACTimeout" under "ControlPanel\Backlight",
// writes 1200000 into both, signals "BackLightChangeEvent", then acquires
// the backlight's power requirement.
void OverrideBacklightTimeouts();
// Puts the saved values back (removing those that did not exist), signals
// the event, and releases the power requirement.
void RestoreBacklightTimeouts();
// SetPowerRequirement("BKL1:", D0, by name) through "coredll.dll"; nothing
// when the library or the call is missing.
void AcquireBacklightPower();
void ReleaseBacklightPower();
