#pragma once
// Whether this build can start threads. The browser build without pthreads cannot (std::thread
// throws there): work that would go to a thread runs on the calling thread or from the frame's
// queue instead.

namespace fx {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif

} // namespace fx
