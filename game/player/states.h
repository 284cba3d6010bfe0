// The player's state routines: the ENTER and UPDATE of every state (player actor as the only
// argument) and the helpers the families share.
#pragma once

#include "runtime/types.h"

// Standing, walking and running.
void player_enter_state0(u32 a);
void player_update_state0(u32 a);
void player_enter_state9(u32 a);
void player_update_state9(u32 a);
void player_enter_state10(u32 a);
void player_update_state10(u32 a);
void player_enter_state11(u32 a);
void player_update_state11(u32 a);
void player_enter_state21(u32 a);
void player_update_state21(u32 a);
void player_start_walk(u32 a);
void player_enter_state22(u32 a);
void player_update_state22(u32 a);
void player_enter_state40(u32 a);
void player_update_state40(u32 a);
void player_enter_state41(u32 a);
void player_update_state41(u32 a);
void player_ground_run(u32 a, i32 accel);
u32 player_try_ground_action(u32 a);

// Jumping, falling and tumbling.
void player_enter_state12(u32 a);
void player_jump_start(u32 a);
void player_update_state12(u32 a);
void player_enter_state13(u32 a);
void player_fall_start(u32 a);
void player_update_state13(u32 a);
void player_enter_state16(u32 a);
void player_tumble_start(u32 a);
void player_update_state16(u32 a);
void player_air_steer(u32 a, i32 accel);
u32 player_air_checks(u32 a);
u32 player_try_air_state17(u32 a);
u32 player_try_air_attack(u32 a);

// Landings and the running jump.
void player_enter_state42(u32 a);
void player_update_state42(u32 a);
void player_enter_state45(u32 a);
void player_update_state45(u32 a);
void player_enter_state43(u32 a);
void player_update_state43(u32 a);
void player_enter_state14(u32 a);
void player_update_state14(u32 a);
void player_enter_state15(u32 a);
void player_update_state15(u32 a);
void player_enter_state44(u32 a);
void player_update_state44(u32 a);

// Level start and level end.
void player_enter_state1(u32 a);
void player_enter_state1_tail(u32 a);
void player_update_state1(u32 a);
void player_enter_state2(u32 a);
void player_update_state2(u32 a);
void player_enter_state85(u32 a);
void player_update_state85(u32 a);

// Walls, ceilings and solid actors: the crawls, their corner moves and the surface actions.
void player_enter_state61(u32 a);
void player_wall_move_update(u32 a);
void player_enter_state80(u32 a);
void player_update_state80(u32 a);
void player_enter_state62(u32 a);
void player_update_state62(u32 a);
void player_enter_state64(u32 a);
void player_update_state64(u32 a);
void player_enter_state66(u32 a, u32 mode_x, u32 mode_y);
void player_enter_state66_floor(u32 a);
void player_update_state66(u32 a);
void player_enter_state68(u32 a);
void player_update_state68(u32 a);
void player_enter_state70(u32 a);
void player_update_state70(u32 a);
void player_enter_state71(u32 a);
void player_update_state71(u32 a);
void player_enter_state58(u32 a);
void player_update_state58(u32 a);
void player_enter_state59(u32 a);
void player_update_state59(u32 a);
void player_enter_state72(u32 a);
void player_update_state72(u32 a);
void player_enter_state73(u32 a);
void player_update_state73(u32 a);
void player_enter_state74(u32 a);
void player_update_state74(u32 a);
void player_enter_state75(u32 a);
void player_update_state75(u32 a);
void player_enter_state76(u32 a);
void player_update_state76(u32 a);
void player_enter_state51(u32 a);
void player_update_state51(u32 a);
void player_enter_state79(u32 a);
void player_enter_state81(u32 a);
void player_enter_stub(u32 a);

// Skids, stops and turns.
void player_enter_state24(u32 a);
void player_update_state24(u32 a);
void player_enter_state25(u32 a);
void player_update_state25(u32 a);
void player_enter_state26(u32 a);
void player_update_state26(u32 a);
void player_enter_state7(u32 a);
void player_update_state7(u32 a);
void player_enter_state8(u32 a);
void player_update_state8(u32 a);
void player_enter_state27(u32 a);
void player_update_state27(u32 a);

// The crouch, the standing tongue and the standing tail whip.
void player_enter_state29(u32 a);
void player_update_state29(u32 a);
void player_enter_state30(u32 a);
void player_update_state30(u32 a);
void player_enter_state36(u32 a);
void player_update_state36(u32 a);
void player_enter_state28(u32 a);
void player_enter_state28_at_start(u32 a);
void player_update_state28(u32 a);
void player_enter_state37(u32 a);
void player_update_state37(u32 a);
void player_enter_state38(u32 a);
void player_update_state38(u32 a);
void player_steer_by_pad(u32 a, i32 accel);
void player_enter_settle(u32 a);
void player_update_settle(u32 a);
void player_state_empty(u32 a);

// The crouch's actions.
void player_enter_state31(u32 a);
void player_update_state31(u32 a);
void player_enter_state32(u32 a);
void player_update_state32(u32 a);
void player_enter_state33(u32 a);
void player_update_state33(u32 a);
void player_enter_state34(u32 a);
void player_update_state34(u32 a);
void player_enter_state35(u32 a);
void player_update_state35(u32 a);

// Looking up and the upward tail whip.
void player_enter_state6(u32 a);
void player_update_state6(u32 a);
void player_enter_state39(u32 a);
void player_update_state39(u32 a);

// The dive and the bounce.
void player_enter_state3(u32 a);
void player_update_state3(u32 a);
void player_enter_state4(u32 a);
void player_update_state4(u32 a);
void player_enter_state5(u32 a);
void player_update_state5(u32 a);
void player_enter_state89(u32 a);
void player_update_state89(u32 a);

// Grabs and the tube entry.
void player_enter_state55(u32 a);
void player_update_state55(u32 a);
void player_enter_state56(u32 a);
void player_update_state56(u32 a);
void player_enter_state78(u32 a);
void player_update_state78(u32 a);

// Letting go and pushing off.
void player_enter_state57(u32 a);
void player_update_state57(u32 a);
void player_enter_state77(u32 a);
void player_update_state77(u32 a);

// Actions in the air.
void player_enter_state17(u32 a);
void player_update_state17(u32 a);
void player_enter_state18(u32 a);
void player_update_state18(u32 a);
void player_enter_state19(u32 a);
void player_update_state19(u32 a);
void player_enter_state20(u32 a);
void player_update_state20(u32 a);

// Tubes: the crawl and the turn, the spin and the tail whip.
void player_enter_state46(u32 a);
void player_update_state46(u32 a);
void player_enter_state50(u32 a);
void player_update_state50(u32 a);
void player_enter_state52(u32 a);
void player_update_state52(u32 a);
void player_enter_state53(u32 a);
void player_update_state53(u32 a);
void player_enter_state47(u32 a);
void player_update_state47(u32 a);

// Using the held item in a tube and on a surface.
void player_enter_state48(u32 a);
void player_update_state48(u32 a);
void player_enter_state60(u32 a);
void player_update_state60(u32 a);

// Held by the level: the launch holds, the grab point, the tube travel and the parked state.
void player_enter_state83(u32 a);
void player_update_state83(u32 a);
void player_enter_state84(u32 a);
void player_update_state84(u32 a);
void player_enter_state86(u32 a);
void player_update_state86(u32 a);
void player_enter_state87(u32 a);
void player_update_state87(u32 a);
void player_enter_state88(u32 a);
void player_update_state88(u32 a);
