// Host virtual-memory layer under the guest address space.
#pragma once

#include "platform/types.h"

void* tov_vm_reserve(void* address, u64 size, int commit, int exact);
int tov_vm_replace(void* address, u64 size, int commit);
void tov_vm_release(void* address, u64 size);
void tov_vm_discard(void* address, u64 size);
u32 tov_vm_page_size();
int tov_vm_map_file(void* address, u64 size, int fd, u64 offset, int writable, int copy_on_write);
