# Sourced by the scripts: gm_build_mode MODE sets gm_dir (the build folder) and gm_args (its
# CMake arguments) for each kind of build.
#   plain: optimised with debug information (the game, the benchmarks), in build/.
#   asan:  AddressSanitizer + UndefinedBehaviorSanitizer with libFuzzer's coverage hooks, in
#          build-asan/; the tests and the fuzz targets of fuzz/ build there from the same objects
#          (no benchmarks: they are timed in the optimised build).
#   tsan:  ThreadSanitizer, in build-tsan/ (no benchmarks, only the tools the tests run).
# The sanitized builds optimise lightly and keep line tables only (quicker to build).
# GM_TEST_PER_PROGRAM=ON in the environment makes each test program one CTest test (CI).
gm_build_mode() {
  local light="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
  local per_program="-DGM_TEST_PER_PROGRAM=${GM_TEST_PER_PROGRAM:-OFF}"
  case "$1" in
    plain) gm_dir=$root/build; gm_args=("$per_program") ;;
    asan) gm_dir=$root/build-asan
          gm_args=(-DGM_SANITIZE=address -DGM_FUZZ=ON -DGM_BUILD_BENCH=OFF -DGM_BUILD_TOOLS=ON "$light" "$per_program") ;;
    tsan) gm_dir=$root/build-tsan
          gm_args=(-DGM_SANITIZE=thread -DGM_BUILD_BENCH=OFF -DGM_BUILD_TOOLS=OFF "$light" "$per_program") ;;
    *) echo "unknown build mode '$1'" >&2; return 1 ;;
  esac
}
