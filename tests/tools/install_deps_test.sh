#!/usr/bin/env bash
# tools/install-deps.sh against a made-up machine: PATH holds only stubs of
# dpkg-query, apt-get, id, pkg-config, the compilers and the commands a case
# says are there, so each case decides what is installed and who runs it.
# The apt-get stub logs its arguments and the debconf frontend it runs under.
set -uo pipefail
script=${1:?usage: install_deps_test.sh PATH_TO_INSTALL_DEPS}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

stub() {  # stub NAME BODY: a command on the made-up PATH
  printf '#!/bin/sh\n%s\n' "$2" > "$scratch/bin/$1"
  chmod +x "$scratch/bin/$1"
}

# machine: installed packages (dpkg, or "none" for no dpkg), commands, pkg-config
# modules, headers, whether clang links the fuzzer runtime, the user id, and
# the files of file: checks (a glob stands for one file of its name) under the
# made-up root that the script looks in.
machine() {
  rm -rf "$scratch/bin" "$scratch/root" && mkdir "$scratch/bin" "$scratch/root" && : > "$scratch/apt.log"
  local packages=$1 commands=$2 modules=$3 headers=$4 clang_rt=$5 uid=$6 files=${7:-} f
  for f in $files; do mkdir -p "$scratch/root$(dirname "$f")" && : > "$scratch/root$f"; done
  stub id "echo $uid"
  if [[ $packages != none ]]; then
    stub dpkg-query "case \" $packages \" in *\" \$3 \"*) echo 'install ok installed';; *) exit 1;; esac"
  fi
  for c in $commands; do stub "$c" 'exit 0'; done
  stub pkg-config "case \" $modules \" in *\" \$2 \"*) exit 0;; *) exit 1;; esac"
  stub c++ "read -r line; h=\${line#*<}; h=\${h%>*}; case \" $headers \" in *\" \$h \"*) exit 0;; *) exit 1;; esac"
  stub clang "[ \"\$1\" = -dumpversion ] && echo 16.0.6"
  stub clang++ "while read -r _; do :; done; [ $clang_rt = yes ]"
  if [[ " $commands " == *" apt-get "* ]]; then
    stub apt-get "echo \"\${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=\$DEBIAN_FRONTEND }apt-get \$*\" >> $scratch/apt.log"
  fi
}

# expect NAME STATUS PATTERN TARGETS...: the script's exit status, and an
# extended regular expression that a line of its stderr must match (or, with
# "!", that no line matches); "apt:TEXT" wants exactly TEXT as the apt-get
# calls; "ran:TEXT" wants exactly TEXT as the apt-get calls of the printed
# sudo line, run with a sudo that runs its arguments; "lines:N" wants N lines
# that hold "sudo apt-get".
expect() {
  local name=$1 status=$2 pattern=$3; shift 3
  local err got ok=yes
  err=$(env -i PATH="$scratch/bin" INSTALL_DEPS_ROOT="$scratch/root" /bin/bash "$script" "$@" 2>&1 >/dev/null)
  got=$?
  case $pattern in
    lines:*) [[ $(grep -c 'sudo apt-get' <<<"$err") -eq ${pattern#lines:} ]] || ok=no ;;
    apt:*) [[ $(< "$scratch/apt.log") == "${pattern#apt:}" ]] || ok=no ;;
    ran:*)
      stub sudo 'exec "$@"'
      ln -sf "$(command -v env)" "$scratch/bin/env"
      env -i PATH="$scratch/bin" /bin/bash -c "$(grep -m1 'sudo apt-get' <<<"$err")"
      [[ $(< "$scratch/apt.log") == "${pattern#ran:}" ]] || ok=no
      ;;
    '!'*) grep -Eq -- "${pattern#!}" <<<"$err" && ok=no ;;
    *) grep -Eq -- "$pattern" <<<"$err" || ok=no ;;
  esac
  [[ $got -eq $status ]] || ok=no
  if [[ $ok == yes ]]; then
    echo "ok   $name"
  else
    echo "FAIL $name: status $got (want $status), output:"
    echo "$err" | sed 's/^/    /'
    echo "    apt-get calls: $(< "$scratch/apt.log")"
    failures=$((failures + 1))
  fi
}

