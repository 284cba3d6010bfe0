// The movement code's diagnostic lines.
#pragma once

void movement_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
