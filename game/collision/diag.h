// The collision code's diagnostic lines and its refusal of broken level data.
#pragma once

void collision_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One line, then the game's exit code for level data it cannot use.
[[noreturn]] void collision_refuse(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
