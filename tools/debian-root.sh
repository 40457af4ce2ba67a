# shellcheck shell=bash
# Fresh minimal Debian roots, for checks run as root; sourced by them.
#
# A release's root is built once with mmdebstrap --variant=minbase and the
# packages git, make and sudo (as tools/fresh-debian.sh builds it, so that
# both share the tarball) and kept as $FRESH_DEBIAN_CACHE/<release>-minbase.tar
# (default ${XDG_CACHE_HOME:-~/.cache}/reattanze-fresh-debian; delete it to
# build it anew). Each new_root unpacks it afresh under $debian_root_work and
# gives it what a machine on the same network has: apt sources for the
# release (the host's own where it has some, else deb.debian.org; suites R,
# R-updates, R-security), /etc/hosts and resolv.conf, and /proc, /dev and
# /dev/pts mounted. The caller sets debian_root_work and calls remove_roots
# on every way out.

debian_root_home=$HOME
if [[ -n ${SUDO_USER:-} ]]; then
  debian_root_home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
fi
debian_root_cache=${FRESH_DEBIAN_CACHE:-${XDG_CACHE_HOME:-$debian_root_home/.cache}/reattanze-fresh-debian}
debian_root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
debian_root_work=""
root="" debian_roots=() debian_mounts=()

# The host's apt sources for RELEASE in OUT_DIR/host.sources (deb822) and
# OUT_DIR/host.list (one-line): stanzas and lines of other releases or with a
# keyring that a stock root lacks (a third party's) are left out. Without
# any, OUT_DIR/debian.list names deb.debian.org. Prints the files.
release_sources() {  # release_sources RELEASE OUT_DIR
  local release=$1 out=$2 file
  mkdir -p "$out"
  : > "$out/host.sources"
  : > "$out/host.list"
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk -v release="$release" -v out="$out/host.sources" '
      function flush() {
        if (stanza != "" && keep && suites) printf "%s\n", stanza >> out
        stanza = ""; keep = 1; suites = 0
      }
      BEGIN { keep = 1; wanted = "^" release "(-[a-z]+)?$" }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      {
        stanza = stanza $0 "\n"
        if (tolower($1) == "suites:") {
          for (i = 2; i <= NF; i++) if ($i !~ wanted) keep = 0
          suites = 1
        }
        if (tolower($1) == "enabled:" && tolower($2) == "no") keep = 0
        if (tolower($1) == "signed-by:" && $2 ~ /^\// && $2 != "/usr/share/keyrings/debian-archive-keyring.gpg") keep = 0
      }
      END { flush() }
    ' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk -v release="$release" '
      BEGIN { wanted = "^" release "(-[a-z]+)?$" }
      $1 != "deb" && $1 != "deb-src" { next }
      {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) !~ wanted) next
        if ($0 ~ /signed-by=/ && $0 !~ /signed-by=\/usr\/share\/keyrings\/debian-archive-keyring.gpg/) next
        print
      }
    ' "$file" >> "$out/host.list"
  done
  for file in "$out/host.sources" "$out/host.list"; do
    [[ -s $file ]] && echo "$file"
  done
  if [[ ! -s $out/host.sources && ! -s $out/host.list ]]; then
    printf 'deb http://deb.debian.org/debian %s main\n' "$release" "$release-updates" > "$out/debian.list"
    printf 'deb http://deb.debian.org/debian-security %s-security main\n' "$release" >> "$out/debian.list"
    echo "$out/debian.list"
  fi
  return 0
}

# The release's cached tarball, built first when missing (its log in LOG).
release_tarball() {  # release_tarball RELEASE LOG: prints the tarball
  local release=$1 log=$2 tarball new
  local -a sources
  tarball=$debian_root_cache/$release-minbase.tar
  if [[ ! -f $tarball ]]; then
    mkdir -p "$debian_root_cache"
    mapfile -t sources < <(release_sources "$release" "$debian_root_work/sources-$release")
    new=$debian_root_cache/$release-minbase.new.$$.tar
    if ! mmdebstrap --variant=minbase --include=git,make,sudo "$release" "$new" "${sources[@]}" \
        </dev/null >"$log" 2>&1; then
      rm -f "$new"
      return 1
    fi
    mv "$new" "$tarball"
  fi
  echo "$tarball"
}

# A fresh root of the release at $debian_root_work/NAME, in $root.
new_root() {  # new_root RELEASE NAME
  local release=$1 tarball file
  local -a sources
  tarball=$debian_root_cache/$release-minbase.tar
  [[ -f $tarball ]] || { echo "debian-root: no tarball $tarball" >&2; return 1; }
  root=$debian_root_work/$2
  mkdir "$root"
  debian_roots+=("$root")
  tar -C "$root" --numeric-owner -xpf "$tarball"
  rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
  mapfile -t sources < <(release_sources "$release" "$debian_root_work/sources-$release")
  for file in "${sources[@]}"; do
    cp "$file" "$root/etc/apt/sources.list.d/"
  done
  cp -L /etc/hosts "$root/etc/hosts"
  [[ -e /etc/resolv.conf ]] && cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  mount_in_root /proc -t proc proc
  mount_in_root /dev --bind /dev
  mount_in_root /dev/pts --bind /dev/pts
}

mount_in_root() {  # mount_in_root TARGET MOUNT-ARGS...
  local target=$root$1
  shift
  mount "$@" "$target"
  debian_mounts+=("$target")
}

# COMMAND in the root as root, in a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i PATH="$debian_root_path" HOME=/root LANG=C.UTF-8 "$@"
}

# The processes whose root is inside ROOT, by id.
root_processes() {  # root_processes ROOT
  local link pid
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    [[ $pid != "$$" && $pid != "$BASHPID" ]] || continue
    [[ $(readlink "$link" 2>/dev/null) == "$1"* ]] && echo "$pid"
  done
  return 0
}

end_root_processes() {  # end_root_processes ROOT
  local pids signal
  for signal in TERM KILL; do
    pids=$(root_processes "$1")
    [[ -z $pids ]] && return 0
    # shellcheck disable=SC2086
    kill -"$signal" $pids 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      sleep 0.2
      [[ -z $(root_processes "$1") ]] && return 0
    done
  done
}

# The root at ROOT (default $root) gone: its processes ended, its mounts
# undone, its files removed only when nothing is mounted under it any more.
remove_root() {  # remove_root [ROOT]
  local target=${1:-$root} i mount
  local -a kept=()
  [[ -n $target && -d $target ]] || return 0
  end_root_processes "$target"
  for ((i = ${#debian_mounts[@]} - 1; i >= 0; i--)); do
    mount=${debian_mounts[i]}
    if [[ $mount == "$target"/* ]]; then
      umount "$mount" 2>/dev/null || umount --lazy "$mount" || echo "debian-root: could not unmount $mount" >&2
    else
      kept=("$mount" "${kept[@]}")
    fi
  done
  debian_mounts=("${kept[@]}")
  if awk -v r="$target" '$5 == r || index($5, r "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "debian-root: something is still mounted under $target: it is left in place" >&2
  else
    rm -rf --one-file-system "$target"
  fi
  [[ $target == "$root" ]] && root=""
  return 0
}

remove_roots() {
  local each
  for each in "${debian_roots[@]}"; do
    remove_root "$each"
  done
  debian_roots=()
}
