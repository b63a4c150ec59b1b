#pragma once

namespace fx {

/// Milliseconds since this process started, from the kernel's start time of the process (which it
/// keeps to its clock tick, 10 ms on most systems, so this reads up to a tick long); where the
/// system cannot tell, since this library's static initialisation.
double MillisSinceProcessStart();

} // namespace fx
