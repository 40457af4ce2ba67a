#!/usr/bin/env bash
# `make run` and `make test` as a new contributor meets them: on a stock
# Debian 12 (bookworm) and Debian 13 (trixie) root with only git, make and
# sudo added, first as root and then as an ordinary user without sudo rights.
# Run it as root on a Debian or Ubuntu machine with mmdebstrap and tmux:
#
#   sudo tools/fresh-debian.sh [bookworm|trixie ...]
#
# Without a release it checks both, bookworm then trixie, each with the same
# phases on roots of its own; a release that fails does not stop the next.
# A release's root is built once with
#   mmdebstrap --variant=minbase --include=git,make,sudo RELEASE
# and kept as the tarball RELEASE-minbase.tar in $FRESH_DEBIAN_CACHE (default
# ${XDG_CACHE_HOME:-~/.cache}/reattanze-fresh-debian; delete a tarball to
# build it anew), shared with `make deb-check` (tools/debian-root.sh makes the
# roots of both). Its apt sources, for the tarball and for every root made
# from it, are the host's for that release when the host has some, otherwise
# deb.debian.org's RELEASE and RELEASE-updates and debian-security's
# RELEASE-security. Each run unpacks the tarball afresh and gives the root
# what a machine on the same network has: those sources, /etc/hosts, the
# resolver (/etc/resolv.conf), the locally added CA certificates
# (/usr/local/share/ca-certificates) and npm's global settings (/etc/npmrc and
# the caller's ~/.npmrc, if any); nothing else. It mounts /proc, /sys, /dev,
# /dev/pts and a tmpfs /dev/shm, and unmounts them on every way out.
#
# The checkout's HEAD commit at the start is cloned into the root (uncommitted
# changes are not). Every command runs in a clean environment (PATH, HOME, TERM and
# LANG=C.UTF-8 only), standard input /dev/null unless it runs in a tmux pane
# (the host's tmux, 80x25; the pane's command is chrooted). The phases, by the
# key that names them in the table:
#   as root:
#     root-bare-make  bare `make` must fail naming what is missing and install
#                     nothing;
#     root-run        `make run` in a pane until the title shows;
#     root-cmake      a plain CMake build without the tests, then a configure
#                     with them that names the tests left out;
#     root-test       `make test`;
#   as a user (a fresh root):
#     user-refused    `make run` and `make test` must each fail printing one
#                     `sudo apt-get update && sudo env
#                     DEBIAN_FRONTEND=noninteractive apt-get install ...` line;
#     user-line       that line of make test, run as root in a pane as a person
#                     would type it; it fails, showing the pane, as soon as a
#                     process of the root waits in read(2) on a terminal (a
#                     question, seen on two polls a second apart), or when the
#                     pane and the root's processor time stay unchanged for
#                     two minutes;
#     user-run        `make run` until the title;
#     user-test       `make test` must pass.
# FRESH_DEBIAN_JOBS=N passes JOBS=N to every make (default: all the cores).
# FRESH_DEBIAN_SKIP="KEY ..." leaves phases out (root-bare-make, root-run,
# root-cmake, root-test, user-run, user-test, or root for the whole pass as
# root), e.g. on a release whose `make test` is known to fail; the table
# shows them as skipped. It prints the time of each phase as it ends, then a
# table of the phases of each release and a line saying which releases
# passed; it fails unless all of them did. The logs stay in the work folder
# it names (under $FRESH_DEBIAN_WORK, default /var/tmp), one folder of logs
# per release; the roots are removed.
set -euo pipefail

self=$(basename "$0")
say() { printf '%s: %s\n' "$self" "$*" >&2; }
die() { say "$*"; exit 1; }

usage="usage: sudo tools/fresh-debian.sh [bookworm|trixie ...] (see the comment at its top)"
releases=()
for arg in "$@"; do
  case $arg in
    bookworm | trixie) [[ " ${releases[*]} " == *" $arg "* ]] || releases+=("$arg") ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
