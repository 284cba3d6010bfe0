// Windows error numbers the emulation hands to the guest, as last-error codes or results.
#pragma once

#include "runtime/types.h"

// Guest code compares these values with the numbers it was built with, so each must stay equal to
// the Windows code of the same meaning.
inline constexpr u32 kErrorSuccess = 0;
inline constexpr u32 kErrorInvalidFunction = 1;
inline constexpr u32 kErrorFileNotFound = 2;
inline constexpr u32 kErrorPathNotFound = 3;
inline constexpr u32 kErrorTooManyOpenFiles = 4;
inline constexpr u32 kErrorAccessDenied = 5;
inline constexpr u32 kErrorInvalidHandle = 6;
// Windows has two distinct out-of-memory codes, 8 and 14; a guest may test for just one, so they
// are not interchangeable.
inline constexpr u32 kErrorNotEnoughMemory = 8;
inline constexpr u32 kErrorOutOfMemory = 14;
inline constexpr u32 kErrorNoMoreFiles = 18;
inline constexpr u32 kErrorNotSupported = 50;
inline constexpr u32 kErrorFileExists = 80;
inline constexpr u32 kErrorInvalidParameter = 87;
// 13 stands out of numeric order here; the list is not sorted throughout.
inline constexpr u32 kErrorInvalidData = 13;
inline constexpr u32 kErrorCallNotImplemented = 120;
inline constexpr u32 kErrorInsufficientBuffer = 122;
inline constexpr u32 kErrorModNotFound = 126;
inline constexpr u32 kErrorProcNotFound = 127;
inline constexpr u32 kErrorNegativeSeek = 131;
inline constexpr u32 kErrorAlreadyExists = 183;
inline constexpr u32 kErrorEnvVarNotFound = 203;
// Tells the guest that more data remains, unlike 122, which says the buffer was too small for the
// call.
inline constexpr u32 kErrorMoreData = 234;
inline constexpr u32 kErrorNoMoreItems = 259;
inline constexpr u32 kErrorDirectory = 267;
inline constexpr u32 kErrorNotOwner = 288;
inline constexpr u32 kErrorArithmeticOverflow = 534;
inline constexpr u32 kErrorNoAccess = 998;
inline constexpr u32 kErrorFileInvalid = 1006;
inline constexpr u32 kErrorResourceTypeNotFound = 1813;
inline constexpr u32 kErrorResourceNameNotFound = 1814;
