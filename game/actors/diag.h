// The actor engine's own diagnostic lines ("[actors] ..."), for level data it refuses.
#pragma once

void actor_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The line, then the end of the game with the status of refused data (10).
[[noreturn]] void actor_refuse(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
