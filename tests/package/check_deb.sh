#!/usr/bin/env bash
# Checks the Debian package that `make deb` built in the given build folder:
# - it has the expected name, and lintian --pedantic finds no tag in it, on
#   each release of DEB_CHECK_RELEASES (default bookworm trixie): the host's
#   own lintian for the host's release, else that of a fresh root;
# - unpacked into a scratch folder it holds the man page, the copyright (MIT,
#   and the notices of the built-in console font), a changelog whose latest
#   entry is this version, and a program that runs and names its licence; it
#   recommends nothing, and its maintainer is REATTANZE_MAINTAINER when set;
# - in fresh minimal roots of each release (tools/debian-root.sh), apt
#   installs it with no terminal and in one, each time without a question
#   (one would wait for input until the time limit, and fail); the installed
#   program runs and, with no console font on the machine, draws the pixel
#   title with its built-in font.
# Run it as root: it builds roots with mmdebstrap, mounts and chroots. Its
# work folder is made in $DEB_CHECK_WORK (default /var/tmp). Each step's
# seconds are shown at the end; the logs are kept when a step fails.
set -euo pipefail
build=${1:?usage: tests/package/check_deb.sh BUILD_FOLDER}
cd "$(dirname "$0")/../.."
here=tests/package
releases=${DEB_CHECK_RELEASES:-bookworm trixie}
apt_limit=300

version=$(sed -n 's/^project(reattanze VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$build/reattanze_${version}_$(dpkg --print-architecture).deb
fail() { echo "check_deb: $*" >&2; exit 1; }
[[ -f $deb ]] || fail "no package $deb"
[[ $(id -u) -eq 0 ]] || fail "run it as root (sudo make deb-check): it builds Debian roots, mounts and chroots"
for tool in mmdebstrap chroot mount umount tar script setsid timeout python3 lintian; do
  command -v "$tool" >/dev/null || fail "needs $tool (tools/install-deps.sh deb installs it)"
done

# shellcheck source=tools/debian-root.sh
source tools/debian-root.sh
debian_root_work=$(mktemp -d "${DEB_CHECK_WORK:-/var/tmp}/reattanze-deb-check.XXXXXX")
logs=$debian_root_work/logs
mkdir "$logs"
silence=""

# --- steps and their times ---------------------------------------------------

times=() step_name="" step_start=0
now() { date +%s.%N; }
step() {
  step_name=$1
  step_start=$(now)
}
step_done() {
  times+=("$(awk -v n="$step_name" -v a="$step_start" -v b="$(now)" 'BEGIN { printf "  %-58s %6.1f s", n, b - a }')")
  step_name=""
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  [[ -n $silence ]] && exec 3>&- && rm -f "$silence"
  remove_roots
  [[ -n $step_name ]] && times+=("$(printf '  %-58s  failed' "$step_name")")
  echo "check_deb: step times"
  printf '%s\n' "${times[@]}"
  if [[ $status -eq 0 ]]; then
    rm -rf "$debian_root_work"
    echo "check_deb: $(basename "$deb") passed"
  else
    echo "check_deb: FAILED${step_name:+ in \"$step_name\"} (logs in $logs)" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# logged LOG COMMAND...: the command's output into the log; its end shown
# when it fails.
logged() {
  local log=$logs/$1 status=0
  shift
  "$@" >"$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    echo "check_deb: failed ($status); the end of $log:" >&2
    tail -n 30 "$log" | sed 's/^/    /' >&2
  fi
  return "$status"
}

# lintian --pedantic with the info and experimental tags has nothing to say.
# (Run as root, lintian also says so on stderr; that goes to the log.)
lintian_options=(--pedantic --display-info --display-experimental)
lintian_clean() {  # lintian_clean RELEASE COMMAND...
  local release=$1 tags
  shift
  tags=$("$@" 2>>"$logs/lintian-$release.log") || fail "lintian of $release failed: $tags"
  [[ -z $tags ]] || fail "lintian of $release: $tags"
}

# --- the package itself ------------------------------------------------------

host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
step "lintian of this machine ($host_release)"
lintian_clean "$host_release" lintian "${lintian_options[@]}" "$deb"
step_done

step "unpacked: files, copyright, program"
scratch=$debian_root_work/unpacked
dpkg -x "$deb" "$scratch"
man=$(zcat "$scratch/usr/share/man/man1/reattanze.1.gz") || fail "no man page"
[[ $man == *$'\n.TH REATTANZE 1 '* || $man == '.TH REATTANZE 1 '* ]] || fail "the man page has no .TH REATTANZE 1"
copyright=$scratch/usr/share/doc/reattanze/copyright
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "no machine-readable copyright"
grep -qx 'SPDX-License-Identifier: MIT' "$copyright" || fail "the copyright names no SPDX licence MIT"
grep -qx 'License: MIT' "$copyright" || fail "the copyright's licence is not MIT"
grep -q '^ Permission is hereby granted, free of charge' "$copyright" || fail "the copyright lacks the MIT text"
grep -qx 'Files: Uni2-VGA8.psf.gz' "$copyright" || fail "the copyright has no paragraph for the built-in font"
grep -qx 'License: public-domain' "$copyright" || fail "the built-in font's licence is missing"
grep -q '^ All console fonts are public domain by nature' "$copyright" || fail "the built-in font's notices are missing"
changes=$(zcat "$scratch/usr/share/doc/reattanze/changelog.gz") || fail "no changelog"
[[ $changes == "reattanze ($version) "* ]] || fail "the changelog's latest entry is not version $version"
answer=$("$scratch/usr/bin/reattanze" --version) || fail "the unpacked program failed: $answer"
[[ $answer == "reattanze $version"$'\n'*"MIT licence"* ]] || fail "the unpacked program said '$answer'"
[[ -z $(dpkg-deb --field "$deb" Recommends Suggests) ]] || fail "the package recommends or suggests: $(dpkg-deb --field "$deb" Recommends Suggests)"
if [[ -n ${REATTANZE_MAINTAINER:-} ]]; then
  maintainer=$(dpkg-deb --field "$deb" Maintainer)
  [[ $maintainer == "$REATTANZE_MAINTAINER" ]] || fail "the package's maintainer is '$maintainer'"
fi
step_done

# --- installed with apt on fresh roots ---------------------------------------

# A pipe that is open and never written: read from it, a question waits.
silence=$debian_root_work/silence
mkfifo "$silence"
exec 3<>"$silence"
package=/tmp/$(basename "$deb")

# A fresh root of the release with the package in /tmp and apt's lists; in
# the array install_command, apt-get install in it as a user types it, without
# DEBIAN_FRONTEND.
fresh_root() {  # fresh_root RELEASE NAME
  new_root "$1" "$2"
  cp "$deb" "$root$package"
  root_words
  logged "$2-update.log" timeout "$apt_limit" "${root_command[@]}" apt-get update </dev/null
  root_words TERM=xterm-256color
  install_command=("${root_command[@]}" apt-get install -y "$package")
}

# apt_install LOG WHAT COMMAND...: COMMAND installs the package, without
# waiting for an answer until the time limit, and leaves it installed.
apt_install() {
  local log=$1 what=$2 status=0
  shift 2
  logged "$log" "$@" || status=$?
  case $status in
    0) ;;
    124) fail "$what: apt-get install waited for input for $apt_limit s (a question?)" ;;
    *) fail "$what: apt-get install failed ($status)" ;;
  esac
  # shellcheck disable=SC2016
  [[ $(in_root dpkg-query -W -f='${Status}' reattanze 2>/dev/null) == "install ok installed" ]] ||
    fail "$what: apt left the package not installed"
}

