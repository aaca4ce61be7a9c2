# common.sh - sourced by the scripts beside it: where Debian's archive is, which Debian releases
# the packages are built for and how each one's version is told apart, where clean roots are
# cached and how a command runs in one.

# The releases, oldest first, each with what its build adds to the Debian revision: nothing for
# the newest, a suffix that sorts below it for the older one, so that an upgrade from Debian 12
# to 13 takes Debian 13's build.
VALDORIN_SUITES="bookworm trixie"
suite_suffix() {
  case $1 in
    bookworm) echo "~deb12u1" ;;
    trixie) echo "" ;;
    *)
      echo "no version suffix is known for Debian's $1" >&2
      return 1
      ;;
  esac
}

# The archive this machine installs from: the first suite without a dash (bookworm, not
# bookworm-updates). Every release is in the same archive, so no host is named here.
debian_archive() {
  local site
  site=$(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
    awk '$2 !~ /[-\/]/ { print $1; exit }')
  [ -n "$site" ] || {
    echo "no Debian archive in this machine's apt sources" >&2
    return 1
  }
  echo "$site"
}

# Roots are kept as tarballs, one a day for each purpose, release and architecture, named after
# what went into them and the day (-YYYYMMDD); a missing one is made again.
root_cache() {
  local dir=${VALDORIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/valdorin}/roots
  mkdir -p "$dir"
  echo "$dir"
}

# The cache keeps the roots of the last VALDORIN_ROOT_DAYS days (default 1: today's only). Older
# ones go, and so does any root a stopped run left half-written (.new-*, which its writer holds
# locked while it writes); it says how much that frees.
prune_roots() {
  local dir keep=${VALDORIN_ROOT_DAYS:-1} oldest f freed=0 count=0
  dir=$(root_cache)
  oldest=$(date -u -d "$((keep - 1)) days ago" +%Y%m%d)
  for f in "$dir"/*.tar "$dir"/.new-*; do
    [ -f "$f" ] || continue
    if [[ $f == */.new-* ]]; then
      flock -n "$f" true || continue
    elif ! [[ $(basename "$f") =~ -([0-9]{8})[-.] ]] || [[ ${BASH_REMATCH[1]} -ge $oldest ]]; then
      continue
    fi
    freed=$((freed + $(stat -c %s "$f")))
    count=$((count + 1))
    rm -f -- "$f"
  done
  echo "roots: $count older roots removed from $dir, $((freed / 1000000)) MB freed" >&2
}

# sbuild and autopkgtest run their roots in a user namespace (unshare mode), where root's ids map
# to subordinate ones; Debian gives root none, so a range far above the users' is added once.
subids_ready() {
  local f
  for f in /etc/subuid /etc/subgid; do
    grep -q '^root:' "$f" 2>/dev/null || echo 'root:1000000:65536' >>"$f"
  done
}

# A foreign architecture's programs run through qemu-user's binfmt_misc handler.
foreign_arch_ready() {
  local arch=$1
  [ "$arch" = "$(dpkg --print-architecture)" ] && return 0
  if ! mountpoint -q /proc/sys/fs/binfmt_misc; then
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  fi
  case $arch in
    arm64) update-binfmts --enable qemu-aarch64 >/dev/null 2>&1 || true ;;
  esac
  arch-test "$arch" >/dev/null || {
    echo "programs for $arch do not run here (qemu-user-static, binfmt-support, arch-test)" >&2
    return 1
  }
}

# in_root ROOT COMMAND...: COMMAND in the unpacked root ROOT, with /proc and /dev, in a mount
# namespace of its own, so that nothing stays mounted whatever happens to the command.
in_root() {
  local root=$1
  shift
  # The root is bound onto itself first, so that its / is a mount point as a machine's is: what
  # runs there may make mount namespaces of its own (unshare --mount) as on a machine.
  unshare --mount --fork -- sh -c '
    root=$1; shift
    mount --bind "$root" "$root" &&
      mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
      mount -t tmpfs tmpfs "$root/dev/shm" && exec chroot "$root" "$@"' sh "$root" "$@"
}
