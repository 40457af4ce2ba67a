#!/usr/bin/env bash
# Makes sure what the make targets need is on the machine:
#   tools/install-deps.sh [--list|--check] run|test|bench|fuzz|deb|web|validate ...
# Every target needs the `run` set (building and running the program) and
# names only its own additions; a make target names every set it will need,
# so that the first check covers the whole target.
#
# A need is a Debian package and a way to see it without dpkg: cmd:NAME (a
# command on PATH), pc:MODULE (a pkg-config module), header:NAME (a header the
# C++ compiler finds), file:GLOB (a file), clang-rt:SANITIZERS (clang links
# a program with these -fsanitize runtimes). A package dpkg reports installed, or whose check passes, is there.
# (INSTALL_DEPS_ROOT, for its test, is where file: checks look.)
#
# As root, what is missing is installed with apt-get (no recommended packages,
# no questions). Otherwise the exact command, one line that asks nothing
# either, is printed and the script fails; without apt-get at all the missing
# things are named, with the Debian package that holds each. --check (bare
# `make`) installs nothing: it names what is missing and fails, as root too,
# and leaves out the optional.
set -euo pipefail

# The clang runtime (libFuzzer and the sanitizers) of the clang on PATH; with
# no clang yet, the one that follows Debian's default clang.
clang_runtime_package() {
  local major
  if major=$(clang -dumpversion 2>/dev/null); then
    echo "libclang-rt-${major%%.*}-dev"
  else
    echo "libclang-rt-dev"
  fi
}

# Each line: package check [optional]. An optional need (the console fonts: the
# title falls back to text without them) is installed as root and otherwise
# only mentioned.
needs_run=(
  "g++ cmd:g++"
  "make cmd:make"
  "cmake cmd:cmake"
  "ninja-build cmd:ninja"
  "zlib1g-dev header:zlib.h"
  "console-setup-linux file:/usr/share/consolefonts/*-VGA8.psf.gz optional"
)
needs_test=(
  "pkg-config cmd:pkg-config"
  "libgtest-dev header:gtest/gtest.h"
  "nlohmann-json3-dev header:nlohmann/json.hpp"
  "libvterm-dev pc:vterm"
  "tmux cmd:tmux"
  "chromium cmd:chromium"
  "firefox-esr cmd:firefox-esr"
  "nodejs cmd:node"
  "npm cmd:npm"
  "ca-certificates file:/etc/ssl/certs/ca-certificates.crt"
  "libxml2-utils cmd:xmllint"
  "strace cmd:strace"
  "iproute2 cmd:ip"
)
needs_bench=(
  "pkg-config cmd:pkg-config"
  "libbenchmark-dev header:benchmark/benchmark.h"
  "libncurses-dev pc:ncursesw"
  "strace cmd:strace"
  "valgrind cmd:valgrind"
)
needs_fuzz=(
  "clang cmd:clang"
  "$(clang_runtime_package) clang-rt:fuzzer,address,undefined"
)
# The package builds in the title's console font, which the run set only
# could use; make deb-check installs it into fresh roots (mmdebstrap) and
# plays a terminal to it (python3).
needs_deb=(
  "dpkg-dev cmd:dpkg-shlibdeps"
  "file cmd:file"
  "lintian cmd:lintian"
  "console-setup-linux file:/usr/share/consolefonts/Uni2-VGA8.psf.gz"
  "mmdebstrap cmd:mmdebstrap"
  "python3 cmd:python3"
)
needs_web=(
  "emscripten cmd:emcc"
  "node-acorn file:/usr/share/nodejs/acorn/package.json"
  "console-setup-linux file:/usr/share/consolefonts/FullGreek-VGA16.psf.gz"
  "python3 cmd:python3"
  "brotli cmd:brotli"
)
needs_validate=(
  "gmsh cmd:gmsh"
  "getdp cmd:getdp"
  "python3 cmd:python3"
)