[[ ${#releases[@]} -gt 0 ]] || releases=(bookworm trixie)
skip_list=${FRESH_DEBIAN_SKIP:-}
read -r -a skip <<<"${skip_list//,/ }"
for key in "${skip[@]}"; do
  case $key in
    root | root-bare-make | root-run | root-cmake | root-test | user-run | user-test) ;;
    *)
      echo "$self: FRESH_DEBIAN_SKIP: no phase $key (root, root-bare-make, root-run, root-cmake, root-test, user-run, user-test)" >&2
      exit 2
      ;;
  esac
done
[[ $(id -u) -eq 0 ]] || die "run it as root (sudo tools/fresh-debian.sh): it builds a root with mmdebstrap, mounts and chroots"
for tool in mmdebstrap tmux git chroot mount umount tar stat; do
  command -v "$tool" >/dev/null || die "needs $tool on the host (Debian: apt-get install mmdebstrap tmux git)"
done

checkout=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
# Every pass gets the commit that was HEAD when the run began.
commit=$(git -C "$checkout" rev-parse HEAD)
# shellcheck source=tools/debian-root.sh
source "$(dirname "$0")/debian-root.sh"
work_parent=${FRESH_DEBIAN_WORK:-/var/tmp}
mkdir -p "$work_parent"
work=$(mktemp -d "$work_parent/reattanze-fresh.XXXXXX")
user=tester
user_id=4242
term=xterm-256color
make_args=()
[[ -n ${FRESH_DEBIAN_JOBS:-} ]] && make_args=("JOBS=$FRESH_DEBIAN_JOBS")
# The number of read(2), to see in /proc/PID/syscall that a process waits in
# it; on another machine only the unchanged pane tells a question.
case $(uname -m) in
  x86_64) read_syscall=0 ;;
  aarch64 | riscv64 | loongarch64) read_syscall=63 ;;
  i?86 | arm* | ppc* | s390x) read_syscall=3 ;;
  *) read_syscall="" ;;
esac
quiet_limit=120

debian_version() {  # debian_version RELEASE
  case $1 in
    bookworm) echo 12 ;;
    trixie) echo 13 ;;
  esac
}

# These are set for the release being checked, in its own subshell.
release="" logs="" sock="" tmux_conf="" tarball=""

# --- phases and their times -------------------------------------------------

