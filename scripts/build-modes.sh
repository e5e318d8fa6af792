# Sourced by the scripts: gm_build_mode MODE sets gm_dir (the build folder) and gm_args (its
# CMake arguments) for each kind of build.
#   plain: optimised with debug information (the game, the benchmarks), in build/.
#   asan:  AddressSanitizer + UndefinedBehaviorSanitizer with libFuzzer's coverage hooks, in
#          build-asan/; the tests and the fuzz targets of fuzz/ build there from the same objects.
#   tsan:  ThreadSanitizer, in build-tsan/ (no benchmarks, only the tools the tests run).
# The sanitized builds optimise lightly and keep line tables only (quicker to build).
gm_build_mode() {
  local light="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
  case "$1" in
    plain) gm_dir=$root/build; gm_args=() ;;
    asan) gm_dir=$root/build-asan; gm_args=(-DGM_SANITIZE=address -DGM_FUZZ=ON "$light") ;;
    tsan) gm_dir=$root/build-tsan
          gm_args=(-DGM_SANITIZE=thread -DGM_BUILD_BENCH=OFF -DGM_BUILD_TOOLS=OFF "$light") ;;
    *) echo "unknown build mode '$1'" >&2; return 1 ;;
  esac
}
