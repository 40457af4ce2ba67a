# The two set-up commands are `make run` and `make test`; every named target
# first checks that what it needs is installed (tools/install-deps.sh names,
# per target, what that is) and installs it as root; bare `make` only checks.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
DEB_BUILD  ?= build-deb
FUZZ_BUILD ?= build-fuzz
# make web: the page in WEB_BUILD, ready for a static host; Emscripten's own
# build folder beside it, so that the page's folder holds the page alone.
WEB_BUILD  ?= build-web
WEB_CMAKE_BUILD ?= build-web-cmake
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
# make fuzz: seconds per target and libFuzzer workers per target; the
# defaults give well over ten million executions on an 8-core machine.
FUZZ_SECONDS ?= 180
FUZZ_JOBS  ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)
# Warnings as errors: off for a user's build, on in `make test` always and,
# with WERROR=ON, in every other build (CI does that).
WERROR     ?= OFF
CMAKE_GEN  := -G Ninja
DEPS       := tools/install-deps.sh

.PHONY: build run test bench fuzz deb deb-check install clean web web-serve web-test-deps validate

# A target names every set of tools/install-deps.sh that it and its
# prerequisites need (make hands the value on to the prerequisites), so that
# the first check, whichever recipe runs it, installs the whole target's needs
# at once or prints one line for them.
test: NEEDS = test web
bench: NEEDS = bench test web
# Bare `make` installs nothing: it names what is missing and stops.
run install: INSTALLS = yes

# Bare `make`: the program alone. The build folder is configured once, without
# the tests; `make test` turns them on there (and warnings as errors), and
# later builds of the folder keep what it chose.
build:
	@$(DEPS) $(if $(INSTALLS),,--check) run $(NEEDS)
	@[ -f $(BUILD)/build.ninja ] || \
	  cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	    -DREATTANZE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/reattanze

# Release tests, then the same tests built with the sanitizers and the asserts.
# The page it tests is built with warnings as errors too. Every test must be
# built: REATTANZE_ALL_TESTS stops the configuration if one was left out.
test: WERROR = ON
test: web web-test-deps
	@$(DEPS) test $(NEEDS)
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DREATTANZE_ALL_TESTS=ON \
	  -DREATTANZE_WERROR=ON -DREATTANZE_WEB_PAGE=$(CURDIR)/$(WEB_BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREATTANZE_SANITIZE=ON \
	  -DBUILD_TESTING=ON -DREATTANZE_ALL_TESTS=ON -DREATTANZE_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

bench: web web-test-deps
	@$(DEPS) bench $(NEEDS)
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DREATTANZE_BENCH=ON -DBUILD_TESTING=OFF \
	  -DREATTANZE_WERROR=$(WERROR) -DREATTANZE_WEB_PAGE=$(CURDIR)/$(WEB_BUILD)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) --target run_benchmarks

fuzz:
	@$(DEPS) fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DREATTANZE_FUZZ=ON -DBUILD_TESTING=OFF -DREATTANZE_WERROR=$(WERROR) \
	  -DREATTANZE_FUZZ_SECONDS=$(FUZZ_SECONDS) -DREATTANZE_FUZZ_JOBS=$(FUZZ_JOBS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cmake --build $(FUZZ_BUILD) --target run_fuzzers

# The Debian package, $(DEB_BUILD)/reattanze_<version>_<arch>.deb, built with
# Debian's hardening flags and the title's console font built in (its
# absence stops the build); MAINTAINER="Name <address>" names its maintainer
# (a placeholder otherwise).
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb:
	@$(DEPS) deb
	cmake -S . -B $(DEB_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DREATTANZE_WERROR=$(WERROR) -DREATTANZE_REQUIRE_FONTS=ON \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  $(if $(MAINTAINER),-DREATTANZE_MAINTAINER="$(MAINTAINER)")
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

# The package checked by lintian of Debian 12 and 13, unpacked and run, and
# installed with apt into fresh minimal roots of both, as root (the roots'
# tarballs are cached; see tests/package/check_deb.sh).
deb-check: deb
	REATTANZE_MAINTAINER="$(MAINTAINER)" tests/package/check_deb.sh $(DEB_BUILD)

# Debian's emscripten runs its JavaScript optimizer with node, which finds
# acorn only in Debian's own node-modules folder.
WEB_NODE_PATH = $$(dirname $$(dpkg -L node-acorn | grep -m1 '/acorn$$'))

# The web build has no tests (it stops before them), so no BUILD_TESTING.
web:
	@$(DEPS) web $(NEEDS)
	NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_CMAKE_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DREATTANZE_WERROR=$(WERROR) -DREATTANZE_PAGE_DIR=$(CURDIR)/$(WEB_BUILD)
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_CMAKE_BUILD) -j $(JOBS)

# On 127.0.0.1 at a free port, which the server prints; the files' .br and
# .gz forms go to a browser that accepts them.
web-serve: web
	@tools/serve-page.py $(WEB_BUILD)

# The browser tests drive Debian's chromium with the pinned playwright-core
# and Debian's firefox-esr with the pinned puppeteer-core, which is given the
# browser's path and downloads none. A node that a package of
# tests/web/package-lock.json refuses stops here, in one line, before npm.
web-test-deps: export PUPPETEER_SKIP_DOWNLOAD = 1
web-test-deps:
	@$(DEPS) test web $(NEEDS)
	@node tools/node-engines.js tests/web/package-lock.json
	npm ci --prefix tests/web --no-audit --no-fund --loglevel=error

# The sheets' inductance against the 3D finite-element model of tools/fem
# (gmsh and getdp), a fixed set of designs solved VALIDATE_JOBS at a time.
VALIDATE_JOBS ?= 4
validate: NEEDS = validate
validate: INSTALLS = yes
validate: build
	@$(DEPS) validate
	tools/fem/validate.py --program $(BUILD)/reattanze -j $(VALIDATE_JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(WEB_CMAKE_BUILD)
