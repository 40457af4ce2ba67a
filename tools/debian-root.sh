# shellcheck shell=bash
# Fresh minimal Debian roots, for the checks run as root that source this
# (tools/fresh-debian.sh and tests/package/check_deb.sh).
#
# A release's root is built once with
#   mmdebstrap --variant=minbase --include=git,make,sudo RELEASE
# and kept as the tarball RELEASE-minbase.tar in $FRESH_DEBIAN_CACHE (default
# ${XDG_CACHE_HOME:-~/.cache}/reattanze-fresh-debian of the user who ran sudo;
# delete a tarball to build it anew), so that every check shares it. Its apt
# sources, for the tarball and for every root made from it, are the host's
# for that release when the host has some, otherwise deb.debian.org's RELEASE
# and RELEASE-updates and debian-security's RELEASE-security. Each new_root
# unpacks the tarball afresh under $debian_root_work and gives it what any
# machine on the same network has: those sources, /etc/hosts and the
# resolver (/etc/resolv.conf), and /proc, /dev and /dev/pts mounted; a caller
# adds what its own checks need with mount_in_root and cp into $root. The
# caller sets debian_root_work and calls remove_roots on every way out: the
# roots' processes end, their mounts are undone and their files removed.

debian_root_home=$HOME
if [[ -n ${SUDO_USER:-} ]]; then
  debian_root_home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
fi
debian_root_cache=${FRESH_DEBIAN_CACHE:-${XDG_CACHE_HOME:-$debian_root_home/.cache}/reattanze-fresh-debian}
debian_root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
debian_user_path=/usr/local/bin:/usr/bin:/bin
debian_root_work=""
root="" debian_roots=() debian_mounts=() root_command=() release_files=()

# --- apt sources and the tarball ---------------------------------------------

# The host's apt sources for RELEASE in OUT_DIR/host.sources (deb822) and
# OUT_DIR/host.list (one-line): stanzas and lines of other releases or with a
# keyring that a stock root lacks (a third party's) are left out. Without
# any, OUT_DIR/debian.sources names Debian's own archive, with the suites a
# stock installation has. Prints the files.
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
    cat > "$out/debian.sources" <<EOF
Types: deb
URIs: http://deb.debian.org/debian
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    echo "$out/debian.sources"
  fi
  return 0
}

# The release's sources files, into the array release_files.
choose_sources() {  # choose_sources RELEASE
  mapfile -t release_files < <(release_sources "$1" "$debian_root_work/sources-$1")
}

release_tarball() { echo "$debian_root_cache/$1-minbase.tar"; }  # release_tarball RELEASE

# The release's tarball built when it is missing; mmdebstrap's output is this
# function's.
build_tarball() {  # build_tarball RELEASE
  local release=$1 tarball new
  tarball=$(release_tarball "$release")
  [[ -f $tarball ]] && return 0
  mkdir -p "$debian_root_cache"
  choose_sources "$release"
  new=$debian_root_cache/$release-minbase.new.$$.tar
  if ! mmdebstrap --variant=minbase --include=git,make,sudo "$release" "$new" "${release_files[@]}" </dev/null; then
    rm -f "$new"
    return 1
  fi
  mv "$new" "$tarball"
}

# --- a root and its mounts ----------------------------------------------------

# A fresh root of the release at $debian_root_work/NAME, in $root.
new_root() {  # new_root RELEASE NAME
  local release=$1 tarball file
  tarball=$(release_tarball "$release")
  [[ -f $tarball ]] || { echo "debian-root: no tarball $tarball" >&2; return 1; }
  root=$debian_root_work/$2
  mkdir "$root"
  debian_roots+=("$root")
  tar -C "$root" --numeric-owner -xpf "$tarball"
  rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
  choose_sources "$release"
  for file in "${release_files[@]}"; do
    cp "$file" "$root/etc/apt/sources.list.d/"
  done
  cp -L /etc/hosts "$root/etc/hosts"
  [[ -e /etc/resolv.conf ]] && cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  mount_in_root /proc -t proc proc
  mount_in_root /dev --bind /dev
  mount_in_root /dev/pts --bind /dev/pts
}

# TARGET of $root mounted; remove_root undoes it.
mount_in_root() {  # mount_in_root TARGET MOUNT-ARGS...
  local target=$root$1
  shift
  mount "$@" "$target"
  debian_mounts+=("$target")
}

# --- commands in the root -----------------------------------------------------

# Into the array root_command, the words that run COMMAND in $root in a
# clean environment: PATH, HOME, LANG=C.UTF-8 and the NAME=VALUEs only, in
# DIR (default /), as root or as the user and group ID (its home from the
# root's passwd). Without COMMAND, the words that any command can follow.
root_words() {  # root_words [--user ID] [--dir DIR] [NAME=VALUE ...] [COMMAND...]
  local dir=/ id=""
  while [[ $# -gt 0 ]]; do
    case $1 in
      --user) id=$2; shift 2 ;;
      --dir) dir=$2; shift 2 ;;
      *) break ;;
    esac
  done
  if [[ -z $id ]]; then
    root_command=(chroot "$root" /usr/bin/env -i -C "$dir" PATH="$debian_root_path" HOME=/root)
  else
    root_command=(chroot --userspec="$id:$id" --groups="$id" "$root" /usr/bin/env -i -C "$dir"
      PATH="$debian_user_path" HOME="$(awk -F: -v id="$id" '$3 == id { print $6; exit }' "$root/etc/passwd")")
  fi
  root_command+=(LANG=C.UTF-8 "$@")
}

# COMMAND run in the root as root_words has it.
in_root() {  # in_root [--user ID] [--dir DIR] [NAME=VALUE ...] COMMAND...
  local -a root_command
  root_words "$@"
  "${root_command[@]}"
}

# --- its processes, and the root gone -----------------------------------------

# The processes whose root is ROOT (default $root) or inside it, by id.
root_processes() {  # root_processes [ROOT]
  local target=${1:-$root} link pid dir
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    [[ $pid != "$$" && $pid != "$BASHPID" ]] || continue
    dir=$(readlink "$link" 2>/dev/null) || continue
    [[ $dir == "$target" || $dir == "$target"/* ]] && echo "$pid"
  done
  return 0
}

# The root's processes told to end, then killed when they have not within
# five seconds.
end_root_processes() {  # end_root_processes [ROOT]
  local target=${1:-$root} pids signal
  [[ -n $target ]] || return 0
  for signal in TERM KILL; do
    pids=$(root_processes "$target")
    [[ -z $pids ]] && return 0
    # shellcheck disable=SC2086
    kill -"$signal" $pids 2>/dev/null || true
    for _ in {1..25}; do
      sleep 0.2
      [[ -z $(root_processes "$target") ]] && return 0
    done
  done
  return 0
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
