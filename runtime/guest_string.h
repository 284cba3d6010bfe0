// Strings between host and guest: the wsprintfA formatter, string arguments that may be
// atoms, guest and host copies, ASCII case-insensitive comparison and a run-once guard.
#pragma once

#include "runtime/types.h"

// Formats into out (at most capacity - 1 characters and a NUL) with the variable arguments
// read as 32-bit words from guest memory starting at `args`. Returns the characters written.
u32 hle_guest_format(char* out, u64 capacity, const char* format, u32 args);

// Guest value of a string argument that may also be an atom or integer id: values below
// 0x10000 pass unchanged, a pointer into guest memory gives its guest address, any other
// host string is copied into the calling thread's scratch arena.
u32 hle_guest_str_or_atom(const char* s);

// Copy into a new guest-heap block; 0 for null or when the heap is exhausted.
u32 hle_guest_strdup(const char* s);

// Copy on the C heap (the caller frees it); null for null or when out of memory.
char* tov_string_duplicate(const char* s);

// Compare after mapping A-Z to a-z (other bytes unchanged): the difference of the first
// differing pair as unsigned bytes, 0 when equal up to n characters or a common NUL.
int tov_string_compare_case_n(const char* a, const char* b, u64 n);
int tov_string_compare_case(const char* a, const char* b);
// Byte-wise comparison: the difference of the first differing pair as unsigned bytes, 0 when
// equal.
int tov_string_compare(const char* a, const char* b);