present() {
  local check=$1
  case $check in
    cmd:*) command -v "${check#cmd:}" >/dev/null 2>&1 ;;
    pc:*) pkg-config --exists "${check#pc:}" 2>/dev/null ;;
    header:*) "${CXX:-c++}" -E -x c++ - <<<"#include <${check#header:}>" >/dev/null 2>&1 ;;
    file:*) compgen -G "${INSTALL_DEPS_ROOT:-}${check#file:}" >/dev/null ;;
    clang-rt:*)
      clang++ -fsanitize="${check#clang-rt:}" -x c++ - -o /dev/null >/dev/null 2>&1 \
        <<<'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }'
      ;;
    *) echo "install-deps.sh: unknown check $check" >&2; exit 2 ;;
  esac
}

installed() {
  command -v dpkg-query >/dev/null 2>&1 || return 1
  [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]
}

# --list prints the needs of the targets, one "package check" a line, and
# checks nothing; --check checks and installs nothing.
mode=install
case ${1:-} in
  --list) mode=list; shift ;;
  --check) mode=check; shift ;;
esac
if [[ $# -eq 0 ]]; then
  echo "usage: tools/install-deps.sh [--list|--check] run|test|bench|fuzz|deb|web|validate ..." >&2
  exit 2
fi
wanted=("${needs_run[@]}")
for target in "$@"; do
  case $target in
    run) ;;
    test) wanted+=("${needs_test[@]}") ;;
    bench) wanted+=("${needs_bench[@]}") ;;
    fuzz) wanted+=("${needs_fuzz[@]}") ;;
    deb) wanted+=("${needs_deb[@]}") ;;
    web) wanted+=("${needs_web[@]}") ;;
    validate) wanted+=("${needs_validate[@]}") ;;
    *) echo "install-deps.sh: unknown target $target (run, test, bench, fuzz, deb, web, validate)" >&2; exit 2 ;;
  esac
done
if [[ $mode == list ]]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

# What a check looks for, for a machine without Debian's packages.
describe() {
  local check=$1
  case $check in
    cmd:*) echo "the command ${check#cmd:}" ;;
    pc:*) echo "the pkg-config module ${check#pc:}" ;;
    header:*) echo "the header <${check#header:}>" ;;
    file:*) echo "files ${check#file:}" ;;
    clang-rt:*) echo "clang's runtimes for -fsanitize=${check#clang-rt:}" ;;
  esac
}

missing=() optional=() absent=()
for need in "${wanted[@]}"; do
  read -r package check flag <<<"$need"
  if installed "$package" || present "$check"; then
    continue
  fi
  if [[ "${flag:-}" == optional ]]; then
    [[ " ${optional[*]} " == *" $package "* ]] || optional+=("$package")
  elif [[ " ${missing[*]} " != *" $package "* ]]; then
    missing+=("$package")
    absent+=("  $(describe "$check") (Debian package $package)")
  fi
done
# A package one target needs and another only could use is needed.
kept=()
for package in "${optional[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] || kept+=("$package")
done
optional=("${kept[@]}")
[[ $mode == check ]] && optional=()
[[ ${#missing[@]} -eq 0 && ${#optional[@]} -eq 0 ]] && exit 0

if [[ $mode == install && $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
  echo "installing: ${missing[*]} ${optional[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" "${optional[@]}"
  exit 0
fi

# One line that installs everything, exactly as the root path does; the
# optional packages ride along with the needed ones. apt-get install runs
# under debconf's noninteractive frontend: in a terminal a package's
# questions (keyboard-configuration's layout, pulled in by the console fonts)
# would otherwise stop the line.
apt_line() {
  echo "sudo apt-get update && sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $*"
}
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "reattanze: without ${optional[*]} the title is drawn as text; on Debian: $(apt_line "${optional[@]}")" >&2
  exit 0
fi
if [[ $mode == check ]]; then
  echo "reattanze: bare make installs nothing (make run does, as root); the build needs:" >&2
else
  echo "reattanze needs these:" >&2
fi
printf '%s\n' "${absent[@]}" >&2
if command -v apt-get >/dev/null 2>&1; then
  echo "Install them with:" >&2
  echo "  $(apt_line "${missing[@]}" "${optional[@]}")" >&2
else
  echo "Install them with your system's package manager." >&2
fi
exit 1
