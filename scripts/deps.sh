# Installs what the build needs when it is missing (Debian, as root);
# muparser only serves the expression benchmark as its peer.
need=()
for pkg in cmake ninja-build g++ libgtest-dev libbenchmark-dev zlib1g-dev libmuparser-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi
