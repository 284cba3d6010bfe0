# The supported executable's digest and the manifest of the store release, compiled into the
# front end as a generated header. Both are values of that release, supplied at configure time.
if(NOT TOV_SUPPORTED_SHA256 STREQUAL "" AND NOT TOV_SUPPORTED_SHA256 MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "TOV_SUPPORTED_SHA256 must be 64 lower-case hexadecimal digits")
endif()
string(LENGTH "${TOV_SUPPORTED_SHA256}" _tov_digest_length)
if(NOT _tov_digest_length EQUAL 0 AND NOT _tov_digest_length EQUAL 64)
  message(FATAL_ERROR "TOV_SUPPORTED_SHA256 must be 64 lower-case hexadecimal digits")
endif()

set(_tov_assets "")
if(NOT TOV_RELEASE_MANIFEST STREQUAL "")
  if(NOT EXISTS "${TOV_RELEASE_MANIFEST}")
    message(FATAL_ERROR "TOV_RELEASE_MANIFEST: no file ${TOV_RELEASE_MANIFEST}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TOV_RELEASE_MANIFEST}")
  file(STRINGS "${TOV_RELEASE_MANIFEST}" _tov_lines)
  foreach(_line IN LISTS _tov_lines)
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
      continue()
    endif()
    # relative path (letters, digits, '_', '-', '.', '/'; no '..' component), size, SHA-256
    if(NOT _line MATCHES "^([A-Za-z0-9_./-]+)[ \t]+([0-9]+)[ \t]+([0-9a-f]+)$")
      message(FATAL_ERROR "TOV_RELEASE_MANIFEST: bad line '${_line}'")
    endif()
    set(_path "${CMAKE_MATCH_1}")
    set(_size "${CMAKE_MATCH_2}")
    set(_digest "${CMAKE_MATCH_3}")
    string(LENGTH "${_digest}" _len)
    if(_path MATCHES "(^|/)\\.\\.(/|$)" OR _path MATCHES "^/" OR NOT _len EQUAL 64)
      message(FATAL_ERROR "TOV_RELEASE_MANIFEST: bad line '${_line}'")
    endif()
    string(APPEND _tov_assets "    {\"${_path}\", ${_size}ull, \"${_digest}\"},\n")
  endforeach()
endif()

file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/generated/frontend/release_values.h" CONTENT
"// Generated from TOV_SUPPORTED_SHA256 and TOV_RELEASE_MANIFEST; empty when not configured.
#pragma once
#include \"frontend/identity.h\"
inline constexpr const char kReleaseExecutableSha256[] = \"${TOV_SUPPORTED_SHA256}\";
inline constexpr tov_required_asset kReleaseAssets[] = {
${_tov_assets}    {nullptr, 0, nullptr},
};
" @ONLY)
target_include_directories(tov_frontend PRIVATE "${PROJECT_BINARY_DIR}/generated")