phase_key="" phase_name="" phase_start=0
now() { date +%s.%N; }
# Each row of a release's table is a line of its times file.
table_row() {  # table_row KEY NAME RESULT
  printf '  %-15s %-60s %15s\n' "$1" "$2" "$3" >> "$work/$release/times"
}
phase() {  # phase KEY NAME
  phase_key=$1 phase_name=$2
  phase_start=$(now)
  say "[$release] == $phase_name"
}
phase_seconds() { awk -v a="$phase_start" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
phase_done() {
  local seconds
  seconds=$(phase_seconds)
  table_row "$phase_key" "$phase_name" "$seconds s"
  say "[$release]    $phase_name: $seconds s"
  phase_key="" phase_name=""
}
# True when FRESH_DEBIAN_SKIP names the phase (or its pass); its row says so.
skipped() {  # skipped KEY NAME
  [[ " ${skip[*]} " == *" $1 "* || " ${skip[*]} " == *" ${1%%-*} "* ]] || return 1
  table_row "$1" "$2" skipped
  say "[$release] == $2: skipped"
}

# --- the roots --------------------------------------------------------------

# A fresh root of the release at $work/$release/NAME (tools/debian-root.sh),
# with what the builds need besides: the locally added CA certificates and
# npm's global settings, /sys and a tmpfs /dev/shm.
build_root() {  # build_root NAME
  new_root "$release" "$1"
  if [[ -d /usr/local/share/ca-certificates ]]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -RL /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  fi
  [[ -f /etc/npmrc ]] && cp -L /etc/npmrc "$root/etc/npmrc"
  mount_in_root /sys --bind /sys
  mount_in_root /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs
}

# The caller's ~/.npmrc into a home of the root.
give_npmrc() {  # give_npmrc HOME OWNER
  [[ -f $debian_root_home/.npmrc ]] || return 0
  cp -L "$debian_root_home/.npmrc" "$root$1/.npmrc"
  chown "$2" "$root$1/.npmrc"
}

# --- commands in the root ---------------------------------------------------

# The root_words options of WHO, root or the user, into the array as_who.
who_options() {  # who_options WHO
  as_who=()
  [[ $1 == root ]] || as_who=(--user "$user_id")
}

# run_as WHO DIR COMMAND...: COMMAND in DIR of the root, as root or as the user,
# in a clean environment.
run_as() {
  local -a as_who
  who_options "$1"
  in_root "${as_who[@]}" --dir "$2" TERM="$term" "${@:3}"
}

# logged LOG COMMAND...: the command's output into the log; its last lines
# shown when it fails.
logged() {
  local log=$logs/$1 status=0
  shift
  "$@" </dev/null >"$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    say "failed ($status); the end of $log:"
    tail -n 40 "$log" | sed 's/^/    /' >&2
  fi
  return "$status"
}

clone_into() {  # clone_into DIR OWNER
  git clone --quiet --no-hardlinks --no-checkout "$checkout" "$root$1"
  git -C "$root$1" checkout --quiet --detach "$commit"
  chown -R "$2" "$root$1"
}

# shellcheck disable=SC2016 # dpkg-query expands it
installed_packages() { in_root dpkg-query -W -f '${Package}\n' | wc -l; }

# A new tmux server for one pane of 80x25 running COMMAND...; the pane stays
# when its command ends, so that its status and screen can be read.
new_pane() {  # new_pane SESSION COMMAND...
  local session=$1
  shift
  tmux -L "$sock" kill-server 2>/dev/null || true
  tmux -L "$sock" -f "$tmux_conf" new-session -d -s "$session" -x 80 -y 25 "$@"
}
pane_dead() { [[ $(tmux -L "$sock" display-message -p -t "$1" '#{pane_dead}' 2>/dev/null) == 1 ]]; }
pane_text() { tmux -L "$sock" capture-pane -p -J -S - -t "$1" 2>/dev/null || true; }

# A pane of COMMAND in DIR of the root as WHO, in a clean environment with
# the pane's own TERM.
pane_in_root() {  # pane_in_root SESSION WHO DIR COMMAND...
  local session=$1
  local -a as_who
  who_options "$2"
  root_words "${as_who[@]}" --dir "$3"
  shift 3
  new_pane "$session" "exec $(printf '%q ' "${root_command[@]}")TERM=\"\$TERM\" $(printf '%q ' "$@")"
}

# `make run` in a pane until the pane shows the title: its text, in the text
# title's letter-spaced form, or the prompt under it. Then a key and the pane
# ends.
run_until_title() {  # run_until_title WHO DIR LOG
  local who=$1 dir=$2 log=$logs/$3 session=run-$1 deadline screen
  pane_in_root "$session" "$who" "$dir" make run "${make_args[@]}"
  deadline=$((SECONDS + 1800))
  while :; do
    sleep 1
    screen=$(pane_text "$session")
    if tr -d ' ' <<<"$screen" | grep -q -e 'REATTANZELINEARIMONOFASI' -e 'premereuntastoperiniziare'; then
      break
    fi
    if pane_dead "$session"; then
      printf '%s\n' "$screen" > "$log"
      say "make run ended before the title; the end of its pane:"
      grep -v '^$' "$log" | tail -n 40 | sed 's/^/    /' >&2
      return 1
    fi
    if ((SECONDS > deadline)); then
      printf '%s\n' "$screen" > "$log"
      say "no title after 30 minutes; the pane is in $log"
      return 1
    fi
  done
  printf '%s\n' "$screen" > "$log"
  tmux -L "$sock" send-keys -t "$session" x
  sleep 0.5
  tmux -L "$sock" kill-server
  end_root_processes
}

# The processes of the root that wait in read(2) on a terminal: a pty (sudo
# gives its command one of its own), /dev/tty or a console. Nothing of an
# install that asks nothing does.
terminal_readers() {
  local pid nr fd
  [[ -n $read_syscall ]] || return 0
  for pid in $(root_processes); do
    read -r nr fd _ 2>/dev/null </proc/"$pid"/syscall || continue
    [[ $nr == "$read_syscall" && $fd == 0x* ]] || continue
    case $(stat -L -c '%F %t %T' "/proc/$pid/fd/$((fd))" 2>/dev/null) in
      'character special file 8'[89a-f]' '* | 'character special file 4 '* | 'character special file 5 '[01])
        echo "$pid" ;;
    esac
  done
}

# What changes while the root works: the processor time of its processes
# (their own and their ended children's) and their ids.
root_activity() {
  local pid stat fields
  for pid in $(root_processes); do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    read -r -a fields <<<"${stat##*) }"
    echo "$pid $((fields[11] + fields[12] + fields[13] + fields[14]))"
  done
}

# The pane's screen, and what waits, on a question.
show_question() {  # show_question SESSION LOG WHAT
  local session=$1 log=$2
  pane_text "$session" > "$log"
  say "$3; the pane:"
  tmux -L "$sock" capture-pane -p -t "$session" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | sed 's/^/    | /' >&2
  tmux -L "$sock" kill-server 2>/dev/null || true
}

