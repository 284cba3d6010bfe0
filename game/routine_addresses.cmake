# The true entry addresses of routines registered at stand-ins (game/routine_addresses.h), given
# by a packager who knows them for the supported release, like its digest: TOV_ROUTINE_ADDRESSES
# names a file of lines "name 0xADDRESS" ('#' starts a comment). Each routine named there is
# registered at that address as well as at its stand-in.
#
# tov_routine_address_table(FILE OUT_SOURCE) checks FILE and writes a source of registrations,
# failing the configure step on a line that names no stand-in, an address outside the
# executable's code or an address given twice. An address where the project registers another
# routine stops the table check that runs after the build (tov_routine_table_check).
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(TOV_ROUTINE_ADDRESSES "" CACHE FILEPATH "File of lines 'name 0xADDRESS': true addresses of stand-in routines")
endif()

# The supported executable's entry points lie from 0x401000 to 0x44F5EA.
set(_tov_code_first 4198400)  # 0x401000
set(_tov_code_last 4519402)   # 0x44F5EA

function(tov_routine_address_table file out_source)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "routine addresses: no file ${file}")
  endif()
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}"
      "${PROJECT_SOURCE_DIR}/game/routine_addresses.h")
  endif()
  file(READ "${PROJECT_SOURCE_DIR}/game/routine_addresses.h" _header)
  string(REGEX MATCHALL "\n  X\\([a-z0-9_]+," _decls "${_header}")
  set(_known "")
  foreach(_d IN LISTS _decls)
    string(REGEX REPLACE "^\n  X\\(([a-z0-9_]+),$" "\\1" _d "${_d}")
    list(APPEND _known "${_d}")
  endforeach()

  file(STRINGS "${file}" _lines)
  set(_rows "")
  set(_seen_names "")
  set(_seen_addresses "")
  set(_n 0)
  foreach(_raw IN LISTS _lines)
    math(EXPR _n "${_n} + 1")
    string(REGEX REPLACE "#.*$" "" _line "${_raw}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
      continue()
    endif()
    set(_where "${file}:${_n}: '${_raw}'")
    if(NOT _line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+0[xX]([0-9A-Fa-f]+)$")
      message(FATAL_ERROR "routine addresses: ${_where}: not 'name 0xADDRESS'")
    endif()
    set(_name "${CMAKE_MATCH_1}")
    set(_hex "${CMAKE_MATCH_2}")
    string(LENGTH "${_hex}" _len)
    if(_len GREATER 8)
      message(FATAL_ERROR "routine addresses: ${_where}: the address is wider than 32 bits")
    endif()
    if(NOT _name IN_LIST _known)
      message(FATAL_ERROR "routine addresses: ${_where}: no routine of that name has a stand-in")
    endif()
    if(_name IN_LIST _seen_names)
      message(FATAL_ERROR "routine addresses: ${_where}: ${_name} is given twice")
    endif()
    math(EXPR _va "0x${_hex}")
    if(_va LESS _tov_code_first OR _va GREATER _tov_code_last)
      message(FATAL_ERROR "routine addresses: ${_where}: outside the executable's code (0x401000 to 0x44F5EA)")
    endif()
    math(EXPR _va_hex "${_va}" OUTPUT_FORMAT HEXADECIMAL)
    if(_va_hex IN_LIST _seen_addresses)
      message(FATAL_ERROR "routine addresses: ${_where}: the address is given twice")
    endif()
    list(APPEND _seen_names "${_name}")
    list(APPEND _seen_addresses "${_va_hex}")
    string(APPEND _rows "const recomp_alias_registrar k_${_name}{routine_address::${_name}, ${_va_hex}, \"${_name}\"};\n")
  endforeach()

  file(CONFIGURE OUTPUT "${out_source}" CONTENT
"// Generated from ${file}: true addresses of routines registered at stand-ins.
#include \"game/routine_addresses.h\"
#include \"runtime/recomp.h\"

namespace {
${_rows}}  // namespace
" @ONLY)
endfunction()
