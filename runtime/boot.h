// Booting the executable: map it at its preferred base, enter it as the main module, bind its
// imports and run its entry point.
#pragma once

#include "runtime/types.h"

// Registers the library tables in the import-shim table, in their fixed order. The program
// defines it (app/startup.cpp), where the order of the tables is kept.
void recomp_host_init();

// Strict: 0, or 2 when the image cannot be mapped or has unresolved imports.
int recomp_host_boot(const char* path);
// Unresolved imports become stubs: 0, or 1 when the image cannot be mapped.
int recomp_host_boot_permissive(const char* path);
// The booted image's entry point (0 before a boot).
u32 recomp_host_entry();
// Calls the entry point; fatal before a boot.
u32 recomp_host_run();
