#pragma once

// The graphics driver (Mesa) writes the shaders it compiles to a disk cache from a thread of the
// lowest priority, and the process's end waits for that thread. On a busy machine that thread
// waits for the processor, and the program went on for seconds after its windows had gone. The
// only shaders here are the template preview's, compiled in moments, so the cache is switched off.
//
// Call in main() before the application object exists; a value the user has set is kept.
void SkipShaderDiskCache();