for release in $releases; do
  step "$release: the root's tarball"
  logged "$release-tarball.log" build_tarball "$release"
  step_done

  # No terminal: a session of its own, stdin /dev/null.
  step "$release: apt install without a terminal"
  fresh_root "$release" "$release-no-terminal"
  apt_install "$release-install-no-terminal.log" "$release, without a terminal" \
    setsid --wait timeout "$apt_limit" "${install_command[@]}" </dev/null
  step_done

  step "$release: the installed program, no console font around"
  compgen -G "$root/usr/share/consolefonts/*" >/dev/null && fail "$release: the root has console fonts"
  answer=$(in_root reattanze --version) || fail "$release: the installed program failed: $answer"
  [[ $answer == "reattanze $version"$'\n'* ]] || fail "$release: the installed program said '$answer'"
  root_words TERM=xterm-256color
  logged "$release-title.log" python3 "$here/title_picture.py" 30 "${root_command[@]}" reattanze ||
    fail "$release: the installed program drew no pixel title"
  step_done
  remove_root

  # A terminal: script's pseudo-terminal, whose input never comes.
  step "$release: apt install in a terminal"
  fresh_root "$release" "$release-terminal"
  apt_install "$release-install-terminal.log" "$release, in a terminal" \
    timeout "$apt_limit" env SHELL=/bin/sh script -qec "${install_command[*]}" /dev/null <&3
  step_done

  if [[ $release != "$host_release" ]]; then
    step "$release: lintian in the root"
    root_words DEBIAN_FRONTEND=noninteractive
    logged "$release-lintian-install.log" timeout "$apt_limit" "${root_command[@]}" \
      apt-get install -y --no-install-recommends lintian </dev/null
    lintian_clean "$release" in_root lintian "${lintian_options[@]}" "$package"
    step_done
  fi
  remove_root
done