# LINE run as root in a pane, as a person would, in a terminal; it must end
# well without asking anything.
run_line_in_pane() {  # run_line_in_pane LINE LOG
  local line=$1 log=$logs/$2 session=line deadline status pid
  local readers seen="" activity last="" quiet_since=$SECONDS
  pane_in_root "$session" root / bash -c "$line"
  deadline=$((SECONDS + 3600))
  until pane_dead "$session"; do
    sleep 1
    readers=$(terminal_readers)
    if [[ -n $readers && $readers == "$seen" ]]; then
      for pid in $readers; do
        say "waits reading a terminal: process $pid, $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null)"
      done
      show_question "$session" "$log" "the line asks a question"
      return 1
    fi
    seen=$readers
    activity="$(tmux -L "$sock" capture-pane -p -t "$session" 2>/dev/null)$(root_activity)"
    if [[ $activity != "$last" ]]; then
      last=$activity quiet_since=$SECONDS
    elif ((SECONDS - quiet_since >= quiet_limit)); then
      show_question "$session" "$log" "the pane and the root have not changed for $quiet_limit s: the line waits for something"
      return 1
    fi
    if ((SECONDS > deadline)); then
      show_question "$session" "$log" "the line has not ended after an hour"
      return 1
    fi
  done
  status=$(tmux -L "$sock" display-message -p -t "$session" '#{pane_dead_status}')
  pane_text "$session" > "$log"
  tmux -L "$sock" kill-server 2>/dev/null || true
  if [[ $status != 0 ]]; then
    say "the line failed ($status); the end of its pane:"
    grep -v '^$' "$log" | tail -n 40 | sed 's/^/    /' >&2
    return 1
  fi
}

# The one `sudo apt-get` line that a refused make printed, or a failure.
one_sudo_line() {  # one_sudo_line LOG
  local log=$logs/$1 count line
  local form='sudo apt-get update && sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends '
  count=$(grep -c 'sudo apt-get' "$log" || true)
  if [[ $count -ne 1 ]]; then
    say "$1: $count lines with 'sudo apt-get', not one:"
    sed 's/^/    /' "$log" >&2
    return 1
  fi
  line=$(grep 'sudo apt-get' "$log" | sed 's/^[[:space:]]*//')
  [[ $line == "$form"?* ]] || { say "$1: the line is not '$form...': $line"; return 1; }
  printf '%s\n' "$line"
}

refused() {  # refused LOG COMMAND...: the command must fail
  local log=$1
  shift
  if "$@" </dev/null >"$logs/$log" 2>&1; then
    say "$log: it passed but should have failed:"
    tail -n 20 "$logs/$log" | sed 's/^/    /' >&2
    return 1
  fi
}

# --- one release -------------------------------------------------------------

