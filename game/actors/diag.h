// The actor engine's own diagnostic lines ("[actors] ..."), for level data it refuses.
#pragma once

void actor_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