machine none "" "" "" no 1000  # clang 16 on PATH, for the name of its runtime package
# A machine with everything the targets need, as the script lists it; each
# case below takes one thing away.
targets="run test bench fuzz deb web"
all_packages="" all_commands="apt-get" all_modules="" all_headers="" all_files=""
while read -r package check _; do
  all_packages+=" $package"
  case $check in
    cmd:*) all_commands+=" ${check#cmd:}" ;;
    pc:*) all_modules+=" ${check#pc:}" ;;
    header:*) all_headers+=" ${check#header:}" ;;
    file:*) all_files+=" ${check#file:}" ;;
  esac
done < <(env -i PATH="$scratch/bin" /bin/bash "$script" --list $targets)
# The head of the printed line, as an extended regular expression.
sudo_line='sudo apt-get update && sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends'
without() {  # without WORD LIST: LIST with WORD taken out
  local out="" w
  for w in $2; do [[ $w == "$1" ]] || out+=" $w"; done
  echo "$out"
}

machine "$all_packages" "" "" "" no 1000
expect "dpkg has every package: silent" 0 '!needs' $targets

machine none "$all_commands" "$all_modules" "$all_headers" yes 1000 "$all_files"
expect "no dpkg, every thing found itself: silent" 0 '!needs' $targets

machine none "$(without tmux "$(without apt-get "$all_commands")")" "$all_modules" "$all_headers" yes 1000
expect "no dpkg, tmux absent: named with its package" 1 'the command tmux \(Debian package tmux\)' test

machine none "$(without apt-get "$all_commands")" "$(without vterm "$all_modules")" "$all_headers" yes 1000
expect "no dpkg, a pkg-config module absent" 1 'the pkg-config module vterm \(Debian package libvterm-dev\)' test

machine "$(without tmux "$(without libvterm-dev "$all_packages")")" apt-get "" "" no 1000
expect "not root: the exact sudo line" 1 "^  $sudo_line libvterm-dev tmux\$" test
expect "not root: the line, run, installs without debconf's questions" 1 \
  'ran:apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libvterm-dev tmux' test

# Several targets' needs, and the optional console fonts, in one line.
machine "$(without console-setup-linux "$(without emscripten "$(without tmux "$all_packages")")")" apt-get "" "" no 1000
expect "not root, several targets: one sudo line" 1 \
  "^  $sudo_line tmux emscripten console-setup-linux\$" run test web
expect "not root, several targets: no second sudo line" 1 \
  'lines:1' run test web
machine "$(without console-setup-linux "$(without g++ "$all_packages")")" apt-get "" "" no 1000
expect "not root, the optional fonts ride along" 1 \
  "^  $sudo_line g\\+\\+ console-setup-linux\$" run
machine "$(without console-setup-linux "$all_packages")" apt-get "" "" no 1000
expect "not root, only the optional fonts absent: a note, no failure" 0 \
  "without console-setup-linux the title is drawn as text; on Debian: $sudo_line console-setup-linux\$" run
# The package needs the fonts that the program alone only could use.
expect "not root, the fonts absent, for the package: needed" 1 \
  'files /usr/share/consolefonts/Uni2-VGA8.psf.gz \(Debian package console-setup-linux\)' run deb

# --check (bare make) installs nothing, as root either, and names what is absent.
machine "$(without console-setup-linux "$(without cmake "$all_packages")")" apt-get "" "" no 0
expect "check as root: nothing installed" 1 'apt:' --check run
expect "check as root: cmake named, the optional fonts not" 1 \
  "^  $sudo_line cmake\$" --check run
machine "$(without console-setup-linux "$all_packages")" apt-get "" "" no 0
expect "check, only the optional fonts absent: silent" 0 '!console-setup' --check run

machine "$(without tmux "$(without console-setup-linux "$all_packages")")" apt-get "" "" no 0
expect "root: the whole set at once, without recommends" 0 \
  'apt:DEBIAN_FRONTEND=noninteractive apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends tmux console-setup-linux' run test

machine "$(without libclang-rt-16-dev "$all_packages")" apt-get "" "" no 0
expect "root: the clang runtime of the clang on PATH installed" 0 \
  'apt:DEBIAN_FRONTEND=noninteractive apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libclang-rt-16-dev' fuzz

machine "$all_packages" "" "" "" no 1000
expect "an unknown target" 2 'unknown target' tset

[[ $failures -eq 0 ]] || { echo "$failures case(s) failed"; exit 1; }
