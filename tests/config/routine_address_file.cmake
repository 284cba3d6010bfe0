# The routine-address file's checks, run as `cmake -DPROJECT_SOURCE_DIR=... -DWORK=... -P` this
# file: good lines make registrations and case addresses, each bad line fails naming itself, a
# file naming no routine and no case is taken with a warning. @FILE@ in a wanted text stands for
# the case's file.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../game/routine_addresses.cmake)
if(NOT DEFINED CASE)
  # The driver: every case in its own cmake, since a failing check ends the script.
  # A line giving the address of a routine the sources register (the first in the executable's
  # code): the check names the routine and where it is registered.
  tov_registered_routines(registered)
  set(taken "")
  foreach(r IN LISTS registered)
    string(REPLACE "|" ";" r "${r}")
    list(GET r 0 va)
    math(EXPR at "${va}")
    if(at GREATER_EQUAL _tov_code_first AND at LESS_EQUAL _tov_code_last)
      set(taken "${va}")
      list(GET r 1 taken_by)
      list(GET r 2 taken_in)
      break()
    endif()
  endforeach()
  if(taken STREQUAL "")
    message(FATAL_ERROR "no registration in the executable's code was read from the sources")
  endif()
  set(cases
    "empty||0|@FILE@ names no routine and no case: the build goes on as without it"
    "comments only|# the addresses are not known yet\n\n   # nor here\n|0|@FILE@ names no routine and no case"
    "registered|menu_title_init 0x41C000\nhud_init ${taken}  # taken\n|1|@FILE@:2: 'hud_init ${taken} # taken': ${taken_by} is registered there (${taken_in})"
    "good|menu_title_init 0x41C000\n# a comment\n\nhud_init 0x0041d010  # the HUD\n|0|k_hud_init{routine_address::hud_init, 0x41d010, \"hud_init\"}"
    "malformed|menu_title_init 41C000\n|1|:1: 'menu_title_init 41C000': not 'name 0xADDRESS'"
    "unknown|menu_title_init 0x41C000\nno_such_routine 0x41C010\n|1|:2: 'no_such_routine 0x41C010': no routine of that name has a stand-in"
    "outside|hud_draw 0x455B84\n|1|:1: 'hud_draw 0x455B84': outside the executable's code"
    "wide|hud_draw 0x100401000\n|1|the address is wider than 32 bits"
    "name twice|hud_draw 0x41C000\nhud_draw 0x41C010\n|1|:2: 'hud_draw 0x41C010': hud_draw is given twice"
    "address twice|hud_draw 0x41C000\nhud_init 0x41c000\n|1|:2: 'hud_init 0x41c000': the address is given twice"
    # Switch cases: the same rules, over routines' and cases' lines alike.
    "case good|conveyor_fast_left 0x421150 # a case\nhud_init 0x41d010\n|0|k_conveyor_fast_left{switch_cases::conveyor_fast_left, 0x421150}"
    "case only|orientation_quadrant 0x0042080c\n|0|k_orientation_quadrant{switch_cases::orientation_quadrant, 0x42080c}"
    "case unknown|conveyor_sideways 0x421150\n|1|:1: 'conveyor_sideways 0x421150': no routine of that name has a stand-in and no switch has a case of that name"
    "case malformed|conveyor_none 421150\n|1|:1: 'conveyor_none 421150': not 'name 0xADDRESS'"
    "case outside|conveyor_none 0x4210\n|1|:1: 'conveyor_none 0x4210': outside the executable's code"
    "case twice|conveyor_none 0x421150\nconveyor_none 0x421160\n|1|:2: 'conveyor_none 0x421160': conveyor_none is given twice"
    "case address twice|conveyor_none 0x421150\nconveyor_fast_left 0x421150\n|1|:2: 'conveyor_fast_left 0x421150': the address is given twice"
    "case address of two switches|conveyor_none 0x421150\nstick_carrier_lost 0x421150\n|1|:2: 'stick_carrier_lost 0x421150': the address is given twice"
    "case at a routine's line|hud_init 0x421150\nconveyor_none 0x421150\n|1|:2: 'conveyor_none 0x421150': the address is given twice"
    "case registered|conveyor_none ${taken}\n|1|@FILE@:1: 'conveyor_none ${taken}': ${taken_by} is registered there (${taken_in})"
    # The ways a registration is written, in the sources of the tree below.
    "form wrapped|hud_init 0x41C000\n|1|@FILE@:1: 'hud_init 0x41C000': a_routine is registered there (game/forms/forms.cpp:3)|tree"
    "form constant|hud_init 0x41C020\n|1|b_proc is registered there (game/forms/forms.cpp:6)|tree"
    "form constant array|hud_init 0x41C040\n|1|c_routine is registered there (game/forms/forms.cpp:7)|tree"
    "form own macro|hud_init 0x41C050\n|1|d_body is registered there (game/forms/forms.cpp:10)|tree"
    "form registrar array|hud_init 0x41C070\n|1|op_two is registered there (game/forms/forms.cpp:15)|tree"
    "form register|hud_init 0x41C080\n|1|e_routine is registered there (game/forms/forms.cpp:16)|tree"
    "form not registered|menu_title_init 0x41C010\nhud_init 0x41C090\nhud_draw 0x41C0A0\n|0|k_hud_draw{routine_address::hud_draw, 0x41c0a0, \"hud_draw\"}|tree")
  # Every case the switch list declares, read loosely, is taken (the reader's pattern holds to the
  # list as the formatter leaves it).
  file(READ ${PROJECT_SOURCE_DIR}/game/switch_cases.h switch_list)
  string(REGEX MATCHALL "\n[ \t]*C\\([ \t]*[a-z0-9_]+[ \t]*,[ \t]*[a-z0-9_]+[ \t]*\\)" declared "${switch_list}")
  set(every "")
  set(va 4329728)  # 0x421000
  foreach(d IN LISTS declared)
    string(REGEX REPLACE "^.*,[ \t]*([a-z0-9_]+)[ \t]*\\)$" "\\1" d "${d}")
    math(EXPR va "${va} + 16" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND every "${d} ${va}\\n")
    set(last "k_${d}{switch_cases::${d}, ${va}}")
  endforeach()
  list(LENGTH declared declared_count)
  if(declared_count LESS 10)
    message(FATAL_ERROR "only ${declared_count} switch cases read from game/switch_cases.h")
  endif()
  list(APPEND cases "every case|${every}|0|${last}")
  # A source tree of registrations written as the formatter and the macros leave them; never
  # compiled.
  set(tree "${WORK}/tree")
  configure_file(${PROJECT_SOURCE_DIR}/game/routine_addresses.h ${tree}/game/routine_addresses.h COPYONLY)
  configure_file(${PROJECT_SOURCE_DIR}/game/switch_cases.h ${tree}/game/switch_cases.h COPYONLY)
  file(WRITE ${tree}/graphics/words.h [=[
inline constexpr u32 kFirst = 0x41C010, kSecond = 0x41C020;
inline constexpr u32 kList[] = {0x41C030,
                                0x41C040};
]=])
  file(WRITE ${tree}/game/forms/forms.cpp [=[
#include "graphics/words.h"

RECOMP_CDECL(
    0x41C000,  // a comment
    a_routine);
RECOMP_STDCALL(kSecond, b_proc);
RECOMP_CDECL(kList[1], c_routine);
#define ENTRY(va) \
  RECOMP_ENTRY(va, d_body)
ENTRY(0x41C050);
#define OPS(X) \
  X(op_one, 0x41C060) \
  X(op_two, 0x41C070)
#define INNER(name, addr) {addr, &inner<addr>, #name},
static const recomp_registrar g_inner[] = {OPS(INNER)};
RECOMP_REGISTER(0x41C080, &recomp_regs<e_routine, 0x41C080, &g_eax,
                &g_ecx>, "e_routine");
// RECOMP_CDECL(0x41C090, gone);
/* RECOMP_CDECL(0x41C0A0, gone_too); */
]=])
  set(failed 0)
  foreach(c IN LISTS cases)
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 name)
    list(GET parts 1 text)
    list(GET parts 2 want_status)
    list(GET parts 3 want)
    set(source_dir "${PROJECT_SOURCE_DIR}")
    list(LENGTH parts fields)
    if(fields GREATER 4)
      set(source_dir "${tree}")
    endif()
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE " " "_" file_name "${name}")
    file(WRITE "${WORK}/${file_name}.txt" "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DPROJECT_SOURCE_DIR=${source_dir} -DWORK=${WORK}
                            -DCASE=${file_name} -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REPLACE "@FILE@" "${WORK}/${file_name}.txt" want "${want}")
    set(seen "${out}")
    if(want_status EQUAL 0 AND EXISTS "${WORK}/${file_name}.cpp")
      file(READ "${WORK}/${file_name}.cpp" made)
      string(APPEND seen "${made}")
    endif()
    # CMake folds long messages: compare with white space folded.
    string(REGEX REPLACE "[ \t\n]+" " " seen "${seen}")
    string(FIND "${seen}" "${want}" at)
    if((want_status EQUAL 0 AND NOT status EQUAL 0) OR (NOT want_status EQUAL 0 AND status EQUAL 0) OR at EQUAL -1)
      message(SEND_ERROR "case '${name}': status ${status}, wanted '${want}' in:\n${seen}")
      set(failed 1)
    endif()
  endforeach()
  if(failed)
    message(FATAL_ERROR "routine-address file checks failed")
  endif()
  message(STATUS "every routine-address file case holds")
  return()
endif()

tov_routine_address_table("${WORK}/${CASE}.txt" "${WORK}/${CASE}.cpp")
