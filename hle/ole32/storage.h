// Emulated structured storage: StgCreateDocfile, StgOpenStorage, OleSaveToStream and
// OleLoadFromStream, with IStorage and IStream objects in guest memory over a compound file
// held whole in host memory. A file is written back whole at Commit and at its last release
// when it was opened for writing and changed.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kSTG_E_FILENOTFOUND = 0x80030002u;
inline constexpr u32 kSTG_E_ACCESSDENIED = 0x80030005u;
inline constexpr u32 kSTG_E_INSUFFICIENTMEMORY = 0x80030008u;
inline constexpr u32 kSTG_E_INVALIDPOINTER = 0x80030009u;
inline constexpr u32 kSTG_E_SEEKERROR = 0x80030019u;
inline constexpr u32 kSTG_E_WRITEFAULT = 0x8003001Du;
inline constexpr u32 kSTG_E_READFAULT = 0x8003001Eu;
inline constexpr u32 kSTG_E_FILEALREADYEXISTS = 0x80030050u;
inline constexpr u32 kSTG_E_MEDIUMFULL = 0x80030070u;
inline constexpr u32 kSTG_E_INVALIDHEADER = 0x800300FBu;

u32 s_StgCreateDocfile(u32 name, u32 mode, u32 reserved, u32 out);
u32 s_StgOpenStorage(u32 name, u32 priority, u32 mode, u32 exclude, u32 reserved, u32 out);
u32 s_OleSaveToStream(u32 persist, u32 stream);
u32 s_OleLoadFromStream(u32 stream, u32 iid, u32 out);

u32 st_QueryInterface(u32 self, u32 iid, u32 out);
u32 st_CreateStream(u32 self, u32 name, u32 mode, u32 r1, u32 r2, u32 out);
u32 st_OpenStream(u32 self, u32 name, u32 r1, u32 mode, u32 r2, u32 out);
u32 st_CreateStorage(u32 self, u32 name, u32 mode, u32 r1, u32 r2, u32 out);
u32 st_OpenStorage(u32 self, u32 name, u32 priority, u32 mode, u32 exclude, u32 r, u32 out);
u32 st_Commit(u32 self, u32 flags);
u32 st_DestroyElement(u32 self, u32 name);
u32 st_SetClass(u32 self, u32 clsid);
u32 stg_Release(u32 self);
u32 st_SetStateBits(u32 self, u32 bits, u32 mask);
// RenameElement, MoveElementTo, SetElementTimes: refused on a read-only file, else not served.
u32 st_change_notimpl_3(u32 self, u32, u32);
u32 st_change_notimpl_5(u32 self, u32, u32, u32, u32);
u32 stg_notimpl_5(u32, u32, u32, u32, u32);
u32 stg_ok_1(u32);

u32 sm_QueryInterface(u32 self, u32 iid, u32 out);
u32 sm_Read(u32 self, u32 buffer, u32 count, u32 read);
u32 sm_Write(u32 self, u32 buffer, u32 count, u32 written);
u32 sm_Seek(u32 self, u32 move_low, u32 move_high, u32 origin, u32 position);
u32 sm_SetSize(u32 self, u32 size_low, u32 size_high);
u32 sm_CopyTo(u32 self, u32 dest, u32 count_low, u32 count_high, u32 read, u32 written);
u32 sm_LockRegion(u32 self, u32 offset_low, u32 offset_high, u32 count_low, u32 count_high, u32 type);
u32 sm_Stat(u32 self, u32 statstg, u32 flag);
u32 sm_Clone(u32 self, u32 out);