# Whatever way the release's subshell ends: its pane server and root go, the
# phase it was in is marked failed, and its result is written for the summary.
release_cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
  remove_roots
  if [[ -n $phase_name ]]; then
    table_row "$phase_key" "$phase_name" "failed, $(phase_seconds) s"
    echo "FAILED in \"$phase_name\"" > "$work/$release/result"
  elif [[ $status -ne 0 ]]; then
    echo "FAILED" > "$work/$release/result"
  elif [[ ${#skip[@]} -gt 0 ]]; then
    echo "passed (skipped: ${skip[*]})" > "$work/$release/result"
  else
    echo "passed" > "$work/$release/result"
  fi
  [[ $status -eq 0 && -z $phase_name ]] || status=1
  exit "$status"
}

check_release() {  # check_release RELEASE
  release=$1
  trap release_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  logs=$work/$release/logs
  # The release's roots and sources (tools/debian-root.sh) go beside its logs.
  debian_root_work=$work/$release
  sock=reattanze-fresh-$$-$release
  tmux_conf=$work/$release/tmux.conf
  mkdir -p "$logs"
  printf 'set -g remain-on-exit on\nset -g history-limit 20000\n' > "$tmux_conf"
  say "[$release] Debian $(debian_version "$release"): logs in $logs"
  choose_sources "$release"
  if [[ ${release_files[*]} == */debian.sources ]]; then
    say "[$release] the host has no apt sources for $release: deb.debian.org ($release, $release-updates, $release-security)"
  else
    say "[$release] the host's apt sources for $release"
  fi

  tarball=$(release_tarball "$release")
  say "[$release] tarball $tarball"
  if [[ -f $tarball ]]; then
    phase tarball "tarball: cached"
  else
    phase tarball "tarball: built with mmdebstrap"
    logged mmdebstrap.log build_tarball "$release"
  fi
  phase_done

  # As root.
  if ! skipped root "root: the whole pass as root"; then
    phase root-setup "root: unpack, furnish, mount, clone"
    build_root as-root
    give_npmrc /root 0:0
    clone_into /root/reattanze 0:0
    phase_done

    if ! skipped root-bare-make "root: bare make names what is missing and installs nothing"; then
      phase root-bare-make "root: bare make names what is missing and installs nothing"
      before=$(installed_packages)
      refused root-make.log run_as root /root/reattanze make "${make_args[@]}"
      after=$(installed_packages)
      [[ $before -eq $after ]] || die "bare make changed the installed packages ($before, then $after)"
      grep -q 'g++' "$logs/root-make.log" || die "bare make did not name g++: $(cat "$logs/root-make.log")"
      phase_done
    fi

    if ! skipped root-run "root: make run until the title"; then
      phase root-run "root: make run until the title"
      run_until_title root /root/reattanze root-make-run.log
      phase_done
    fi

    if ! skipped root-cmake "root: plain CMake, tests off, then on without their packages"; then
      phase root-cmake "root: plain CMake, tests off, then on without their packages"
      logged root-cmake-plain.log run_as root /root/reattanze \
        sh -c "cmake -S . -B /tmp/plain -G Ninja -DBUILD_TESTING=OFF && cmake --build /tmp/plain -j ${FRESH_DEBIAN_JOBS:-$(nproc)}"
      logged root-cmake-tests.log run_as root /root/reattanze cmake -S . -B /tmp/plain-tests -G Ninja
      grep -q 'Tests left out for want of their packages' "$logs/root-cmake-tests.log" ||
        die "BUILD_TESTING=ON without libgtest-dev did not name the tests left out"
      phase_done
    fi

    if ! skipped root-test "root: make test"; then
      phase root-test "root: make test"
      logged root-make-test.log run_as root /root/reattanze make test "${make_args[@]}"
      phase_done
    fi
    remove_root
  fi

  # As an ordinary user, on a fresh root.
  phase user-setup "user: unpack, furnish, mount, add the user, clone"
  build_root as-user
  in_root useradd --create-home --uid "$user_id" --user-group --shell /bin/bash "$user"
  give_npmrc "/home/$user" "$user_id:$user_id"
  clone_into "/home/$user/reattanze" "$user_id:$user_id"
  phase_done

  phase user-refused "user: make run and make test refused, one sudo line each"
  refused user-make-run-refused.log run_as "$user" "/home/$user/reattanze" make run "${make_args[@]}"
  one_sudo_line user-make-run-refused.log >/dev/null
  refused user-make-test-refused.log run_as "$user" "/home/$user/reattanze" make test "${make_args[@]}"
  line=$(one_sudo_line user-make-test-refused.log)
  say "[$release]    the line: $line"
  phase_done

  phase user-line "user: the printed line, run as root in a tmux pane"
  run_line_in_pane "$line" user-sudo-line.log
  phase_done

  if ! skipped user-run "user: make run until the title"; then
    phase user-run "user: make run until the title"
    run_until_title "$user" "/home/$user/reattanze" user-make-run.log
    phase_done
  fi

  if ! skipped user-test "user: make test"; then
    phase user-test "user: make test"
    logged user-make-test.log run_as "$user" "/home/$user/reattanze" make test "${make_args[@]}"
    phase_done
  fi
  remove_root
}

# --- the run ----------------------------------------------------------------

# The tables and the summary, however the run ends.
summary() {
  local status=$? r result all_passed=yes line=""
  trap - EXIT INT TERM HUP
  for r in "${releases[@]}"; do
    result="not run"
    [[ -f $work/$r/result ]] && result=$(< "$work/$r/result")
    [[ $result == passed* ]] || all_passed=no
    line+="${line:+; }$r $result"
    [[ -f $work/$r/times ]] || continue
    echo
    echo "fresh-debian: $r (Debian $(debian_version "$r")) phase times"
    cat "$work/$r/times"
  done
  echo
  echo "fresh-debian: $line (logs in $work)"
  [[ $all_passed == yes ]] || { [[ $status -ne 0 ]] || status=1; }
  exit "$status"
}

say "checkout $checkout at ${commit:0:12} ($(git -C "$checkout" log -1 --format=%s "$commit"))"
if [[ -n $(git -C "$checkout" status --porcelain --untracked-files=no) ]]; then
  say "note: the checkout has uncommitted changes; the root gets its HEAD commit only"
fi
say "work folder $work; releases: ${releases[*]}"
interrupted=0
trap summary EXIT
trap 'interrupted=130' INT
trap 'interrupted=143' TERM
trap 'interrupted=129' HUP
for r in "${releases[@]}"; do
  # Each release in a subshell of its own, so that its failure ends it alone;
  # errexit is on inside it (an `||` after it would turn it off).
  set +e
  (
    set -e
    check_release "$r"
  )
  set -e
  [[ $interrupted -eq 0 ]] || exit "$interrupted"
done
