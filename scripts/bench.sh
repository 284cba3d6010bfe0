#!/usr/bin/env bash
# Builds the optimised tree and runs the benchmarks (each 5 times), then prints every hot path
# beside its baseline: the medians of both and their ratio, all from this one run. Timings are
# wall-clock, so a baseline that runs in a child process (sha256sum) is compared fairly.
# TOV_JOBS limits the build's parallel jobs; TOV_BENCH_FILTER (a regular expression) runs only
# the benchmarks it matches; extra arguments go to the benchmark program. The whole-frame
# benchmarks build the smoke road's image with the i686 toolchain and its movies with ffmpeg
# (scripts/deps.sh test installs both); the last line shows the CPU a headless verified smoke
# run spends per frame of level 3 (user + system over the level's frames, one run) beside the
# benchmark's frame at the same 320x240.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" test
jobs=${TOV_JOBS:-$(nproc)}
dir="$root/build/bench"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF -DTOV_BENCH=ON >/dev/null
cmake --build "$dir" --target tov_bench -j "$jobs" >&2

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The benchmarks' folders go below the build tree: path mapping reads every folder on the way,
# and a busy shared /tmp would be measured with them.
export TMPDIR="$dir/tmp"
mkdir -p "$TMPDIR"
"$dir/bench/tov_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_filter="${TOV_BENCH_FILTER:-.}" --benchmark_out="$out" --benchmark_out_format=json "$@" >&2

# Reads the pairs below from standard input and the results from the JSON file.
report='
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
# A benchmark of one repetition (the smoke run) has no median: its one run stands for it.
median = {r["run_name"]: (r["real_time"], r["time_unit"]) for r in runs if r.get("run_type") == "iteration"}
median.update({r["run_name"]: (r["real_time"], r["time_unit"]) for r in runs if r.get("aggregate_name") == "median"})
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
def show(ns):
    for unit, f in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= f:
            return "%.3g %s" % (ns / f, unit)
    return "%.3g ns" % ns
print("%-42s %10s  %-42s %10s %8s  %s" % ("hot path", "median", "baseline", "median", "ratio", "goal"))
missed = 0
for line in sys.stdin:
    if not line.strip():
        continue
    hot, base, goal = [f.strip() for f in line.split("|")]
    # "worst:PREFIX" stands for the slowest benchmark whose name starts with PREFIX.
    if hot.startswith("worst:"):
        family = [n for n in median if n.startswith(hot[len("worst:"):])]
        if family:
            hot = max(family, key=lambda n: median[n][0] * scale[median[n][1]])
    if hot not in median or base not in median:
        print("%-42s %10s  %-42s %10s" % (hot, "-" if hot not in median else "", base, "-" if base not in median else ""))
        continue
    h = median[hot][0] * scale[median[hot][1]]
    b = median[base][0] * scale[median[base][1]]
    ratio = h / b
    verdict = ""
    if goal:
        ok = ratio <= float(goal)
        missed += not ok
        verdict = "<= %s %s" % (goal, "met" if ok else "MISSED")
    print("%-42s %10s  %-42s %10s %7.2fx  %s" % (hot, show(h), base, show(b), ratio, verdict))
