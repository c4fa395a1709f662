# Installs what the build needs when it is missing (Debian, as root);
# muparser and Lua 5.4 only serve the expression and script benchmarks as
# their peers.
need=()
for pkg in cmake ninja-build g++ libgtest-dev libbenchmark-dev zlib1g-dev libmuparser-dev liblua5.4-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# The fuzz targets need clang's libFuzzer runtime, when clang is there.
if command -v clang >/dev/null && [ ! -e "$(clang -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; then
  version=$(clang -dumpversion | cut -d. -f1)
  dpkg -s "libclang-rt-$version-dev" >/dev/null 2>&1 || need+=("libclang-rt-$version-dev")
fi
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi
