# Sourced by the fuzz scripts: builds the libFuzzer targets with clang into
# $build and gives `source_of NAME`, the folder of fuzz_NAME's source, which
# holds its dictionary (NAME.dict), its seeds/ and its kept corpus/.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTV_BUILD_FUZZ=ON -DTV_BUILD_TESTS=OFF -DTV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
mkdir -p "$build/findings"

source_of() { dirname "$(find fuzz -name "${1#fuzz_}_fuzz.cpp" | head -n 1)"; }