print("%d goal(s) missed" % missed if missed else "every stated goal met")
'
# Hot path | its baseline | goal for the ratio (empty: none stated). A hot path "worst:PREFIX"
# is the slowest of the benchmarks whose names start with PREFIX (every command's loop).
python3 -c "$report" "$out" <<'PAIRS'
BM_IndirectCallRecompiled          | BM_AddressMapCall              | 3
BM_ShimCallRoundTrip               | BM_AddressMapCall              | 3
BM_CallGuestFromOutside            | BM_AddressMapCall              | 10
BM_CallGuestNested                 | BM_AddressMapCall              | 10
BM_AddressMapCall                  | BM_DirectCall                  |
BM_Sha256Memory                    | BM_Sha256Memory_OpenSSL        | 1.25
BM_TovSha256File/real_time         | BM_Sha256sumFile/real_time     | 0.5
BM_lstrcmpiA                       | BM_strcasecmp                  | 3
BM_lstrcmpA                        | BM_strcmp                      | 4
BM_MachineHandOver/real_time       | BM_CondVarPingPong/real_time   | 2
BM_RegistryLoad/5000               | BM_RegistryLoad_Plain/5000     |
BM_RegistryLoad/40000              | BM_RegistryLoad_Plain/40000    |
BM_RegQueryValueExA                | BM_RegQueryValueExA_Map        |
BM_RegSetValueExA                  | BM_RegSetValueExA_Rewrite      |
BM_GetPrivateProfileStringA        | BM_GetPrivateProfileString_Scan |
BM_ReadFile64K                     | BM_read64K                     |
BM_FindFiles/500                   | BM_readdir/500                 |
BM_PathMap/50                      | BM_stat/50                     |
BM_PathMap/1000                    | BM_stat/1000                   |
BM_PathMap/5000                    | BM_stat/5000                   |
BM_HandleAllocClose                | BM_HandleAllocClose_FreeList   |
BM_EnterLeaveCriticalSection       | BM_MutexLockUnlock             |
BM_InterlockedIncrement            | BM_AtomicIncrement             |
BM_InterlockedCompareExchange      | BM_AtomicCompareExchange       |
BM_BootAndBind200                  | BM_BootAndBind200_Plain        |
BM_VramFetchResident               | BM_ListSplice                  | 2
BM_DecodeLongRuns                  | BM_DecodeLongRuns_Memcpy       | 2
BM_SpriteEmitPiece                 | BM_SpriteEmitPiece_Memcpy      | 3
BM_PlayerWalk10000                 | BM_PlayerWalk10000_Plain       |
BM_MapMove100                      | BM_MapMove100_Plain            |
BM_PlayerMoveSequence              | BM_PlayerMoveSequence_Plain    |
BM_SensorEnclosed                  | BM_SensorEnclosed_Plain        |
BM_TextFormat                      | BM_TextFormat_Snprintf         | 2
BM_FadeRecolour                    | BM_FadeRecolour_PlainWalk      | 2
BM_PostGetMessage                  | BM_PlainQueuePushPop           | 2
BM_CrossThreadSend/real_time       | BM_PlainCrossThreadCall/real_time | 3
BM_CrossThreadPostWake/real_time   | BM_CondVarPingPong/real_time   | 3
BM_BitBlt16                        | BM_BitBlt16_memcpy             | 1.5
BM_StretchDIBits8to16              | BM_StretchDIBits8to16_sdl      | 1.5
BM_TextOutA40                      | BM_TextOutA40_ttf              | 4
BM_RasterFrame/640/480             | BM_RasterFrameBaselineMemsetMemcpy/640/480 |
BM_RasterFrame/3840/2160           | BM_RasterFrameBaselineMemsetMemcpy/3840/2160 |
BM_ActorUpdateWalk100              | BM_ActorWalk100Direct          | 3
BM_ActorDrawWalk100                | BM_ActorWalk100Direct          | 3
BM_ActorHotSpotQuarterTurn         | BM_HotSpotPlainReads           |
BM_TrackCameraSweep5000            | BM_TrackTestEveryKey5000       | 0.1
BM_ActorGroundDistance100          | BM_GroundPlainReads300         | 3
BM_ScriptFrame100                  | BM_ScriptFramePlainSwitch100   | 3
BM_ScriptFrameToggleLoop/127       | BM_ScriptFrameJumpLoop         | 2
BM_ScriptFrameToggleLoop/1024      | BM_ScriptFrameJumpLoop         | 2
BM_ParallaxLayer                   | BM_ParallaxPlainDraws/40       | 1.5
BM_ParallaxWorstFrame              | BM_ParallaxPlainDraws/131072   | 1.5
BM_ParallaxWorstFrame              | BM_ScriptFrameJumpLoop         | 3
worst:BM_ScriptFrameCommandLoop/   | BM_ScriptFrameJumpLoop         | 2
BM_PathGlide100                    | BM_PathPlainSteps100           | 3
BM_GameSprite15                    | BM_GameSprite15BaselineMemcpy  | 2
BM_GameFill                        | BM_GameFillBaselineMemset      | 1.5
BM_GameSprite4Tinted               | BM_GameRasterBaselineMemcpy    |
BM_GameQuadTurned                  | BM_GameRasterBaselineMemcpy    |
BM_Gl43Download                    | BM_Gl43DownloadBareGetBufferSubData | 1.5
BM_Gl43Frame/640/480               | BM_RasterFrame/640/480         |
BM_GldcFrame/640/480               | BM_RasterFrame/640/480         |
BM_Gl43Frame/3840/2160             | BM_RasterFrame/3840/2160       |
BM_ChainFrame/640/480              | BM_ChainFrameDirect/640/480    | 1.2
BM_ChainFrame/3840/2160            | BM_ChainFrameDirect/3840/2160  | 1.2
BM_RasterSyncUnchanged             | BM_RasterSyncMemcmp            | 1.5
BM_FadePresent                     | BM_FadePresentMemcpy           | 2
BM_PacketAllocated/1               | BM_PacketAllocated/0           | 3
BM_TileProbes100                   | BM_TileLookupsPlain100         |
BM_CameraCull100                   | BM_CullPlainCompare100         | 3
BM_CollisionPass100                | BM_BoxPairsPlain100            |
BM_ProjectActors100                | BM_ProjectPlain100             |
BM_FrameStep                       | BM_FrameWalkersOnly            |
BM_LevelSetupMap40x40              | BM_LevelMapBaselineMemcpy      |
BM_LoaderStream4MB                 | BM_LoaderStreamBaselineMemcpy  |
BM_TilesWideView                   | BM_TilesWideViewMemcpy         | 3
BM_TilesWideViewRaster             | BM_TargetMemsetMemcpy          |
BM_SpriteFixedMul                  | BM_FixedMulInt64               | 2
BM_TurnedActors200                 | BM_TurnedActorsMemcpy          | 4
BM_EffectParticles100              | BM_EffectParticlesPlain100     |
BM_HubQueries100                   | BM_HubQueriesPlain100          |
BM_StaticNoiseRefresh              | BM_ShiftRegister255Plain       |
BM_PickupsFrame100                 | BM_PickupsFramePlain100        |
BM_BossALungeUpdate                | BM_BossALungePlain             |
BM_Oscillators100                  | BM_OscillatorsPlain100         |
BM_RainFrame64                     | BM_RainFramePlain64            |
BM_VolleyStep11                    | BM_VolleyStepPlain11           |
BM_BurningActors100                | BM_BurnOverridesPlain100       |
BM_RingFrame                       | BM_RingFramePlain              |
BM_SaveMenuPresent                 | BM_SaveMenuPresentSoftStretch  | 2
BM_FrameHash                       | BM_FrameHashMemcpy             |
BM_BeamHitsPlayer                  | BM_BeamBoxesPlain64            | 2
BM_MenuSpellText40                 | BM_GlyphDraws40                | 2
BM_PlayerDrawEveryEffect           | BM_PlayerDrawEveryEffect_Plain |
BM_ShotTintBlend                   | BM_ShotTintBlend_Plain         |
BM_WholeFrame/640/480              | BM_WholeFrameFloorMemsetMemcpy/640/480 | 15
BM_WholeFrame/3840/2160            | BM_WholeFrameFloorMemsetMemcpy/3840/2160 | 5
BM_SmokeRoadLevel3CpuPerFrame/iterations:1/repeats:1/manual_time | BM_WholeFrame/320/240 |
PAIRS
