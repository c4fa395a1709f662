# Installs what the build needs when it is missing (Debian, as root);
# muparser and Lua 5.4 only serve the expression and script benchmarks as
# their peers.
need=()
for pkg in cmake ninja-build g++ libgtest-dev libbenchmark-dev zlib1g-dev libmuparser-dev liblua5.4-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi
