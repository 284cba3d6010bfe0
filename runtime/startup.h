// The program entry's start-up sequence and the stand-alone boot operations.
#pragma once

#include "runtime/types.h"

int tov_main(int argc, char** argv);

void recomp_host_init();
int recomp_host_boot(const char* path);
int recomp_host_boot_permissive(const char* path);
u32 recomp_host_entry();
u32 recomp_host_run();
int recomp_host_main(int argc, char** argv);
